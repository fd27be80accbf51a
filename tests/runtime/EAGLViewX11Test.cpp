/*
 * Runs EAGLView on a private Xvfb server and plays the user and the window manager from a second X
 * connection. Input and window changes sent through that connection travel over the server into
 * the screen layer, and come out as touch events, accelerometer readings or messages in the
 * navigator's PPS object. Delivery is asynchronous, so the helpers fetch events or poll in bounded
 * loops, and a missing reaction ends as a failed check. A last test points the layer at a display
 * number where no server runs.
 */
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <GLES/gl.h>

#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <utility>

#include <gtest/gtest.h>

#include "EAGLViewFixture.h"
#include "XServer.h"
#include "platform/accel/Accel.h"
#include "platform/screen/Screen.h"
#include "runtime/device/PPSImplementation.h"

// Last: Xlib's macros would reach into the headers above.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include "tests/support/WindowClose.h"

using namespace platform::screen;
using midp::EAGLView;
using midp::PPSImplementation;

namespace {

// Each test has a server of its own. m_client is the outside connection, separate from the one the
// screen layer opens for the view.
class X11View : public WindowFixture {
protected:
    void SetUp() override {
        WindowFixture::SetUp();
        m_displayName = m_server.start();
        // A skip here leaves m_client null and the test body does not run, but TearDown still
        // does.
        if (m_displayName.empty()) GTEST_SKIP() << "Xvfb could not start";
        Settings settings;
        settings.backend = Backend::X11;
        settings.x11Display = m_displayName;
        configure(settings);
        m_client = XOpenDisplay(m_displayName.c_str());
        ASSERT_NE(m_client, nullptr);
    }
    void TearDown() override {
        // Null when SetUp stopped before the connection was opened.
        if (m_client != nullptr) XCloseDisplay(m_client);
        WindowFixture::TearDown();  // closes the layer's connection before the server goes
        m_server.stop();
    }

    // Waits (bounded) until the game's event drain yields an event of `type`.
    std::vector<int> awaitEvent(EAGLView& view, int type) {
        // Returns type, touch id, x and y, or an empty vector when fetching fails or 500 events
        // bring no match. The timeout is in nanoseconds: 10'000'000 is 10 ms, so a silent queue is
        // given up after about 5 seconds.
        for (int attempt = 0; attempt < 500; ++attempt) {
            screen_event_t event = view.GetScreenEvent();
            if (screen_get_event(view.GetScreenContext(), event, 10'000'000) != 0) return {};
            int got = 0, id = -1, position[2] = {-1, -1};
            screen_get_event_property_iv(event, SCREEN_PROPERTY_TYPE, &got);
            // Events of other types are dropped for good, so callers must await types in the order
            // they were caused.
            if (got != type) continue;
            screen_get_event_property_iv(event, SCREEN_PROPERTY_TOUCH_ID, &id);
            screen_get_event_property_iv(event, SCREEN_PROPERTY_POSITION, position);
            return {got, id, position[0], position[1]};
        }
        return {};
    }

    // Drains the game's events (bounded) until the record reports a change.
    bool awaitMessage(EAGLView& view, PPSImplementation::PPS_MSG_DATA* record) {
        // The result of the fetch is ignored, because the answer is looked for in the record and
        // not in the event.
        for (int attempt = 0; attempt < 500; ++attempt) {
            screen_get_event(view.GetScreenContext(), view.GetScreenEvent(), 10'000'000);
            if (PPSImplementation::HasPPSMsgDataInput(record)) return true;
        }
        return false;
    }

    // Reads the record anew and gives the named string attribute, or an empty string if the
    // decoder does not find it as a string.
    static std::string attribute(PPSImplementation::PPS_MSG_DATA* record, const char* name) {
        PPSImplementation::ReadPPSMsgData(record);
        std::string value;
        // Steps into the object before its attributes can be read; the pop below undoes it on both
        // outcomes.
        platform::pps::pps_decoder_push(&record->decoder, nullptr);
        const char* text = nullptr;
        if (platform::pps::pps_decoder_get_string(&record->decoder, name, &text) ==
            platform::pps::PPS_DECODER_OK)
            value = text;
        platform::pps::pps_decoder_pop(&record->decoder);
        return value;
    }

