#pragma once

#include <atomic>
#include <cstdio>
#include <mutex>

#include "media/Player.h"
#include "platform/audio/Audio.h"

namespace midp {

MIDP_DECLARE_CLASS_DESCRIPTOR(PlayerIPhoneCoreAudioWav);

// Plays one .wav effect on a PCM channel of its own ("javax.microedition.media.iphone.
// PlayerIPhoneCoreAudioWav"). Prefetch reads the whole sample data into memory and opens the
// channel with its mixer group; each update copies the next fragments into the channel; stop
// drops what is queued and gives the channel back (the player is then UNREALIZED, and the next
// play selects again, re-reading the file).
//
// Sounds whose path contains "_cruise_" are engine sounds: they change pitch through the
// channel's rate converter, start as soon as the ring is full and keep a short queue.
//
// Threads: update, start, stop and the selection run on the main thread; setVolume also comes
// from the sound manager's fade threads. One mutex per player guards the channel, mixer and file
// handles, so a volume change never reaches a mixer that another thread is closing. Listeners
// are told of events outside that mutex.
class PlayerIPhoneCoreAudioWav : public Player, public VolumeControl, public PitchControl {
public:
    // Engine sounds' fragment budget after their first ENGINE_FAST_UPDATES updates.
    static constexpr int BUDGET = 10;
    static constexpr int ENGINE_BUDGET = 2;
    static constexpr int ENGINE_FAST_UPDATES = 20;
    // Engine sounds' chunk buffer holds this many fragments: the most the rate converter asks for.
    static constexpr int ENGINE_CHUNK_FRAGMENTS = 4;

    // Keeps a reference to the full path.
    explicit PlayerIPhoneCoreAudioWav(String* path);
    ~PlayerIPhoneCoreAudioWav() override;

    // "VolumeControl" and "PitchControl" give the matching part, anything else null.
    Control* getControl(String* name) override;
    bool isExclusive() override { return false; }
    // Streams the next fragments while STARTED; the argument is not used.
    void update(bool exclusiveAndStarted) override;
    Class* getClass() override;
    // CLOSED, then everything released: UNREALIZED.
    void close() override;
    int64_t getDuration() override { return 0; }
    int64_t getMediaTime() override { return 0; }
    // Realizes, then in REALIZED checks the channel count and selects the sound: 1 when a
    // selection was tried, 0 otherwise.
    int prefetch() override;
    // UNREALIZED: content type "audio/x-caf", REALIZED.
    void realize() override;
    int64_t setMediaTime(int64_t) override { return getMediaTime(); }
    // With the file open: prefetches when needed, then STARTED from the beginning.
    void start() override;
    // With the file open: drops the queue, tells the listeners "stopped" and closes.
    void stop() override;
    void OnAudioRouteChange() override;

    // Stores the volume (0 to 100), writes it to the mixer, tells the listeners "volumeChanged".
    void setVolume(int level) override;
    int getVolume() override { return m_volume.load(std::memory_order_relaxed); }
    // Stored; the next update of an engine sound applies it.
    void setPitchFactor(float factor) override { m_pitchFactor = factor; }
    float getPitchFactor() override { return m_pitchFactor; }

    // Reads the file and opens a channel with its mixer on the current audio route: true when the
    // sound is ready to play. Every failure prints one line and gives up.
    bool SelectSound(String* path);
    // Closes the mixer, the channel (uncounting it) and the file; frees the sample and chunk
    // buffers; UNREALIZED.
    void ReleaseHandle();
    // Writes the stored volume to the channel's mixer group.
    void SetNativeVolume();
    // Stops, then selects and starts the sound again from its beginning.
    void RecoverFromErrorState();

    bool IsPlaying();
    void Pause();
    void Resume();
    bool IsPaused() const { return m_paused; }
    void SetPaused(bool paused) { m_paused = paused; }
    // Stores the flag and writes the volume again; the flag does not change the level.
    void SetMuted(bool muted);
    bool IsMuted() const { return m_muted; }

    bool isEngineSound() const { return m_engineSound; }
    String* getResourceURL() const { return m_resURL; }
    // Bytes held for the sample data and the chunk (0 once released).
    int64_t bufferBytes() const { return m_bufferBytes; }

private:
    // What update leaves to do once the handle mutex is released.
    enum class Followup { None, Stop, Close, Recover };

    Followup stream();
    bool roomInRing(int playingFragment, int fragmentCount) const;
    void fillChunk(int copyOffset, int count);
    void releaseLocked();
    void setNativeVolumeLocked();
    // Reads the RIFF header and format (step "CheckHdr"): false after printing why.
    bool readHeaderLocked(String* path);
    bool selectLocked(String* path);
    void freeBuffers();

    bool m_paused = false;
    bool m_muted = false;
    std::atomic<int> m_volume{100};
    float m_pitchFactor = 1.0f;
    float m_lastPitchFactor = 1.0f;
    bool m_engineSound = false;
    String* m_resURL = nullptr;  // counted

    // Guarded by m_handleMutex.
    std::recursive_mutex m_handleMutex;
    platform::audio::snd_pcm_t* m_pcm = nullptr;
    platform::audio::snd_mixer_t* m_mixer = nullptr;
    platform::audio::snd_mixer_group_t m_group{};
    std::FILE* m_file = nullptr;
    int m_card = 0;
    int m_sampleFormat = 0;
    int m_rate = 0;
    int m_voices = 0;

    unsigned char* m_data = nullptr;
    int m_copyOffset = 0;
    int m_dataOffset = 0;
    unsigned char* m_chunk = nullptr;
    int m_chunkCapacity = 0;
    int m_dataSize = 0;
    int m_chunkLength = 0;
    int m_remaining = 1;
    int m_readPosition = 0;
    int m_writeFragment = 0;
    int m_budget = BUDGET;
    int m_engineStartCounter = 0;
    bool m_channelCounted = false;
    bool m_channelReserved = false;  // prefetch reserved a channel in the count for this selection
    int64_t m_bufferBytes = 0;
};

}  // namespace midp
