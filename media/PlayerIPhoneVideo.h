#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>

#include "media/Player.h"
#include "media/RendererObjects.h"
#include "platform/mmr/Mmr.h"

namespace midp {

MIDP_DECLARE_CLASS_DESCRIPTOR(PlayerIPhoneVideo);

// Plays an .m4v video full screen through a multimedia renderer context of its own
// ("javax.microedition.media.iphone.PlayerIPhoneVideo"), named "ZVTQVideo<n>" from a process-wide
// counter of video players. The renderer draws into a window of its own in the game's window
// group at z-order 9, created invisible and shown once playback starts, and plays the sound track
// on an audio output. The only exclusive player; it counts no audio channel. Its volume starts
// at 0: a video is silent until its volume is set.
//
// While it plays, the first update that finds its window showing a frame of the video sends
// "frameShown", once per start. When the state object stops saying "state::playing" the next
// update sends "endOfMedia", stops
// ("stopped", input detached, REALIZED) and closes (context destroyed). A stop from outside
// keeps the context, so the video can be prefetched and started again; whoever drops such a
// player must close it, or its context stays for the rest of the run.
//
// Everything runs on the main thread; one mutex guards the context and the PPS objects all the
// same, and listeners hear events outside it.
class PlayerIPhoneVideo : public Player, public VolumeControl {
public:
    static constexpr const char* kVideoOutputURL =
        "screen:?wingrp=groupZVTQ&dstx=0&dsty=0&dstw=1024&dsth=600&zorder=9&initflags=invisible";

    // Keeps a reference to the full path.
    explicit PlayerIPhoneVideo(String* path);
    ~PlayerIPhoneVideo() override;

    // "VolumeControl" gives the volume part, anything else null.
    Control* getControl(String* name) override;
    bool isExclusive() override { return true; }
    // While STARTED: a video that no longer plays ends ("endOfMedia", stop, close); one that shows
    // its first frame says so ("frameShown").
    void update(bool exclusiveAndStarted) override;
    Class* getClass() override;
    // Detaches the input and releases the PPS objects, both outputs and the context; the state
    // stays. Safe to repeat.
    void close() override;
    int64_t getDuration() override { return 0; }
    int64_t getMediaTime() override { return 0; }
    // In REALIZED: attaches the video and PREFETCHED. 0.
    int prefetch() override;
    // UNREALIZED: REALIZED, content type "video/mp4".
    void realize() override;
    int64_t setMediaTime(int64_t) override { return 0; }
    // Prefetches when needed, then STARTED, "started" to the listeners, the screen kept awake and
    // the video played; once it plays its window shows and the volume is applied.
    void start() override;
    // Stops the renderer, lets the screen sleep, "stopped" to the listeners, detaches the input,
    // REALIZED. The context stays.
    void stop() override;
    void OnAudioRouteChange() override {}

    // Detaches the input.
    virtual void detach();
    // Stores the level (0 to 100), applies it, tells the listeners "volumeChanged".
    void setVolume(int level) override;
    int getVolume() override { return m_volume.load(std::memory_order_relaxed); }
    // Every event of this player goes through here.
    virtual void notifyListeners(const char* event, Object* data) const;
    // Creates the context with its video and audio outputs and opens the state and status
    // objects; each failure prints a line.
    virtual void InitContext();

    // Attaches the file as the context's input.
    void SelectMedia(String* path);
    // Whether the state object says "state::playing" (read every time).
    bool isPlaying();
    // Whether its window is visible and shows a frame of the video.
    bool showsFrame();
    // Writes the stored volume to the audio output.
    void SetNativeVolume();

    String* getContextName() const { return m_contextName; }
    String* getResourceURL() const { return m_resURL; }

private:
    std::recursive_mutex m_mutex;
    std::atomic<int> m_volume{0};
    platform::mmr::mmr_context_t* m_context = nullptr;
    int m_videoOutputId = -1;
    int m_audioOutputId = -1;
    String* m_resURL = nullptr;  // counted
    RendererObject m_stateObject;
    RendererObject m_statusObject;
    String* m_contextName = nullptr;  // counted
    bool m_inputAttached = false;
    bool m_inputRefused = false;  // the renderer refused the medium (its line named the file)
    bool m_frameShown = false;    // "frameShown" was sent since the last start
};

}  // namespace midp
