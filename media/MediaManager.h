#pragma once

#include <atomic>
#include <vector>

#include "media/MediaFadeThread.h"
#include "media/MediaManagerFadeListener.h"
#include "runtime/lang/PThreadMutex.h"
#include "runtime/util/VectorSE.h"
#include "runtime/util/array.h"

namespace midp {
class Control;
class Player;
class String;
class VolumeControl;
}  // namespace midp

// The game's whole sound interface. Sounds are addressed by a group and a sound id (the row of the
// sound table): each group has one slot per sound id, holding at most one player. On top of each
// sound's volume (0 to 100) the manager keeps a volume per group, a master volume and a music and
// an effects volume, and hands their product to the player's volume control. It suspends and
// resumes the effects for the game's pause, re-opens the effect channels when the audio route
// changes, and runs volume fades on threads of their own.
//
// Threads: the main thread, the scenes' loading threads, the jukebox's track-start threads and
// the fade threads all call the manager. One recursive mutex guards the slots (also loading a
// player into a slot and emptying it), the volumes, the enabled flags and the running fades, and
// is held around the quick calls the manager makes on a player. What may take a while runs outside
// it, holding a reference to the player: the prefetch and start of playMedia (music prerolls), the
// stops of stopMedia and the stops and closes of freeMedia, and the levels the volume setters and
// the fades hand to the players (music's reach the renderer); so no other thread's volume or
// state call waits for them. Listeners of fades are called with no lock held. A refused channel is only
// recorded where it happens; the main thread probes the device and shows the popup in checkRefusedChannel,
// which the engine calls once per frame.
//
// Sound ids: stopMedia, pauseMedia, freeMedia, setLoopCount, setMediaVolume, setMediaPitchFactor
// and the position operations take -1 for every slot of the group; the other operations work on
// one slot. Group and sound ids outside the manager's range are ignored (getters give 0).
class MediaManager {
public:
    static constexpr int SOUNDS_PER_GROUP = 150;
    // How long the destructor and removeFadeListener wait for fade threads to end, in
    // milliseconds of real time.
    static constexpr int FADE_END_WAIT_MS = 2000;

    explicit MediaManager(int groupCount);
    // Cancels every fade and waits (bounded) for the fade threads to end, then frees all media.
    virtual ~MediaManager();
    MediaManager(const MediaManager&) = delete;
    MediaManager& operator=(const MediaManager&) = delete;

