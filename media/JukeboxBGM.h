#pragma once

#include <mutex>

#include "media/JukeboxTrack.h"
#include "media/MediaManagerFadeListener.h"
#include "runtime/util/JRandom.h"
#include "runtime/util/VectorSE.h"

class MediaManager;
class TrackStartThread;

// Cycles the game's music: tracks of one group of the sound manager, played one after the other,
// each faded out over 1500 ms before its end while the next waits for that fade to finish, then
// faded in over 1500 ms. It stops and remembers its track when the game pauses and picks it up
// again 500 ms after the game resumes. Time is the media clock (MediaClock).
//
// Threads: update, suspend and resume run on the main thread, soundFadedTo on a fade thread of the
// manager; one mutex guards the jukebox's fields across all four. It is not held while a change
// stops its track (which ends a renderer context), so the main thread's tick never waits for that.
// Tracks start on track-start threads; a suspend cancels the pending start, and a suspend during a
// start leaves the stop to that start (JukeboxTrack).
class JukeboxBGM : public MediaManagerFadeListener {
public:
    static constexpr int CHANGE_FADE_MS = 1500;
    static constexpr int RESUME_DELAY_MS = 500;
    static constexpr int SUSPENDED_IN_FADE_OFFSET = -1500000;  // microseconds
    // How long the destructor waits for a pending track start, in milliseconds of real time.
    static constexpr int START_END_WAIT_MS = 5000;

    static constexpr int ORDER_IN_LIST = 0;  // a random first track, then list order
    static constexpr int ORDER_RANDOM = 1;   // every track at random

    // The random generator is seeded from the clock.
    JukeboxBGM(MediaManager* manager, int group);
    JukeboxBGM(MediaManager* manager, int group, long long seed);
    // Ends the jukebox (end, unless done already) and releases the tracks (a started one is
    // stopped). Delete the jukebox before its manager.
    ~JukeboxBGM() override;
    // Holds the music, waits at most boundMs of real time for the track starts and stops still
    // running, and makes sure no fade of the manager calls this jukebox any more (within the
    // manager's own bound). False, with a line printed, when one of them still runs: it goes on
    // into the tracks, the manager and this jukebox, which must then outlive it (endSound).
    bool end(long boundMs = START_END_WAIT_MS);
    JukeboxBGM(const JukeboxBGM&) = delete;
    JukeboxBGM& operator=(const JukeboxBGM&) = delete;

    // The end of the fade-out of a change: the track stops and the next starts.
    void soundFadedTo(MediaManager* manager, int group, int soundId, int target) override;
    virtual void suspend();
    virtual void resume();

    void addTrack(int soundId);
    // The playing track's index, -1 when none plays.
    int getCurrentTrack() const;
    // The per-frame tick: sets the change time once the track's duration is known, and changes
    // the track when that time has come.
    void update();

    // Whether a track-start thread is still running, or a track's start or stop.
    bool isStartingTrack() const;
    // Whether the music is held by suspend (true from construction until the first resume).
    bool isSuspended() const;

private:
    void nextTrack();
    void changeTrack(int index);
    void shuffleTrack();
    void startNextTrack();
    long long now() const;

    mutable std::mutex m_mutex;
    MediaManager* m_manager;
    midp::JRandom m_random;
    int m_group;
    midp::VectorSE<JukeboxTrack> m_tracks{10, 10};
    int m_currentTrackIndex = -1;
    JukeboxTrack* m_currentTrack = nullptr;  // one of m_tracks
    int m_nextTrackIndex = 0;
    bool m_suspended = true;
    int m_orderMode = ORDER_IN_LIST;
    int m_resumeTrackIndex = -1;
    int m_resumeOffset = 0;                     // microseconds
    long long m_changeTime = -1;                // media clock milliseconds, -1: none
    bool m_changing = false;                    // the current track fades out for a change
    bool m_betweenTracks = false;               // a change stops its track; the next starts after
    TrackStartThread* m_startThread = nullptr;  // the latest start, counted
    bool m_ended = false;                       // end has run (on the owner's thread)
};
