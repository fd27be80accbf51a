// The program's real start-up path (options, runtime, window, display, accelerometer, MIDlet,
// timer, start) with the test application of TestApplication.cpp, driven by input scripts.

#include <png.h>
#include <sched.h>
#include <stdlib.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "EAGLViewFixture.h"
#include "TestApplication.h"
#include "platform/audio/Audio.h"
#include "platform/mmr/Mmr.h"
#include "platform/pps/Pps.h"
#include "platform/screen/ScreenTest.h"
#include "runtime/io/FileSystemTest.h"
#include "runtime/lang/Runtime.h"
#include "runtime/lcdui/DisplayIPhone.h"
#include "runtime/lcdui/Graphics.h"
#include "runtime/program/Program.h"
#include "tests/support/GameStubs.h"
#include "tests/support/TempDir.h"

using ::testing::ElementsAre;
using ::testing::HasSubstr;

namespace {

class StartUp : public WindowFixture {
protected:
    void SetUp() override {
        WindowFixture::SetUp();
        unsetenv("VOSKET_HEADLESS");
        unsetenv("VOSKET_FRAMES");
        testapp::resetAppLog();
        // The navigator's object exists before the game opens it.
        ASSERT_TRUE(platform::pps::publish("/pps/services/navigator/control", ""));
        // A working folder of the test's own: a run locks its folder against another copy.
        midp::test::setBaseFolder(m_root.c_str());
    }
    void TearDown() override {
        midp::test::setBaseFolder(nullptr);
        WindowFixture::TearDown();
    }

    // Writes an input script and runs the program headless with it; returns its exit code.
    int run(const std::string& script, std::vector<std::string> extra = {}) {
        std::string scriptFile = m_root + "/input.txt";
        std::ofstream(scriptFile) << script;
        std::vector<std::string> args = {"vosket", "--headless", "--input", scriptFile, "--pps-root", m_root};
        args.insert(args.end(), extra.begin(), extra.end());
        std::vector<char*> argv;
        for (std::string& a : args) argv.push_back(a.data());
        int code = -1;
        m_stdout =
            captureStdout([&] { code = midp::runProgram(static_cast<int>(argv.size()), argv.data()); });
        return code;
    }

