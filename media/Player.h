#pragma once

#include <atomic>
#include <cstdint>

#include "media/Control.h"
#include "media/PlayerListener.h"
#include "runtime/util/VectorSE.h"

namespace midp {

MIDP_DECLARE_CLASS_DESCRIPTOR(Player);

// A media player ("javax.microedition.media.Player"): life-cycle state, loop count, listeners,
// and controls handed out by name. Players are made by Manager::createPlayer.
class Player : public Controllable {
public:
    static constexpr int CLOSED = 0;        // released
    static constexpr int UNREALIZED = 100;  // created, nothing acquired
    static constexpr int REALIZED = 200;    // content type known
    static constexpr int PREFETCHED = 300;  // channel or renderer input acquired
    static constexpr int STARTED = 400;     // playing

    // The most audio channels open at once, over every audio player.
    static constexpr int MAX_CHANNELS = 24;

    Player();
    ~Player() override;
    Player(const Player&) = delete;
    Player& operator=(const Player&) = delete;

    virtual bool isExclusive() = 0;
    // Called once per frame by Manager::update; the argument is true only for a STARTED exclusive
    // player.
    virtual void update(bool exclusiveAndStarted) = 0;
    Class* getClass() override;
    virtual void close() = 0;
    virtual int64_t getDuration() = 0;   // microseconds
    virtual int64_t getMediaTime() = 0;  // microseconds
    // Realizes an UNREALIZED player; 0.
    virtual int prefetch();
    virtual void realize() = 0;
    virtual void setLoopCount(int count);  // -1 loops for ever
    virtual int getLoopCount();
    virtual int64_t setMediaTime(int64_t time) = 0;
    // Prefetches an UNREALIZED or REALIZED player.
    virtual void start();
    // Realizes, then REALIZED.
    virtual void stop();
    virtual bool isMusicPlayer();
    virtual void setIsMusicPlayer(bool music);
    // The audio output changed: re-open what the player holds on the new one.
    virtual void OnAudioRouteChange() = 0;

    int getState() const { return m_state; }
    // Stores the state: no checks, no events.
    void stateTransition(int state) { m_state = state; }
    String* getContentType() const { return m_contentType; }
    void setContentType(String* type);

    // Appends the listener with a reference; a listener added twice hears every event twice.
    void addPlayerListener(PlayerListener* listener);
    int getPlayerListenerCount() const { return m_listeners.size(); }
    PlayerListener* getPlayerListener(int index) const { return m_listeners.elementAt(index); }
    // playerUpdate on every listener in list order, on the calling thread.
    void notifyListeners(const char* event, Object* data) const;

    // Maps a 0 to 100 volume onto the output's volume scale: 100 x (1 + steepness x log2(v/100) / 50),
    // 0 at or below v/100 = 2^-10, not clamped.
    static int getQNXVolume(int volume, int steepness);

    // Audio channels open now: PCM effect channels and attached renderer inputs.
    static std::atomic<int> m_numChannelInUsed;

    // The state, the loop count and the music flag are read by the main thread's update while the
    // music's track-start thread and the fade threads change them.
    std::atomic<bool> m_isMusicPlayer{false};   // skipped by the sound manager's suspend and resume
    std::atomic<bool> m_channelRefused{false};  // the device refused the parameters of a new channel
    std::atomic<int> m_state{UNREALIZED};
    std::atomic<int> m_loopCount{0};
    String* m_contentType = nullptr;  // counted
    VectorSE<PlayerListener> m_listeners{10, 10};
    int m_resumeAfterSuspend = 0;  // set and cleared by the sound manager
};

}  // namespace midp
