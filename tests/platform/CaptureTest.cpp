/*
 * Checks which frames a run picks for capture, how pixels become a PNG file, and how a frame limit
 * ends a run. The picture tests write with the capture code and read back through libpng in
 * readPng, so the two sides share no code of the tested layer. The navigator tests compare the
 * text of a PPS object's file under a root in the temporary folder. Settings and the PPS root are
 * process-wide: a test configures them before it makes a context or swaps, and the fixture's
 * resets keep them from reaching the next test.
 */
#include <GLES/gl.h>
#include <png.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/pps/Pps.h"
#include "platform/pps/PpsTest.h"
#include "platform/screen/Capture.h"
#include "platform/screen/Screen.h"
#include "platform/screen/ScreenEGL.h"
#include "platform/screen/ScreenTest.h"
#include "tests/support/TempDir.h"

using namespace platform::screen;
using ::testing::HasSubstr;

namespace {

// Frames count from 0, and the frame limit matters here just for "last": a limit of 10 makes it
// frame 9, and a limit of 0 means an endless run, which has no last frame.
TEST(FrameSet, ParsesListsAndTellsWhichFramesAreIn) {
    struct Case {
        const char* text;
        int frameLimit;
        std::vector<int> in;
        std::vector<int> out;
    };
    // A list is the union of its entries, in whatever order they stand. In "0,/30,last" with a
    // limit of 100, frames 30 and 60 come from the step and 99 from "last", while 98 matches no
    // entry. A step also takes frame 0, and a range includes both its ends.
    const Case cases[] = {
        {"3", 0, {3}, {0, 2, 4}},
        {"2-5", 0, {2, 3, 5}, {1, 6}},
        {"/30", 0, {0, 30, 90}, {1, 29, 31}},
        {"last", 10, {9}, {0, 8, 10}},
        {"last", 0, {}, {0, 1, 9}},
        {"all", 0, {0, 1, 12345}, {}},
        {"0,/30,last", 100, {0, 30, 60, 99}, {1, 98}},
        {"7,1-2", 0, {1, 2, 7}, {0, 3, 6}},
    };
    for (const Case& c : cases) {
        FrameSet set;
        std::string error;
        ASSERT_TRUE(set.parse(c.text, &error)) << c.text << ": " << error;
        for (int frame : c.in) EXPECT_TRUE(set.contains(frame, c.frameLimit)) << c.text << " " << frame;
        for (int frame : c.out) EXPECT_FALSE(set.contains(frame, c.frameLimit)) << c.text << " " << frame;
    }
    // The refused texts include a range that runs backwards, a step of zero, an empty entry
    // between commas, a range without its end, and a number too large for a 32-bit int.
    for (const char* bad : {"", "x", "5-2", "-3", "/0", "/", "1,,2", "3-", "1e3", "99999999999"}) {
        FrameSet set;
        std::string error;
        EXPECT_FALSE(set.parse(bad, &error)) << bad;
        EXPECT_FALSE(error.empty()) << bad;
        // A refused text leaves no frames behind, so a mistyped list does not capture a part of
        // what it names.
        EXPECT_TRUE(set.empty());
    }
}

// Reads a PNG file back as RGBA rows, top row first.
std::vector<unsigned char> readPng(const std::string& path, int* width, int* height) {
    png_image image{};
    // libpng's simplified interface refuses an image whose version field is not set.
    image.version = PNG_IMAGE_VERSION;
    // On failure the result is empty and the caller's width and height keep their values, so
    // callers start them at 0 and their size checks fail.
    if (!png_image_begin_read_from_file(&image, path.c_str())) return {};
    // The format is set after the header is read, which fills in the file's own format, and before
    // PNG_IMAGE_SIZE, which depends on it. libpng then converts whatever the file holds to four
    // bytes a pixel.
    image.format = PNG_FORMAT_RGBA;
    std::vector<unsigned char> pixels(PNG_IMAGE_SIZE(image));
    // A row stride of 0 lets libpng use the packed width, with the top row first.
    if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) return {};
    *width = static_cast<int>(image.width);
    *height = static_cast<int>(image.height);
    return pixels;
}

