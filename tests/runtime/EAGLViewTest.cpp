/*
 * Brings EAGLView up on the screen layer's default settings and checks what it leaves in EGL, in
 * the native window and on the output streams. A test first shapes the layer with settings, a
 * published PPS object or an armed failure, then calls Initialize or OnDisplayEvent, and reads the
 * result back from the view and from the layer's own records. The layer's state is shared by the
 * process, so settings go in before the view is initialized, and a loop that makes several views
 * resets it on each pass. Printed lines count as behaviour: tests compare their text.
 */
#include <GLES/gl.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "EAGLViewFixture.h"
#include "platform/screen/ScreenTest.h"
#include "runtime/lcdui/DisplayIPhone.h"

using namespace platform::screen;
using midp::EAGLView;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

namespace {

class HeadlessView : public WindowFixture {
protected:
    // The base SetUp resets the screen layer, so the settings are applied after it.
    void SetUp() override {
        WindowFixture::SetUp();
        // Left at its defaults on purpose: the X11 tests set a backend and a display name, this
        // fixture neither.
        Settings headless;
        configure(headless);
    }
};

TEST_F(HeadlessView, DrawsIntoA1024x600SurfaceAndReadsTheClearColourBack) {
    EAGLView view;
    std::string out = captureStdout([&] { ASSERT_TRUE(view.Initialize()); });
    // The whole of stdout is compared, so one more line printed during Initialize would fail here.
    EXPECT_EQ(out, "Display type (internal) has been connected\n");
    EXPECT_TRUE(view.isInitialized());
    EXPECT_EQ(view.getWidth(), 1024);
    EXPECT_EQ(view.getHeight(), 600);
    EXPECT_EQ(view.getSwapInterval(), 1);
    // The process's one display, 1024 x 600, painting into this window.
    midp::DisplayIPhone* display = view.getDisplay();
    ASSERT_NE(display, nullptr);
    EXPECT_EQ(display, midp::DisplayIPhone::getStaticDisplay());
    EXPECT_NE(display->getView(), nullptr);
    EXPECT_EQ(display->getWidth(), 1024);
    EXPECT_EQ(display->getHeight(), 600);
    EXPECT_NE(display->getGraphics(), nullptr);
    // No makeCurrent has been called yet: Initialize itself must leave the view's context current.
    // The glGetString calls below need that, as they answer only for a current context.
    EXPECT_EQ(eglGetCurrentContext(), view.getEGLContext());
    std::printf("GL renderer: %s, %s\n", glGetString(GL_RENDERER), glGetString(GL_VERSION));
    // The trailing dot admits both 1.0 and 1.1 of the Common profile and rejects an ES 2 context.
    EXPECT_THAT(reinterpret_cast<const char*>(glGetString(GL_VERSION)), HasSubstr("OpenGL ES-CM 1."));

    EGLint width = 0, height = 0;
    // Asks EGL for the size of the real surface; getWidth and getHeight above only give what the
    // view recorded.
    eglQuerySurface(view.getEGLDisplay(), view.getWindowSurface(), EGL_WIDTH, &width);
    eglQuerySurface(view.getEGLDisplay(), view.getWindowSurface(), EGL_HEIGHT, &height);
    EXPECT_EQ(width, 1024);
    EXPECT_EQ(height, 600);
    // The 3D scenes depth-test: the surface must have a depth buffer.
    GLint depthBits = 0;
    glGetIntegerv(GL_DEPTH_BITS, &depthBits);
    EXPECT_GT(depthBits, 0);

    EXPECT_EQ(view.makeCurrent(), EGL_TRUE);
    // One of the pixels read is 1023,599, the last of a 1024 x 600 surface, so a smaller surface
    // would not hold it.
    expectClearColourReadsBack();
    view.swapBuffers();
    // eglGetError reports on the latest EGL call of this thread, so it must directly follow the
    // swap.
    EXPECT_EQ(eglGetError(), EGL_SUCCESS);
}

TEST_F(HeadlessView, SetsTheWindowUpAsTheTabletExpects) {
    // The pass without the navigator object has to come first: the object published in the second
    // pass is not removed before the test ends.
    for (bool navigator : {false, true}) {
        SCOPED_TRACE(navigator ? "with the navigator object" : "without it");
        if (navigator) {
            ASSERT_TRUE(platform::pps::publish("/pps/services/navigator/control", ""));
        }
        // Starts the record of calls afresh, so that the list compared below holds this pass
        // alone; the settings are then applied again.
        test::reset();
        Settings headless;
        configure(headless);
        EAGLView view;
        captureStdout([&] { ASSERT_TRUE(view.Initialize()); });
        screen_window_t window = view.GetScreenWindow();
        ASSERT_NE(window, nullptr);
        EXPECT_EQ(view.GetGLNativeWindow(), window);
        EXPECT_NE(view.GetScreenContext(), nullptr);
        EXPECT_NE(view.GetScreenEvent(), nullptr);
        EXPECT_THAT(test::windowProperty(window, SCREEN_PROPERTY_FORMAT),
                    ElementsAre(SCREEN_FORMAT_RGBA8888));
        EXPECT_THAT(test::windowProperty(window, SCREEN_PROPERTY_USAGE), ElementsAre(0x219));
        EXPECT_THAT(test::windowProperty(window, SCREEN_PROPERTY_BUFFER_SIZE), ElementsAre(1024, 600));
        EXPECT_THAT(test::windowProperty(window, SCREEN_PROPERTY_SOURCE_SIZE), ElementsAre(1024, 600));
        EXPECT_THAT(test::windowProperty(window, SCREEN_PROPERTY_ROTATION), ElementsAre(0));
        if (navigator) {
            EXPECT_THAT(test::windowProperty(window, SCREEN_PROPERTY_SIZE), ElementsAre(1024, 600));
        } else {
            // An empty result means the property was never set: without the navigator object the
            // window is given no size of its own.
            EXPECT_TRUE(test::windowProperty(window, SCREEN_PROPERTY_SIZE).empty());
        }
        EXPECT_EQ(test::createdGroup(window), "groupZVTQ");
        EXPECT_THAT(test::joinedGroups(window), ElementsAre("groupZVTQ"));
        EXPECT_EQ(test::bufferCount(window), 2);
        // The exact order of the set-up calls; the number after a colon is the property being set.
        // There are 11 entries without the navigator object and 12 with it.
        std::vector<std::string> expected = {"screen_create_context",
                                             "screen_create_window",
                                             "screen_create_window_group",
                                             "screen_set_window_property_iv:14",
                                             "screen_set_window_property_iv:48",
                                             "screen_create_window_buffers",
                                             "screen_set_window_property_iv:5",
                                             "screen_set_window_property_iv:42"};
        // The size step falls between properties 42 and 38, so it is appended before the remaining
        // three entries.
        if (navigator) expected.push_back("screen_set_window_property_iv:40");
        expected.insert(expected.end(), {"screen_set_window_property_iv:38", "screen_create_event",
                                         "screen_join_window_group"});
        std::vector<std::string> calls = test::calls();
        calls.erase(calls.begin(), calls.begin() + 1);  // the EGL display comes first
        // Cuts off whatever Initialize calls after joining the group. The minimum keeps resize
        // from padding a short record with empty strings, so a missing step shows as a shorter
        // list.
        calls.resize(std::min(calls.size(), expected.size()));
        EXPECT_EQ(calls, expected);

        view.setKeepAwake(true);
        EXPECT_THAT(test::windowProperty(window, SCREEN_PROPERTY_IDLE_MODE), ElementsAre(1));
        view.setKeepAwake(false);
        EXPECT_THAT(test::windowProperty(window, SCREEN_PROPERTY_IDLE_MODE), ElementsAre(0));
        // Two flushes in all since the reset: this fits one for each setKeepAwake call and leaves
        // none over for Initialize.
        EXPECT_EQ(test::flushCount(view.GetScreenContext()), 2);
    }
}

// Each failing step prints the call's name and leaves the view without a window.
TEST_F(HeadlessView, AFailingScreenStepPrintsItsCallAndInitializeFails) {
    // One row for each of the 11 set-up calls of the test above, in the same order. The size
    // property has no row, because no navigator object is published here and that step does not
    // run.
    struct Case {
        const char* call;
        // The property whose setting is to fail, or -1 where the call is not told apart by
        // property.
        int property;
        // The name expected on stderr, which can differ from the call: the first row fails
        // screen_create_context and expects "screen_context_create".
        const char* printed;
    };
    const Case cases[] = {
        {"screen_create_context", -1, "screen_context_create"},
        {"screen_create_window", -1, "screen_create_window"},
        {"screen_create_window_group", -1, "screen_create_window_group"},
        {"screen_set_window_property_iv", SCREEN_PROPERTY_FORMAT,
         "screen_set_window_property_iv(SCREEN_PROPERTY_FORMAT)"},
        {"screen_set_window_property_iv", SCREEN_PROPERTY_USAGE,
         "screen_set_window_property_iv(SCREEN_PROPERTY_USAGE)"},
        {"screen_create_window_buffers", -1, "screen_create_window_buffers"},
        {"screen_set_window_property_iv", SCREEN_PROPERTY_BUFFER_SIZE,
         "screen_set_window_property_iv(SCREEN_PROPERTY_BUFFER_SIZE)"},
        {"screen_set_window_property_iv", SCREEN_PROPERTY_SOURCE_SIZE,
         "screen_set_window_property_iv(SCREEN_PROPERTY_SOURCE_SIZE)"},
        {"screen_set_window_property_iv", SCREEN_PROPERTY_ROTATION,
         "screen_set_window_property_iv(SCREEN_PROPERTY_ROTATION)"},
        {"screen_create_event", -1, "screen_create_event"},
        {"screen_join_window_group", -1, "screen_join_window_group"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.call);
        test::reset();
        Settings headless;
        configure(headless);
        // Armed after the reset and before Initialize, so it hits this row's step and no earlier
        // view.
        test::failNext(c.call, c.property);
        EAGLView view;
        std::string err;
        // The captures are nested because one run of Initialize writes to both streams: stderr is
        // taken inside, stdout around it.
        std::string out =
            captureStdout([&] { err = captureStderr([&] { EXPECT_FALSE(view.Initialize()); }); });
        // Stdout is the same for every row, as the surface cannot be made whichever step fails;
        // only stderr tells the steps apart.
        EXPECT_EQ(out, "eglCreateWindowSurface\n");
        EXPECT_EQ(err, std::string(c.printed) + ": Input/output error\n");
        EXPECT_EQ(view.GetScreenWindow(), nullptr);
        EXPECT_FALSE(view.isInitialized());
        EXPECT_EQ(view.getWidth(), 1024);  // the size is set before the screen calls
        EXPECT_EQ(view.getHeight(), 600);
        // The view is still in scope, so it is Initialize that has cleaned up, not the view's
        // destructor.
        EXPECT_EQ(test::windowsAlive(), 0u);  // a half-made window is not left behind
        EXPECT_EQ(view.getDisplay(), nullptr);
    }
}

// The EGL display comes before everything else, so the size is still 0 x 0 here, while a failing
// screen step leaves it at 1024 x 600.
TEST_F(HeadlessView, WithoutAnEGLDisplayOneLineNamesTheCallAndNothingIsMade) {
    test::failNext("eglGetDisplay");
    EAGLView view;
    std::string out = captureStdout([&] { EXPECT_FALSE(view.Initialize()); });
    EXPECT_EQ(out, "eglGetDisplay\n");
    EXPECT_EQ(view.getWidth(), 0);
    EXPECT_EQ(view.getHeight(), 0);
    EXPECT_EQ(view.getDisplay(), nullptr);
    EXPECT_EQ(view.makeCurrent(), EGL_FALSE);
    // Nothing is compared for this call and the next: they pass by returning normally on a view
    // that has no surface and no context.
    view.swapBuffers();
    view.OnDisplayEvent();  // no context: reported, nothing read
}

TEST_F(HeadlessView, DisplayEventsRefreshTheDisplayRecords) {
    EAGLView view;
    captureStdout([&] { ASSERT_TRUE(view.Initialize()); });
    // Fatal on a mismatch, because the lines below dereference record 0.
    ASSERT_EQ(view.getDisplayInfoCount(), 1);
    EXPECT_STREQ(view.getDisplayInfo(0)->name, "internal");
    EXPECT_EQ(view.getDisplayInfo(0)->attached, 1);
    EXPECT_EQ(view.getDisplayInfo(0)->width, 1024);

    struct Case {
        const char* what;
        std::vector<test::DisplayState> displays;
        const char* printed;
        // Whether HDMI counts as attached, which takes both a connection and a valid size: the
        // third row is connected at 0 x 0 and expects false.
        bool hdmi;
    };
    // The same view goes through all rows, so each must replace what the one before left: the
    // second has to clear the HDMI flag the first has set. A type the view does not know is
    // printed with an empty name.
    const Case cases[] = {
        {"HDMI plugged in",
         {{SCREEN_DISPLAY_TYPE_INTERNAL, true, 1024, 600}, {SCREEN_DISPLAY_TYPE_HDMI, true, 1920, 1080}},
         "Display type (internal) has been connected\nDisplay type (hdmi) has been connected\n",
         true},
        {"HDMI unplugged",
         {{SCREEN_DISPLAY_TYPE_INTERNAL, true, 1024, 600}, {SCREEN_DISPLAY_TYPE_HDMI, false, 1920, 1080}},
         "Display type (internal) has been connected\nDisplay type (hdmi) has been disconnected\n",
         false},
        {"HDMI without a size",
         {{SCREEN_DISPLAY_TYPE_HDMI, true, 0, 0}},
         "Display type (hdmi) has been connected\nError: The attached display type return an invalid size\n",
         false},
        {"unknown type", {{0x1234, true, 800, 480}}, "Display type () has been connected\n", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test::setDisplays(c.displays);
        test::injectDisplayEvent();
        EXPECT_EQ(captureStdout([&] { view.OnDisplayEvent(); }), c.printed);
        EXPECT_EQ(view.isHDMIAttached(), c.hdmi);
        ASSERT_EQ(view.getDisplayInfoCount(), static_cast<int>(c.displays.size()));
        // The display a row is about stands last in its list.
        const EAGLView::DisplayInfo* last = view.getDisplayInfo(view.getDisplayInfoCount() - 1);
        EXPECT_EQ(last->type, c.displays.back().type);
        // A disconnected display gets a width of -1 even though the layer still offers 1920; a
        // connected one keeps the width as reported, 0 included.
        EXPECT_EQ(last->width, c.displays.back().attached ? c.displays.back().width : -1);
    }

    // With no display left the count drops to 0, and asking for record 0 gives null.
    test::setDisplays({});
    EXPECT_THAT(captureStderr([&] { view.OnDisplayEvent(); }), HasSubstr("Error: No display attached"));
    EXPECT_EQ(view.getDisplayInfoCount(), 0);
    EXPECT_EQ(view.getDisplayInfo(0), nullptr);

    test::setDisplays({{SCREEN_DISPLAY_TYPE_INTERNAL, true, 1024, 600}});
    // The count of 1 is read before this failure, which then hits the display's own property. The
    // expected text says "_pv" though the failing call is the "_iv" one.
    test::failNext("screen_get_display_property_iv", SCREEN_PROPERTY_ATTACHED);
    EXPECT_THAT(captureStderr([&] { view.OnDisplayEvent(); }),
                HasSubstr("screen_get_display_property_pv(SCREEN_PROPERTY_ATTACHED)"));
    // Now the count itself cannot be read, so the 1 from the previous call must survive.
    test::failNext("screen_get_context_property_iv", SCREEN_PROPERTY_DISPLAY_COUNT);
    EXPECT_THAT(captureStderr([&] { view.OnDisplayEvent(); }),
                HasSubstr("screen_get_context_property_iv(SCREEN_PROPERTY_DISPLAY_COUNT)"));
    EXPECT_EQ(view.getDisplayInfoCount(), 1);  // the count read before stays
}

TEST_F(HeadlessView, ThePresentationPathStaysDormant) {
    EAGLView view;
    captureStdout([&] { ASSERT_TRUE(view.Initialize()); });
    view.DrawPresentationScene(nullptr);  // no surface, no image: nothing happens
    EXPECT_EQ(eglGetCurrentSurface(EGL_DRAW), view.getWindowSurface());

    // Exactly one display is set because the query below writes one pointer per display, and hdmi
    // has room for one.
    test::setDisplays({{SCREEN_DISPLAY_TYPE_HDMI, true, 1920, 1080}});
    int count = 0;
    screen_get_context_property_iv(view.GetScreenContext(), SCREEN_PROPERTY_DISPLAY_COUNT, &count);
    screen_display_t hdmi = nullptr;
    screen_get_context_property_pv(view.GetScreenContext(), SCREEN_PROPERTY_DISPLAYS,
                                   reinterpret_cast<void**>(&hdmi));
    EAGLView::DisplayInfo info{SCREEN_DISPLAY_TYPE_HDMI, "hdmi", 1, 1920, 1080};
    // Without a display record no child window is made.
    EXPECT_EQ(view.InitializePresentationChildScreen(EAGLView::ORIENTATION_0, nullptr, &hdmi), nullptr);
    // A quarter turn swaps the sides: the 1920 x 1080 display gets a window of 1080 x 1920.
    screen_window_t child = view.InitializePresentationChildScreen(EAGLView::ORIENTATION_90, &info, &hdmi);
    ASSERT_NE(child, nullptr);
    EXPECT_EQ(test::windowType(child), SCREEN_CHILD_WINDOW);
    EXPECT_EQ(test::windowPointerProperty(child, SCREEN_PROPERTY_DISPLAY), hdmi);
    EXPECT_THAT(test::windowProperty(child, SCREEN_PROPERTY_SIZE), ElementsAre(1080, 1920));
    EXPECT_THAT(test::windowProperty(child, SCREEN_PROPERTY_USAGE), ElementsAre(8));
    EXPECT_THAT(test::windowProperty(child, SCREEN_PROPERTY_TRANSPARENCY), ElementsAre(4));
    EXPECT_THAT(test::windowProperty(child, SCREEN_PROPERTY_SWAP_INTERVAL), ElementsAre(1));
    // The child joins the group that the view's own window created.
    EXPECT_THAT(test::joinedGroups(child), ElementsAre("groupZVTQ"));
    view.DrawPresentationScene(nullptr);  // a surface now, still no image
    // Drawing must hand the context back to the window's surface, or the game's next frame would
    // go elsewhere.
    EXPECT_EQ(eglGetCurrentSurface(EGL_DRAW), view.getWindowSurface());
    // The test received this window from the view and destroys it while the view still exists.
    screen_destroy_window(child);
}

TEST_F(HeadlessView, TheSingletonIsMadeOnceAndSetUp) {
    // Has to be asked before the first getStaticEAGLView, which makes the view. The fixture has
    // destroyed any earlier one.
    EXPECT_EQ(EAGLView::getStaticEAGLViewIfMade(), nullptr);  // asking makes nothing
    EAGLView* view = nullptr;
    captureStdout([&] { view = EAGLView::getStaticEAGLView(); });
    EXPECT_EQ(view, EAGLView::getStaticEAGLView());
    EXPECT_EQ(EAGLView::getStaticEAGLViewIfMade(), view);
    EXPECT_TRUE(view->isInitialized());
    ASSERT_NE(view->getDisplay(), nullptr);
    EXPECT_EQ(view->getDisplay(), midp::DisplayIPhone::getStaticDisplay());
    // The link runs both ways: the view holds the display and the display points back to this
    // view.
    EXPECT_EQ(view->getDisplay()->getView(), view);
}

}  // namespace