    // Mapping a window takes effect some time after the request, so this polls for up to 500 x 10
    // ms, about 5 seconds. IsViewable also requires the window's ancestors to be mapped.
    bool awaitViewable(Window window) {
        for (int attempt = 0; attempt < 500; ++attempt) {
            XWindowAttributes attributes;
            if (XGetWindowAttributes(m_client, window, &attributes) && attributes.map_state == IsViewable)
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }

    XServer m_server;
    std::string m_displayName;
    Display* m_client = nullptr;
};

TEST_F(X11View, OpensAWindowDrawsAFrameAndTurnsXInputIntoTouchesAndMessages) {
    // Published before the view is initialized, as set-up depends on whether this object exists.
    ASSERT_TRUE(platform::pps::publish("/pps/services/navigator/control", ""));
    auto* navigator = PPSImplementation::CreatePPSMsgData("/pps/services/navigator/control", 500, false);
    ASSERT_NE(navigator, nullptr);
    {
        EAGLView view;
        captureStdout([&] { ASSERT_TRUE(view.Initialize()); });
        // The ASSERT inside the lambda returns from the lambda alone; this one ends the test
        // before a window is used that was never made.
        ASSERT_TRUE(view.isInitialized());
        std::printf("GL renderer on X11: %s\n", glGetString(GL_RENDERER));
        Window window = test::x11Window(view.GetScreenWindow());
        ASSERT_NE(window, 0u);
        ASSERT_TRUE(awaitViewable(window));
        XWindowAttributes attributes;
        XGetWindowAttributes(m_client, window, &attributes);
        EXPECT_EQ(attributes.width, 1024);
        EXPECT_EQ(attributes.height, 600);

        // One frame.
        ASSERT_EQ(view.makeCurrent(), EGL_TRUE);
        expectClearColourReadsBack();
        view.swapBuffers();
        EXPECT_EQ(eglGetError(), EGL_SUCCESS);

        // The pointer, moved and pressed through the server, arrives as touch id 0.
        int screen = DefaultScreen(m_client);
        // These positions are relative to the root window. The same numbers are expected back,
        // which holds for a window at the screen's origin.
        XTestFakeMotionEvent(m_client, screen, 100, 50, CurrentTime);
        XTestFakeButtonEvent(m_client, 1, True, CurrentTime);
        XTestFakeMotionEvent(m_client, screen, 120, 60, CurrentTime);
        XTestFakeButtonEvent(m_client, 1, False, CurrentTime);
        // Sends the queued requests and waits until the server has processed them.
        XSync(m_client, False);
        // Touch, move and release are awaited in the order sent. The motion to 100,50 precedes the
        // press, so the move expected next is the one to 120,60.
        EXPECT_EQ(awaitEvent(view, SCREEN_EVENT_MTOUCH_TOUCH),
                  (std::vector<int>{SCREEN_EVENT_MTOUCH_TOUCH, 0, 100, 50}));
        EXPECT_EQ(awaitEvent(view, SCREEN_EVENT_MTOUCH_MOVE),
                  (std::vector<int>{SCREEN_EVENT_MTOUCH_MOVE, 0, 120, 60}));
        EXPECT_EQ(awaitEvent(view, SCREEN_EVENT_MTOUCH_RELEASE),
                  (std::vector<int>{SCREEN_EVENT_MTOUCH_RELEASE, 0, 120, 60}));

        // The left arrow tilts the device to the left: a roll of +30 degrees, which steers a race
        // to the left (a negative roll steers right); the right arrow the other way.
        int accel = platform::accel::open("/dev/accel", 0);
        // The sine of 30 degrees is 0.5, hence -0.5 on x for the left key and 0.5 for the right.
        for (const auto& [key, x] : {std::pair{XK_Left, -0.5}, std::pair{XK_Right, 0.5}}) {
            // The server takes keycodes, which depend on its keyboard map, so the key symbol is
            // translated first.
            XTestFakeKeyEvent(m_client, XKeysymToKeycode(m_client, key), True, CurrentTime);
            XSync(m_client, False);
            double xyz[3] = {0, 0, 0};
            // Each turn fetches an event and then samples the accelerometer, until x leaves its
            // rest value of 0.0.
            for (int attempt = 0; attempt < 500 && xyz[0] == 0.0; ++attempt) {
                screen_get_event(view.GetScreenContext(), view.GetScreenEvent(), 10'000'000);
                platform::accel::read(accel, xyz, sizeof xyz);
            }
            EXPECT_NEAR(xyz[0], x, 1e-6) << (key == XK_Left ? "left" : "right");
            XTestFakeKeyEvent(m_client, XKeysymToKeycode(m_client, key), False, CurrentTime);
            XSync(m_client, False);
            // Waits for x to return to 0.0 after the key is released. Otherwise the second pass
            // could take the left key's -0.5 for its own reading.
            for (int attempt = 0; attempt < 500 && xyz[0] != 0.0; ++attempt) {
                screen_get_event(view.GetScreenContext(), view.GetScreenEvent(), 10'000'000);
                platform::accel::read(accel, xyz, sizeof xyz);
            }
        }
        platform::accel::close(accel);

        // Minimising (a window manager unmaps the window) and restoring.
        XUnmapWindow(m_client, window);
        XSync(m_client, False);
        // Must be awaited before the window is mapped again, so that the two states are seen one
        // after the other.
        ASSERT_TRUE(awaitMessage(view, navigator));
        EXPECT_EQ(attribute(navigator, "msg"), "windowState");
        EXPECT_EQ(attribute(navigator, "dat"), "thumbnail");
        XMapWindow(m_client, window);
        XSync(m_client, False);
        ASSERT_TRUE(awaitMessage(view, navigator));
        EXPECT_EQ(attribute(navigator, "dat"), "fullscreen");

        // Closing the window asks the game to exit, in the process as well as through the
        // navigator's object (which a full disk would leave unwritten).
        EXPECT_FALSE(platform::screen::exitRequested());
        testsupport::sendWindowClose(m_client, window);
        XSync(m_client, False);
        ASSERT_TRUE(awaitMessage(view, navigator));
        EXPECT_EQ(attribute(navigator, "msg"), "exit");
        EXPECT_TRUE(platform::screen::exitRequested());
    }
    // Released after the inner block, so the record outlives the view.
    PPSImplementation::ReleasePPSMsgData(navigator, false);
}

using NoXServer = WindowFixture;

TEST_F(NoXServer, TheViewNamesTheFailingCall) {
    Settings settings;
    settings.backend = Backend::X11;
    // Gives a display between 5000 and 5999: process 12345 yields 345 + 5000, so ":5345".
    settings.x11Display = ":" + std::to_string(getpid() % 1000 + 5000);  // nobody listens there
    configure(settings);
    EAGLView view;
    // Stderr is captured only to keep it out of the log. Stdout must hold the single line that the
    // headless test expects for a failing eglGetDisplay.
    std::string out = captureStdout([&] { captureStderr([&] { EXPECT_FALSE(view.Initialize()); }); });
    EXPECT_EQ(out, "eglGetDisplay\n");
}

}  // namespace