class Capture : public ::testing::Test {
protected:
    void SetUp() override {
        // A fatal failure here keeps the test's body from running, so no test writes to an empty
        // folder path.
        ASSERT_TRUE(m_dir.made());
        m_folder = m_dir.path();
        test::reset();
    }
    void TearDown() override {
        test::reset();
        // The PPS layer is reset only after a test, so a test that reads the navigator's object
        // sets a root of its own first.
        platform::pps::test::reset();
    }
    testsupport::TempDir m_dir{"capture"};
    std::string m_folder;
};

TEST_F(Capture, WritesRowsTopDownOrBottomUp) {
    // 2 x 3 pixels: red, green and blue rows, stored top-down.
    std::vector<unsigned char> rows = {255, 0,   0, 255, 255, 0, 0,   255, 0, 255, 0,   255,
                                       0,   255, 0, 255, 0,   0, 255, 128, 0, 0,   255, 128};
    // Both passes must read back the same rows. The blue row has alpha 128, which shows that
    // writePng itself keeps alpha; the opaque result belongs to captureCurrentFrame, tested below.
    for (bool bottomUp : {false, true}) {
        std::string path = m_folder + (bottomUp ? "/up.png" : "/down.png");
        std::vector<unsigned char> stored = rows;
        if (bottomUp) {
            // The same picture kept bottom row first, as OpenGL reads it.
            std::copy(rows.begin() + 16, rows.end(), stored.begin());
            // A row is 2 pixels of 4 bytes, so 8 bytes. Bytes 16 to 23 and 0 to 7 change places,
            // and the middle row at 8 stays where it is.
            std::copy(rows.begin(), rows.begin() + 8, stored.begin() + 16);
        }
        // The sign of the stride gives the row order. The pointer is the start of the buffer in
        // both cases, not the start of the top row.
        ASSERT_TRUE(writePng(path, 2, 3, stored.data(), bottomUp ? -8 : 8));
        int width = 0, height = 0;
        std::vector<unsigned char> read = readPng(path, &width, &height);
        EXPECT_EQ(width, 2);
        EXPECT_EQ(height, 3);
        EXPECT_EQ(read, rows) << path;
    }
    testing::internal::CaptureStderr();
    // Missing folders are not created by writePng, and a width of 0 is refused as well. The
    // message is checked for the path in the missing folder.
    EXPECT_FALSE(writePng(m_folder + "/missing/folder/x.png", 2, 3, rows.data(), 8));
    EXPECT_FALSE(writePng(m_folder + "/empty.png", 0, 3, rows.data(), 0));
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_THAT(err, HasSubstr("cannot write the picture " + m_folder + "/missing/folder/x.png"));
}

