#pragma once

namespace midp {

class InputStream;
class Player;
class String;

// Whether a file name ends with `ending` (an extension: "m4v", ".caf").
bool nameEndsWith(const char* name, const char* ending);

// Makes players from asset names and feeds every player once per frame.
//
// Every player created stays in one global list, in creation order, for as long as it is of use:
// update lets go of a player that only the list still holds and that is not STARTED (a closed
// player given up by its owner, a stopped effect whose slot was freed), which frees it. Every
// other holder of a player counts its reference (the sound manager's slots, the threads that use
// a player outside its lock, the engine's video), so a player in use is never let go of. A busy
// flag guards the list: the append in createPlayer (main thread, loading threads, the music's
// track-start threads) and the whole walk of update (main thread).
class Manager {
public:
    // A new player for an asset of the resource folder, chosen by the path's last three
    // characters: "m4v" a video player, "wav" a PCM effect player, anything else a renderer audio
    // player. The player carries one reference for the caller (the list holds another). Null when
    // the asset does not exist. The name is held for the call.
    static Player* createPlayer(String* name);
    // Not supported: null.
    static Player* createPlayer(InputStream* stream, String* type);

    // update on every player in list order; the argument is true for a STARTED exclusive player.
    // Then lets go of the players of no further use.
    static void update();

    // Whether another application plays audio: the runtime's flag, or the audio service's status
    // object (platform::audio::otherAudioPlaying).
    static bool isOtherAudioPlaying();
    // The renderer connection, null before the first player was created.
    static void* GetMMRConnection();

    // The listener's pose for positional sound: accepted, no effect.
    static void setListenerPosition(float x, float y, float z);
    static void setListenerOrientation(float atX, float atY, float atZ, float upX, float upY, float upZ);
    static void setListenerVelocity(float x, float y, float z);

    // The list: how many players it holds, and one of them with a reference for the caller, who
    // releases it (null outside the list).
    static int getPlayerCount();
    static Player* getPlayer(int index);
};

// Connects to the multimedia renderer; the connection counts as made only when a handle came back.
void initializeMMR();

// Feeds the media players (the runtime's timer task): Manager::update.
void updateMediaPlayers();

}  // namespace midp