    std::string m_stdout;
};

TEST_F(StartUp, RunsTheMIDletThroughPauseResumeAndExit) {
    const int code =
        run("1 navigator windowState thumbnail\n"   // a pause before any resume
            "3 navigator windowState fullscreen\n"  // the first resume shows the display
            "5 navigator windowState fullscreen\n"  // a second resume in a row
            "7 navigator windowState thumbnail\n"   // a pause once shown
            "9 navigator windowState fullscreen\n"
            "11 navigator exit\n");
    EXPECT_EQ(code, 0);

    const testapp::AppLog& log = testapp::appLog();
    // What start-up had done when the MIDlet started.
    EXPECT_EQ(log.startUp.timers, 1);
    EXPECT_EQ(log.startUp.timerDelay, 100);
    EXPECT_EQ(log.startUp.timerPeriod, 100);
    EXPECT_FALSE(log.startUp.timerFixedRate);
    EXPECT_TRUE(log.startUp.timerHasTask);
    EXPECT_FLOAT_EQ(log.startUp.filterFactor, 0.95f);
    EXPECT_EQ(log.startUp.midlets, 1);
    EXPECT_FALSE(log.startUp.displayShown) << "making the canvas current does not show the display";
    EXPECT_EQ(log.mediaUpdates, 0) << "the runtime's timer never runs its task";

    EXPECT_THAT(log.events, ElementsAre("startApp",                                // start-up
                                        "pauseApp",                                // hidden: no hideNotify
                                        "startApp", "canvas.showNotify",           // first resume
                                        "startApp",                                // already shown
                                        "pauseApp", "canvas.hideNotify",           // pause once shown
                                        "startApp", "canvas.showNotify",           // resume
                                        "destroyApp(true)", "canvas.hideNotify"))  // exit: current cleared
        << m_stdout;

    // The exit's pass still painted, then the loop ended; paused passes (1 and 2, 7 and 8) did not.
    EXPECT_EQ(log.passes, 12);
    EXPECT_EQ(log.repaints, 8);
    EXPECT_EQ(log.paints, log.repaints) << "one paint per repaint";
    EXPECT_EQ(log.swapsDuringLoop, log.repaints) << "one swap per repaint";

    EXPECT_EQ(log.midletsMade, 1);
    EXPECT_EQ(log.midletsDeleted, 1);
    EXPECT_EQ(log.canvasesDeleted, 1);
    EXPECT_THAT(m_stdout, HasSubstr("~Runtime\n"));
    midp::DisplayIPhone* display = midp::DisplayIPhone::getStaticDisplay();
    ASSERT_NE(display, nullptr);
    EXPECT_EQ(display->getCurrent(), nullptr);
}

TEST_F(StartUp, AFrameLimitEndsTheRunAsAnExitWouldAndChosenFramesAreCaptured) {
    const std::string folder = m_root + "/frames";
    const int code = run("", {"--frames", "4", "--capture", folder, "--capture-frames", "1,last"});
    EXPECT_EQ(code, 0);
    const testapp::AppLog& log = testapp::appLog();
    EXPECT_EQ(log.passes, 4);
    EXPECT_EQ(log.swapsDuringLoop, 4);
    EXPECT_THAT(platform::screen::test::capturedFiles(),
                ElementsAre(folder + "/frame-00001.png", folder + "/frame-00003.png"));
    for (const std::string& file : platform::screen::test::capturedFiles())
        EXPECT_GT(std::filesystem::file_size(file), 0u) << file;
    EXPECT_EQ(log.midletsDeleted, 1);
}

// An input script's "capture" line writes its frame's picture beside the frames the option chooses;
// a frame chosen by both is written once.
TEST_F(StartUp, AScriptsCaptureLinesAddTheirFrames) {
    const std::string folder = m_root + "/frames";
    ASSERT_EQ(run("2 capture\n0 capture\n", {"--frames", "4", "--capture", folder, "--capture-frames", "0"}),
              0);
    EXPECT_THAT(platform::screen::test::capturedFiles(),
                ElementsAre(folder + "/frame-00000.png", folder + "/frame-00002.png"));
}

// The frame limit ends the run whatever the PPS root holds: a missing folder gets the
// navigator's object; a root that cannot hold it stops the run before the game starts, with one
// line that says why (not the window's failure that would follow from it).
TEST_F(StartUp, AFrameLimitEndsTheRunWithoutANavigatorObject) {
    const std::string file = m_root + "/a-file";
    std::ofstream(file) << "x";
    struct Case {
        std::string root;
        int code;
        int passes;
    } cases[] = {{m_root + "/fresh", 0, 3}, {file, 1, 0}};
    for (const Case& c : cases) {
        testapp::resetAppLog();
        testing::internal::CaptureStderr();
        EXPECT_EQ(run("", {"--frames", "3", "--pps-root", c.root}), c.code) << c.root;
        const std::string printed = testing::internal::GetCapturedStderr();
        EXPECT_EQ(testapp::appLog().passes, c.passes) << c.root;
        if (c.code != 0) {
            EXPECT_EQ(printed, "vosket: the PPS root " + c.root + " is not a folder\n");
        }
        resetWindow();
    }
}

// Mounts an empty read-only file system on `folder`, in a mount namespace of this process's own.
bool mountReadOnly(const std::string& folder) {
    return unshare(CLONE_NEWNS) == 0 && mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
           mount("tmpfs", folder.c_str(), "tmpfs", MS_RDONLY, "size=64k") == 0;
}

// Whether this machine lets a test process mount (in a child, which leaves no trace).
bool readOnlyMountsWork() {
    testsupport::TempDir folder("ro");
    if (!folder.made()) return false;
    const pid_t child = fork();
    if (child == 0) _exit(mountReadOnly(folder.path()) ? 0 : 1);
    int status = 1;
    if (child > 0) waitpid(child, &status, 0);
    folder.remove();
    return child > 0 && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// A PPS root the program cannot write (on a read-only file system, as the root itself or as the
// folder it would be made in) ends the start in one line that says so and why: the navigator's
// stand-in could post nothing there (the window's minimise and restore would not reach the game).
TEST_F(StartUp, AnUnwritablePPSRootEndsTheStartInOneLine) {
    if (!readOnlyMountsWork()) GTEST_SKIP() << "no read-only mount can be made here";
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    for (const std::string under : {"", "/made/here"}) {
        auto body = [this, &under] {
            const std::string mounted = m_root + "/read-only";
            std::filesystem::create_directory(mounted);
            if (!mountReadOnly(mounted)) std::_Exit(30);
            testing::internal::CaptureStderr();
            const int code = run("", {"--frames", "3", "--pps-root", mounted + under});
            const std::string printed = testing::internal::GetCapturedStderr();
            std::fputs(printed.c_str(), stderr);
            std::_Exit(code == 1 && testapp::appLog().midletsMade == 0 ? 1 : 10 + code);
        };
        const std::string line =
            under.empty()
                ? "^vosket: the PPS root [^\n]*/read-only cannot be written: Read-only file system\n$"
                : "^vosket: the PPS root [^\n]*/read-only/made/here cannot be made: [^\n]*/read-only "
                  "cannot be written: Read-only file system\n$";
        EXPECT_EXIT(body(), ::testing::ExitedWithCode(1), line) << under;
    }
}

// VOSKET_FRAMES follows the rules of --frames; a bad one is a bad command line.
TEST_F(StartUp, TheEnvironmentsFrameLimitIsReadAsTheOptionIs) {
    for (const char* bad : {"abc", "-5", "0", "99999999999", "12345678901234567890"}) {
        setenv("VOSKET_FRAMES", bad, 1);
        testing::internal::CaptureStderr();
        EXPECT_EQ(run(""), 2) << bad;
        EXPECT_EQ(testing::internal::GetCapturedStderr(),
                  std::string("vosket: VOSKET_FRAMES needs a positive number, not \"") + bad + "\"\n");
    }
    EXPECT_EQ(testapp::appLog().midletsMade, 0);
    setenv("VOSKET_FRAMES", "3", 1);
    EXPECT_EQ(run(""), 0);
    unsetenv("VOSKET_FRAMES");
    EXPECT_EQ(testapp::appLog().passes, 3);
}

// Reads a captured frame back: RGBA rows, top row first.
std::vector<unsigned char> readPng(const std::string& path, int* width, int* height) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return {};
    image.format = PNG_FORMAT_RGBA;
    std::vector<unsigned char> pixels(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) return {};
    *width = static_cast<int>(image.width);
    *height = static_cast<int>(image.height);
    return pixels;
}

// What the canvas painted, read from the captured files: the picture as the window shows it.
TEST_F(StartUp, CapturedFramesHoldWhatTheCanvasPainted) {
    testapp::appLog().painter = [](midp::Graphics* g, int pass) {
        g->setColor(0x000000);
        g->fillRect(0, 0, 1024, 600);
        g->setColor(pass == 0 ? 0xFF0000 : 0x00FF00);
        g->fillRect(100, 50, 200, 100);
        g->setClip(400, 300, 50, 40);  // only this box of the next rectangle shows
        g->setColor(0x0000FF);
        g->fillRect(380, 280, 200, 200);
    };
    const std::string folder = m_root + "/frames";
    ASSERT_EQ(run("", {"--frames", "2", "--capture", folder, "--capture-frames", "all"}), 0);
    ASSERT_EQ(platform::screen::test::capturedFiles().size(), 2u);
    struct Probe {
        int x, y;
        unsigned r, g, b;
    };
    for (int frame = 0; frame < 2; ++frame) {
        SCOPED_TRACE(frame);
        int width = 0, height = 0;
        std::vector<unsigned char> picture =
            readPng(platform::screen::test::capturedFiles()[frame], &width, &height);
        ASSERT_EQ(width, 1024);
        ASSERT_EQ(height, 600);
        const unsigned rectangle = frame == 0 ? 0xFF0000 : 0x00FF00;
        const Probe probes[] = {
            {100, 50, rectangle >> 16, (rectangle >> 8) & 0xFF, rectangle & 0xFF},  // top-left corner
            {299, 149, rectangle >> 16, (rectangle >> 8) & 0xFF, rectangle & 0xFF},
            {99, 50, 0, 0, 0},
            {300, 149, 0, 0, 0},
            {100, 150, 0, 0, 0},
            {400, 300, 0, 0, 255},  // the clip box
            {449, 339, 0, 0, 255},
            {399, 300, 0, 0, 0},  // the rectangle outside the clip
            {450, 339, 0, 0, 0},
            {420, 340, 0, 0, 0},
            {0, 599, 0, 0, 0},
        };
        for (const Probe& p : probes) {
            const unsigned char* px = &picture[(static_cast<size_t>(p.y) * 1024 + p.x) * 4];
            EXPECT_NEAR(px[0], p.r, 2) << p.x << "," << p.y;
            EXPECT_NEAR(px[1], p.g, 2) << p.x << "," << p.y;
            EXPECT_NEAR(px[2], p.b, 2) << p.x << "," << p.y;
        }
    }
}

TEST(Program, ReadsItsOptions) {
    struct Case {
        std::vector<std::string> args;
        bool ok;
        const char* error;
    };
    const Case cases[] = {
        {{}, true, ""},
        {{"--headless", "--frames", "30", "--input", "in.txt", "--capture", "shots", "--capture-frames",
          "0-9/3", "--pps-root", "pps"},
         false,
         "--capture-frames: not a frame"},
        {{"--headless", "--frames", "30", "--input", "in.txt", "--capture", "shots", "--capture-frames",
          "0,/10", "--pps-root", "pps"},
         true,
         ""},
        {{"--frames"}, false, "--frames needs a value"},
        {{"--frames", "0"}, false, "--frames needs a positive number"},
        {{"--frames", "12x"}, false, "--frames needs a positive number"},
        {{"--window"}, false, "unknown option --window"},
        {{"--audio", "openal"}, true, ""},
        {{"--audio", "null"}, true, ""},
        {{"--audio", "alsa"}, false, "--audio needs null or openal"},
        {{"--audio"}, false, "--audio needs a value"},
        {{"--mmr", "scripted", "--mmr-audio", "fake"}, true, ""},
        {{"--mmr", "gstreamer", "--mmr-audio", "device"}, true, ""},
        {{"--mmr", "vlc"}, false, "--mmr needs gstreamer or scripted"},
        {{"--mmr-audio", "null"}, false, "--mmr-audio needs device or fake"},
        {{"--mmr-audio"}, false, "--mmr-audio needs a value"},
        {{"--help"}, true, ""},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = {"vosket"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        std::vector<char*> argv;
        for (std::string& a : args) argv.push_back(a.data());
        midp::ProgramOptions options;
        std::string error;
        const bool ok =
            midp::parseProgramOptions(static_cast<int>(argv.size()), argv.data(), &options, &error);
        EXPECT_EQ(ok, c.ok) << args.size();
        EXPECT_THAT(error, HasSubstr(c.error));
        if (ok && c.args.size() > 8) {
            EXPECT_TRUE(options.headless);
            EXPECT_EQ(options.frames, 30);
            EXPECT_EQ(options.input, "in.txt");
            EXPECT_EQ(options.capture, "shots");
            EXPECT_EQ(options.captureFrames, "0,/10");
            EXPECT_EQ(options.ppsRoot, "pps");
        }
    }
}

TEST(Program, ConfiguresTheMediaRenderer) {
    const platform::mmr::Settings before = platform::mmr::settings();
    midp::ProgramOptions options;
    options.mmr = "scripted";
    options.mmrAudio = "fake";
    midp::applyProgramOptions(options);
    EXPECT_EQ(platform::mmr::settings().backend, platform::mmr::Backend::Scripted);
    EXPECT_EQ(platform::mmr::settings().audioSink, platform::mmr::AudioSink::Fake);
    EXPECT_EQ(platform::mmr::settings().prerollTimeoutMs, before.prerollTimeoutMs);
    // A fixed-step run bounds a preroll only against a stalled file (a minute), so a busy
    // machine's slow decoder does not fail a video the run goes on to show.
    options.fixedStep = true;
    midp::applyProgramOptions(options);
    EXPECT_EQ(platform::mmr::settings().prerollTimeoutMs, 60000);
    platform::mmr::configure(before);
    midp::applyProgramOptions(midp::ProgramOptions{});
    platform::screen::test::reset();
}

// Without a window there is no display to run on: one line, a non-zero exit, no MIDlet made.
// Runs in a fresh process, where the window has not been made yet.
TEST(StartUpDeathTest, WithoutADisplayItPrintsWhyAndFails) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    auto body = [] {
        testsupport::TempDir folder("no-display");
        midp::test::setBaseFolder(folder.path().c_str());
        platform::pps::setRoot(folder.path());
        platform::screen::test::reset();
        platform::screen::test::failNext("eglGetDisplay");
        testapp::resetAppLog();
        char program[] = "vosket";
        char headless[] = "--headless";
        char* argv[] = {program, headless};
        const int code = midp::runProgram(2, argv);
        std::fflush(stdout);
        folder.remove();
        std::_Exit(code == 1 && testapp::appLog().midletsMade == 0 ? 1 : 10 + code);
    };
    EXPECT_EXIT(body(), ::testing::ExitedWithCode(1), "Runtime: no display");
}

// An application that makes no MIDlet: one line and a non-zero exit, not a crash.
TEST(StartUpDeathTest, WithoutAMIDletItPrintsWhyAndFails) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    auto body = [] {
        testsupport::TempDir folder("no-midlet");
        midp::test::setBaseFolder(folder.path().c_str());
        platform::pps::setRoot(folder.path());
        platform::screen::test::reset();
        gamestubs::setMIDletMaker(nullptr);
        char program[] = "vosket";
        char headless[] = "--headless";
        char* argv[] = {program, headless};
        const int code = midp::runProgram(2, argv);
        std::fflush(stdout);
        folder.remove();
        std::_Exit(code);
    };
    EXPECT_EXIT(body(), ::testing::ExitedWithCode(1), "Runtime: the application made no MIDlet");
}

