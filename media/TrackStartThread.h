#pragma once

#include <atomic>

#include "runtime/lang/Thread.h"

class JukeboxTrack;

// Starts one jukebox track on a short-lived thread of its own (loading music creates a renderer
// context and attaches the file). It holds a reference to its track while it runs. Cancelling
// before the start has taken the track lock leaves the track stopped.
class TrackStartThread : public midp::Thread {
public:
    TrackStartThread(JukeboxTrack* track, int offsetMicros);
    ~TrackStartThread() override;

    void run() override;
    midp::Class* getClass() override { return Thread::getClass(); }

    void cancel() { m_cancelled.store(true, std::memory_order_release); }

private:
    JukeboxTrack* m_track;  // counted
    int m_offset;           // microseconds
    std::atomic<bool> m_cancelled{false};
};

// Test controls: functions the next track-start threads call before they start their track and
// after they are done with it (null: none), so a test can hold a start at the moment it races a
// suspend, or know that a start has let go of everything.
namespace jukeboxtest {
void setBeforeTrackStart(void (*hook)());
void setAfterTrackStart(void (*hook)());
}  // namespace jukeboxtest
