/*
 * Runs the screen layer without a real display and checks what it records, delivers and reports.
 * Settings go in through configure before the context is made; events then come out of
 * screen_get_event one at a time until SCREEN_EVENT_NONE, which ends a frame. Input scripts count
 * their entries in such frames and reach the game by several routes: screen events, PPS objects
 * and the accelerometer. The layer's settings, planned failures and hooks are shared by the whole
 * process, so tests reset them before and after use.
 */
#include <EGL/egl.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/accel/Accel.h"
#include "platform/accel/AccelTest.h"
#include "platform/pps/Pps.h"
#include "platform/pps/PpsTest.h"
#include "platform/screen/Screen.h"
#include "platform/screen/ScreenEGL.h"
#include "platform/screen/ScreenTest.h"
#include "tests/support/TempDir.h"

using namespace platform::screen;
using ::testing::ElementsAre;

namespace {

// One drain per frame, as the frame loop does: the types of the events until there is none.
std::vector<int> drainEventTypes(screen_context_t context, screen_event_t event) {
    std::vector<int> types;
    for (;;) {
        // A timeout of 0 makes the call return at once. An empty queue is no error: the result is
        // 0 and the event has the type SCREEN_EVENT_NONE.
        EXPECT_EQ(screen_get_event(context, event, 0), 0);
        int type = -1;
        screen_get_event_property_iv(event, SCREEN_PROPERTY_TYPE, &type);
        if (type == SCREEN_EVENT_NONE) return types;
        types.push_back(type);
    }
}

// Gives each test a freshly reset layer with default settings, one context and one event object
// that is reused for every poll.
class ScreenLayer : public ::testing::Test {
protected:
    void SetUp() override {
        // Comes before the context is made, so that the recorded calls start with
        // screen_create_context, which the first test below relies on.
        test::reset();
        Settings headless;
        configure(headless);
        ASSERT_EQ(screen_create_context(&m_context, SCREEN_APPLICATION_CONTEXT), 0);
        ASSERT_EQ(screen_create_event(&m_event), 0);
    }
    void TearDown() override {
        screen_destroy_event(m_event);
        screen_destroy_context(m_context);
        // Reset comes last, once the handles made in SetUp have been given back.
        test::reset();
    }

    // The next event: its type, touch id and position (-1 where the event has none).
    std::vector<int> nextEvent() {
        // A failed call gives a single-element list, which cannot match the four values that the
        // tests expect.
        if (screen_get_event(m_context, m_event, 0) != 0) return {-2};
        // The start values stay in place for properties that the event does not have, which is how
        // a display event comes out with -1 for id and position.
        int type = -1, id = -1, position[2] = {-1, -1};
        screen_get_event_property_iv(m_event, SCREEN_PROPERTY_TYPE, &type);
        screen_get_event_property_iv(m_event, SCREEN_PROPERTY_TOUCH_ID, &id);
        screen_get_event_property_iv(m_event, SCREEN_PROPERTY_POSITION, position);
        return {type, id, position[0], position[1]};
    }

