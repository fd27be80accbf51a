#pragma once

// Inside the renderer layer: what plays a context's input. The context (Layer.h) keeps what the
// client asked for and publishes; a Media does the playing on one backend.

#include <cstdint>
#include <memory>
#include <string>

#include "platform/mmr/Mmr.h"

namespace platform::mmr {

// Why a call failed: an errno value and a line of text for the error record.
struct Failure {
    int code = 0;
    std::string text;
};

// Where a video output draws: a window in the group of the game's window.
struct VideoRect {
    std::string group;
    int x = 0;
    int y = 0;
    int width = 1024;
    int height = 600;
    int zorder = 0;
    bool visible = true;  // false: created invisible
};

// What a backend's renderer found since the last poll.
struct PollResult {
    bool ended = false;   // end of stream: the context stopped
    bool failed = false;  // a playback error: the context stopped
    std::string error;
};

class Media {
public:
    virtual ~Media() = default;

    // Prepares `path` (a file path) for playing; its length is then duration(). Fails without
    // leaving anything attached.
    virtual bool attach(const std::string& path, Failure* failure) = 0;
    // Releases the input and what decodes it.
    virtual void detach() = 0;
    // Milliseconds, -1 when unknown.
    virtual int64_t duration() const = 0;
    virtual bool play(Failure* failure) = 0;
    virtual void stop() = 0;
    // `positionMs` is already clamped to the medium.
    virtual bool seek(int64_t positionMs, Failure* failure) = 0;
    virtual int64_t position() = 0;
    // 0 to 100.
    virtual void setVolume(int volume) = 0;
    // The video output; at most one per context.
    virtual bool attachVideo(const VideoRect& rect, Failure* failure) = 0;
    virtual void detachVideo() = 0;
    virtual void setVideoVisible(bool visible) = 0;
    // Called by the renderer thread (GStreamer) without waiting for anything.
    virtual PollResult poll() { return {}; }
    // Whether the video output has a decoded frame of the input to show (a prerolled input has its
    // first one).
    virtual bool hasVideoFrame() { return false; }
    // Lays the visible video's latest frame over a captured picture (headless video).
    virtual void overlay(unsigned char* /*topRow*/, int /*width*/, int /*height*/, int /*rowStride*/) {}
    // The playing pipeline's volume (0..1), -1 when there is none (test read-back).
    virtual double pipelineVolume() { return -1; }
    // The video's X window, 0 for none (test read-back).
    virtual unsigned long videoWindow() { return 0; }
};

// The scripted backend: media known to the tests, played on their clock.
class ScriptedMedia : public Media {
public:
    bool attach(const std::string& path, Failure* failure) override;
    void detach() override;
    int64_t duration() const override { return m_duration; }
    bool play(Failure* failure) override;
    void stop() override { m_playing = false; }
    bool seek(int64_t positionMs, Failure* failure) override;
    int64_t position() override { return m_position; }
    void setVolume(int) override {}
    bool attachVideo(const VideoRect&, Failure*) override { return true; }
    void detachVideo() override {}
    void setVideoVisible(bool) override {}
    // A scripted medium has its first frame from its attach on, as a prerolled one does.
    bool hasVideoFrame() override { return m_attached; }

    // Moves a playing medium on; true when it reached its end (and stopped).
    bool advance(int64_t milliseconds);
    // Ends the medium now; true when it was playing.
    bool end();

private:
    bool m_attached = false;
    bool m_playing = false;
    int64_t m_duration = -1;
    int64_t m_position = 0;
};

// The GStreamer backend (GstMedia.cpp). `fakeAudio`: audio to a fake sink on the clock.
std::unique_ptr<Media> makeGstMedia(bool fakeAudio, int prerollTimeoutMs);

// The scripted media table (Layer.cpp): the length of a known path, false when unknown.
bool scriptedMedium(const std::string& path, int64_t* durationMs);

}  // namespace platform::mmr
