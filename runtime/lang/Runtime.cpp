#include "runtime/lang/Runtime.h"

#include <atomic>
#include <cstdio>

#include "runtime/device/AccelerometerIPhone.h"
#include "runtime/device/EAGLView.h"
#include "runtime/lang/RuntimeIPhone.h"
#include "runtime/lang/System.h"
#include "runtime/lcdui/Display.h"
#include "runtime/lcdui/DisplayIPhone.h"
#include "runtime/lcdui/Displayable.h"
#include "runtime/program/MIDlet.h"
#include "runtime/program/Program.h"

namespace midp {

namespace {

// The singleton. It holds no reference of its own: the start-up path holds the one reference,
// and the destructor forgets the singleton once the runtime has shut down. Made and forgotten on
// the main thread; other threads (the media players) may read it meanwhile.
std::atomic<Runtime*> s_runtime{nullptr};

constexpr float kAccelerometerFilterFactor = 0.95f;
constexpr long kTimerDelay = 100;
constexpr long kTimerPeriod = 100;

}  // namespace

Runtime* Runtime::getRuntime() {
    Runtime* runtime = s_runtime.load(std::memory_order_acquire);
    if (runtime == nullptr) {
        runtime = new RuntimeIPhone();
        s_runtime.store(runtime, std::memory_order_release);
        Timer::setRegistry(runtime);
    }
    return runtime;
}

Runtime::Runtime() = default;

Runtime::~Runtime() {
    System::println("~Runtime");
    while (getCurrentMIDlet() != nullptr) destroyMIDlet(true);

    // The timers are cancelled outside the registry: a local copy keeps them alive meanwhile.
    VectorSE<Timer> timers(m_timers.size() > 0 ? m_timers.size() : 1);
    for (int i = 0; i < m_timers.size(); ++i) timers.addElement(m_timers.elementAt(i));
    while (m_timers.size() > 0) m_timers.removeElement(m_timers.elementAt(0));
    for (int i = 0; i < timers.size(); ++i) timers.elementAt(i)->cancel();

    if (s_runtime.load(std::memory_order_acquire) == this) {
        Timer::setRegistry(nullptr);
        s_runtime.store(nullptr, std::memory_order_release);
    }
}

Class* Runtime::getClass() {
    return new RuntimeClass();
}

bool Runtime::eventLoop() {
    return m_midlets.size() > 0;
}

void Runtime::resumeApplication() {
    startMIDlet();
}

void Runtime::pauseApplication() {
    pauseMIDlet();
}

void Runtime::destroyApplication() {
    destroyMIDlet(true);
}

void Runtime::removeMIDlet(MIDlet* midlet) {
    m_midlets.removeElement(midlet);
}

bool Runtime::initialize() {
    // The window, its EGL context (current on this thread) and the display with its graphics.
    // Failures there are printed by the view.
    EAGLView::getStaticEAGLView();
    AccelerometerIPhone::getStaticAccelerometer()->setFilterFactor(kAccelerometerFilterFactor);
    Display* display = DisplayIPhone::getStaticDisplay();
    if (display == nullptr) {
        // The application cannot show anything (its canvas would have no display): stop here.
        std::fprintf(stderr, "Runtime: no display: the window or its OpenGL ES context could not be made\n");
        return false;
    }
    // The sound device opens once the window is there, before the application can play.
    openSoundOutput();

    MIDlet* midlet = implementation_getMIDlet();
    if (midlet == nullptr) {
        std::fprintf(stderr, "Runtime: the application made no MIDlet\n");
        return false;
    }
    setMIDlet(midlet, display);

    // The runtime's timer: registered (the registry holds the only reference), never run.
    auto* timer = new Timer();
    timer->schedule(new RuntimeTimerTask(), kTimerDelay, kTimerPeriod);

    // Runtime's own: the audio stays suspended until the first resume request.
    Runtime::resumeAudio();
    // Runs the application; returns when it ends.
    startMIDlet();
    return true;
}

void Runtime::setMIDlet(MIDlet* midlet, Display* display) {
    if (MIDlet* current = getCurrentMIDlet()) current->pauseApp();
    midlet->setDisplay(display);
    addMIDlet(midlet);
}

void Runtime::addMIDlet(MIDlet* midlet) {
    m_midlets.addElement(midlet);
}

MIDlet* Runtime::getCurrentMIDlet() const {
    return m_midlets.size() > 0 ? m_midlets.elementAt(m_midlets.size() - 1) : nullptr;
}

Displayable* Runtime::getCurrentDisplayable() const {
    MIDlet* midlet = getCurrentMIDlet();
    if (midlet == nullptr || midlet->getDisplay() == nullptr) return nullptr;
    return midlet->getDisplay()->getCurrent();
}

void Runtime::startMIDlet() {
    if (MIDlet* midlet = getCurrentMIDlet()) midlet->startApp();
}

void Runtime::pauseMIDlet() {
    if (MIDlet* midlet = getCurrentMIDlet()) midlet->pauseApp();
}

void Runtime::destroyMIDlet(bool unconditional) {
    MIDlet* midlet = getCurrentMIDlet();
    if (midlet == nullptr) return;
    INCREF(midlet);
    // The application's destroyApp usually removes the MIDlet itself (notifyDestroyed); the
    // removal below then finds nothing.
    midlet->destroyApp(unconditional);
    removeMIDlet(midlet);
    DECREF(midlet);
}

void Runtime::destroyMIDlet(MIDlet* midlet) {
    if (midlet != nullptr) removeMIDlet(midlet);
}

void Runtime::addTimer(Timer* timer) {
    m_timers.addElement(timer);
}

void Runtime::removeTimer(Timer* timer) {
    m_timers.removeElement(timer);
}

Runtime::PointerStatus* Runtime::getPointerStatus(int id) {
    return id == 1 || id == 2 ? &m_pointers[id] : &m_pointers[0];
}

void Runtime::pointerPressed(int x, int y, int id, int extra) {
    PointerStatus* status = getPointerStatus(id);
    status->pressed = 1;
    status->x = x;
    status->y = y;
    status->extra = extra;
    if (Displayable* current = getCurrentDisplayable()) current->pointerPressed(x, y, id, extra);
}

void Runtime::pointerDragged(int x, int y, int id) {
    PointerStatus* status = getPointerStatus(id);
    status->x = x;
    status->y = y;
    if (Displayable* current = getCurrentDisplayable()) current->pointerDragged(x, y, id);
}

void Runtime::pointerReleased(int x, int y, int id) {
    PointerStatus* status = getPointerStatus(id);
    status->pressed = 0;
    status->x = x;
    status->y = y;
    if (Displayable* current = getCurrentDisplayable()) current->pointerReleased(x, y, id);
}

void Runtime::keyPressed(int code) {
    if (Displayable* current = getCurrentDisplayable()) current->keyPressed(code);
}

void Runtime::keyReleased(int code) {
    if (Displayable* current = getCurrentDisplayable()) current->keyReleased(code);
}

}  // namespace midp