// A start that cannot make its window prints only its own lines and never opens the sound device,
// whose library would add lines of its own before them; a bad command line is one line that points
// at --help, not the whole list of options.
TEST(StartUpDeathTest, AFailedStartPrintsOnlyItsOwnLines) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    auto noDisplay = [] {
        setenv("ALSOFT_DRIVERS", "null", 1);
        setenv("DISPLAY", ":9731", 1);  // no X server there
        unsetenv("VOSKET_HEADLESS");
        unsetenv("VOSKET_AUDIO");
        testsupport::TempDir folder("no-window");
        midp::test::setBaseFolder(folder.path().c_str());
        platform::pps::setRoot(folder.path());
        platform::screen::test::reset();
        char program[] = "vosket";
        char audio[] = "--audio";
        char openal[] = "openal";
        char* argv[] = {program, audio, openal};
        const int code = midp::runProgram(3, argv);
        folder.remove();
        std::_Exit(
            code == 1 && platform::audio::currentBackend() == platform::audio::Backend::Null ? 1 : 10 + code);
    };
    EXPECT_EXIT(noDisplay(), ::testing::ExitedWithCode(1), "Runtime: no display");

    testing::internal::CaptureStderr();
    char program[] = "vosket";
    char bad[] = "--window";
    char* argv[] = {program, bad};
    EXPECT_EQ(midp::runProgram(2, argv), 2);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "vosket: unknown option --window (vosket --help lists the options)\n");
}

