// The program's start-up path opening a real window on an X server of the test's own. It runs in
// a fresh process (the window is made once per process), which reports what it saw on stderr.

#include <stdlib.h>

#include <GLES/gl.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "TestApplication.h"
#include "XServer.h"
#include "platform/pps/Pps.h"
#include "platform/screen/ScreenTest.h"
#include "runtime/device/EAGLView.h"
#include "runtime/io/FileSystemTest.h"
#include "runtime/program/Program.h"
#include "tests/support/TempDir.h"

// Last: Xlib's macros would reach into the headers above.
#include <X11/Xlib.h>

namespace {

// The window the start-up made, as the X server sees it: "window W x H viewable|hidden".
void reportWindow(const std::string& displayName) {
    ::Display* client = XOpenDisplay(displayName.c_str());
    if (client == nullptr) {
        std::fprintf(stderr, "no connection to %s\n", displayName.c_str());
        return;
    }
    midp::EAGLView* view = midp::EAGLView::getStaticEAGLView();
    Window window = platform::screen::test::x11Window(view->GetScreenWindow());
    XWindowAttributes attributes{};
    bool viewable = false;
    for (int attempt = 0; attempt < 500 && window != 0 && !viewable; ++attempt) {
        viewable = XGetWindowAttributes(client, window, &attributes) && attributes.map_state == IsViewable;
        if (!viewable) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    std::fprintf(stderr, "window %d x %d %s\n", attributes.width, attributes.height,
                 viewable ? "viewable" : "hidden");
    XCloseDisplay(client);
}

int runUnderXServer() {
    XServer server;
    const std::string displayName = server.start();
    if (displayName.empty()) return 20;
    setenv("DISPLAY", displayName.c_str(), 1);
    unsetenv("VOSKET_HEADLESS");
    testsupport::TempDir folder("x11run");
    if (!folder.made()) return 21;
    platform::pps::setRoot(folder.path());
    platform::pps::publish("/pps/services/navigator/control", "");
    // The working folder too, which the run locks against another copy.
    midp::test::setBaseFolder(folder.path().c_str());

    testapp::resetAppLog();
    testapp::appLog().beforeLoop = [&] { reportWindow(displayName); };
    // Each frame clears to a colour of its own and reads the middle pixel back before the swap.
    testapp::appLog().painter = [](midp::Graphics*, int pass) {
        glClearColor(0.0f, pass == 0 ? 1.0f : 0.0f, 1.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        unsigned char pixel[4] = {};
        glReadPixels(512, 300, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
        std::fprintf(stderr, "frame %d pixel %d %d %d\n", pass, pixel[0], pixel[1], pixel[2]);
    };
    std::string frames = "3";
    std::string root = folder.path();
    char program[] = "vosket";
    char framesOption[] = "--frames";
    char rootOption[] = "--pps-root";
    char audioOption[] = "--audio";
    char audio[] = "null";  // a window plays through OpenAL by default; tests play nothing
    char* argv[] = {program, framesOption, frames.data(), rootOption, root.data(), audioOption, audio};
    const int code = midp::runProgram(7, argv);
    const testapp::AppLog& log = testapp::appLog();
    std::fprintf(stderr, "exit %d passes %d swaps %d midlets deleted %d\n", code, log.passes,
                 log.swapsDuringLoop, log.midletsDeleted);
    std::fflush(stderr);
    midp::test::setBaseFolder(nullptr);
    folder.remove();
    return code;
}

TEST(StartUpX11DeathTest, OpensARealWindowAndRunsTheMIDletInIt) {
    if (std::system("command -v Xvfb >/dev/null 2>&1") != 0) GTEST_SKIP() << "no Xvfb";
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(std::_Exit(runUnderXServer()), ::testing::ExitedWithCode(0),
                "window 1024 x 600 viewable\n"
                "frame 0 pixel 0 255 255\n"
                "frame 1 pixel 0 0 255\n"
                "frame 2 pixel 0 0 255\n"
                "exit 0 passes 3 swaps 3 midlets deleted 1");
}

}  // namespace
