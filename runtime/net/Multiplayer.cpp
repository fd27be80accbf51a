/*
 * Keeps parallel tables for eight cars, one index meaning the same car in each, and decodes binary
 * packets into them. A packet's first byte picks its type, and the server flag decides what is
 * taken: a server takes single states and joins, a client takes full state sets and the race
 * set-up, and both take confirmations. sendPositionUpdate fills entry 0 without a packet. The
 * server loop polls the atomics that these paths and reset change.
 */
#include "runtime/net/Multiplayer.h"

#include <sys/time.h>

#include <cstdio>
#include <ctime>

int nw_positions[NW_PLAYERS];
int nw_speeds[NW_PLAYERS];
int nw_laterals[NW_PLAYERS];
int nw_rotations[NW_PLAYERS];
long long nw_timestamps[NW_PLAYERS];
unsigned char nw_laps[NW_PLAYERS];
int nw_flags[NW_PLAYERS];
int nw_anims[NW_PLAYERS];
// The second tables hold the sample before the current one; packet type 4 fills them, so a car's
// last two positions, laterals, rotations and times are both at hand.
int nw_positions2[NW_PLAYERS];
int nw_laterals2[NW_PLAYERS];
int nw_rotations2[NW_PLAYERS];
long long nw_timestamps2[NW_PLAYERS];
int nw_names[NW_PLAYERS];
std::atomic<int> nw_confirmed[NW_PLAYERS];
int nw_appearances[NW_PLAYERS];
int nw_colors[NW_PLAYERS];
signed char nw_wheels[NW_PLAYERS];
signed char nw_spoilers[NW_PLAYERS];
signed char nw_vinyls[NW_PLAYERS];
signed char nw_bodykits[NW_PLAYERS];
signed char nw_susheights[NW_PLAYERS];
// -1 marks a free slot, which a join packet looks for, so this table cannot start as zeros.
int host_addrs[NW_PLAYERS] = {-1, -1, -1, -1, -1, -1, -1, -1};

int nw_id = -1;
int host_addr = -1;
std::atomic<bool> sendServerUpdates{false};
std::atomic<bool> enableServerThread{false};
bool server = false;
std::atomic<int> nw_opponents{0};
long long next_race = 0;
int next_track = 0;
long long calibration = 0;
UDP* myUDP = nullptr;

namespace {

// Big-endian fields of a packet.
unsigned char byteAt(const signed char* p, int at) {
    return static_cast<unsigned char>(p[at]);
}

int int32At(const signed char* p, int at) {
    unsigned int v = 0;
    // byteAt drops the sign first; otherwise a byte such as 0x80 would widen to 0xFFFFFF80 and
    // overwrite the bytes already shifted in. Bytes FF FF FF FE give -2.
    for (int i = 0; i < 4; ++i) v = v << 8 | byteAt(p, at + i);
    return static_cast<int>(v);
}

long long int64At(const signed char* p, int at) {
    unsigned long long v = 0;
    for (int i = 0; i < 8; ++i) v = v << 8 | byteAt(p, at + i);
    return static_cast<long long>(v);
}

// One car's state record: position, speed, lateral, rotation, time, lap, flags, animation.
void storeState(int k, const signed char* p, int at) {
    nw_positions[k] = int32At(p, at);
    nw_speeds[k] = int32At(p, at + 4);
    nw_laterals[k] = int32At(p, at + 8);
    nw_rotations[k] = int32At(p, at + 12);
    nw_timestamps[k] = int64At(p, at + 16);
    // The lap is read unsigned and the two bytes after it signed: 0xFF becomes lap 255, but -1 as
    // flags or animation.
    nw_laps[k] = byteAt(p, at + 24);
    nw_flags[k] = p[at + 25];
    nw_anims[k] = p[at + 26];
}

void sleepMillis(long ms) {
    timespec t{ms / 1000, (ms % 1000) * 1000000L};
    nanosleep(&t, nullptr);
}

}  // namespace

void UDP::init(int) {}
void UDP::run() {}

void UDP::reset() {
    sendServerUpdates = false;
    enableServerThread = false;
    server = false;
    nw_id = -1;
    nw_opponents = 0;
    next_race = 0;
    next_track = 0;
    for (int k = 0; k < NW_PLAYERS; ++k) {
        nw_positions[k] = 0;
        nw_laterals[k] = 0;
        nw_rotations[k] = 0;
        // With the stored time back at 0, the next type 4 record with a positive time is accepted.
        nw_timestamps[k] = 0;
        host_addrs[k] = -1;
        nw_names[k] = 0;
        nw_confirmed[k] = 0;
        nw_appearances[k] = 0;
        nw_colors[k] = 0;
        nw_wheels[k] = nw_spoilers[k] = nw_vinyls[k] = nw_bodykits[k] = nw_susheights[k] = 0;
    }
    std::printf("reset\r\n");
}