    screen_context_t m_context = nullptr;
    screen_event_t m_event = nullptr;
};

TEST_F(ScreenLayer, RecordsWindowPropertiesGroupsAndBuffers) {
    screen_window_t window = nullptr;
    ASSERT_EQ(screen_create_window(&window, m_context), 0);
    // The group has to be created before it can be joined: joining an unknown name fails with
    // ENOENT, as the end of this test shows.
    ASSERT_EQ(screen_create_window_group(window, "groupZVTQ"), 0);
    const int format = SCREEN_FORMAT_RGBA8888;
    const int size[2] = {1024, 600};
    EXPECT_EQ(screen_set_window_property_iv(window, SCREEN_PROPERTY_FORMAT, &format), 0);
    EXPECT_EQ(screen_set_window_property_iv(window, SCREEN_PROPERTY_BUFFER_SIZE, size), 0);
    EXPECT_EQ(screen_create_window_buffers(window, 2), 0);
    EXPECT_EQ(screen_join_window_group(window, "groupZVTQ"), 0);

    EXPECT_THAT(test::windowProperty(window, SCREEN_PROPERTY_FORMAT), ElementsAre(8));
    EXPECT_THAT(test::windowProperty(window, SCREEN_PROPERTY_BUFFER_SIZE), ElementsAre(1024, 600));
    // A property that was not set reads back as an empty list, not as zeros.
    EXPECT_TRUE(test::windowProperty(window, SCREEN_PROPERTY_SIZE).empty());
    EXPECT_EQ(test::createdGroup(window), "groupZVTQ");
    EXPECT_THAT(test::joinedGroups(window), ElementsAre("groupZVTQ"));
    EXPECT_EQ(test::bufferCount(window), 2);
    int read[2] = {0, 0};
    EXPECT_EQ(screen_get_window_property_iv(window, SCREEN_PROPERTY_BUFFER_SIZE, read), 0);
    EXPECT_EQ(read[1], 600);
    // The log keeps the order of the calls, beginning with the two from SetUp. Property calls
    // carry the number of their property, here 14 for the format and 5 for the buffer size. The
    // test:: queries made in between leave no entry.
    EXPECT_THAT(test::calls(),
                ElementsAre("screen_create_context", "screen_create_event", "screen_create_window",
                            "screen_create_window_group", "screen_set_window_property_iv:14",
                            "screen_set_window_property_iv:5", "screen_create_window_buffers",
                            "screen_join_window_group", "screen_get_window_property_iv:5"));

    // A video window joins the game's group; nobody else may create it; unknown groups cannot be joined.
    screen_window_t video = nullptr;
    ASSERT_EQ(screen_create_window_type(&video, m_context, SCREEN_CHILD_WINDOW), 0);
    EXPECT_EQ(test::windowType(video), SCREEN_CHILD_WINDOW);
    // The group name already belongs to the first window, so creating it again is refused with
    // EEXIST, whereas joining it below succeeds.
    EXPECT_EQ(screen_create_window_group(video, "groupZVTQ"), -1);
    EXPECT_EQ(errno, EEXIST);
    EXPECT_EQ(screen_join_window_group(video, "nobody"), -1);
    EXPECT_EQ(errno, ENOENT);
    EXPECT_EQ(screen_join_window_group(video, "groupZVTQ"), 0);
    EXPECT_EQ(screen_destroy_window(video), 0);
    EXPECT_EQ(screen_destroy_window(video), -1);  // a dead handle is refused
    EXPECT_EQ(screen_destroy_window(window), 0);
}

TEST_F(ScreenLayer, PlannedFailuresHitTheNamedCallOrOnlyTheNamedProperty) {
    screen_window_t window = nullptr;
    ASSERT_EQ(screen_create_window(&window, m_context), 0);
    const int value[2] = {1, 1};
    // With a property given, the failure waits for that property: setting the size in between
    // succeeds and does not use it up.
    test::failNext("screen_set_window_property_iv", SCREEN_PROPERTY_ROTATION, EACCES);
    EXPECT_EQ(screen_set_window_property_iv(window, SCREEN_PROPERTY_SIZE, value), 0);
    EXPECT_EQ(screen_set_window_property_iv(window, SCREEN_PROPERTY_ROTATION, value), -1);
    EXPECT_EQ(errno, EACCES);
    // A refused call must not record its value. The same call succeeds on the next line, because a
    // planned failure strikes once.
    EXPECT_TRUE(test::windowProperty(window, SCREEN_PROPERTY_ROTATION).empty());
    EXPECT_EQ(screen_set_window_property_iv(window, SCREEN_PROPERTY_ROTATION, value), 0);

    for (const char* call :
         {"screen_create_window", "screen_create_window_buffers", "screen_flush_context"}) {
        // Without a property or an errno, the next call of that name fails with EIO. The chain
        // below makes the call that the name stands for.
        test::failNext(call);
        screen_window_t other = nullptr;
        int result = std::string(call) == "screen_create_window" ? screen_create_window(&other, m_context)
                     : std::string(call) == "screen_create_window_buffers"
                         ? screen_create_window_buffers(window, 2)
                         : screen_flush_context(m_context, 0);
        EXPECT_EQ(result, -1) << call;
        EXPECT_EQ(errno, EIO) << call;
    }
    EXPECT_EQ(screen_flush_context(m_context, 0), 0);
    // Two flushes were asked for, but the planned failure does not count as one.
    EXPECT_EQ(test::flushCount(m_context), 1);
    screen_destroy_window(window);
}

TEST_F(ScreenLayer, DeliversInjectedEventsInOrderAndEndsAFrameWhenEmpty) {
    test::injectTouch(SCREEN_EVENT_MTOUCH_TOUCH, 1, 100, 200);
    test::injectTouch(SCREEN_EVENT_MTOUCH_MOVE, 1, 110, 205);
    // Placed between touches to show that both kinds of event share one queue and keep their
    // order.
    test::injectDisplayEvent();
    test::injectTouch(SCREEN_EVENT_MTOUCH_RELEASE, 1, 120, 210);
    EXPECT_THAT(nextEvent(), ElementsAre(SCREEN_EVENT_MTOUCH_TOUCH, 1, 100, 200));
    EXPECT_THAT(nextEvent(), ElementsAre(SCREEN_EVENT_MTOUCH_MOVE, 1, 110, 205));
    EXPECT_THAT(nextEvent(), ElementsAre(SCREEN_EVENT_DISPLAY, -1, -1, -1));  // no touch properties
    void* display = nullptr;
    EXPECT_EQ(screen_get_event_property_pv(m_event, SCREEN_PROPERTY_DISPLAY, &display), 0);
    EXPECT_NE(display, nullptr);
    EXPECT_THAT(nextEvent(), ElementsAre(SCREEN_EVENT_MTOUCH_RELEASE, 1, 120, 210));
    // Four events have been delivered but no frame is over. The count goes up only when the queue
    // runs empty and the NONE event is handed out.
    EXPECT_EQ(test::frames(), 0);
    EXPECT_THAT(nextEvent(), ElementsAre(SCREEN_EVENT_NONE, -1, -1, -1));
    EXPECT_EQ(test::frames(), 1);

    test::failNext("screen_get_event");
    EXPECT_EQ(screen_get_event(m_context, m_event, 0), -1);
}

TEST_F(ScreenLayer, ReportsTheConfiguredDisplays) {
    // The fields are type, attached, width and height.
    test::setDisplays(
        {{SCREEN_DISPLAY_TYPE_INTERNAL, true, 1024, 600}, {SCREEN_DISPLAY_TYPE_HDMI, false, 0, 0}});
    int count = 0;
    ASSERT_EQ(screen_get_context_property_iv(m_context, SCREEN_PROPERTY_DISPLAY_COUNT, &count), 0);
    // Must stop the test on any other count: the handle query below fills an array with room for
    // exactly two.
    ASSERT_EQ(count, 2);
    screen_display_t displays[2] = {};
    ASSERT_EQ(screen_get_context_property_pv(m_context, SCREEN_PROPERTY_DISPLAYS,
                                             reinterpret_cast<void**>(displays)),
              0);
    // Attached starts at -1 so that the expected 0 can only come from the query.
    int type = 0, attached = -1, size[2] = {};
    EXPECT_EQ(screen_get_display_property_iv(displays[1], SCREEN_PROPERTY_TYPE, &type), 0);
    EXPECT_EQ(type, SCREEN_DISPLAY_TYPE_HDMI);
    EXPECT_EQ(screen_get_display_property_iv(displays[1], SCREEN_PROPERTY_ATTACHED, &attached), 0);
    EXPECT_EQ(attached, 0);
    EXPECT_EQ(screen_get_display_property_iv(displays[0], SCREEN_PROPERTY_SIZE, size), 0);
    EXPECT_EQ(size[0], 1024);
    EXPECT_EQ(size[1], 600);

    // Replaces the whole list, and the count follows at once without a new context.
    test::setDisplays({});
    ASSERT_EQ(screen_get_context_property_iv(m_context, SCREEN_PROPERTY_DISPLAY_COUNT, &count), 0);
    EXPECT_EQ(count, 0);
    // Handles of displays reported before stay readable.
    EXPECT_EQ(screen_get_display_property_iv(displays[0], SCREEN_PROPERTY_TYPE, &type), 0);
}

TEST(ScreenInputScript, ReleasesEntriesFrameByFrameAndSkipsBadLines) {
    testsupport::TempDir dir("script");
    ASSERT_TRUE(dir.made());
    const char* folder = dir.c_str();
    std::string script = std::string(folder) + "/input.txt";
    {
        // The inner block closes the stream, so the whole script is on disk before the layer reads
        // it.
        std::ofstream out(script);
        // Entries need not be in frame order: the line for frame 2 comes first but waits its turn,
        // while down and move keep their order within frame 0. The refused lines have a frame that
        // is no number, a missing coordinate, an unknown command, a colon in a message and a
        // negative frame. They do not stop the entries after them.
        out << "# frame command arguments\n"
               "2 up 0 30 40\n"
               "0 down 0 10 20   # first frame\n"
               "0 move 0 15 25\n"
               "1 navigator windowState thumbnail\n"
               "1 input show\n"
               "2 tilt -20\n"
               "2 display\n"
               "x down 0 1 1\n"
               "3 down 0 1\n"
               "3 jump 1 2\n"
               "3 navigator a:b\n"
               "-1 display\n"
               "4 navigator exit\n";
    }
    // Set before the context is made, because making it already creates the navigator object under
    // this root.
    platform::pps::setRoot(std::string(folder) + "/pps");
    platform::accel::test::reset();
    test::reset();
    Settings settings;
    settings.inputScript = script;
    configure(settings);
    screen_context_t context = nullptr;
    screen_event_t event = nullptr;
    ASSERT_EQ(screen_create_context(&context, SCREEN_APPLICATION_CONTEXT), 0);
    ASSERT_EQ(screen_create_event(&event), 0);

    auto drain = [&]() { return drainEventTypes(context, event); };
    auto object = [&](const char* path) {
        // Reads the host file directly, so looking at the object does not touch any descriptor
        // state of the PPS layer.
        std::ifstream in(platform::pps::hostPath(path));
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    EXPECT_THAT(drain(), ElementsAre(SCREEN_EVENT_MTOUCH_TOUCH, SCREEN_EVENT_MTOUCH_MOVE));
    EXPECT_EQ(object("/pps/services/navigator/control"), "@control\n")
        << "made with the context, no message yet";
    // The entries of frame 1 go into PPS objects, so the screen itself has nothing to deliver. The
    // two reads below show where they went.
    EXPECT_THAT(drain(), ElementsAre());
    EXPECT_EQ(object("/pps/services/navigator/control"), "@control\nmsg::windowState\ndat::thumbnail\n");
    EXPECT_EQ(object("/pps/services/input/control"), "@control\nmsg::show\n");
    // The tilt of the same frame is missing from the events because it goes to the accelerometer,
    // which is read next.
    EXPECT_THAT(drain(), ElementsAre(SCREEN_EVENT_MTOUCH_RELEASE, SCREEN_EVENT_DISPLAY));
    int fd = platform::accel::open("/dev/accel", O_RDWR);
    double xyz[3];
    // Three doubles of 8 bytes make the 24.
    ASSERT_EQ(platform::accel::read(fd, xyz, sizeof xyz), 24);
    EXPECT_NEAR(xyz[0], 0.34202, 1e-5);  // -sin(-20 degrees)
    platform::accel::close(fd);
    // Frame 3 has only refused lines and frame 4 only the navigator's exit, so both drains are
    // empty.
    EXPECT_THAT(drain(), ElementsAre());
    EXPECT_THAT(drain(), ElementsAre());
    EXPECT_EQ(object("/pps/services/navigator/control"), "@control\nmsg::exit\n");

    screen_destroy_event(event);
    screen_destroy_context(context);
    test::reset();
    // The PPS root and the tilt outlive the context, so each layer is reset for the tests that
    // follow.
    platform::pps::test::reset();
    platform::accel::test::reset();
}

// A script is read once for its settings, also when nothing in it is an entry; a folder is not a
// script. Each problem is one line.
TEST(ScreenInputScript, IsReadOnceAndAFolderIsRefused) {
    testsupport::TempDir dir("script");
    ASSERT_TRUE(dir.made());
    const char* folder = dir.c_str();
    const std::string script = std::string(folder) + "/input.txt";
    // The temporary stream closes at the end of this statement, so the file is complete before
    // configure sees it.
    std::ofstream(script) << "0 jump\n";
    struct Case {
        std::string path;
        std::string printed;
    } cases[] = {
        {script, "screen: " + script + ":1: not an input entry\n"},
        {folder,
         std::string("screen: cannot read the input script ") + folder + ": is a folder, not a file\n"},
    };
    for (const Case& c : cases) {
        test::reset();
        Settings settings;
        settings.inputScript = c.path;
        // Capturing spans both configure and the making of the context, so a script read a second
        // time at either step would print its line twice and fail the comparison.
        testing::internal::CaptureStderr();
        configure(settings);
        screen_context_t context = nullptr;
        ASSERT_EQ(screen_create_context(&context, SCREEN_APPLICATION_CONTEXT), 0);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), c.printed);
        screen_destroy_context(context);
    }
    test::reset();
}

