#include "media/TrackStartThread.h"

#include "media/JukeboxTrack.h"

namespace {

std::atomic<void (*)()> s_beforeTrackStart{nullptr};
std::atomic<void (*)()> s_afterTrackStart{nullptr};

}  // namespace

namespace jukeboxtest {

void setBeforeTrackStart(void (*hook)()) {
    s_beforeTrackStart.store(hook, std::memory_order_release);
}

void setAfterTrackStart(void (*hook)()) {
    s_afterTrackStart.store(hook, std::memory_order_release);
}

}  // namespace jukeboxtest

TrackStartThread::TrackStartThread(JukeboxTrack* track, int offsetMicros)
    : m_track(track), m_offset(offsetMicros) {
    INCREF(m_track);
}

TrackStartThread::~TrackStartThread() {
    releaseRef(m_track);
}

void TrackStartThread::run() {
    if (auto hook = s_beforeTrackStart.load(std::memory_order_acquire)) hook();
    m_track->startTrack(m_offset, &m_cancelled);
    // The track's reference goes now: the last of a jukebox that has gone stops it here.
    releaseRef(m_track);
    if (auto hook = s_afterTrackStart.load(std::memory_order_acquire)) hook();
}
