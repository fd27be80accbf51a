/*
 * Runs a scripted MIDlet inside the runtime and records each step in one process-wide log, which
 * tests read afterwards. A static initializer hands the runtime a maker for the MIDlet, so a test
 * only resets the log, sets its hooks and starts the runtime. The first startApp notes the
 * start-up state and then stays inside the frame loop until an exit message or the pass limit ends
 * it. Pause and resume arrive as navigator messages in that loop, go out through the runtime, and
 * show up as the m_paused flag that decides whether a pass paints.
 */
#include "TestApplication.h"

#include "platform/pps/PpsCodec.h"
#include "platform/screen/Screen.h"
#include "platform/screen/ScreenTest.h"
#include "runtime/device/AccelerometerIPhone.h"
#include "runtime/device/EAGLView.h"
#include "runtime/device/PPSImplementation.h"
#include "runtime/lang/Runtime.h"
#include "runtime/lang/RuntimeIPhone.h"
#include "runtime/lcdui/Display.h"
#include "tests/support/GameStubs.h"

#include <cstring>

namespace pps = platform::pps;
namespace screen = platform::screen;
using midp::PPSImplementation;

namespace testapp {

namespace {

// The runtime's start-up makes a TestMIDlet; the media update is counted.
[[maybe_unused]] const bool hooksInstalled = [] {
    gamestubs::setMIDletMaker([]() -> midp::MIDlet* { return new TestMIDlet(); });
    gamestubs::setMediaUpdate([] { ++appLog().mediaUpdates; });
    return true;
}();

// The "msg" and "dat" of the navigator's object, read after a change.
void readNavigator(PPSImplementation::PPS_MSG_DATA* record, std::string* msg, std::string* dat) {
    PPSImplementation::ReadPPSMsgData(record);
    // A null name enters the object just read. An attribute that is missing leaves the caller's
    // string as it was, so callers pass empty strings.
    pps::pps_decoder_push(&record->decoder, nullptr);
    const char* text = nullptr;
    if (pps::pps_decoder_get_string(&record->decoder, "msg", &text) == pps::PPS_DECODER_OK) *msg = text;
    if (pps::pps_decoder_get_string(&record->decoder, "dat", &text) == pps::PPS_DECODER_OK) *dat = text;
    pps::pps_decoder_pop(&record->decoder);
}

}  // namespace

AppLog& appLog() {
    // Made on first use, so code that runs during static initialization can reach it too.
    static AppLog log;
    return log;
}

void resetAppLog() {
    // Replaces the hooks and maxPasses as well as the counters, so a test sets painter, beforeLoop
    // or its own limit after the reset.
    appLog() = AppLog{};
}

TestCanvas::~TestCanvas() {
    ++appLog().canvasesDeleted;
}

void TestCanvas::paint(midp::Graphics* graphics) {
    ++appLog().paints;
    if (appLog().painter) appLog().painter(graphics, pass);
}

void TestCanvas::showNotify() {
    appLog().events.push_back("canvas.showNotify");
}

void TestCanvas::hideNotify() {
    appLog().events.push_back("canvas.hideNotify");
}

TestMIDlet::TestMIDlet() {
    ++appLog().midletsMade;
    m_canvas = new TestCanvas();
    // The MIDlet's own reference keeps the canvas alive while the display shows something else or
    // nothing.
    midp::INCREF(m_canvas);
}

TestMIDlet::~TestMIDlet() {
    ++appLog().midletsDeleted;
    midp::releaseRef(m_canvas);
}

void TestMIDlet::startApp() {
    appLog().events.push_back("startApp");
    midp::Display* display = midp::Display::getDisplay(this);
    m_canvas->setFullScreenMode(true);
    // Only an empty display gets the canvas, so a later startApp does not push aside another
    // screen that is current.
    if (display != nullptr && display->getCurrent() == nullptr) display->setCurrent(m_canvas);
    // A repeated start only lifts the pause. Going on would overwrite the start-up facts and enter
    // runLoop again.
    if (m_started) {
        m_paused = false;
        return;
    }
    m_started = true;

    midp::Runtime* runtime = midp::Runtime::getRuntime();
    StartUpFacts& facts = appLog().startUp;
    facts.timers = runtime->getTimerCount();
    // Without a timer the timer fields keep their initial values, which a test can tell from real
    // ones.
    if (facts.timers > 0) {
        midp::Timer* timer = runtime->getTimer(0);
        facts.timerDelay = timer->getDelay();
        facts.timerPeriod = timer->getPeriod();
        facts.timerFixedRate = timer->isFixedRate();
        facts.timerHasTask = timer->getTask() != nullptr;
    }
    facts.filterFactor = midp::AccelerometerIPhone::getStaticAccelerometer()->getFilterFactor();
    facts.midlets = runtime->getMIDletCount();
    facts.displayShown = display != nullptr && display->isShown();
    if (appLog().beforeLoop) appLog().beforeLoop();
    runLoop();
}

void TestMIDlet::pauseApp() {
    appLog().events.push_back("pauseApp");
    m_paused = true;
}

void TestMIDlet::destroyApp(bool unconditional) {
    appLog().events.push_back(unconditional ? "destroyApp(true)" : "destroyApp(false)");
    midp::Display* display = midp::Display::getDisplay(this);
    // The display lets go of the canvas before the MIDlet gives up its own reference.
    if (display != nullptr) display->setCurrent(nullptr);
    midp::releaseRef(m_canvas);
    notifyDestroyed();
}

void TestMIDlet::runLoop() {
    midp::EAGLView* view = midp::EAGLView::getStaticEAGLView();
    midp::Runtime* runtime = midp::Runtime::getRuntime();
    auto* navigator = PPSImplementation::CreatePPSMsgData("/pps/services/navigator/control", 500, false);
    const int swapsBefore = screen::test::swaps();
    bool exit = false;
    AppLog& log = appLog();
    // The limit counts passes in the log, not in this call: with maxPasses 400 and a fresh log,
    // the passes are numbered 0 to 399.
    while (!exit && log.passes < log.maxPasses) {
        // Screen events: drained without waiting; this ends the frame for the input script.
        int type = screen::SCREEN_EVENT_NONE;
        do {
            // A failed call leaves the drain at once; otherwise a stale type could keep it going.
            if (screen::screen_get_event(view->GetScreenContext(), view->GetScreenEvent(), 0) != 0) break;
            if (screen::screen_get_event_property_iv(view->GetScreenEvent(), screen::SCREEN_PROPERTY_TYPE,
                                                     &type) != 0)
                break;
        } while (type != screen::SCREEN_EVENT_NONE);

        if (navigator != nullptr && PPSImplementation::HasPPSMsgDataInput(navigator)) {
            std::string msg, dat;
            readNavigator(navigator, &msg, &dat);
            // The state is compared by prefix and without regard to case, so "FullScreen" resumes.
            // Other states change nothing.
            if (msg == "exit") {
                exit = true;
            } else if (msg == "windowState" && strncasecmp(dat.c_str(), "fullscreen", 10) == 0) {
                runtime->resumeApplication();
            } else if (msg == "windowState" && strncasecmp(dat.c_str(), "thumbnail", 9) == 0) {
                runtime->pauseApplication();
            }
        }

        // The pass still paints after an exit, as the game's does.
        if (!m_paused && m_canvas != nullptr) {
            // Paused passes are counted but not painted, so the painter sees gaps: with passes 3
            // to 5 of 0 to 9 paused, it gets 0, 1, 2, 6 and so on, and repaints ends at 7 while
            // passes ends at 10.
            m_canvas->pass = log.passes;
            m_canvas->repaint();
            m_canvas->serviceRepaints();
            ++log.repaints;
        }
        ++log.passes;
    }
    log.swapsDuringLoop = screen::test::swaps() - swapsBefore;
    PPSImplementation::ReleasePPSMsgData(navigator, false);
}

}  // namespace testapp
