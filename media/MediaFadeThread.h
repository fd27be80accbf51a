#pragma once

#include <atomic>
#include <memory>

#include "runtime/lang/Thread.h"

class MediaClock;
class MediaManager;
class MediaManagerFadeListener;

// One volume fade of the sound manager, on a thread of its own: from the volume's value at the
// start linearly in time to the target, a step every 50 ms of the media clock, then the listener.
// The manager keeps every running fade and cancels it when the fade's slot is freed or the manager
// goes away: a cancelled fade writes nothing more and calls no listener.
class MediaFadeThread : public midp::Thread {
public:
    static constexpr int KIND_MASTER = 0;  // the master volume
    static constexpr int KIND_GROUP = 1;   // one group's volume
    static constexpr int KIND_MEDIA = 2;   // one sound's volume, 0 to 100
    static constexpr long STEP_MS = 50;

    MediaFadeThread(MediaManager* manager, int kind, int group, int soundId, float target, int durationMs,
                    MediaManagerFadeListener* listener);

    void run() override;
    midp::Class* getClass() override { return Thread::getClass(); }

    int getKind() const { return m_kind; }
    int getGroup() const { return m_group; }
    int getSoundId() const { return m_soundId; }
    float getTarget() const { return m_target; }
    MediaManagerFadeListener* getListener() const { return m_listener; }
    // The media clock in use when the fade was made: its steps and its count as work are on it.
    MediaClock& clock() const { return *m_clock; }
    // Whether run has begun (false after a start that could not make a thread).
    bool hasRun() const { return m_ran.load(std::memory_order_acquire); }
    // Marks the fade cancelled; the caller wakes the clock's sleepers so that it ends soon.
    void cancel() { m_cancelled.store(true, std::memory_order_release); }
    bool isCancelled() const { return m_cancelled.load(std::memory_order_acquire); }

private:
    MediaManager* m_manager;
    int m_kind;
    int m_group;
    int m_soundId;
    float m_target;
    int m_duration;  // milliseconds
    MediaManagerFadeListener* m_listener;
    std::shared_ptr<MediaClock> m_clock;  // shared: the fade keeps it to its end
    std::atomic<bool> m_cancelled{false};
    std::atomic<bool> m_ran{false};
};
