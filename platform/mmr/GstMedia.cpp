// The GStreamer backend: one playbin per attached input. Audio goes to the sound device or to a
// fake sink that keeps the clock; video goes to a child X window of the game's window or,
// headless, into memory (an appsink), from where frame capture lays the latest frame over the
// captured picture.
#include <X11/Xlib.h>
#include <gst/app/gstappsink.h>
#include <gst/gst.h>
#include <gst/video/video.h>
#include <gst/video/videooverlay.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>

#include "platform/mmr/Layer.h"
#include "platform/screen/Screen.h"
#include "platform/storage/RegularFile.h"

namespace platform::mmr {

namespace {

// Plays one input at a time through a playbin that is built and prerolled on attach and torn down
// on detach. The video output has to be chosen before that, because the sink is made together with
// the pipeline and keeps its kind until the next input. Bus messages are read by the preroll wait
// during an attach and by polling afterwards, which pauses the pipeline on an end or an error.
// Headless video is pulled the other way: a screen capture walks the layer's contexts and each
// medium copies in its sink's last sample.
bool initialised() {
    // A function-local static is initialised once even with concurrent callers, so a failed start
    // is printed once and its result is remembered.
    static const bool ok = [] {
        GError* error = nullptr;
        if (gst_init_check(nullptr, nullptr, &error)) return true;
        std::fprintf(stderr, "mmr: GStreamer cannot start: %s\n", error != nullptr ? error->message : "?");
        if (error != nullptr) g_error_free(error);
        return false;
    }();
    return ok;
}

// Takes an element's reference into a pointer that gives it back.
struct Unref {
    void operator()(gpointer object) const { gst_object_unref(object); }
};

// Parsing hands out an error and a debug string that the caller owns, so both are freed here after
// the text is copied. The message itself stays with the caller.
std::string errorText(GstMessage* message) {
    GError* error = nullptr;
    gchar* debug = nullptr;
    gst_message_parse_error(message, &error, &debug);
    std::string text = error != nullptr ? error->message : "playback error";
    if (error != nullptr) g_error_free(error);
    g_free(debug);
    return text;
}

// The screen's capture hook, registered by attachVideo. The layer's mutex is held for the whole
// walk so that the table cannot change under the loop, and the contexts' locks are taken after it,
// as the lock order demands.
void captureOverlay(unsigned char* topRow, int width, int height, int rowStride) {
    Layer& l = layer();
    std::lock_guard<std::mutex> lock(l.mutex);
    for (const auto& [name, context] : l.contexts) {
        // A context whose lock is held elsewhere is skipped, not waited for, so a long call on it
        // cannot stall the capture. That one picture then lacks its video.
        std::unique_lock<std::mutex> contextLock(context->mutex, std::try_to_lock);
        if (contextLock.owns_lock() && context->media)
            context->media->overlay(topRow, width, height, rowStride);
    }
}

class GstMedia : public Media {
public:
    GstMedia(bool fakeAudio, int prerollTimeoutMs) : m_fakeAudio(fakeAudio), m_timeoutMs(prerollTimeoutMs) {}
    ~GstMedia() override {
        // With the pipeline gone m_sink is null, so the detachVideo that follows destroys the
        // window instead of only hiding it.
        detach();
        detachVideo();
    }