TEST_F(ScreenLayer, HeadlessWindowsGetAPbufferOfTheirBufferSize) {
    EGLDisplay display = eglDisplayFor(EGL_DEFAULT_DISPLAY);
    ASSERT_NE(display, EGL_NO_DISPLAY);
    ASSERT_EQ(eglInitialize(display, nullptr, nullptr), EGL_TRUE);
    // Without a real window the surfaces are pbuffers, so the config must be chosen with this bit
    // or it would not fit the surface made below.
    EXPECT_EQ(eglWindowSurfaceBit(), EGL_PBUFFER_BIT);
    const EGLint wanted[] = {EGL_SURFACE_TYPE, EGL_PBUFFER_BIT, EGL_NONE};
    EGLConfig config = nullptr;
    EGLint count = 0;
    ASSERT_EQ(eglChooseConfig(display, wanted, &config, 1, &count), EGL_TRUE);
    ASSERT_EQ(count, 1);

    screen_window_t window = nullptr;
    ASSERT_EQ(screen_create_window(&window, m_context), 0);
    const int size[2] = {320, 200};
    screen_set_window_property_iv(window, SCREEN_PROPERTY_BUFFER_SIZE, size);
    // The render buffer attribute belongs to window surfaces and is not one that a pbuffer
    // accepts, yet the same list has to work here.
    const EGLint attributes[] = {EGL_RENDER_BUFFER, EGL_BACK_BUFFER, EGL_NONE};
    EGLSurface surface = eglWindowSurfaceFor(display, config, window, attributes);
    ASSERT_NE(surface, EGL_NO_SURFACE);
    EGLint width = 0, height = 0;
    eglQuerySurface(display, surface, EGL_WIDTH, &width);
    eglQuerySurface(display, surface, EGL_HEIGHT, &height);
    EXPECT_EQ(width, 320);
    EXPECT_EQ(height, 200);
    eglDestroySurface(display, surface);

    EXPECT_EQ(eglWindowSurfaceFor(display, config, nullptr, attributes), EGL_NO_SURFACE);
    // The planned failure keeps the name of the EGL window call, although a headless window gets a
    // pbuffer. The display call below follows the same pattern.
    test::failNext("eglCreateWindowSurface");
    EXPECT_EQ(eglWindowSurfaceFor(display, config, window, attributes), EGL_NO_SURFACE);
    test::failNext("eglGetDisplay");
    EXPECT_EQ(eglDisplayFor(EGL_DEFAULT_DISPLAY), EGL_NO_DISPLAY);
    screen_destroy_window(window);
    eglTerminate(display);
    eglReleaseThread();
}

}  // namespace

