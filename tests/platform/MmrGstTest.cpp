// The GStreamer backend on the generated sample media, with the fake audio sink.
#include <sys/stat.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gmock/gmock.h>

#include "MmrFixture.h"
#include "platform/screen/Screen.h"
#include "platform/screen/ScreenTest.h"
#include "tests/TestPaths.h"
#include "tests/runtime/XServer.h"
#include "tests/support/MediaManifest.h"

// After GoogleTest: Xlib defines macros (None, Bool) that its headers use as names.
#include <X11/Xlib.h>

using namespace platform::mmr;
namespace screen = platform::screen;

namespace {

const std::string kMedia = std::string(VOSKET_RESPACK_DIR) + "/media/";
const std::string kFixtures = std::string(VOSKET_RESPACK_DIR) + "/media-fixtures/";
constexpr const char* kVideoUrl =
    "screen:?wingrp=groupZVTQ&dstx=0&dsty=0&dstw=1024&dsth=600&zorder=9&initflags=invisible";
// Generous: the sanitizer builds decode several times slower.
constexpr int kPrerollMs = 10000;

using mediamanifest::Entry;
using mediamanifest::Probe;

Entry manifestEntry(const std::string& name) {
    return mediamanifest::manifestEntry(kMedia, name);
}

int probeTolerance() {
    return mediamanifest::probeTolerance(kMedia);
}

class MmrGst : public MmrFixture {
protected:
    void SetUp() override {
        MmrFixture::SetUp();
        Settings gst;
        gst.backend = Backend::GStreamer;
        gst.audioSink = AudioSink::Fake;
        gst.prerollTimeoutMs = kPrerollMs;
        configure(gst);
        mmr_disconnect(m_connection);
        m_connection = mmr_connect(nullptr);
        ASSERT_NE(m_connection, nullptr);
    }

    // Attaches a generated medium; a failure is described by the context's error record.
    static ::testing::AssertionResult attach(mmr_context_t* context, const std::string& name) {
        if (mmr_input_attach(context, (kMedia + name).c_str(), "track") == 0)
            return ::testing::AssertionSuccess();
        const mmr_error_info_t* error = mmr_error_info(context);
        return ::testing::AssertionFailure()
               << name << ": " << (error ? error->extra_text : "no error record");
    }

    mmr_context_t* make(const char* name) {
        mmr_context_t* context = mmr_context_create(m_connection, name, 0, 0777);
        EXPECT_NE(context, nullptr);
        return context;
    }

