// The game's MIDlet, and the MIDlet and the canvas the runtime asks the game for.

#include "engine/loop/VosketApp.h"

#include "engine/loop/AppEngine.h"
#include "runtime/device/WebView.h"
#include "runtime/lang/Runtime.h"
#include "runtime/lang/String.h"
#include "runtime/lcdui/Display.h"

MIDP_DEFINE_CLASS_DESCRIPTOR(VosketApp, "game.VosketApp", nullptr)

midp::MIDlet* implementation_getMIDlet() {
    return new VosketApp();
}

// The canvas the runtime's browser task shows its web view over.
midp::Displayable* implementation_getCanvas() {
    return AppEngine::getCanvas();
}

VosketApp::VosketApp() {
    AppEngine::createAppEngine(this);
    midp::assignRef(m_engine, AppEngine::getCanvas());
}

VosketApp::~VosketApp() {
    release();
}

midp::Class* VosketApp::getClass() {
    return new VosketAppClass();
}

void VosketApp::startApp() {
    midp::assignRef(m_display, midp::Display::getDisplay(this));
    m_engine->setFullScreenMode(true);
    if (m_display != nullptr && m_display->getCurrent() == nullptr) m_display->setCurrent(m_engine);
    if (!m_started) {
        m_started = true;
        m_engine->isFirstLaunch();
        AppEngine::timerBegin("AppEngine::start");
        const bool started = m_engine->start();
        AppEngine::timerEnd("AppEngine::start");
        if (!started) {
            // A data table was refused (its loader printed the line): the game cannot run.
            midp::Runtime::getRuntime()->setExitStatus(1);
            return;
        }
        m_engine->startThread();
    }
    if (m_engine->isPaused()) {
        m_engine->resumeGame();
        m_engine->startThread();
    }
}

void VosketApp::pauseApp() {
    if (m_engine != nullptr) m_engine->pauseGame();
}

void VosketApp::destroyApp(bool) {
    release();
    notifyDestroyed();
}

void VosketApp::release() {
    if (m_engine != nullptr) {
        m_engine->end();
        // The loop's thread object holds the engine; it has returned by now and is let go here.
        m_engine->stopThread();
        midp::assignRef(m_engine, static_cast<AppEngine*>(nullptr));
    }
    if (m_display != nullptr) {
        m_display->setCurrent(nullptr);
        midp::assignRef(m_display, static_cast<midp::Display*>(nullptr));
    }
}
