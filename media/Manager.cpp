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

bool endsWith(const char* text, const char* ending) {
    size_t length = std::strlen(text);
    size_t endingLength = std::strlen(ending);
    return length >= endingLength && std::strcmp(text + length - endingLength, ending) == 0;
}

}  // namespace

// Every player ever created, guarded by the list's busy flag. Made before main and never
// destroyed: players outlive everything that may still call them during the program's exit (the
// audio layer's own statics go first).
VectorSE<Player>& Manager_s_players = *new VectorSE<Player>(10, 10);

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
    if (endsWith(path->c_str(), "m4v")) {
        player = newVideoPlayer(path);
    } else if (endsWith(path->c_str(), "wav")) {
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
    ThreadLock lock;
    VectorSE<Player>& list = Manager_s_players;
    for (int i = 0; i < list.size(); ++i) {
        Player* player = list.elementAt(i);
        player->update(player->getState() == Player::STARTED && player->isExclusive());
    }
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
    return index >= 0 && index < list.size() ? list.elementAt(index) : nullptr;
}

void updateMediaPlayers() {
    Manager::update();
}

}  // namespace midp