// A measuring program hears every reported state, anchor or not, until it lets go.
TEST(ScreenInputScript, TheStateObserverHearsEveryReport) {
    // Static so that the lambda can reach it without a capture. It outlives the test body, hence
    // the clear before use.
    static std::vector<std::string> heard;
    heard.clear();
    test::setStateObserver([](const std::string& name) { heard.push_back(name); });
    reportState("menu 15");
    reportState("race 4");
    // A null observer ends the reports, which is why "race 6" is missing from the list.
    test::setStateObserver(nullptr);
    reportState("race 6");
    EXPECT_THAT(heard, ElementsAre("menu 15", "race 4"));
}

// A headless screen running an input script of the given text, in a folder of its own that also
// holds the PPS root; everything goes at its end.
class ScriptedScreen {
public:
    explicit ScriptedScreen(const std::string& text) {
        // The process id keeps test programs running side by side apart. Within one process the
        // name repeats, so only one ScriptedScreen may exist at a time.
        m_folder = std::filesystem::temp_directory_path() / ("vosket-script-" + std::to_string(getpid()));
        std::filesystem::create_directories(m_folder);
        std::ofstream(m_folder + "/input.txt") << text;
        test::reset();
        // Must precede the making of the context, which creates the navigator object under this
        // root.
        platform::pps::setRoot(m_folder + "/pps");
        Settings settings;
        settings.inputScript = m_folder + "/input.txt";
        configure(settings);
        // A constructor cannot use the ASSERT_ macros, since they return from the function, so a
        // failure is recorded and construction goes on.
        EXPECT_EQ(screen_create_context(&m_context, SCREEN_APPLICATION_CONTEXT), 0);
        EXPECT_EQ(screen_create_event(&m_event), 0);
    }
    ~ScriptedScreen() {
        screen_destroy_event(m_event);
        screen_destroy_context(m_context);
        test::reset();
        platform::pps::test::reset();
        // Comes last, after the context is gone and the PPS layer has been reset, since the folder
        // holds both the script and the objects.
        std::filesystem::remove_all(m_folder);
    }
    // The types of the events one drain of the screen gives.
    std::vector<int> drain() { return drainEventTypes(m_context, m_event); }
    const std::string& folder() const { return m_folder; }

private:
    std::string m_folder;
    screen_context_t m_context = nullptr;
    screen_event_t m_event = nullptr;
};

