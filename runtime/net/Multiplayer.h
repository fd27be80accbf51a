#pragma once

#include <atomic>
#include <cstdint>

// Local multiplayer tables of up to eight networked cars (entry 0 is the local car on a client).
// No transport exists: nothing opens a socket or starts the server loop, so in the game only
// sendPositionUpdate, sendReady, shutMeDown and currentTimeMillis have effects.

constexpr int NW_PLAYERS = 8;

extern int nw_positions[NW_PLAYERS];
extern int nw_speeds[NW_PLAYERS];
extern int nw_laterals[NW_PLAYERS];
extern int nw_rotations[NW_PLAYERS];
extern long long nw_timestamps[NW_PLAYERS];
extern unsigned char nw_laps[NW_PLAYERS];
extern int nw_flags[NW_PLAYERS];
extern int nw_anims[NW_PLAYERS];
extern int nw_positions2[NW_PLAYERS];
extern int nw_laterals2[NW_PLAYERS];
extern int nw_rotations2[NW_PLAYERS];
extern long long nw_timestamps2[NW_PLAYERS];
extern int nw_names[NW_PLAYERS];
// Read by the server loop while the decoder writes it.
extern std::atomic<int> nw_confirmed[NW_PLAYERS];
extern int nw_appearances[NW_PLAYERS];
extern int nw_colors[NW_PLAYERS];
extern signed char nw_wheels[NW_PLAYERS];
extern signed char nw_spoilers[NW_PLAYERS];
extern signed char nw_vinyls[NW_PLAYERS];
extern signed char nw_bodykits[NW_PLAYERS];
extern signed char nw_susheights[NW_PLAYERS];
extern int host_addrs[NW_PLAYERS];

extern int nw_id;
extern int host_addr;
// Shared between the game and the server loop.
extern std::atomic<bool> sendServerUpdates;
extern std::atomic<bool> enableServerThread;
extern bool server;
extern std::atomic<int> nw_opponents;
extern long long next_race;
extern int next_track;
extern long long calibration;

class UDP {
public:
    void init(int port);
    void run();
    // Clears the network state and prints "reset".
    static void reset();
};

extern UDP* myUDP;

void sendPositionUpdate(int position, int speed, int lateral, int rotation, int flags, int anim,
                        long long time, signed char lap);
void sendReady();
void sendReady(int, int, int, int, int, int, int);
void sendPing();
void startMeUp();
void shutMeDown();
void* PosixThreadMainRoutine(void*);
// The server loop: runs until enableServerThread is cleared.
void* PosixThreadMainRoutine2(void*);

// The network clock in milliseconds, plus calibration.
long long currentTimeMillis();

// Decodes one packet from sender. Packets shorter than their type's length, and packets whose
// player index, opponent count or track is out of range, are ignored.
void processNetworkData(int sender, const signed char* packet, int length);

// Packet lengths by type.
constexpr int NW_PACKET_PLAYER = 29;
constexpr int NW_PACKET_ALL_PLAYERS = 217;
constexpr int NW_PACKET_JOIN = 1;
constexpr int NW_PACKET_SETUP = 83;
constexpr int NW_PACKET_CONFIRM = 2;