    // The earlier input is released first, so a failed attach leaves nothing attached rather than
    // the old input.
    bool attach(const std::string& path, Failure* failure) override {
        detach();
        // Only a regular file goes to the pipeline: its source would wait on a named pipe, and the
        // failure says which file and what is wrong with it.
        const storage::OpenedFile file = storage::openRegularFile(path.c_str());
        if (file.fd < 0) {
            *failure = {errno, path + " " + file.refusal};
            return false;
        }
        ::close(file.fd);
        GError* error = nullptr;
        // playbin takes a URI, not a path. This conversion escapes special characters and also
        // accepts a relative path. The returned string is owned here and is freed on each way out
        // below.
        gchar* uri = gst_filename_to_uri(path.c_str(), &error);
        if (uri == nullptr) {
            *failure = {EINVAL,
                        std::string("not a file name: ") + (error != nullptr ? error->message : path)};
            if (error != nullptr) g_error_free(error);
            return false;
        }
        m_pipeline = gst_element_factory_make("playbin", nullptr);
        if (m_pipeline == nullptr) {
            g_free(uri);
            *failure = {ENOSYS, "GStreamer has no playbin"};
            return false;
        }
        // A new element carries a floating reference. Sinking it gives this object a real one,
        // which detach gives back.
        gst_object_ref_sink(m_pipeline);
        // The remembered volume is applied here, so a level set before the attach or during an
        // earlier input carries over.
        g_object_set(m_pipeline, "uri", uri, "volume", m_volume / 100.0, nullptr);
        g_free(uri);
        // playbin takes ownership of both sinks. makeVideoSink also records the inner sink in
        // m_frames or m_sink, and those borrowed pointers are good only as long as this pipeline.
        g_object_set(m_pipeline, "audio-sink", makeAudioSink(), "video-sink", makeVideoSink(), nullptr);
        if (!preroll(path, failure)) {
            detach();
            return false;
        }
        gint64 duration = 0;
        // The length is asked for after the preroll, since the stream has been opened by then. If
        // the query fails, m_duration keeps the -1 that detach set. GStreamer counts nanoseconds:
        // 2,500,000,000 becomes 2500 ms.
        if (gst_element_query_duration(m_pipeline, GST_FORMAT_TIME, &duration) && duration >= 0)
            m_duration = duration / GST_MSECOND;
        return true;
    }

    void detach() override {
        if (m_pipeline != nullptr) {
            // An element has to reach the NULL state before its last reference goes. The change
            // also ends the streaming threads, so nothing draws into the window any more when it
            // is closed below.
            gst_element_set_state(m_pipeline, GST_STATE_NULL);
            gst_object_unref(m_pipeline);
        }
        m_pipeline = nullptr;
        m_frames = nullptr;
        m_sink = nullptr;
        m_duration = -1;
        // While the video output is still attached the window stays open, and the next input's
        // sink reuses it.
        if (!m_video) closeWindow();  // a window whose output was detached while it played
    }

    int64_t duration() const override { return m_duration; }

