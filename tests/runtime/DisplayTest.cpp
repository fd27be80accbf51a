/*
 * Checks how a Display hands over its current displayable, and in which order that one hears of
 * it. setCurrent, showNotify, hideNotify and setOrientation on the display turn into
 * notifications, which LoggingCanvas writes to a log that the tests compare whole. refresh paints
 * the current canvas, and a setCurrent from another thread has to wait until that paint ends,
 * while one from the painting thread goes ahead. Objects are reference counted from zero, so tests
 * either hold them through Held or leave them to the display alone.
 */
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <fstream>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "runtime/lang/String.h"
#include "runtime/lang/Thread.h"
#include "runtime/lcdui/Canvas.h"
#include "runtime/lcdui/Display.h"
#include "runtime/program/MIDlet.h"

using ::testing::ElementsAre;

namespace {

// Whether thread `tid` of this process is asleep (blocked), from its state in /proc.
bool threadSleeps(pid_t tid) {
    std::ifstream stat("/proc/self/task/" + std::to_string(tid) + "/stat");
    std::string line;
    std::getline(stat, line);
    // The thread's name stands in parentheses before the state and may itself contain spaces or
    // parentheses, so the last one is searched for: in "42 (a) b) S 1" the state is two characters
    // after it. A thread that has ended gives an empty line and so false.
    const size_t end = line.rfind(')');
    return end != std::string::npos && end + 2 < line.size() && line[end + 2] == 'S';
}

// A display whose repaint paints at once (no window): what the base class decides is visible.
class PlainDisplay : public midp::Display {
public:
    PlainDisplay() : Display(1024, 600) {}
    void serviceRepaints() override {}
    // The area is ignored and the paint happens inside the call, so nothing is ever pending for
    // serviceRepaints.
    void repaint(int, int, int, int) override { refresh(); }
};

// A canvas that writes down what it hears.
class LoggingCanvas : public midp::Canvas {
public:
    // The mutex is needed only where two threads write to the log; without one, add writes
    // directly.
    explicit LoggingCanvas(std::vector<std::string>* log, std::mutex* mutex = nullptr)
        : m_log(log), m_mutex(mutex) {}
    void paint(midp::Graphics*) override {
        add("paint");
        // Runs after add has let go of the mutex, so the hook may lock it and write to the log
        // itself.
        if (m_duringPaint) m_duringPaint();
    }
    void showNotify() override { add("showNotify"); }
    void hideNotify() override { add("hideNotify"); }
    void sizeChanged(int w, int h) override {
        // The base class must hear of it too: it keeps the size that getWidth, getHeight and
        // transformRect work with.
        Canvas::sizeChanged(w, h);
        add("sizeChanged " + std::to_string(w) + " " + std::to_string(h));
    }
    void orientationChanged(int o) override {
        Canvas::orientationChanged(o);
        add("orientationChanged " + std::to_string(o));
    }
    std::function<void()> m_duringPaint;

private:
    void add(const std::string& event) {
        if (m_mutex != nullptr) {
            std::lock_guard<std::mutex> lock(*m_mutex);
            m_log->push_back(event);
        } else {
            m_log->push_back(event);
        }
    }
    std::vector<std::string>* m_log;
    std::mutex* m_mutex;
};

// Displays and displayables hold each other while current: each test holds them too and lets go.
struct Held {
    template <class T>
    T* operator()(T* object) {
        // A new object has no references. Without this one, the display letting go of a canvas
        // would delete it while the test still looks at it.
        midp::INCREF(object);
        objects.push_back(object);
        return object;
    }
    ~Held() {
        // Released in reverse order, so the canvases a test took after its display go before it.
        for (auto it = objects.rbegin(); it != objects.rend(); ++it) midp::DECREF(*it);
    }
    std::vector<midp::Object*> objects;
};

TEST(Display, SetCurrentOnAHiddenAndOnAShownDisplay) {
    Held held;
    std::vector<std::string> log;
    auto* display = held(new PlainDisplay());
    auto* first = held(new LoggingCanvas(&log));
    EXPECT_FALSE(display->isShown()) << "a display starts hidden";

    display->setCurrent(first);
    // The display is hidden, so the canvas learns its size and orientation but gets no showNotify.
    EXPECT_THAT(log, ElementsAre("sizeChanged 1024 600", "orientationChanged 0"));
    EXPECT_EQ(display->getCurrent(), first);
    EXPECT_EQ(first->getDisplay(), display);
    // One reference is the test's, the other the display's.
    EXPECT_EQ(first->getRefCount(), 2);
    EXPECT_EQ(first->getWidth(), 1024);
    EXPECT_EQ(first->getHeight(), 600);

    log.clear();
    display->setCurrent(first);
    EXPECT_TRUE(log.empty()) << "the current one again: not even a notification";

    display->showNotify();
    auto* second = held(new LoggingCanvas(&log));
    display->setCurrent(second);
    // The first showNotify went to the first canvas, when the display was shown. On the change the
    // old canvas is hidden before the new one hears anything, and the new one knows its size and
    // orientation before it is shown.
    EXPECT_THAT(log, ElementsAre("showNotify", "hideNotify", "sizeChanged 1024 600", "orientationChanged 0",
                                 "showNotify"));
    EXPECT_EQ(first->getDisplay(), nullptr);
    EXPECT_EQ(first->getRefCount(), 1) << "the display released the old one";

    // None current: the old one is hidden even on a hidden display.
    display->hideNotify();
    log.clear();
    display->setCurrent(nullptr);
    EXPECT_THAT(log, ElementsAre("hideNotify"));
    EXPECT_EQ(display->getCurrent(), nullptr);
    EXPECT_EQ(second->getRefCount(), 1);
}

TEST(Display, ShowAndHideReachTheDisplayableOnceEach) {
    Held held;
    std::vector<std::string> log;
    auto* display = held(new PlainDisplay());
    display->setCurrent(held(new LoggingCanvas(&log)));
    // Drops the size and orientation lines that setCurrent wrote, so that only showing and hiding
    // are compared.
    log.clear();
    display->hideNotify();
    EXPECT_TRUE(log.empty()) << "already hidden";
    display->showNotify();
    display->showNotify();
    display->hideNotify();
    display->hideNotify();
    display->showNotify();
    EXPECT_THAT(log, ElementsAre("showNotify", "hideNotify", "showNotify"));
    display->setCurrent(nullptr);
    display->showNotify();  // nothing current: only the flag
    EXPECT_TRUE(display->isShown());
}

TEST(Display, RefreshPaintsTheCurrentCanvasWhileMarkedPainting) {
    Held held;
    std::vector<std::string> log;
    auto* display = held(new PlainDisplay());
    display->refresh();  // nothing current: nothing painted
    EXPECT_TRUE(log.empty());
    auto* canvas = held(new LoggingCanvas(&log));
    bool paintingDuringPaint = false;
    canvas->m_duringPaint = [&] { paintingDuringPaint = display->isPainting(); };
    display->setCurrent(canvas);
    log.clear();
    // The canvas passes this on to its display, whose repaint calls refresh, which calls paint,
    // all before the call returns.
    canvas->repaint(10, 10, 5, 5);
    EXPECT_THAT(log, ElementsAre("paint"));
    EXPECT_TRUE(paintingDuringPaint);
    EXPECT_FALSE(display->isPainting());
    // Besides detaching the canvas this logs the hideNotify expected below.
    display->setCurrent(nullptr);

    // Without a display a canvas's repaint and serviceRepaints do nothing.
    canvas->repaint();
    canvas->serviceRepaints();
    EXPECT_THAT(log, ElementsAre("paint", "hideNotify"));
}

// A change of the current displayable from another thread waits for a paint in progress.
TEST(Display, SetCurrentFromAnotherThreadWaitsForThePaint) {
    Held held;
    std::mutex mutex;
    std::vector<std::string> log;
    auto* display = held(new PlainDisplay());
    auto* painted = held(new LoggingCanvas(&log, &mutex));
    auto* next = held(new LoggingCanvas(&log, &mutex));
    display->setCurrent(painted);
    // Started inside the paint but joined only after it: the thread waits for the paint to end, so
    // joining it in the hook would block both for good.
    std::thread other;
    std::atomic<pid_t> otherTid{0};
    painted->m_duringPaint = [&] {
        other = std::thread([&] {
            // /proc lists threads by their kernel id, which std::thread does not give.
            otherTid.store(static_cast<pid_t>(syscall(SYS_gettid)));
            display->setCurrent(next);
        });
        while (otherTid.load() == 0) std::this_thread::yield();
        // The paint goes on until the other thread is asleep inside setCurrent (waiting for it) or,
        // were setCurrent not to wait, has already hidden this canvas.
        for (int i = 0; i < 100000; ++i) {
            if (threadSleeps(otherTid.load())) break;
            {
                std::lock_guard<std::mutex> lock(mutex);
                if (std::find(log.begin(), log.end(), "hideNotify") != log.end()) break;
            }
            std::this_thread::yield();
        }
        // A failed assertion leaves only this hook. The test itself goes on, so the thread is
        // still joined.
        ASSERT_TRUE(threadSleeps(otherTid.load())) << "setCurrent went ahead during the paint";
        std::lock_guard<std::mutex> lock(mutex);
        log.push_back("paint ends");
    };
    {
        std::lock_guard<std::mutex> lock(mutex);
        log.clear();
    }
    // Paints on this thread and returns only when the hook has ended, so the other thread has been
    // started by the time of the join.
    display->repaint(0, 0, 1024, 600);
    other.join();
    EXPECT_THAT(log, ElementsAre("paint", "paint ends", "hideNotify", "sizeChanged 1024 600",
                                 "orientationChanged 0"));
    display->setCurrent(nullptr);
}

// A canvas that counts paints finding it hidden or detached from the display it paints on.
class CheckedCanvas : public midp::Canvas {
public:
    explicit CheckedCanvas(std::atomic<int>* faults) : m_faults(faults) {}
    void paint(midp::Graphics*) override {
        // Looking three times and yielding in between stretches the paint, so that a change from
        // the other thread has a chance to fall into it.
        for (int step = 0; step < 3; ++step) {
            if (m_hidden || getDisplay() == nullptr) m_faults->fetch_add(1);
            std::this_thread::yield();
        }
    }
    void hideNotify() override { m_hidden = true; }

private:
    std::atomic<int>* m_faults;
    // A plain bool, written by the thread that changes the canvas and read by the one that paints.
    // That works only as long as the display keeps hideNotify and paint apart, which is the rule
    // under test.
    bool m_hidden = false;
};

// Paints on this thread while another thread keeps making new canvases current that only the
// display holds: no paint may meet a canvas being hidden, detached or released.
TEST(Display, HandOversFromAnotherThreadNeverOverlapAPaint) {
    Held held;
    auto* display = held(new PlainDisplay());
    std::atomic<int> faults{0};
    std::atomic<bool> done{false};
    std::thread other([&] {
        // Each canvas has the display's reference only, so the next setCurrent destroys it. A
        // paint still running on it would then use freed memory.
        for (int i = 0; i < 10000; ++i) display->setCurrent(new CheckedCanvas(&faults));
        done.store(true);
    });
    while (!done.load()) display->refresh();
    other.join();
    // Paints the last canvas once more, so at least one paint happens even if the other thread was
    // done before the loop began.
    display->refresh();
    EXPECT_EQ(faults.load(), 0);
    display->setCurrent(nullptr);
}

// The paint's own thread may change the current displayable: the canvas it paints, held by the
// display alone, stays alive until its paint ends.
TEST(Display, APaintThatReplacesItsCanvasFinishesOnIt) {
    Held held;
    std::vector<std::string> log;
    auto* display = held(new PlainDisplay());
    // Not held by the test. The hook is a member of this canvas, so if setCurrent(nullptr)
    // destroyed it at once, the hook would be destroyed while running.
    auto* canvas = new LoggingCanvas(&log);
    display->setCurrent(canvas);
    // Captures the display by value and the log by reference, and needs nothing of the canvas
    // after the change.
    canvas->m_duringPaint = [&log, display] {
        display->setCurrent(nullptr);
        log.push_back("paint goes on");
    };
    log.clear();
    display->refresh();
    EXPECT_THAT(log, ElementsAre("paint", "hideNotify", "paint goes on"));
    EXPECT_EQ(display->getCurrent(), nullptr);
}

TEST(Display, OrientationChangesReachTheDisplayable) {
    Held held;
    std::vector<std::string> log;
    auto* display = held(new PlainDisplay());
    auto* canvas = held(new LoggingCanvas(&log));
    display->setCurrent(canvas);
    log.clear();
    // A display starts with orientation 0, so this changes nothing and the canvas is not told.
    display->setOrientation(0);
    EXPECT_TRUE(log.empty()) << "unchanged";
    display->setOrientation(2);
    EXPECT_THAT(log, ElementsAre("orientationChanged 2"));
    EXPECT_EQ(canvas->getWidth(), 600) << "a displayable turned by 2 reports its size swapped";
    EXPECT_EQ(canvas->getHeight(), 1024);
    display->setCurrent(nullptr);
}

// The rectangle is x, y, width, height, and the formulas use the unturned 1024 by 600. Orientation
// 1 turns it upside down: x = 1024 - 10 - 30 = 984, y = 600 - 20 - 40 = 540. 2 and 3 are quarter
// turns and swap width and height, with 2 giving x = 1024 - 20 - 40 = 964 and y = 10. An unknown
// value such as 7 leaves it as it is.
TEST(Displayable, TransformRectMapsEachOrientationToTheScreen) {
    struct Case {
        int orientation;
        std::vector<int> expected;
    };
    const Case cases[] = {
        {0, {10, 20, 30, 40}},
        {1, {1024 - 10 - 30, 600 - 20 - 40, 30, 40}},
        {2, {1024 - 20 - 40, 10, 40, 30}},
        {3, {20, 600 - 10 - 30, 40, 30}},
        {7, {10, 20, 30, 40}},
    };
    std::vector<std::string> log;
    // On the stack and never given to a display, as a reference count falling to zero would try to
    // delete it.
    LoggingCanvas canvas(&log);
    canvas.sizeChanged(1024, 600);
    for (const Case& c : cases) {
        canvas.orientationChanged(c.orientation);
        int rect[4] = {10, 20, 30, 40};
        canvas.transformRect(rect);
        EXPECT_EQ(std::vector<int>(rect, rect + 4), c.expected) << c.orientation;
    }
    midp::array<int> positions(2);
    EXPECT_FALSE(canvas.getPointerPos(positions, 0));
    EXPECT_EQ(canvas.getPointerTapCount(0), 0);
}

TEST(Canvas, GameActionsAndKeyCodes) {
    std::vector<std::string> log;
    LoggingCanvas canvas(&log);
    // Action numbers stand for themselves, and the codes of the digits 2, 4, 5, 6 and 8 give an
    // action too. Any other code tried here gives 0.
    const std::pair<int, int> gameActions[] = {{1, 1},  {2, 2},  {5, 5},  {6, 6},  {8, 8},  {9, 9},  {12, 12},
                                               {50, 1}, {52, 2}, {53, 8}, {54, 5}, {56, 6}, {7, 0},  {0, 0},
                                               {48, 0}, {51, 0}, {55, 0}, {57, 0}, {42, 0}, {-1, 0}, {13, 0}};
    for (auto [code, action] : gameActions) EXPECT_EQ(canvas.getGameAction(code), action) << code;
    // Not the inverse of the table above: 8, 9, 10 and 12 all give 53, and 53 gives back only 8.
    // The codes 35, 42 and 48 to 57 are already keys and come back unchanged, which is tried here
    // at both ends of the digits.
    const std::pair<int, int> keyCodes[] = {{1, 50},  {2, 52},  {5, 54},  {6, 56},  {8, 53},  {9, 53},
                                            {10, 53}, {12, 53}, {35, 35}, {42, 42}, {48, 48}, {57, 57},
                                            {3, 0},   {7, 0},   {13, 0},  {47, 0},  {58, 0},  {0, 0}};
    for (auto [action, code] : keyCodes) EXPECT_EQ(canvas.getKeyCode(action), code) << action;
    EXPECT_FALSE(canvas.hasPointerEvents());
    EXPECT_TRUE(canvas.isDoubleBuffered());
}

TEST(Display, Descriptors) {
    std::vector<std::string> log;
    LoggingCanvas canvas(&log);
    PlainDisplay display;
    midp::Class* classes[] = {canvas.getClass(), display.getClass(), new midp::DisplayableClass(),
                              new midp::MIDletClass()};
    const char* names[] = {"javax.microedition.lcdui.Canvas", "javax.microedition.lcdui.Display",
                           "javax.microedition.lcdui.Displayable", "javax.microedition.midlet.MIDlet"};
    for (int i = 0; i < 4; ++i) {
        // The descriptors start with no references, so this one is what the DECREF below gives up,
        // destroying them. The name is not counted here and is deleted by its unique_ptr.
        midp::INCREF(classes[i]);
        std::unique_ptr<midp::String> name(classes[i]->getName());
        EXPECT_TRUE(name->equals(names[i])) << names[i];
        EXPECT_EQ(classes[i]->newInstance(), nullptr);
        midp::DECREF(classes[i]);
    }
}

}  // namespace
