#include "media/Manager.h"

#include <atomic>
#include <cstring>

#include "media/Player.h"
#include "media/PlayerIPhoneCoreAudioWav.h"
#include "media/PlayerIPhoneOpenAL.h"
#include "media/RendererPlayers.h"
#include "platform/audio/Audio.h"
#include "runtime/io/FileInputStreamIPhone.h"
#include "runtime/lang/RuntimeIPhone.h"
#include "runtime/lang/String.h"
#include "runtime/lang/Thread.h"
#include "runtime/util/VectorSE.h"

namespace midp {

namespace {

std::atomic<void*> s_mmrConnection{nullptr};
std::atomic<bool> s_mmrInitialized{false};

// The list's busy flag, polled with a 1 ms yield.
std::atomic_flag s_threadLock;

class ThreadLock {
public:
    ThreadLock() {
        while (s_threadLock.test_and_set(std::memory_order_acquire)) Thread::yield();
    }
    ~ThreadLock() { s_threadLock.clear(std::memory_order_release); }
    ThreadLock(const ThreadLock&) = delete;
    ThreadLock& operator=(const ThreadLock&) = delete;
};

}  // namespace

bool nameEndsWith(const char* name, const char* ending) {
    size_t length = std::strlen(name);
    size_t endingLength = std::strlen(ending);
    return length >= endingLength && std::strcmp(name + length - endingLength, ending) == 0;
}

// Every player created and still of use, in creation order, guarded by the list's busy flag. Made
// before main and never destroyed: players it holds outlive everything that may still call them
// during the program's exit (the audio layer's own statics go first).
VectorSE<Player>& Manager_s_players = *new VectorSE<Player>(10, 10);

namespace {

// How many players one pass over the list takes out at most.
constexpr int RELEASED_PER_PASS = 32;

// Whether only the list still holds the player and it plays nothing: then nothing can reach it
// again, nor will it change by itself. A STARTED one stays to play out, as it always did. The
// list's lock is held, so no reference is added meanwhile (every other holder counts its own).
bool unused(const Player* player) {
    return player->getRefCount() == 1 && player->getState() != Player::STARTED;
}

// Takes up to RELEASED_PER_PASS unused players out of the list, with the list's references; the
// others keep their order. Returns how many it took.
int takeUnusedPlayers(Player** taken) {
    ThreadLock lock;
    VectorSE<Player>& list = Manager_s_players;
    int count = 0;
    int kept = 0;
    for (int i = 0; i < list.size(); ++i) {
        Player* player = list.items[i];
        if (count < RELEASED_PER_PASS && unused(player)) {
            taken[count++] = player;
        } else {
            list.items[kept++] = player;
        }
    }
    // The kept players moved down with their references; the slots behind them are empty.
    for (int i = kept; i < list.size(); ++i) list.items[i] = nullptr;
    list.count = kept;
    return count;
}

// Lets go of every unused player. The references are released with the lock dropped, so that no
// creation on another thread waits for a player's end.
void releaseUnusedPlayers() {
    Player* taken[RELEASED_PER_PASS];
    int count;
    do {
        count = takeUnusedPlayers(taken);
        for (int i = 0; i < count; ++i) DECREF(taken[i]);
    } while (count == RELEASED_PER_PASS);
}

}  // namespace

void initializeMMR() {
    void* connection = connectMediaRenderer();
    s_mmrConnection.store(connection, std::memory_order_release);
    if (connection) s_mmrInitialized.store(true, std::memory_order_release);
}

Player* Manager::createPlayer(String* name) {
    if (!s_mmrInitialized.load(std::memory_order_acquire)) initializeMMR();
    INCREF(name);
    String* path = FileInputStreamIPhone::getPathToAssetFile(name);
    if (!path) {
        DECREF(name);
        return nullptr;
    }
    INCREF(path);
    Player* player;
    if (nameEndsWith(path->c_str(), "m4v")) {
        player = newVideoPlayer(path);
    } else if (nameEndsWith(path->c_str(), "wav")) {
        player = new PlayerIPhoneCoreAudioWav(path);
    } else {
        player = newRendererAudioPlayer(path);
    }
    DECREF(path);
    if (player) {
        INCREF(player);
        ThreadLock lock;
        Manager_s_players.addElement(player);
    }
    DECREF(name);
    return player;
}

Player* Manager::createPlayer(InputStream*, String*) {
    return nullptr;
}

void Manager::update() {
    {
        ThreadLock lock;
        VectorSE<Player>& list = Manager_s_players;
        for (int i = 0; i < list.size(); ++i) {
            Player* player = list.elementAt(i);
            player->update(player->getState() == Player::STARTED && player->isExclusive());
        }
    }
    releaseUnusedPlayers();
}

bool Manager::isOtherAudioPlaying() {
    return static_cast<RuntimeIPhone*>(Runtime::getRuntime())->isOtherAudioPlaying() ||
           platform::audio::otherAudioPlaying();
}

void* Manager::GetMMRConnection() {
    return s_mmrConnection.load(std::memory_order_acquire);
}

void Manager::setListenerPosition(float x, float y, float z) {
    PlayerIPhoneOpenAL::setListenerPosition(x, y, z);
}

void Manager::setListenerOrientation(float atX, float atY, float atZ, float upX, float upY, float upZ) {
    PlayerIPhoneOpenAL::setListenerOrientation(atX, atY, atZ, upX, upY, upZ);
}

void Manager::setListenerVelocity(float x, float y, float z) {
    PlayerIPhoneOpenAL::setListenerVelocity(x, y, z);
}

int Manager::getPlayerCount() {
    ThreadLock lock;
    return Manager_s_players.size();
}

Player* Manager::getPlayer(int index) {
    ThreadLock lock;
    VectorSE<Player>& list = Manager_s_players;
    Player* player = index >= 0 && index < list.size() ? list.elementAt(index) : nullptr;
    INCREF(player);
    return player;
}

void updateMediaPlayers() {
    Manager::update();
}

}  // namespace midp
