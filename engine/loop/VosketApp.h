#pragma once

#include "runtime/program/MIDlet.h"

class AppEngine;
namespace midp {
class Display;
}

MIDP_DECLARE_CLASS_DESCRIPTOR(VosketApp);

// The game's one MIDlet: it makes the engine, starts it on the first startApp (which runs the
// frame loop until the game exits), pauses and resumes it, and shuts it down.
class VosketApp : public midp::MIDlet {
public:
    VosketApp();
    ~VosketApp() override;

    midp::Class* getClass() override;
    // Ends the engine, waits for its frame loop's thread object and lets the engine go; then the
    // display, and the runtime is told the MIDlet is gone.
    void destroyApp(bool unconditional) override;
    void pauseApp() override;
    // The first call runs the start-up and then the frame loop, returning when the game exits;
    // later calls (the runtime's resume, also from inside the loop) resume a paused game.
    void startApp() override;

    AppEngine* getEngine() const { return m_engine; }

private:
    // What destroyApp and the destructor share.
    void release();

    bool m_started = false;
    AppEngine* m_engine = nullptr;       // counted
    midp::Display* m_display = nullptr;  // counted
};
