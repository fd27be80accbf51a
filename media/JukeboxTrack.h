#pragma once

#include <atomic>

#include "runtime/lang/Object.h"

class MediaManager;

MIDP_DECLARE_CLASS_DESCRIPTOR(JukeboxTrack);

// One music track of the jukebox: a sound id of the music group. Starting loads it into its slot,
// marks the player as music, plays it at volume 0 and fades it in to 100 over 1500 ms; stopping
// stops and frees it. Starts run on track-start threads, stops on the main thread and the fade
// threads, and a track's start and stop never interleave: a stop asked for while the track starts
// is left to that start, which stops the track when it is done, so the caller never waits for a
// start (music prerolls). A start waits for the track's start or stop still running on another
// thread. The track's flags are guarded by one lock shared by all tracks (a byte spin lock, polled
// with a 1 ms yield), held only to read and change them.
class JukeboxTrack : public midp::Object {
public:
    static constexpr int FADE_IN_MS = 1500;

    JukeboxTrack(MediaManager* manager, int group, int soundId);
    // Stops the track when it is started.
    ~JukeboxTrack() override;
    midp::Class* getClass() override;

    // Microseconds; -1 until the first start has read it.
    int getTrackDurationMicros() const { return m_duration.load(std::memory_order_acquire); }
    int getSoundId() const { return m_soundId; }
    bool isStarted() const { return m_started.load(std::memory_order_acquire); }
    // Whether a start or a stop of the track runs now.
    bool isBusy() const;

    // Only when not started and `cancel` (may be null) is not set: plays the track from
    // `offsetMicros` (0: its start) with its fade-in. The cancel flag is read under the track lock,
    // so a suspend that set it before this start began leaves nothing playing.
    void startTrack(int offsetMicros, const std::atomic<bool>* cancel = nullptr);
    // Only when started: stops and frees the track, at once or, while it starts, at the end of
    // that start.
    void stopTrack();

private:
    MediaManager* m_manager;
    int m_group;
    int m_soundId;
    // Stops and frees the track's slot.
    void stopAndFree();

    std::atomic<bool> m_started{false};  // changed under the track lock
    std::atomic<int> m_duration{-1};
    bool m_busy = false;         // a start or a stop runs; under the track lock
    bool m_stopPending = false;  // a stop asked for during a start; under the track lock
};
