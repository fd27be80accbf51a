#include "media/JukeboxBGM.h"

#include <chrono>
#include <cstdio>

#include "media/JukeboxTrack.h"
#include "media/MediaClock.h"
#include "media/MediaManager.h"
#include "media/TrackStartThread.h"
#include "runtime/lang/Thread.h"

JukeboxBGM::JukeboxBGM(MediaManager* manager, int group) : m_manager(manager), m_group(group) {}

JukeboxBGM::JukeboxBGM(MediaManager* manager, int group, long long seed)
    : m_manager(manager), m_random(seed), m_group(group) {}

JukeboxBGM::~JukeboxBGM() {
    if (!m_ended) end();
}

bool JukeboxBGM::end(long boundMs) {
    m_ended = true;
    TrackStartThread* start;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_suspended = true;
        start = m_startThread;
        m_startThread = nullptr;
    }
    // The start threads use the tracks and the manager: wait for them, within a bound. An earlier
    // start may still run a stop left to it, so every track's start and stop are waited for.
    if (start) start->cancel();
    auto running = [&] { return (start && start->isAlive()) || isStartingTrack(); };
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(boundMs);
    while (running() && std::chrono::steady_clock::now() < deadline) midp::Thread::yield();
    bool ended = !running();
    if (!ended) std::printf("JukeboxBGM: a track start still runs at its end\n");
    if (start) DECREF(start);
    // No fade may tell this jukebox anything from now on. The tracks go with m_tracks; a started
    // one stops then.
    return m_manager->removeFadeListener(this) && ended;
}

long long JukeboxBGM::now() const {
    return MediaClock::current()->nowMillis();
}

void JukeboxBGM::addTrack(int soundId) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_tracks.addElement(new JukeboxTrack(m_manager, m_group, soundId));
}

int JukeboxBGM::getCurrentTrack() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_currentTrackIndex;
}

bool JukeboxBGM::isStartingTrack() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_startThread && m_startThread->isAlive()) return true;
    for (int i = 0; i < m_tracks.size(); ++i) {
        if (m_tracks.elementAt(i)->isBusy()) return true;
    }
    return false;
}

bool JukeboxBGM::isSuspended() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_suspended;
}

void JukeboxBGM::update() {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_changing || m_suspended) return;
    if (m_changeTime == -1 && m_currentTrack) {
        int duration = m_currentTrack->getTrackDurationMicros();
        if (duration == -1) return;
        // Counted from the first tick that knows the duration, shortly after the start.
        m_changeTime = now() + (duration - m_resumeOffset) / 1000 - CHANGE_FADE_MS;
        return;
    }
    if (m_changeTime == -1) return;
    if (now() >= m_changeTime) nextTrack();
}

void JukeboxBGM::nextTrack() {
    int count = m_tracks.size();
    if (count == 0) return;
    if (m_resumeTrackIndex != -1) {
        changeTrack(m_resumeTrackIndex);
    } else if (m_orderMode == ORDER_IN_LIST) {
        if (!m_currentTrack) {
            shuffleTrack();
        } else {
            changeTrack((m_currentTrackIndex + 1) % count);
        }
    } else {
        shuffleTrack();
    }
}

void JukeboxBGM::shuffleTrack() {
    m_suspended = false;
    changeTrack(m_random.nextInt(m_tracks.size()));
}

void JukeboxBGM::changeTrack(int index) {
    if (m_tracks.size() == 0) return;
    m_nextTrackIndex = index;
    if (!m_currentTrack) {
        startNextTrack();
        return;
    }
    m_changing = true;
    m_manager->fadeMediaVolumeTo(m_group, m_currentTrack->getSoundId(), 0.0f, CHANGE_FADE_MS, this);
}

void JukeboxBGM::soundFadedTo(MediaManager*, int, int soundId, int target) {
    JukeboxTrack* ending;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Only the end of a change's fade-out counts. A suspend ends the change, so the end of a
        // fade-out that it overtook is ignored, whatever plays by the time it arrives.
        if (target != 0 || !m_changing) return;
        m_changing = false;
        if (!m_currentTrack || soundId != m_currentTrack->getSoundId()) return;
        ending = m_currentTrack;
        m_currentTrackIndex = -1;
        m_currentTrack = nullptr;
        m_changeTime = -1;
        m_betweenTracks = true;
    }
    // The stop ends the track's renderer context, which may take a while: outside the lock, so
    // the main thread's tick never waits for it.
    ending->stopTrack();
    std::lock_guard<std::mutex> lock(m_mutex);
    m_betweenTracks = false;
    if (!m_suspended && !m_currentTrack) startNextTrack();
}

void JukeboxBGM::startNextTrack() {
    if (m_tracks.size() == 0) return;
    m_currentTrackIndex = m_nextTrackIndex;
    m_currentTrack = m_tracks.elementAt(m_currentTrackIndex);
    if (m_currentTrackIndex != m_resumeTrackIndex) m_resumeOffset = 0;
    m_resumeTrackIndex = -1;
    auto* start = new TrackStartThread(m_currentTrack, m_resumeOffset);
    assignRef(m_startThread, start);
    start->start();
    m_changeTime = -1;
}

void JukeboxBGM::suspend() {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_suspended = true;
    // A start that has not taken the track lock yet plays nothing now.
    if (m_startThread) m_startThread->cancel();
    if (!m_currentTrack) {
        // Between the stop of one track and the start of the next: the resume plays the next.
        if (m_betweenTracks) {
            m_resumeTrackIndex = m_nextTrackIndex;
            m_resumeOffset = 0;
        }
        return;
    }
    m_resumeTrackIndex = m_currentTrackIndex;
    m_resumeOffset = m_changing ? SUSPENDED_IN_FADE_OFFSET : 0;
    m_currentTrack->stopTrack();
    m_currentTrack = nullptr;
    m_changing = false;
    m_changeTime = -1;
    m_currentTrackIndex = -1;
}

void JukeboxBGM::resume() {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_suspended) return;
    m_suspended = false;
    m_changeTime = now() + RESUME_DELAY_MS;
}