// Entries after an "after" line wait for the game to report that state and count their frames
// from there; a report that is not the next anchor changes nothing.
TEST(ScreenInputScript, AnchoredEntriesCountFromTheReportedState) {
    ScriptedScreen screen(
        "0 down 0 1 1\n"
        "after menu 15\n"
        "1 up 0 2 2\n"
        "after race 4\n"
        "0 display\n");
    EXPECT_THAT(screen.drain(), ElementsAre(SCREEN_EVENT_MTOUCH_TOUCH));
    // Frames that pass before the anchor do not count, so "1 up" does not fire in the second frame
    // of the run.
    for (int frame = 0; frame < 5; ++frame) EXPECT_THAT(screen.drain(), ElementsAre());
    // A report that comes too early is not kept for later either: "race 4" has to be reported
    // again further down before its entry fires.
    reportState("race 4");  // not the next anchor
    reportState("menu 15");
    // This is frame 0 after "menu 15", which has no entry. The release belongs to frame 1, the
    // next drain.
    EXPECT_THAT(screen.drain(), ElementsAre());
    EXPECT_THAT(screen.drain(), ElementsAre(SCREEN_EVENT_MTOUCH_RELEASE));
    EXPECT_THAT(screen.drain(), ElementsAre());
    // The display entry has frame 0, so it arrives with the very next drain.
    reportState("race 4");
    EXPECT_THAT(screen.drain(), ElementsAre(SCREEN_EVENT_DISPLAY));
}