    bool play(Failure* failure) override {
        if (m_pipeline == nullptr) {
            *failure = {EINVAL, "no input attached"};
            return false;
        }
        // The change may still be under way on return: an asynchronous result counts as success
        // here, and errors that come later are reported through poll.
        if (gst_element_set_state(m_pipeline, GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE) {
            *failure = {EIO, "the pipeline does not play"};
            return false;
        }
        return true;
    }

    void stop() override {
        // Pausing keeps the pipeline, its position and its last frame, so a later play goes on
        // from the same place.
        if (m_pipeline != nullptr) gst_element_set_state(m_pipeline, GST_STATE_PAUSED);
    }

    bool seek(int64_t positionMs, Failure* failure) override {
        if (m_pipeline == nullptr) {
            *failure = {EINVAL, "no input attached"};
            return false;
        }
        // Flushing drops data already queued, so the seek takes effect at once, also when paused.
        // The accurate flag asks for the exact position instead of a nearby keyframe, which can
        // cost extra decoding.
        const auto flags = static_cast<GstSeekFlags>(GST_SEEK_FLAG_FLUSH | GST_SEEK_FLAG_ACCURATE);
        // Milliseconds become nanoseconds: 1500 is passed as 1,500,000,000. Success means that the
        // seek was accepted; the wait that follows is bounded, so it can return before the new
        // frame is there.
        if (!gst_element_seek_simple(m_pipeline, GST_FORMAT_TIME, flags, positionMs * GST_MSECOND)) {
            *failure = {EIO, "the pipeline does not seek"};
            return false;
        }
        // The flushing seek completes once the pipeline has prerolled again.
        gst_element_get_state(m_pipeline, nullptr, nullptr,
                              static_cast<GstClockTime>(m_timeoutMs) * GST_MSECOND);
        return true;
    }

    int64_t position() override {
        gint64 position = 0;
        // Without a pipeline, or when the query gives no usable answer, the position reads as 0.
        if (m_pipeline == nullptr || !gst_element_query_position(m_pipeline, GST_FORMAT_TIME, &position) ||
            position < 0)
            return 0;
        return position / GST_MSECOND;
    }

    void setVolume(int volume) override {
        m_volume = volume;
        // The division must be by 100.0: the property is a double and g_object_set is variadic, so
        // an integer would not be converted. A volume of 50 is passed as 0.5.
        if (m_pipeline != nullptr) g_object_set(m_pipeline, "volume", volume / 100.0, nullptr);
    }

    // The video sink is chosen when an input is attached: an output attached later shows the
    // next input (the players attach their outputs first).
    bool attachVideo(const VideoRect& rect, Failure* failure) override {
        detachVideo();
        // After detachVideo the display is still open only if the attached input's sink draws into
        // the window. Opening another one now would overwrite the handles needed to destroy the
        // first.
        if (m_display != nullptr) {
            *failure = {EBUSY, "the last video window is still in use by the input"};
            return false;
        }
        m_video = true;
        m_rect = rect;
        m_visible = rect.visible;
        const screen::Settings screenSettings = screen::settings();
        // A parent of 0, either because the screen is not on X11 or because the lookup gave 0,
        // selects the headless path below.
        const unsigned long parent =
            screenSettings.backend == screen::Backend::X11 ? screen::groupX11Window(rect.group.c_str()) : 0;
        if (parent != 0) return openWindow(screenSettings.x11Display, parent, failure);
        // Headless: frames are kept in memory and laid over captured pictures.
        screen::setCaptureOverlay(captureOverlay);
        return true;
    }

    void detachVideo() override {
        // This makes the next attach use a fake sink, and it tells detach to destroy a window that
        // is only hidden here.
        m_video = false;
        // This is what stops headless video at once: overlay draws nothing from now on, although
        // the appsink keeps running until the input is detached.
        m_visible = false;
        if (m_display == nullptr) return;
        if (m_sink != nullptr) {
            // The playing input's sink still draws into the window: hidden now, destroyed with
            // the pipeline.
            XUnmapWindow(m_display, m_window);
            // Xlib buffers requests. Without the sync the unmap could sit unsent and the window
            // would stay on the screen.
            XSync(m_display, False);
            return;
        }
        closeWindow();
    }

    void setVideoVisible(bool visible) override {
        // For headless video the flag is all there is to change, since overlay checks it at each
        // capture.
        m_visible = visible;
        if (m_display == nullptr) return;
        if (visible) {
            XMapRaised(m_display, m_window);
        } else {
            XUnmapWindow(m_display, m_window);
        }
        XSync(m_display, False);
        // A newly mapped window has no picture, and a paused pipeline sends no new frame. The
        // expose makes the sink draw its current frame again.
        if (visible && m_sink != nullptr) gst_video_overlay_expose(GST_VIDEO_OVERLAY(m_sink));
    }

    PollResult poll() override {
        PollResult result;
        if (m_pipeline == nullptr) return result;
        // The bus comes with a reference of its own, which the deleter gives back on return.
        std::unique_ptr<GstBus, Unref> bus(gst_element_get_bus(m_pipeline));
        // Popping does not wait. The loop empties the bus, so messages of other kinds are dropped
        // here too and do not pile up.
        while (GstMessage* message = gst_bus_pop(bus.get())) {
            if (GST_MESSAGE_TYPE(message) == GST_MESSAGE_EOS) {
                result.ended = true;
            } else if (GST_MESSAGE_TYPE(message) == GST_MESSAGE_ERROR) {
                result.failed = true;
                // If several errors are queued, the text of the last one is kept.
                result.error = errorText(message);
            }
            gst_message_unref(message);
        }
        // An end of stream does not change the pipeline's state by itself. Pausing here makes it
        // match the stopped context that the result announces.
        if (result.ended || result.failed) gst_element_set_state(m_pipeline, GST_STATE_PAUSED);
        return result;
    }

    double pipelineVolume() override {
        if (m_pipeline == nullptr) return -1;
        gdouble volume = 0;
        // Read from playbin rather than from m_volume, so it shows what actually reached the
        // pipeline.
        g_object_get(m_pipeline, "volume", &volume, nullptr);
        return volume;
    }

    unsigned long videoWindow() override { return m_window; }

    // The sink keeps the frame it last showed or prerolled (its last sample).
    bool hasVideoFrame() override {
        // Both pointers are null when the input was attached without a video output, as its fake
        // sink is not recorded. The answer is then false even if the medium has video.
        GstElement* sink = m_frames != nullptr ? m_frames : m_sink;
        if (sink == nullptr) return false;
        GstSample* sample = nullptr;
        g_object_get(sink, "last-sample", &sample, nullptr);
        if (sample == nullptr) return false;
        // Reading the property yields a reference that must be given back, even though only the
        // sample's presence matters here.
        gst_sample_unref(sample);
        return true;
    }

    void overlay(unsigned char* topRow, int width, int height, int rowStride) override {
        // Video in a window has no m_frames, so it is not copied here.
        if (!m_visible || m_frames == nullptr) return;
        GstSample* sample = nullptr;
        g_object_get(m_frames, "last-sample", &sample, nullptr);
        if (sample == nullptr) return;
        GstVideoInfo info;
        GstVideoFrame frame;
        // The copy below assumes four bytes a pixel, hence the format check. Mapping comes last in
        // the condition, so that the unmap inside the block always matches a successful map.
        if (gst_video_info_from_caps(&info, gst_sample_get_caps(sample)) &&
            GST_VIDEO_INFO_FORMAT(&info) == GST_VIDEO_FORMAT_RGBA &&
            gst_video_frame_map(&frame, &info, gst_sample_get_buffer(sample), GST_MAP_READ)) {
            const auto* source = static_cast<const unsigned char*>(GST_VIDEO_FRAME_PLANE_DATA(&frame, 0));
            // Rows can be padded, so both images are stepped by their strides and not by width
            // times four.
            const int sourceStride = GST_VIDEO_FRAME_PLANE_STRIDE(&frame, 0);
            const int frameWidth = GST_VIDEO_FRAME_WIDTH(&frame);
            const int frameHeight = GST_VIDEO_FRAME_HEIGHT(&frame);
            // The frame's part that falls inside the picture.
            const int x0 = std::max(m_rect.x, 0);
            // The end column is exclusive. With the rectangle at x = -10, a frame 100 wide and a
            // picture 80 wide, x0 is 0 and x1 is min(90, 80) = 80: 80 pixels are copied, starting
            // at the frame's column 10.
            const int x1 = std::min(m_rect.x + frameWidth, width);
            // Rows are clipped the same way. The x0 < x1 test matters when the video lies wholly
            // beside the picture: the negative width would otherwise turn into a huge size in
            // memcpy.
            for (int y = std::max(m_rect.y, 0); y < std::min(m_rect.y + frameHeight, height) && x0 < x1;
                 y++) {
                const unsigned char* from =
                    source + static_cast<ptrdiff_t>(y - m_rect.y) * sourceStride + (x0 - m_rect.x) * 4;
                unsigned char* to = topRow + static_cast<ptrdiff_t>(y) * rowStride + x0 * 4;
                std::memcpy(to, from, static_cast<size_t>(x1 - x0) * 4);
                // The copied alpha is replaced by full opacity, so the captured picture is opaque
                // wherever the video lies.
                for (int x = 0; x < x1 - x0; x++) to[x * 4 + 3] = 255;
            }
            gst_video_frame_unmap(&frame);
        }
        gst_sample_unref(sample);
    }

private:
    GstElement* makeAudioSink() const {
        if (!m_fakeAudio) return gst_element_factory_make("autoaudiosink", nullptr);
        GstElement* sink = gst_element_factory_make("fakesink", nullptr);
        // With sync on, the sink holds each buffer until its time on the clock. Without it the
        // input would run through as fast as it can be decoded.
        g_object_set(sink, "sync", TRUE, nullptr);
        return sink;
    }

    // The video at the output's size: into the window, or into memory as RGBA.
    GstElement* makeVideoSink() {
        m_frames = nullptr;
        m_sink = nullptr;
        // With no output the frames are still consumed at playing speed and thrown away.
        if (!m_video) {
            GstElement* sink = gst_element_factory_make("fakesink", nullptr);
            g_object_set(sink, "sync", TRUE, nullptr);
            return sink;
        }
        // The bin wraps conversion, scaling, the size filter and the real sink, so that playbin
        // can treat the chain as a single video sink.
        GstElement* bin = gst_bin_new(nullptr);
        GstElement* convert = gst_element_factory_make("videoconvert", nullptr);
        GstElement* scale = gst_element_factory_make("videoscale", nullptr);
        GstElement* size = gst_element_factory_make("capsfilter", nullptr);
        GstElement* sink = gst_element_factory_make(m_display != nullptr ? "ximagesink" : "appsink", nullptr);
        // The filter after videoscale forces it to produce exactly the rectangle's size with
        // square pixels, so a frame's pixels match the output's one to one.
        GstCaps* caps =
            gst_caps_new_simple("video/x-raw", "width", G_TYPE_INT, m_rect.width, "height", G_TYPE_INT,
                                m_rect.height, "pixel-aspect-ratio", GST_TYPE_FRACTION, 1, 1, nullptr);
        // overlay accepts only RGBA, so the format is fixed for the appsink. The window's sink
        // negotiates its own.
        if (m_display == nullptr) gst_caps_set_simple(caps, "format", G_TYPE_STRING, "RGBA", nullptr);
        g_object_set(size, "caps", caps, nullptr);
        // The filter holds its own reference to the caps by now.
        gst_caps_unref(caps);
        gst_bin_add_many(GST_BIN(bin), convert, scale, size, sink, nullptr);
        gst_element_link_many(convert, scale, size, sink, nullptr);
        // playbin links to a pad on the bin itself, so the first element's input is exposed
        // through a ghost pad. The reference taken to look the pad up is given back afterwards.
        GstPad* pad = gst_element_get_static_pad(convert, "sink");
        gst_element_add_pad(bin, gst_ghost_pad_new("sink", pad));
        gst_object_unref(pad);
        if (m_display != nullptr) {
            g_object_set(sink, "handle-events", FALSE, nullptr);
            // The sink opens its own connection. It has to reach the same X server as ours,
            // because a window id means nothing on another one.
            if (!m_displayName.empty()) g_object_set(sink, "display", m_displayName.c_str(), nullptr);
            // Handed over before the pipeline leaves its initial state; without a handle
            // ximagesink would create a window of its own.
            gst_video_overlay_set_window_handle(GST_VIDEO_OVERLAY(sink), m_window);
            m_sink = sink;
        } else {
            // Only the latest frame is kept; the decoder never waits for a reader. Capture reads the
            // last sample and never takes the queued frame, so the end of stream must not wait for
            // it to be taken either, or the video never ends.
            g_object_set(sink, "max-buffers", 1, "drop", TRUE, "sync", TRUE, "enable-last-sample", TRUE,
                         "wait-on-eos", FALSE, nullptr);
            m_frames = sink;
        }
        return bin;
    }

    // Call this only when no sink uses the window. The window is destroyed before the connection
    // it was made on, and the null m_display then stands for "no window" in the rest of the class.
    void closeWindow() {
        if (m_display == nullptr) return;
        XDestroyWindow(m_display, m_window);
        XCloseDisplay(m_display);
        m_display = nullptr;
        m_window = 0;
    }

    bool openWindow(const std::string& displayName, unsigned long parent, Failure* failure) {
        m_displayName = displayName;
        // A null name makes Xlib use the DISPLAY environment variable.
        m_display = XOpenDisplay(displayName.empty() ? nullptr : displayName.c_str());
        if (m_display == nullptr) {
            *failure = {ENODEV, "cannot open the X display " + displayName};
            return false;
        }
        const int screen = DefaultScreen(m_display);
        m_window =
            XCreateSimpleWindow(m_display, parent, m_rect.x, m_rect.y, static_cast<unsigned>(m_rect.width),
                                static_cast<unsigned>(m_rect.height), 0, BlackPixel(m_display, screen),
                                BlackPixel(m_display, screen));
        // A window created invisible stays unmapped until setVideoVisible maps it.
        if (m_visible) XMapRaised(m_display, m_window);
        // The sink will name this window over a different connection, so the server must have
        // processed its creation before the id is passed on.
        XSync(m_display, False);
        return true;
    }

    // Pauses the new pipeline and waits, within the preroll bound, for its first frame (the bus's
    // ASYNC_DONE) or its first error.
    bool preroll(const std::string& path, Failure* failure) {
        const GstStateChangeReturn change = gst_element_set_state(m_pipeline, GST_STATE_PAUSED);
        // Either the paused state was reached at once, or the source is live and does not preroll.
        // No ASYNC_DONE is due in these cases, so waiting for one would only run into the timeout.
        if (change == GST_STATE_CHANGE_SUCCESS || change == GST_STATE_CHANGE_NO_PREROLL) return true;
        std::unique_ptr<GstBus, Unref> bus(gst_element_get_bus(m_pipeline));
        // One deadline covers the whole loop, so messages that do not settle the matter cannot
        // stretch the wait.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(m_timeoutMs);
        const auto wanted = static_cast<GstMessageType>(GST_MESSAGE_ASYNC_DONE | GST_MESSAGE_ERROR);
        for (;;) {
            const auto left = std::chrono::duration_cast<std::chrono::nanoseconds>(
                deadline - std::chrono::steady_clock::now());
            // After a failed state change only an error already on the bus is fetched, without
            // waiting. Otherwise the wait lasts for the time left, held at 0 or more because the
            // timeout is unsigned and a negative value would become an enormous one.
            GstMessage* message =
                change == GST_STATE_CHANGE_FAILURE
                    ? gst_bus_pop_filtered(bus.get(), GST_MESSAGE_ERROR)
                    : gst_bus_timed_pop_filtered(bus.get(), std::max<int64_t>(left.count(), 0), wanted);
            if (message == nullptr) {
                *failure = change == GST_STATE_CHANGE_FAILURE
                               ? Failure{EIO, path + " cannot be decoded"}
                               : Failure{ETIMEDOUT, path + " was not ready in time"};
                return false;
            }
            const bool error = GST_MESSAGE_TYPE(message) == GST_MESSAGE_ERROR;
            // An ASYNC_DONE counts only if the pipeline itself sent it; one from an element inside
            // is passed over and the loop goes on.
            const bool done = !error && GST_MESSAGE_SRC(message) == GST_OBJECT(m_pipeline);
            if (error) *failure = {EIO, path + " cannot be decoded: " + errorText(message)};
            // The error text has been copied by now, so the message can be released before either
            // return.
            gst_message_unref(message);
            if (error) return false;
            if (done) return true;
        }
    }

    const bool m_fakeAudio;
    const int m_timeoutMs;
    GstElement* m_pipeline = nullptr;
    GstElement* m_frames = nullptr;  // the appsink (headless video), owned by the pipeline
    GstElement* m_sink = nullptr;    // the window's sink, owned by the pipeline
    int64_t m_duration = -1;
    int m_volume = 100;
    // What the next attach should build. After detachVideo it can be false while the current
    // pipeline still has its video sink.
    bool m_video = false;
    bool m_visible = false;
    // Read when the sink is built, for its size, and at each overlay, for its place in the
    // picture.
    VideoRect m_rect;
    std::string m_displayName;
    // Non-null while a window of ours exists, also a hidden one that waits for its input to be
    // detached.
    Display* m_display = nullptr;
    Window m_window = 0;
};

}  // namespace

std::unique_ptr<Media> makeGstMedia(bool fakeAudio, int prerollTimeoutMs) {
    // Callers get null when GStreamer did not start, and must check for it.
    if (!initialised()) return nullptr;
    return std::make_unique<GstMedia>(fakeAudio, prerollTimeoutMs);
}

}  // namespace platform::mmr
