/*
 * Exercises the runtime singleton: its registry of timers, its list of MIDlets, its pointer
 * records and the dispatch of input to the current displayable. The doubles append a line to one
 * shared log when they are called or deleted, so a test can check the order of events across
 * several objects. The fixture takes a reference on the runtime before a test and drops it
 * afterwards, which destroys the runtime and whatever it still holds. A test that ends the runtime
 * early does so through the same pointer and leaves it null.
 */
#include <memory>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "TestApplication.h"
#include "runtime/lang/Runtime.h"
#include "runtime/lang/RuntimeIPhone.h"
#include "runtime/lang/String.h"
#include "runtime/lcdui/Canvas.h"
#include "runtime/lcdui/Display.h"
#include "runtime/program/MIDlet.h"
#include "runtime/util/Timer.h"

using ::testing::ElementsAre;
using ::testing::HasSubstr;

namespace {

// Shared by all the doubles, so calls and destructors of different objects land in one sequence.
// Tests clear it midway when only the next step matters.
std::vector<std::string> g_log;

class RecordingMIDlet : public midp::MIDlet {
public:
    explicit RecordingMIDlet(std::string name, bool notifies = true)
        : m_name(std::move(name)), m_notifies(notifies) {}
    // Deletion is logged because the MIDlets are reference counted: the line shows when the last
    // reference went.
    ~RecordingMIDlet() override { g_log.push_back(m_name + " deleted"); }
    void destroyApp(bool unconditional) override {
        g_log.push_back(m_name + (unconditional ? " destroyApp(true)" : " destroyApp(false)"));
        // The log line is written first, so it precedes whatever removal the notification sets off
        // while this call is still running.
        if (m_notifies) notifyDestroyed();
    }
    void pauseApp() override { g_log.push_back(m_name + " pauseApp"); }
    void startApp() override { g_log.push_back(m_name + " startApp"); }

private:
    std::string m_name;
    bool m_notifies;
};

class RecordingTask : public midp::TimerTask {
public:
    ~RecordingTask() override { g_log.push_back("task deleted"); }
};

class RecordingCanvas : public midp::Canvas {
public:
    void paint(midp::Graphics*) override {}
    // The arguments are logged as they arrive, so a test can compare the id handed to the canvas
    // with the record the runtime keeps.
    void pointerPressed(int x, int y, int id, int extra) override {
        g_log.push_back("pressed " + std::to_string(x) + " " + std::to_string(y) + " " + std::to_string(id) +
                        " " + std::to_string(extra));
    }
    void pointerDragged(int x, int y, int id) override {
        g_log.push_back("dragged " + std::to_string(x) + " " + std::to_string(y) + " " + std::to_string(id));
    }
    void pointerReleased(int x, int y, int id) override {
        g_log.push_back("released " + std::to_string(x) + " " + std::to_string(y) + " " + std::to_string(id));
    }
    void keyPressed(int code) override { g_log.push_back("key " + std::to_string(code)); }
};

class PlainDisplay : public midp::Display {
public:
    // The repaint hooks below are empty, so a canvas can be made current without a drawing
    // surface.
    PlainDisplay() : Display(1024, 600) {}
    void serviceRepaints() override {}
    void repaint(int, int, int, int) override {}
};

// The runtime singleton, held as the start-up path holds it; shut down at the end of each test.
class RuntimeTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_log.clear();
        testapp::resetAppLog();
        m_runtime = midp::Runtime::getRuntime();
        // The test counts as a holder in its own right; this is the reference that shutDown gives
        // back.
        midp::INCREF(m_runtime);
    }
    void TearDown() override { shutDown(); }

    // Drops the fixture's reference and returns what the runtime printed while it was being
    // destroyed. A second call finds the pointer null and returns an empty string, so a test may
    // call this itself before TearDown does.
    std::string shutDown() {
        if (m_runtime == nullptr) return "";
        testing::internal::CaptureStdout();
        midp::DECREF(m_runtime);
        m_runtime = nullptr;
        return testing::internal::GetCapturedStdout();
    }

    // Null means that no reference is held. A test that releases the runtime directly must reset
    // this, or TearDown would release it again.
    midp::Runtime* m_runtime = nullptr;
};

