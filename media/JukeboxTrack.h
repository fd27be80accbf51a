#pragma once

#include <atomic>

#include "runtime/lang/Object.h"

class MediaManager;

MIDP_DECLARE_CLASS_DESCRIPTOR(JukeboxTrack);

// One music track of the jukebox: a sound id of the music group. Starting loads it into its slot,
// marks the player as music, plays it at volume 0 and fades it in to 100 over 1500 ms; stopping
// stops and frees it. One lock shared by all tracks (a byte spin lock, polled with a 1 ms yield)
// keeps a start and a stop from interleaving: starts run on track-start threads, stops on the main
// thread and the fade threads.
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

    // Under the track lock, and only when not started and `cancel` (may be null) is not set: plays
    // the track from `offsetMicros` (0: its start) with its fade-in. The cancel flag is read under
    // the lock, so a stop that set it before this start took the lock leaves nothing playing.
    void startTrack(int offsetMicros, const std::atomic<bool>* cancel = nullptr);
    // Under the track lock, and only when started: stops and frees the track.
    void stopTrack();

private:
    MediaManager* m_manager;
    int m_group;
    int m_soundId;
    std::atomic<bool> m_started{false};  // changed under the track lock
    std::atomic<int> m_duration{-1};
};
