#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>

#include "media/Player.h"
#include "media/RendererObjects.h"
#include "platform/mmr/Mmr.h"

namespace midp {

MIDP_DECLARE_CLASS_DESCRIPTOR(PlayerIPhoneCoreAudio);

// Plays a compressed audio file (the music) through a multimedia renderer context of its own
// ("javax.microedition.media.iphone.PlayerIPhoneCoreAudio"), named "ZVTQ<n>" from a process-wide
// counter. Construction creates the context with its audio output and opens its state and status
// objects; prefetch attaches the file as the context's input, which counts as one audio channel;
// start plays it. The player learns whether it plays, its position and its duration from the
// context's PPS objects.
//
// A stop always ends in close, which detaches the input and destroys the context: a stopped
// player is CLOSED for good. A looping track (loop count -1) found at its end by update is
// rewound and left PREFETCHED, to play again at the next start.
//
// Threads: the music's track-start thread creates, prefetches and starts the player, the main
// thread's update reads its state object and its volume may be set from any thread, a fade thread
// stops and closes it. One mutex per player guards its fields and PPS objects and is never held
// across a call on the renderer: the attach (a preroll that may take seconds), play, stop and the
// context's teardown run with a shared hold of the context instead, so no other thread's update or
// volume call waits for them. Closing drops the player's hold; the last hold ends the context.
// While the input is being attached the volume is only stored; start applies it. Listeners hear
// events outside the mutex.
class PlayerIPhoneCoreAudio : public Player, public VolumeControl {
public:
    // Keeps a reference to the full path.
    explicit PlayerIPhoneCoreAudio(String* path);
    ~PlayerIPhoneCoreAudio() override;

    // "VolumeControl" gives the volume part, anything else null.
    Control* getControl(String* name) override;
    bool isExclusive() override { return false; }
    // While STARTED with a context: a looping track that no longer plays is rewound and
    // PREFETCHED. The argument is not used. Nothing when another thread holds the player, or
    // while a start has not yet had its play done.
    void update(bool exclusiveAndStarted) override;
    Class* getClass() override;
    // CLOSED; the PPS objects, the input (uncounting its channel), the output and the context
    // released.
    void close() override;
    // Microseconds from the metadata's "md_title_duration", read until known; -1 until then.
    int64_t getDuration() override;
    // The seek time plus the renderer's position (0 when it gives none, -1 without a status
    // object), summed in 32 bits.
    int64_t getMediaTime() override;
    // In REALIZED: selects the sound and PREFETCHED (also when the selection was refused), 1;
    // else 0.
    int prefetch() override;
    // UNREALIZED: content type "audio/x-caf", REALIZED.
    void realize() override;
    // Keeps the low 32 bits as the seek time, applied at the next start; getMediaTime().
    int64_t setMediaTime(int64_t time) override;
    // Prefetches when needed, then STARTED and plays (seeking first when a seek is pending).
    // Nothing for a CLOSED player: once closed it never becomes STARTED.
    void start() override;
    // Stops the renderer, tells the listeners "stopped", then closes.
    void stop() override;
    void OnAudioRouteChange() override {}

    // Stores the level (0 to 100), applies it, tells the listeners "volumeChanged".
    void setVolume(int level) override;
    int getVolume() override { return m_volume.load(std::memory_order_relaxed); }
    // Creates the context and its audio output and opens the state and status objects; each
    // failure prints a line.
    virtual void InitContext();

    // Attaches the file as the input and counts its channel, unless 24 channels are in use
    // (printed); opens the metadata object. The channel is taken before the attach, which runs
    // outside the player's mutex; a close meanwhile leaves the input to the context's end.
    void SelectSound(String* path);
    // Detaches the input and uncounts its channel.
    void detach();
    // Whether the renderer plays: the state object, read again when it changed.
    bool isPlaying();
    // Writes the stored volume to the audio output.
    void SetNativeVolume();

    String* getContextName() const { return m_contextName; }
    String* getResourceURL() const { return m_resURL; }

private:
    // The renderer context and its audio output. The last hold ends them: the input detached
    // (when one was attached), the output detached and the context destroyed, each failure logged.
    struct Renderer {
        platform::mmr::mmr_context_t* context = nullptr;
        int audioOutputId = -1;
        std::atomic<bool> inputAttached{false};
        ~Renderer();
    };

    // A hold of the context for a call outside the mutex; null once closed.
    std::shared_ptr<Renderer> renderer();

    std::recursive_mutex m_mutex;
    int64_t m_duration = -1;
    int32_t m_seekTime = 0;
    bool m_seekPending = false;
    std::atomic<int> m_volume{100};
    std::shared_ptr<Renderer> m_renderer;  // the player's own hold, dropped by close
    RendererObject m_stateObject;
    bool m_playing = false;
    RendererObject m_statusObject;
    RendererObject m_metadataObject;
    String* m_resURL = nullptr;       // counted
    String* m_contextName = nullptr;  // counted
    bool m_inputAttached = false;     // the input's channel is counted
    bool m_attaching = false;         // an attach runs outside the mutex
    bool m_inputRefused = false;      // the renderer refused the medium (its line named the file)
    bool m_starting = false;          // a start's play runs outside the mutex
};

}  // namespace midp