void sendPositionUpdate(int position, int speed, int lateral, int rotation, int flags, int anim,
                        long long time, signed char lap) {
    // Only a machine whose nw_id is 0 publishes its car; at the initial -1 the call changes
    // nothing.
    if (nw_id != 0) return;
    nw_positions[0] = position;
    nw_speeds[0] = speed;
    nw_laterals[0] = lateral;
    nw_rotations[0] = rotation;
    nw_flags[0] = flags;
    nw_anims[0] = anim;
    nw_timestamps[0] = time;
    nw_laps[0] = static_cast<unsigned char>(lap);
    sendServerUpdates = true;
}

void sendReady() {
    next_race = currentTimeMillis() + 20010;
}
void sendReady(int, int, int, int, int, int, int) {}
void sendPing() {}
void startMeUp() {}

void shutMeDown() {
    delete myUDP;
    myUDP = nullptr;
}

void* PosixThreadMainRoutine(void*) {
    return nullptr;
}

void* PosixThreadMainRoutine2(void*) {
    enableServerThread = true;
    // A stop is seen only at this test, so a pass over seven unconfirmed opponents first sleeps
    // about 7 x 5 + 250 = 285 ms.
    while (enableServerThread) {
        if (sendServerUpdates) {
            sleepMillis(30);
            continue;
        }
        if (server) {
            int opponents = nw_opponents;
            for (int k = 1; k <= opponents && k < NW_PLAYERS; ++k)
                if (nw_confirmed[k] == 0) sleepMillis(5);  // the set-up would be sent again here
        }
        sleepMillis(250);
    }
    return nullptr;
}

long long currentTimeMillis() {
    timeval now{};
    gettimeofday(&now, nullptr);
    long long millis = static_cast<long long>(static_cast<double>(now.tv_sec) * 1000.0);
    // The fraction of a millisecond is cut, not rounded: 999999 microseconds add 999.
    millis = static_cast<long long>(static_cast<double>(millis) + static_cast<double>(now.tv_usec) / 1000.0);
    return millis + calibration;
}

void processNetworkData(int sender, const signed char* packet, int length) {
    if (!packet || length < 1) return;
    switch (packet[0]) {
        case 3: {
            if (!server || length < NW_PACKET_PLAYER) return;
            int i = packet[1];
            if (i < 0 || i >= NW_PLAYERS) return;
            storeState(i, packet, 2);
            return;
        }
        case 4: {
            if (server || length < NW_PACKET_ALL_PLAYERS) return;
            for (int k = 0; k < NW_PLAYERS; ++k) {
                // Record 7 starts at byte 190 and its 27 bytes end at 216, the last of the 217.
                int at = 1 + 27 * k;
                // A record with the same or an older time is skipped; otherwise a repeated packet
                // would copy the current sample into the second tables and lose the earlier one.
                if (int64At(packet, at + 16) <= nw_timestamps[k]) continue;
                nw_positions2[k] = nw_positions[k];
                nw_laterals2[k] = nw_laterals[k];
                nw_rotations2[k] = nw_rotations[k];
                nw_timestamps2[k] = nw_timestamps[k];
                storeState(k, packet, at);
            }
            return;
        }
        case 5: {
            if (!server) return;
            // The whole table is searched before a slot is taken, so a repeated join does not
            // count its sender twice. Seven senders fit; later ones are ignored until reset frees
            // the slots.
            for (int k = 1; k < NW_PLAYERS; ++k)
                if (host_addrs[k] == sender) return;
            for (int k = 1; k < NW_PLAYERS; ++k) {
                if (host_addrs[k] == -1) {
                    host_addrs[k] = sender;
                    ++nw_opponents;
                    return;
                }
            }
            return;
        }
        case 6: {
            if (server || length < NW_PACKET_SETUP) return;
            int track = packet[9];
            int opponents = packet[10];
            // The server loop and the race index tables with these.
            if (track < 0 || opponents < 0 || opponents >= NW_PLAYERS) return;
            // The checks come before the first write, so a refused packet leaves the race set-up
            // untouched.
            next_race = int64At(packet, 1);
            next_track = track;
            nw_opponents = opponents;
            for (int k = 0; k < NW_PLAYERS; ++k) {
                int at = 11 + 9 * k;
                nw_appearances[k] = packet[at];
                // The top byte is fixed at 0xFF: bytes 10 20 30 give 0xFF102030.
                nw_colors[k] = static_cast<int>(
                    0xFF000000u | static_cast<unsigned>(byteAt(packet, at + 1)) << 16 |
                    static_cast<unsigned>(byteAt(packet, at + 2)) << 8 | byteAt(packet, at + 3));
                nw_wheels[k] = packet[at + 4];
                nw_spoilers[k] = packet[at + 5];
                nw_vinyls[k] = packet[at + 6];
                nw_bodykits[k] = packet[at + 7];
                nw_susheights[k] = packet[at + 8];
            }
            return;
        }
        case 7: {
            if (length < NW_PACKET_CONFIRM) return;
            int i = packet[1];
            if (i < 0 || i >= NW_PLAYERS) return;
            // From here on this entry no longer costs the server loop its 5 ms wait.
            nw_confirmed[i] = 1;
            return;
        }
        default:
            return;
    }
}