// A frame read back during a fade: the game's fades and blended quads leave the buffer's alpha
// below 255, which the written picture must not keep (a viewer would show it see-through).
TEST_F(Capture, AFrameIsWrittenOpaqueWhateverTheBuffersAlpha) {
    EGLDisplay display = eglDisplayFor(EGL_DEFAULT_DISPLAY);
    ASSERT_NE(display, EGL_NO_DISPLAY);
    ASSERT_EQ(eglInitialize(display, nullptr, nullptr), EGL_TRUE);
    // The config must have alpha bits. Without them OpenGL reads alpha back as 255, and the test
    // would pass without showing anything.
    const EGLint wanted[] = {EGL_SURFACE_TYPE,
                             EGL_PBUFFER_BIT,
                             EGL_RENDERABLE_TYPE,
                             EGL_OPENGL_ES_BIT,
                             EGL_RED_SIZE,
                             8,
                             EGL_GREEN_SIZE,
                             8,
                             EGL_BLUE_SIZE,
                             8,
                             EGL_ALPHA_SIZE,
                             8,
                             EGL_NONE};
    EGLConfig config = nullptr;
    EGLint count = 0;
    ASSERT_EQ(eglChooseConfig(display, wanted, &config, 1, &count), EGL_TRUE);
    ASSERT_EQ(count, 1);
    // The surface of 4 x 2 pixels gives the 32 bytes expected of the picture further down.
    const EGLint size[] = {EGL_WIDTH, 4, EGL_HEIGHT, 2, EGL_NONE};
    EGLSurface surface = eglCreatePbufferSurface(display, config, size);
    ASSERT_NE(surface, EGL_NO_SURFACE);
    const EGLint version[] = {EGL_CONTEXT_CLIENT_VERSION, 1, EGL_NONE};
    EGLContext context = eglCreateContext(display, config, EGL_NO_CONTEXT, version);
    ASSERT_NE(context, EGL_NO_CONTEXT);
    // Both the clear and the capture work on the current context, so this must come before them.
    ASSERT_EQ(eglMakeCurrent(display, surface, surface, context), EGL_TRUE);

    // Half way through a fade: the colour buffer holds alpha 128.
    glClearColor(0.2f, 0.4f, 0.6f, 0.5f);
    glClear(GL_COLOR_BUFFER_BIT);
    unsigned char buffer[4] = {};
    glReadPixels(0, 0, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, buffer);
    // Checks the premise: if the buffer did not keep the alpha, the opaque picture would prove
    // nothing.
    EXPECT_LT(buffer[3], 255) << "the buffer keeps the alpha";
    const std::string path = m_folder + "/fade.png";
    EXPECT_TRUE(captureCurrentFrame(path));
    int width = 0, height = 0;
    const std::vector<unsigned char> read = readPng(path, &width, &height);
    ASSERT_EQ(read.size(), 4u * 2u * 4u);
    // The colours must come through unscaled by alpha: 0.2 x 255 is 51, 0.4 x 255 is 102 and 0.6 x
    // 255 is 153, with 1 allowed for rounding. Alpha has no such allowance.
    for (size_t i = 0; i < read.size(); i += 4) {
        EXPECT_NEAR(read[i], 51, 1) << i / 4;
        EXPECT_NEAR(read[i + 1], 102, 1) << i / 4;
        EXPECT_NEAR(read[i + 2], 153, 1) << i / 4;
        EXPECT_EQ(read[i + 3], 255) << i / 4;
    }

    // EGL puts off destroying a context or surface while it is current, so both are released
    // first.
    eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    eglDestroyContext(display, context);
    eglDestroySurface(display, surface);
    eglTerminate(display);
    eglReleaseThread();
}

// A fresh folder: the navigator's object is made with the first context of every run, with or
// without a frame limit, in either backend's place (so that the game, which opens it once at its
// start, hears the window's close and minimise).
TEST_F(Capture, TheNavigatorsObjectIsMadeWithTheFirstContext) {
    for (const int limit : {0, 5}) {
        // A root for each limit, so that the second pass cannot read the object left by the first.
        const std::string root = m_folder + "/pps-" + std::to_string(limit);
        platform::pps::setRoot(root);
        Settings settings;
        settings.frameLimit = limit;
        configure(settings);
        screen_context_t context = nullptr;
        ASSERT_EQ(screen_create_context(&context, SCREEN_APPLICATION_CONTEXT), 0);
        std::ifstream in(root + "/services/navigator/control");
        // The header line alone means the object exists with nothing posted. A missing file would
        // read as an empty string and fail.
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "@control\n") << limit;
        screen_destroy_context(context);
    }
}