    // A disabled group refuses playMedia; what plays goes on.
    virtual void setAllGroupEnabled(bool enabled);
    virtual void setGroupEnabled(int group, bool enabled);
    virtual bool isGroupEnabled(int group);
    // Loads the sound's file into its slot: true when the slot holds a player afterwards. The
    // third argument is not used.
    virtual bool loadMedia(int group, int soundId, int unused);
    // Empties the slot(s), stopping a STARTED player, closing every player and cancelling the
    // fades of the slot(s).
    virtual void freeMedia(int group, int soundId);
    // Plays one slot at `volume` (0 to 100), from its start, loop count 0. Nothing for an empty
    // slot, a STARTED player or a disabled group.
    virtual void playMedia(int group, int soundId, int volume);
    // No real pause: stops a STARTED player and sets the volume 0; the next play starts again.
    virtual void pauseMedia(int group, int soundId);
    // Stops STARTED players, their volume 0 and their time back to 0.
    virtual void stopMedia(int group, int soundId);
    virtual void freeAllMedia();
    virtual void pauseAllMedia();
    virtual void stopAllMedia();
    // The game's pause: every effect player stops; looping ones that played are marked to resume.
    virtual void suspend();
    // The marked effects start again, looping, at volume 0 (the game raises them as it runs).
    virtual void resume();
    virtual bool isMediaPlaying(int group, int soundId) const;  // STARTED
    virtual bool isMediaQueued(int group, int soundId) const;   // PREFETCHED
    virtual bool isMediaPlayingOrQueued(int group, int soundId) const;
    // Master volume 0.0 to 1.0 (0.0 at construction, so every level is 0 until the game sets it).
    virtual void setVolume(float volume);
    virtual float getVolume() const;
    virtual void setGroupVolume(int group, float volume);
    virtual float getGroupVolume(int group) const;
    // Clamps to 0 to 100, stores it for a slot with a player and hands the level to the player.
    virtual void setMediaVolume(int group, int soundId, int volume);
    virtual int getMediaVolume(int group, int soundId) const;
    // Audio channels in use by all players, or 0 when every slot is empty.
    virtual int getNumberChannelInUsed();
    // OnAudioRouteChange on every player, in group and slot order.
    virtual void OnAudioRouteChange();
    // Clamped to 0.0 to 1.0, stored, and every level applied again.
    virtual void setMusicVolume(float volume);
    virtual void setSFXVolume(float volume);
    virtual void setLoopCount(int group, int soundId, int count);
    virtual long long getMediaTime(int group, int soundId) const;  // microseconds, 0 for an empty slot
    virtual void setMediaTime(int group, int soundId, long long time) const;
    virtual long long getDuration(int group, int soundId) const;
    // On the players' "PositionControl", which no player offers: no effect.
    virtual void setMediaPosition(int group, int soundId, float x, float y, float z);
    virtual void setMediaVelocity(int group, int soundId, float x, float y, float z);
    virtual void setMediaPositionAndVelocity(int group, int soundId, float x, float y, float z, float vx,
                                             float vy, float vz);
    // On the players' "PitchControl" (effect players).
    virtual void setMediaPitchFactor(int group, int soundId, float factor);
    // Fades on a thread of their own; they return at once. The thread applies a duration of 0 or
    // less as a step straight to the target, then calls the listener.
    virtual void fadeVolumeTo(float target, int durationMs, MediaManagerFadeListener* listener);
    virtual void fadeGroupVolumeTo(int group, float target, int durationMs,
                                   MediaManagerFadeListener* listener);
    virtual void fadeMediaVolumeTo(int group, int soundId, float target, int durationMs,
                                   MediaManagerFadeListener* listener);

    // Which group uses the music volume; every other group uses the effects volume.
    void setMusicGroup(int group);
    float getCategoryVolume(int group) const;
    // Prefetches a player that is not STARTED when its group is enabled.
    void prefetch(int group, int soundId);
    int getGroupCount() const { return m_groupCount; }
    // The slot's player, or null. No reference is added: it is valid while the slot holds it (a
    // freed slot's player is freed once nothing else holds it).
    midp::Player* getPlayer(int group, int soundId) const;
    // Marks the slot's player as a music player (left alone by suspend and resume): false for an
    // empty slot.
    bool markMusicPlayer(int group, int soundId);
    // Cancels every fade that would tell `listener`, and waits (bounded) until none of them runs
    // any more, so the listener may be destroyed. False (a line printed) when one still runs at the
    // bound: it may still call the listener.
    bool removeFadeListener(MediaManagerFadeListener* listener);
    // Cancels every fade and waits (bounded) for the fade threads to end. False (a line printed)
    // when one still runs at the bound: it goes on into the manager, which must then outlive it
    // (endSound). The fade threads call the virtual setters: a subclass that overrides them calls
    // this first in its own destructor, before its part of the object is gone.
    bool endFades();

    // Called by the engine once per frame on the main thread. When the audio device refused a
    // channel to playMedia since the last call (on any thread), probes how many channels the
    // device still offers, stores that as the engine's device channel count, and shows the
    // channel popup when fewer are offered than the manager counts as free.
    void checkRefusedChannel();

    // The PCM device path that effect players open from now on ("/dev/snd/pcmPreferredp" at
    // start), and the renderer output of music and video ("audio:default"): at most 255
    // characters are kept.
    static void SetIOAudioRouteName(const char* path);
    static void SetMMRAudioRouteName(const char* url);
    // The two names, each kept terminated. Guarded by the route lock: read and written only
    // through the functions of media/AudioRoute.h.
    static char mIOAudioRouteName[256];
    static char mMMRAudioRouteName[256];

    // Fades running now (started and not yet ended).
    int getRunningFadeCount() const;

private:
    friend class MediaFadeThread;

