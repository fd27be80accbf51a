/*
 * Plays, stops and frees one sound through the MediaManager while several threads may ask for
 * either. Under the lock a start or a stop claims the track by setting m_busy, then makes its slow
 * manager calls without the lock and gives the claim back at the end. stopTrack does not wait for
 * a running start: it leaves m_stopPending behind, and startTrack looks at that before it gives up
 * its claim.
 */
#include "media/JukeboxTrack.h"

#include "media/MediaManager.h"
#include "runtime/lang/String.h"
#include "runtime/lang/Thread.h"

MIDP_DEFINE_CLASS_DESCRIPTOR(JukeboxTrack, "generic.JukeboxTrack", nullptr)

namespace {

// Shared by all tracks: a start and a stop never interleave.
std::atomic_flag s_threadLock;

// Not recursive: stopAndFree takes it itself, so its callers must have dropped theirs.
class TrackLock {
public:
    TrackLock() {
        while (s_threadLock.test_and_set(std::memory_order_acquire)) midp::Thread::yield();
    }
    ~TrackLock() { s_threadLock.clear(std::memory_order_release); }
    TrackLock(const TrackLock&) = delete;
    TrackLock& operator=(const TrackLock&) = delete;
};

}  // namespace

JukeboxTrack::JukeboxTrack(MediaManager* manager, int group, int soundId)
    : m_manager(manager), m_group(group), m_soundId(soundId) {}

JukeboxTrack::~JukeboxTrack() {
    stopTrack();
}

midp::Class* JukeboxTrack::getClass() {
    return new JukeboxTrackClass();
}

bool JukeboxTrack::isBusy() const {
    TrackLock lock;
    return m_busy;
}

void JukeboxTrack::startTrack(int offsetMicros, const std::atomic<bool>* cancel) {
    for (;;) {
        {
            TrackLock lock;
            if (!m_busy) {
                if (isStarted() || (cancel && cancel->load(std::memory_order_acquire))) return;
                m_busy = true;
                // Set before the load, so that a stop asked for while the sound still loads finds
                // the track started and leaves its request.
                m_started.store(true, std::memory_order_release);
                break;
            }
        }
        midp::Thread::yield();
    }
    m_manager->loadMedia(m_group, m_soundId, 1);
    // False when the slot holds no player, for instance after a failed load: nothing plays then
    // and the duration stays unread.
    if (m_manager->markMusicPlayer(m_group, m_soundId)) {
        if (offsetMicros != 0) m_manager->setMediaTime(m_group, m_soundId, offsetMicros);
        m_manager->playMedia(m_group, m_soundId, 0);
        m_manager->fadeMediaVolumeTo(m_group, m_soundId, 100.0f, FADE_IN_MS, nullptr);
        if (getTrackDurationMicros() == -1) {
            // The low 32 bits, as the duration is kept in an int.
            m_duration.store(static_cast<int>(m_manager->getDuration(m_group, m_soundId)),
                             std::memory_order_release);
        }
    }
    bool stop;
    {
        TrackLock lock;
        stop = m_stopPending;
        m_stopPending = false;
        // With a stop pending the track stays busy, so no other start gets in before stopAndFree
        // has run.
        if (!stop) m_busy = false;
    }
    if (stop) stopAndFree();
}

void JukeboxTrack::stopTrack() {
    {
        TrackLock lock;
        if (!isStarted()) return;
        if (m_busy) {
            // A start runs: it stops the track when it is done. A stop that runs clears this.
            m_stopPending = true;
            return;
        }
        m_busy = true;
    }
    stopAndFree();
}

void JukeboxTrack::stopAndFree() {
    m_manager->stopMedia(m_group, m_soundId);
    m_manager->freeMedia(m_group, m_soundId);
    TrackLock lock;
    m_started.store(false, std::memory_order_release);
    m_stopPending = false;
    m_busy = false;
}