// A deadline ends the run, as the navigator's exit does and with a line saying where, when the
// next anchor's state has not come by its frame; met in time, it does nothing.
TEST(ScreenInputScript, ADeadlineEndsTheRunWhenTheNextStateDoesNotCome) {
    // Each deadline counts from the anchor above it and waits for the one below it: "race 4" has 3
    // frames from "menu 15", and "race 6" has 2 frames from "race 4".
    ScriptedScreen screen(
        "after menu 15\n"
        "3 deadline\n"
        "after race 4\n"
        "2 deadline\n"
        "after race 6\n");
    const std::string navigator = screen.folder() + "/pps/services/navigator/control";
    // Runs one frame and returns what it printed to stderr, so an empty text means that no
    // deadline has struck.
    auto drain = [&] {
        testing::internal::CaptureStderr();
        screen.drain();
        return testing::internal::GetCapturedStderr();
    };
    reportState("menu 15");
    // Two frames, 0 and 1, pass after "menu 15", which leaves the deadline at frame 3 unreached
    // when "race 4" is reported.
    EXPECT_EQ(drain() + drain(), "");
    reportState("race 4");  // in time: its deadline is met
    // Frames 0 and 1 after "race 4" are still quiet. The drain that prints the line further down
    // is frame 2, the deadline itself.
    EXPECT_EQ(drain() + drain(), "");
    auto posted = [&] {
        std::ifstream in(navigator);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    EXPECT_EQ(posted(), "@control\n") << "made with the context, no exit posted";
    EXPECT_FALSE(exitRequested());
    EXPECT_EQ(drain(), "screen: input script: no \"race 6\" within 2 frames of \"race 4\"; the run ends\n");
    EXPECT_EQ(posted(), "@control\nmsg::exit\n");
    EXPECT_TRUE(exitRequested()) << "the game is told in the process too";
}

// The game's place source takes the game's own locks, which the game holds while it calls the
// layer (the window's start): it is called with the layer's lock free, or the two would be taken
// in both orders.
TEST(ScreenInputScript, ThePlaceSourceIsAskedWithoutTheLayersLock) {
    testsupport::TempDir dir("script");
    ASSERT_TRUE(dir.made());
    const char* folder = dir.c_str();
    const std::string script = std::string(folder) + "/input.txt";
    std::ofstream(script) << "0 tap-place 0\n";
    static int asked;
    static bool lockTakenMeanwhile;
    // The statics keep their values between runs in one process, so they are set anew here.
    asked = 0;
    lockTakenMeanwhile = false;
    test::reset();
    setPlaceSource([](std::vector<std::pair<int, int>>& places) {
        ++asked;
        // Another thread tries the layer's lock while the source runs.
        std::thread([] { lockTakenMeanwhile = test::lockTaken(); }).join();
        places = {{40, 50}};
    });
    Settings settings;
    settings.inputScript = script;
    configure(settings);
    screen_context_t context = nullptr;
    screen_event_t event = nullptr;
    ASSERT_EQ(screen_create_context(&context, SCREEN_APPLICATION_CONTEXT), 0);
    ASSERT_EQ(screen_create_event(&event), 0);
    // One poll is enough: the entry is due in frame 0, and taking its touch event is what makes
    // the layer ask the source.
    ASSERT_EQ(screen_get_event(context, event, 0), 0);
    int type = -1;
    screen_get_event_property_iv(event, SCREEN_PROPERTY_TYPE, &type);
    EXPECT_EQ(type, SCREEN_EVENT_MTOUCH_TOUCH);
    EXPECT_EQ(asked, 1);
    EXPECT_FALSE(lockTakenMeanwhile);

    // Takes the source back so that later tests run without places.
    setPlaceSource(nullptr);
    screen_destroy_event(event);
    screen_destroy_context(context);
    test::reset();
}

// tap-place touches one of the places the game draws then (modulo their count), down in its frame
// and up in the next; without places (none drawn, or no game offering them) it does nothing.
TEST(ScreenInputScript, TapPlaceTouchesAPlaceTheGameDraws) {
    testsupport::TempDir dir("script");
    ASSERT_TRUE(dir.made());
    const char* folder = dir.c_str();
    const std::string script = std::string(folder) + "/input.txt";
    std::ofstream(script) << "0 tap-place 3\n"
                             "2 tap-place 0\n"
                             "4 tap-place -1\n";
    // Static so that the source can read it without a capture. The test changes it between frames
    // to show that places are looked up when an entry is due.
    static std::vector<std::pair<int, int>> drawn;
    drawn = {{10, 20}, {300, 400}};
    test::reset();
    setPlaceSource([](std::vector<std::pair<int, int>>& places) { places = drawn; });
    Settings settings;
    settings.inputScript = script;
    // The captured text is dropped unread, so nothing here depends on what configure prints to
    // stdout.
    testing::internal::CaptureStdout();
    configure(settings);
    testing::internal::GetCapturedStdout();
    screen_context_t context = nullptr;
    screen_event_t event = nullptr;
    ASSERT_EQ(screen_create_context(&context, SCREEN_APPLICATION_CONTEXT), 0);
    ASSERT_EQ(screen_create_event(&event), 0);
    // Each frame's events as (type, x, y).
    auto drain = [&]() {
        std::vector<std::vector<int>> events;
        for (;;) {
            EXPECT_EQ(screen_get_event(context, event, 0), 0);
            int type = -1;
            int position[2] = {-1, -1};
            screen_get_event_property_iv(event, SCREEN_PROPERTY_TYPE, &type);
            // Returns before the position is read, since the event that ends a frame has none.
            if (type == SCREEN_EVENT_NONE) return events;
            screen_get_event_property_iv(event, SCREEN_PROPERTY_POSITION, position);
            events.push_back({type, position[0], position[1]});
        }
    };
    using E = std::vector<int>;
    // Place 3 of 2 wraps around to 3 % 2 = 1, the second place, at 300, 400. The release in the
    // next frame comes at the same spot.
    EXPECT_THAT(drain(), ElementsAre(E{SCREEN_EVENT_MTOUCH_TOUCH, 300, 400}));
    EXPECT_THAT(drain(), ElementsAre(E{SCREEN_EVENT_MTOUCH_RELEASE, 300, 400}));
    // Emptied before frame 2, so "tap-place 0" finds nothing to touch, and frame 3 has no release
    // either.
    drawn.clear();
    EXPECT_THAT(drain(), ElementsAre());
    EXPECT_THAT(drain(), ElementsAre());
    EXPECT_THAT(drain(), ElementsAre()) << "a negative place is no entry";

    setPlaceSource(nullptr);
    screen_destroy_event(event);
    screen_destroy_context(context);
    test::reset();
}