    bool validGroup(int group) const { return group >= 0 && group < m_groupCount; }
    bool validSound(int soundId) const { return soundId >= 0 && soundId < SOUNDS_PER_GROUP; }
    // The slot range of a sound id that may be -1 (every slot): false when nothing is in range.
    bool slotRange(int group, int soundId, int& first, int& last) const;
    // The player in a slot (no reference added), or null. Called with the mutex held.
    midp::Player* slot(int group, int soundId) const;
    midp::Control* control(midp::Player* player, midp::String* name) const;
    // Calls apply with the control `name` (of type C) of every filled slot the group and sound id
    // name (sound id -1: the whole group), under the manager's mutex.
    template <class C, class Apply>
    void forEachControl(int group, int soundId, midp::String* name, Apply apply);
    // A level handed to a player: computed and stored under the mutex, applied outside it (a
    // player's volume may reach the renderer, which other threads hold for a while).
    struct Level {
        midp::Player* player;  // counted
        midp::VolumeControl* control;
        int group;
        int soundId;
        int level;
    };
    // The levels of one call: the few of a single sound are held inline, so that a frame's
    // volume changes allocate nothing; a group's or every player's go on to the heap.
    class Levels {
    public:
        void add(const Level& level) {
            if (m_count < INLINE)
                m_inline[m_count++] = level;
            else
                m_more.push_back(level);
        }
        template <class F>
        void forEach(F f) const {
            for (int i = 0; i < m_count; ++i) f(m_inline[i]);
            for (const Level& level : m_more) f(level);
        }

    private:
        static constexpr int INLINE = 4;
        Level m_inline[INLINE]{};
        int m_count = 0;
        std::vector<Level> m_more;
    };
    // With the mutex held: stores the new volume and queues the levels it gives the players.
    void storeVolume(float volume, Levels& levels);
    void storeGroupVolume(int group, float volume, Levels& levels);
    void storeMediaVolume(int group, int soundId, int volume, Levels& levels);
    void queueLevel(int group, int soundId, float level, Levels& levels);
    // Without the mutex: hands the levels to the players.
    void applyLevels(const Levels& levels);
    void startFade(int kind, int group, int soundId, float target, int durationMs,
                   MediaManagerFadeListener* listener);
    // For the fade threads: the start value, whether the fade goes on, one step, and the end.
    float fadeStartValue(const MediaFadeThread* fade, bool& goesOn);
    bool fadeApply(const MediaFadeThread* fade, float value);
    void fadeEnded(MediaFadeThread* fade);
    // Cancels the fades of one slot (soundId -1: every slot of the group). Mutex held.
    void cancelSlotFades(int group, int soundId);
    // Waits, within FADE_END_WAIT_MS, until no running fade matches; false on the bound.
    bool waitForFades(MediaManagerFadeListener* listener, bool all);

    class Lock {
    public:
        explicit Lock(midp::ThreadMutex* mutex) : m_mutex(mutex) { m_mutex->lock(); }
        ~Lock() { m_mutex->unlock(); }
        Lock(const Lock&) = delete;
        Lock& operator=(const Lock&) = delete;

    private:
        midp::ThreadMutex* m_mutex;
    };

    float m_masterVolume = 0.0f;
    float m_musicVolume = 1.0f;
    int m_musicGroup = -1;
    float m_sfxVolume = 1.0f;
    int m_groupCount;
    midp::array<float> m_groupVolumes;
    midp::array<midp::array<int>> m_mediaVolumes;
    midp::array<midp::array<int>> m_levels;  // the level last computed for each slot
    midp::VectorSE<midp::VectorSE<midp::Player>> m_groups;
    midp::array<bool> m_groupEnabled;
    midp::String* m_volumeControlName;      // counted
    midp::String* m_positionControlName;    // counted
    midp::String* m_pitchControlName;       // counted
    midp::ThreadMutex* m_mutex;             // owned; recursive
    std::vector<MediaFadeThread*> m_fades;  // running fades, each counted; under m_mutex
    std::atomic<bool> m_channelRefused{false};
};