// The exit is posted once, at the limit.
TEST_F(Capture, AFrameLimitPostsTheNavigatorsExitOnce) {
    platform::pps::setRoot(m_folder + "/pps");
    Settings settings;
    settings.frameLimit = 3;
    configure(settings);
    screen_context_t context = nullptr;
    screen_event_t event = nullptr;
    ASSERT_EQ(screen_create_context(&context, SCREEN_APPLICATION_CONTEXT), 0);
    ASSERT_EQ(screen_create_event(&event), 0);
    // Opens the file anew at each call, so it sees what was posted since the last one.
    auto navigator = [&] {
        std::ifstream in(m_folder + "/pps/services/navigator/control");
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    EXPECT_EQ(navigator(), "@control\n");
    for (int frame = 1; frame <= 5; ++frame) {
        // A frame is counted by a call for events with a timeout of 0; nothing is drawn or swapped
        // here.
        ASSERT_EQ(screen_get_event(context, event, 0), 0);
        EXPECT_EQ(navigator(), frame == 3 ? "@control\nmsg::exit\n" : "@control\n") << frame;
        EXPECT_EQ(exitRequested(), frame >= 3) << "the game is told in the process too, at " << frame;
        if (frame == 3) {
            // Publishing an empty text takes the object back to its header. A second post at frame
            // 4 or 5 would then show up, while exitRequested must stay true without the message.
            ASSERT_TRUE(platform::pps::publish("/pps/services/navigator/control", ""));
        }
    }
    screen_destroy_event(event);
    screen_destroy_context(context);
}

// Where the navigator's object cannot be, no run starts (the line says why, as the file system
// does); a post that fails later is reported in one line, and the run ends all the same: the game
// is told in the process.
TEST_F(Capture, AFrameLimitWithoutItsNavigatorObjectIsReported) {
    const std::string file = m_folder + "/a-file";
    std::ofstream(file) << "x";
    // The root is a regular file, so the folders below it cannot be made, and the system's answer
    // is "Not a directory".
    platform::pps::setRoot(file);
    Settings settings;
    settings.frameLimit = 2;
    configure(settings);
    screen_context_t context = nullptr;
    testing::internal::CaptureStderr();
    EXPECT_EQ(screen_create_context(&context, SCREEN_APPLICATION_CONTEXT), -1);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "screen: the navigator's object " + file +
                  "/services/navigator/control cannot be made: Not a directory\n");

    const std::string root = m_folder + "/pps";
    platform::pps::setRoot(root);
    ASSERT_EQ(screen_create_context(&context, SCREEN_APPLICATION_CONTEXT), 0);
    screen_event_t event = nullptr;
    ASSERT_EQ(screen_create_event(&event), 0);
    // The context was made while the root was still a folder. Putting a file in its place now
    // makes the later post fail rather than the start.
    std::filesystem::remove_all(root);
    std::ofstream(root) << "x";
    testing::internal::CaptureStderr();
    // The third call goes past the limit of 2, and the exact comparison below shows that the
    // failure is not reported again there.
    for (int frame = 1; frame <= 3; ++frame) ASSERT_EQ(screen_get_event(context, event, 0), 0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "screen: the run of 2 frames cannot post the navigator's exit to " + root +
                  "/services/navigator/control; the game is told directly\n");
    EXPECT_TRUE(exitRequested());
    screen_destroy_event(event);
    screen_destroy_context(context);
}

// A capture folder that cannot be made is reported once, not at every chosen frame.
TEST_F(Capture, AFolderThatCannotTakePicturesIsReportedOnce) {
    const std::string file = m_folder + "/a-file";
    std::ofstream(file) << "x";
    Settings settings;
    settings.captureFolder = file + "/frames";
    settings.captureFrames = "all";
    configure(settings);
    testing::internal::CaptureStderr();
    // No display, surface or context is needed, since the test is about the folder and not the
    // pixels.
    for (int frame = 0; frame < 3; ++frame) eglSwapFor(EGL_NO_DISPLAY, EGL_NO_SURFACE);
    const std::string printed = testing::internal::GetCapturedStderr();
    // Three swaps with all frames chosen may print one newline between them.
    EXPECT_EQ(std::count(printed.begin(), printed.end(), '\n'), 1) << printed;
    EXPECT_THAT(printed, HasSubstr(file + "/frames"));
    EXPECT_TRUE(test::capturedFiles().empty());
}

}  // namespace