// The program closes the sound device it opened once the application has ended: the sound library
// reports a device still open as an error when the process ends.
TEST_F(StartUp, TheEndOfTheProgramClosesTheSoundDevice) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    auto body = [this] {
        setenv("ALSOFT_DRIVERS", "null", 1);
        const int code = run("3 navigator exit\n", {"--audio", "openal"});
        const bool opened = m_stdout.find("no OpenAL output device") == std::string::npos;
        std::_Exit(code == 0 && opened && platform::audio::currentBackend() == platform::audio::Backend::Null
                       ? 0
                       : 1);
    };
    EXPECT_EXIT(body(), ::testing::ExitedWithCode(0), "");
}

// The sound output: OpenAL Soft's default device in a window, the null device headless; the
// option or VOSKET_AUDIO chooses either way. Each case runs in a fresh process, as OpenAL Soft
// reads its settings once (its "null" driver opens without a sound card).
TEST(StartUpDeathTest, TheSoundOutputIsOpenALInAWindowAndNullHeadless) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const struct {
        const char* display;
        bool headless;
        const char* option;
        const char* variable;
        bool openal;
    } cases[] = {
        {":97", false, "", "", true},      {":97", true, "", "", false},    {"", false, "", "", false},
        {":97", false, "null", "", false}, {"", false, "openal", "", true}, {":97", false, "", "null", false},
        {"", false, "", "openal", true},
    };
    for (const auto& c : cases) {
        auto body = [&c] {
            setenv("ALSOFT_DRIVERS", "null", 1);
            setenv("DISPLAY", c.display, 1);
            setenv("VOSKET_AUDIO", c.variable, 1);
            unsetenv("VOSKET_HEADLESS");
            midp::ProgramOptions options;
            options.headless = c.headless;
            options.audio = c.option;
            midp::applyProgramOptions(options);
            midp::openSoundOutput();
            std::_Exit(platform::audio::currentBackend() == platform::audio::Backend::OpenAL ? 3 : 4);
        };
        EXPECT_EXIT(body(), ::testing::ExitedWithCode(c.openal ? 3 : 4), "")
            << c.display << " " << c.headless << " " << c.option << " " << c.variable;
    }
}

}  // namespace