TEST_F(RuntimeTest, IsOneSingletonThatIsTheTimersRegistry) {
    EXPECT_EQ(midp::Runtime::getRuntime(), m_runtime);
    EXPECT_NE(dynamic_cast<midp::RuntimeIPhone*>(m_runtime), nullptr);
    std::unique_ptr<midp::String> name(nullptr);
    midp::Class* cls = m_runtime->getClass();
    midp::INCREF(cls);
    // The caller owns the returned name, hence the unique_ptr; the class object is counted instead
    // and is held while it is asked.
    name.reset(cls->getName());
    EXPECT_TRUE(name->equals("java.lang.Runtime"));
    midp::DECREF(cls);

    auto* timer = new midp::Timer();
    timer->schedule(new RecordingTask(), 5);
    timer->scheduleAtFixedRate(new RecordingTask(), 1, 2);
    // The registry has one entry per schedule call, not per timer: one timer scheduled twice gives
    // 2. The test takes no reference itself, so the timer's count of 2 comes from those
    // registrations.
    EXPECT_EQ(m_runtime->getTimerCount(), 2) << "each schedule registers the timer";
    EXPECT_EQ(timer->getRefCount(), 2);
    EXPECT_EQ(m_runtime->freeMemory(), 0);
    EXPECT_FALSE(m_runtime->eventLoop());

    // Removes a single entry, so the count goes from 2 to 1 and the timer stays registered once.
    m_runtime->removeTimer(timer);
    EXPECT_EQ(m_runtime->getTimerCount(), 1);
    midp::Timer stranger;
    m_runtime->removeTimer(&stranger);  // not registered: nothing changes
    EXPECT_EQ(m_runtime->getTimerCount(), 1);
}

TEST_F(RuntimeTest, InstallsMIDletsTheLastBeingCurrent) {
    EXPECT_EQ(m_runtime->getCurrentMIDlet(), nullptr);
    EXPECT_EQ(m_runtime->getCurrentDisplayable(), nullptr) << "no MIDlet";
    m_runtime->startMIDlet();  // no MIDlet: nothing
    m_runtime->pauseMIDlet();

    auto* display = new PlainDisplay();
    // The test's own reference lets the display outlive the runtime, so that its count can be read
    // after the shutdown.
    midp::INCREF(display);
    auto* a = new RecordingMIDlet("a");
    m_runtime->setMIDlet(a, display);
    EXPECT_EQ(a->getDisplay(), display);
    // The only reference is the runtime's: the test hands the new MIDlet over and must not release
    // it.
    EXPECT_EQ(a->getRefCount(), 1);
    EXPECT_EQ(m_runtime->getCurrentDisplayable(), nullptr) << "the display has no current displayable";
    EXPECT_TRUE(m_runtime->eventLoop());

    auto* b = new RecordingMIDlet("b");
    m_runtime->setMIDlet(b, display);
    EXPECT_EQ(m_runtime->getCurrentMIDlet(), b);
    m_runtime->resumeApplication();
    m_runtime->pauseApplication();
    // The outgoing MIDlet is paused before the new one starts. There is no "a startApp", as
    // installing a MIDlet does not start it; resumeApplication does, and it reaches only the
    // current one.
    EXPECT_THAT(g_log, ElementsAre("a pauseApp", "b startApp", "b pauseApp"));

    // Removing keeps the order of the others; an absent MIDlet changes nothing.
    g_log.clear();
    // The cast selects the overload that takes a MIDlet; destroyMIDlet(true) picks the one that
    // takes a flag and acts on the current MIDlet.
    m_runtime->destroyMIDlet(static_cast<midp::MIDlet*>(nullptr));
    auto* stranger = new RecordingMIDlet("stranger");
    midp::INCREF(stranger);
    m_runtime->removeMIDlet(stranger);
    EXPECT_EQ(m_runtime->getMIDletCount(), 2);
    m_runtime->removeMIDlet(a);
    // Removal only releases the MIDlet: destroyApp is not called, unlike at shutdown, where it is
    // called with true before the deletion.
    EXPECT_THAT(g_log, ElementsAre("a deleted"));
    EXPECT_EQ(m_runtime->getCurrentMIDlet(), b);
    midp::DECREF(stranger);
    g_log.clear();
    shutDown();
    EXPECT_THAT(g_log, ElementsAre("b destroyApp(true)", "b deleted"));
    EXPECT_EQ(display->getRefCount(), 1) << "the MIDlets released the display";
    midp::DECREF(display);
}

TEST_F(RuntimeTest, DestroyingAMIDletThatNotifiesRemovesAndDeletesItOnce) {
    // With true, the MIDlet asks for its removal from inside destroyApp; with false, destroyMIDlet
    // has to remove it unasked. Both must give the same log, and a second removal would show up as
    // an extra line.
    for (bool notifies : {true, false}) {
        SCOPED_TRACE(notifies ? "destroyApp calls notifyDestroyed" : "it does not");
        g_log.clear();
        m_runtime->addMIDlet(new RecordingMIDlet("m", notifies));
        m_runtime->destroyMIDlet(true);
        EXPECT_THAT(g_log, ElementsAre("m destroyApp(true)", "m deleted"));
        EXPECT_EQ(m_runtime->getCurrentMIDlet(), nullptr);
        m_runtime->destroyApplication();  // none left: nothing
    }
}