    // Waits (at most a few seconds) until the context's state object reads `text`.
    bool waitForState(const std::string& context, const std::string& text) {
        for (int i = 0; i < 500; i++) {
            if (object(context, "state") == text) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }

    int64_t publishedDuration(const std::string& context) {
        const std::string text = object(context, "metadata");
        const size_t at = text.find("md_title_duration::");
        return at == std::string::npos ? -1 : std::stoll(text.substr(at + 19));
    }
};

TEST_F(MmrGst, DurationsAreKnownWhenTheAttachReturns) {
    struct Case {
        const char* name;
        int64_t frameMs;  // one frame of the medium
    } cases[] = {
        {"bgm_lowtide_harbour_lights.mp3", 27},
        {"bgm_arclight_overdrive.mp3", 27},  // VBR
        {"Movie01.m4v", 42},
    };
    mmr_context_t* context = make("ZVTQ0");
    for (const Case& c : cases) {
        const Entry entry = manifestEntry(c.name);
        ASSERT_GT(entry.durationMs, 0) << c.name;
        ASSERT_TRUE(attach(context, c.name));
        EXPECT_NEAR(publishedDuration("ZVTQ0"), entry.durationMs, c.frameMs) << c.name;
    }
    mmr_context_destroy(context);
}

// Music, and a video decoded headless into memory, whose latest frame nobody takes.
TEST_F(MmrGst, PlaysToTheEndOfStream) {
    struct Case {
        const char* name;
        const char* output;
        const char* type;
        int64_t seekMs;
    } cases[] = {
        {"bgm_lowtide_night_shift.mp3", "audio:default", "audio", 20000},
        {"Movie01.m4v", kVideoUrl, "video", 1000},
    };
    for (const Case& c : cases) {
        const Entry entry = manifestEntry(c.name);
        mmr_context_t* context = make("ZVTQ0");
        ASSERT_EQ(mmr_output_attach(context, c.output, c.type), 0) << c.name;
        ASSERT_TRUE(attach(context, c.name));
        // A seek lands within 100 ms of where it was sent.
        ASSERT_EQ(mmr_seek(context, std::to_string(c.seekMs).c_str()), 0) << c.name;
        EXPECT_NEAR(test::context("ZVTQ0").positionMs, c.seekMs, 100) << c.name;
        // Near the end, it plays out and stops.
        ASSERT_EQ(mmr_seek(context, std::to_string(entry.durationMs - 300).c_str()), 0) << c.name;
        ASSERT_EQ(mmr_play(context), 0) << c.name;
        EXPECT_EQ(object("ZVTQ0", "state"), "@state\nstate::playing\n") << c.name;
        EXPECT_TRUE(waitForState("ZVTQ0", "@state\nstate::stopped\n")) << c.name;
        EXPECT_FALSE(test::context("ZVTQ0").playing) << c.name;
        // Rewound, it plays again.
        ASSERT_EQ(mmr_seek(context, "-1500"), 0) << c.name;
        EXPECT_NEAR(test::context("ZVTQ0").positionMs, 0, 100) << c.name;
        ASSERT_EQ(mmr_play(context), 0) << c.name;
        EXPECT_EQ(mmr_stop(context), 0) << c.name;
        mmr_context_destroy(context);
    }
}

TEST_F(MmrGst, VolumeReachesThePipeline) {
    mmr_context_t* context = make("ZVTQ0");
    ASSERT_EQ(mmr_output_attach(context, "audio:default", "audio"), 0);
    // Given before the input, it applies to the pipeline made for it.
    mmr_output_parameters(context, 0, strm_dict_set(strm_dict_new(), "volume", "0"));
    ASSERT_TRUE(attach(context, "Movie01.m4v"));
    EXPECT_DOUBLE_EQ(test::context("ZVTQ0").pipelineVolume, 0.0);
    mmr_output_parameters(context, 0, strm_dict_set(strm_dict_new(), "volume", "33"));
    EXPECT_NEAR(test::context("ZVTQ0").pipelineVolume, 0.33, 1e-6);
    mmr_output_parameters(context, 0, strm_dict_set(strm_dict_new(), "volume", "400"));
    EXPECT_DOUBLE_EQ(test::context("ZVTQ0").pipelineVolume, 1.0);
    // Detaching the input releases its pipeline.
    ASSERT_EQ(mmr_input_detach(context), 0);
    EXPECT_EQ(test::context("ZVTQ0").pipelineVolume, -1);
    mmr_context_destroy(context);
}

// A damaged file fails the attach with a decoding error or, when the decoder stalls on it without
// reporting one (GStreamer's demuxer sometimes does so with a cut index), once the bound is over. A
// name that is not a regular file is refused before the pipeline sees it (it would wait on a named
// pipe). Every failure's words name the file.
TEST_F(MmrGst, DamagedMediaFailTheAttach) {
    Settings bounded = settings();
    bounded.prerollTimeoutMs = 2000;
    configure(bounded);
    mmr_connection_t* connection = mmr_connect(nullptr);
    struct Case {
        std::string path;
        std::vector<int> errors;
    } cases[] = {
        {kFixtures + "truncated.mp3", {EIO, ETIMEDOUT}},
        {kFixtures + "garbage.mp3", {EIO, ETIMEDOUT}},
        {kFixtures + "truncated.m4v", {EIO, ETIMEDOUT}},
        {kFixtures + "garbage.m4v", {EIO, ETIMEDOUT}},
        {kMedia + "missing.mp3", {ENOENT}},
        {kMedia, {EISDIR}},  // a folder
        {m_root + "/pipe.mp3", {EINVAL}},
        {m_root + "/loop.m4v", {ELOOP}},
    };
    ASSERT_EQ(mkfifo((m_root + "/pipe.mp3").c_str(), 0644), 0);
    std::filesystem::create_symlink("loop.m4v", m_root + "/loop.m4v");
    mmr_context_t* context = mmr_context_create(connection, "ZVTQ0", 0, 0777);
    ASSERT_NE(context, nullptr);
    for (const Case& c : cases) {
        EXPECT_EQ(mmr_input_attach(context, c.path.c_str(), "track"), -1) << c.path;
        ASSERT_NE(mmr_error_info(context), nullptr) << c.path;
        EXPECT_THAT(c.errors, ::testing::Contains(mmr_error_info(context)->error_code))
            << c.path << ": " << mmr_error_info(context)->extra_text;
        // The words name the file.
        EXPECT_NE(std::string(mmr_error_info(context)->extra_text).find(c.path), std::string::npos)
            << mmr_error_info(context)->extra_text;
        EXPECT_EQ(object("ZVTQ0", "metadata"), "@metadata\n") << c.path;
        EXPECT_EQ(mmr_play(context), -1) << c.path;
    }
    // The context is still usable (a music track: its first frame decodes well within the bound,
    // even in the thread-checking build).
    EXPECT_TRUE(attach(context, "bgm_lowtide_harbour_lights.mp3"));
    mmr_context_destroy(context);
    mmr_disconnect(connection);
}

TEST_F(MmrGst, HeadlessCaptureShowsTheVisibleVideo) {
    const Entry entry = manifestEntry("Movie01.m4v");
    ASSERT_FALSE(entry.probes.empty());
    const int tolerance = probeTolerance();
    mmr_context_t* context = make("ZVTQVideo0");
    ASSERT_EQ(mmr_output_attach(context, kVideoUrl, "video"), 0);
    ASSERT_TRUE(attach(context, "Movie01.m4v"));
    screen::CaptureOverlay overlay = screen::test::captureOverlay();
    ASSERT_NE(overlay, nullptr);
    const int width = 1024, height = 600;
    auto capture = [&] {
        // A picture stored bottom row first, as OpenGL reads it.
        std::vector<unsigned char> pixels(width * height * 4, 0);
        overlay(pixels.data() + (height - 1) * width * 4, width, height, -width * 4);
        return pixels;
    };
    auto pixel = [&](const std::vector<unsigned char>& pixels, int x, int y, int channel) {
        return static_cast<int>(pixels[((height - 1 - y) * width + x) * 4 + channel]);
    };
    // Invisible: the captured picture is the game's.
    std::vector<unsigned char> hidden = capture();
    EXPECT_EQ(pixel(hidden, entry.probes[0].x, entry.probes[0].y, 0), 0);
    EXPECT_FALSE(mmr_video_shows_frame(context));

    // Visible, the prerolled first frame shows before the video plays.
    mmr_output_parameters(context, 0, strm_dict_set(strm_dict_new(), "mmf.VideoWriterVisible", "1"));
    EXPECT_TRUE(mmr_video_shows_frame(context));
    std::vector<unsigned char> shown = capture();
    for (const Probe& p : entry.probes) {
        EXPECT_NEAR(pixel(shown, p.x, p.y, 0), p.r, tolerance) << p.x << "," << p.y;
        EXPECT_NEAR(pixel(shown, p.x, p.y, 1), p.g, tolerance) << p.x << "," << p.y;
        EXPECT_NEAR(pixel(shown, p.x, p.y, 2), p.b, tolerance) << p.x << "," << p.y;
        EXPECT_EQ(pixel(shown, p.x, p.y, 3), 255);
    }
    mmr_context_destroy(context);
}

TEST_F(MmrGst, VideoWindowAppearsOverTheGameWindowOnceVisible) {
    if (std::system("command -v Xvfb >/dev/null 2>&1") != 0) GTEST_SKIP() << "no Xvfb";
    XServer server;
    const std::string display = server.start();
    if (display.empty()) GTEST_SKIP() << "Xvfb could not start";
    screen::Settings x11;
    x11.backend = screen::Backend::X11;
    x11.x11Display = display;
    screen::configure(x11);
    screen::screen_context_t screenContext = nullptr;
    screen::screen_window_t window = nullptr;
    ASSERT_EQ(screen::screen_create_context(&screenContext, screen::SCREEN_APPLICATION_CONTEXT), 0);
    ASSERT_EQ(screen::screen_create_window(&window, screenContext), 0);
    ASSERT_EQ(screen::screen_create_window_group(window, "groupZVTQ"), 0);
    const unsigned long gameWindow = screen::test::x11Window(window);
    ASSERT_NE(gameWindow, 0u);

    mmr_context_t* context = make("ZVTQVideo0");
    // Destroyed before the X server stops, however the test ends.
    struct Destroy {
        mmr_context_t* context;
        ~Destroy() {
            if (context != nullptr) mmr_context_destroy(context);
        }
    } destroy{context};
    ASSERT_EQ(mmr_output_attach(context, kVideoUrl, "video"), 0);
    ASSERT_TRUE(attach(context, "Movie01.m4v"));
    const Window video = test::context("ZVTQVideo0").videoWindow;
    ASSERT_NE(video, 0u);

    Display* x = XOpenDisplay(display.c_str());
    ASSERT_NE(x, nullptr);
    Window root = 0, parent = 0, *children = nullptr;
    unsigned count = 0;
    ASSERT_TRUE(XQueryTree(x, video, &root, &parent, &children, &count));
    if (children != nullptr) XFree(children);
    EXPECT_EQ(parent, gameWindow);
    XWindowAttributes attributes{};
    ASSERT_TRUE(XGetWindowAttributes(x, video, &attributes));
    EXPECT_EQ(attributes.map_state, IsUnmapped);
    EXPECT_EQ(attributes.width, 1024);
    EXPECT_EQ(attributes.height, 600);

    mmr_output_parameters(context, 0, strm_dict_set(strm_dict_new(), "mmf.VideoWriterVisible", "1"));
    ASSERT_EQ(mmr_play(context), 0);
    ASSERT_TRUE(XGetWindowAttributes(x, video, &attributes));
    // Viewable once the game's window is mapped too; mapped in any case.
    EXPECT_NE(attributes.map_state, IsUnmapped);
    mmr_output_parameters(context, 0, strm_dict_set(strm_dict_new(), "mmf.VideoWriterVisible", "0"));
    ASSERT_TRUE(XGetWindowAttributes(x, video, &attributes));
    EXPECT_EQ(attributes.map_state, IsUnmapped);

    // The output detached while the input plays into its window: the window goes with the input.
    ASSERT_EQ(mmr_play(context), 0);
    ASSERT_EQ(mmr_output_detach(context, 0), 0);
    auto childrenOfGame = [&] {
        Window root = 0, parent = 0, *children = nullptr;
        unsigned count = 0;
        XQueryTree(x, gameWindow, &root, &parent, &children, &count);
        if (children != nullptr) XFree(children);
        return count;
    };
    EXPECT_EQ(childrenOfGame(), 1u);
    ASSERT_EQ(mmr_input_detach(context), 0);
    EXPECT_EQ(childrenOfGame(), 0u);
    XCloseDisplay(x);
    mmr_context_destroy(context);
    destroy.context = nullptr;
    screen::screen_destroy_window(window);
    screen::screen_destroy_context(screenContext);
    screen::test::reset();
}

}  // namespace