TEST_F(RuntimeTest, ShutDownPrintsThenDestroysTheMIDletsThenCancelsTheTimers) {
    m_runtime->addMIDlet(new RecordingMIDlet("m"));
    auto* task = new RecordingTask();
    midp::INCREF(task);  // kept, to see it cancelled
    (new midp::Timer())->schedule(task, 100, 100);
    // What was printed when the current MIDlet hears of its end.
    struct Probe : RecordingMIDlet {
        Probe() : RecordingMIDlet("probe") {}
        void destroyApp(bool u) override {
            // Text still in the stdio buffer would be absent from the captured output.
            std::fflush(stdout);
            g_log.push_back("stdout so far: " + testing::internal::GetCapturedStdout());
            // Reading the capture ended it. A new one has to be running for the GetCapturedStdout
            // that follows the release of the runtime.
            testing::internal::CaptureStdout();
            RecordingMIDlet::destroyApp(u);
        }
    };
    m_runtime->addMIDlet(new Probe());
    testing::internal::CaptureStdout();
    midp::DECREF(m_runtime);
    m_runtime = nullptr;
    testing::internal::GetCapturedStdout();
    // The MIDlets go in the reverse of the order in which they were added: probe, then m.
    EXPECT_THAT(g_log, ElementsAre("stdout so far: ~Runtime\n", "probe destroyApp(true)", "probe deleted",
                                   "m destroyApp(true)", "m deleted"));
    EXPECT_TRUE(task->wantsToCancel()) << "the timers were cancelled after the MIDlets";
    g_log.clear();
    // The test's reference is the last one, so the deletion is logged right here.
    midp::DECREF(task);
    EXPECT_THAT(g_log, ElementsAre("task deleted")) << "the timer had dropped the task";

    // The next getRuntime makes a new runtime: the old one is gone.
    m_runtime = midp::Runtime::getRuntime();
    // Gives TearDown a reference to release, as in the other tests.
    midp::INCREF(m_runtime);
    EXPECT_EQ(m_runtime->getTimerCount(), 0);
}

TEST_F(RuntimeTest, PointerRecordsAndDispatchToTheCurrentDisplayable) {
    // Id 7 shares the record of pointer 0, while 0, 1 and 2 lead to different neighbours.
    EXPECT_EQ(m_runtime->getPointerStatus(7), m_runtime->getPointerStatus(0));
    EXPECT_NE(m_runtime->getPointerStatus(1), m_runtime->getPointerStatus(0));
    EXPECT_NE(m_runtime->getPointerStatus(2), m_runtime->getPointerStatus(1));

    // No MIDlet: the record changes, nothing is called.
    m_runtime->pointerPressed(5, 6, 1, 9);
    EXPECT_EQ(m_runtime->getPointerStatus(1)->pressed, 1);
    EXPECT_EQ(m_runtime->getPointerStatus(1)->extra, 9);
    EXPECT_TRUE(g_log.empty());

    auto* display = new PlainDisplay();
    midp::INCREF(display);
    auto* canvas = new RecordingCanvas();
    m_runtime->setMIDlet(new RecordingMIDlet("m"), display);
    display->setCurrent(canvas);
    EXPECT_EQ(m_runtime->getCurrentDisplayable(), canvas);
    m_runtime->pointerPressed(10, 20, 0, 1);
    m_runtime->pointerDragged(11, 21, 0);
    EXPECT_EQ(m_runtime->getPointerStatus(0)->pressed, 1) << "a drag keeps the pressed flag";
    EXPECT_EQ(m_runtime->getPointerStatus(0)->x, 11);
    m_runtime->pointerReleased(12, 22, 7);  // id 7 is recorded as pointer 0
    EXPECT_EQ(m_runtime->getPointerStatus(0)->pressed, 0);
    EXPECT_EQ(m_runtime->getPointerStatus(0)->y, 22);
    m_runtime->keyPressed(53);
    m_runtime->keyReleased(53);
    // The release reaches the canvas with its original id 7, though it was stored under pointer 0.
    // The key release leaves no line because the canvas does not override that handler.
    EXPECT_THAT(g_log, ElementsAre("pressed 10 20 0 1", "dragged 11 21 0", "released 12 22 7", "key 53"));
    display->setCurrent(nullptr);
    shutDown();
    midp::DECREF(display);
}

TEST_F(RuntimeTest, ThePlatformRuntimeAudioFlagAndItsTimerTask) {
    // The static_cast relies on the singleton being a RuntimeIPhone, which the first test checks
    // with a dynamic_cast.
    auto* runtime = static_cast<midp::RuntimeIPhone*>(m_runtime);
    EXPECT_TRUE(runtime->isAudioSuspended()) << "suspended until the first resume request";
    EXPECT_FALSE(runtime->isOtherAudioPlaying());
    runtime->resumeApplication();
    EXPECT_FALSE(runtime->isAudioSuspended());
    runtime->pauseApplication();
    EXPECT_TRUE(runtime->isAudioSuspended());
    std::unique_ptr<midp::String> name(runtime->getDeviceName());
    EXPECT_TRUE(name->equals("DEVICE NAME"));

    // The runtime's task would feed the players, if a timer ever ran it.
    midp::RuntimeTimerTask task;
    // Called directly, without a timer; the count is exactly 1 because SetUp reset the application
    // log.
    task.run();
    EXPECT_EQ(testapp::appLog().mediaUpdates, 1);
}

}  // namespace
