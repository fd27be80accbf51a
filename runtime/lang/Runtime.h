#pragma once

#include "runtime/lang/Object.h"
#include "runtime/lang/RuntimeClass.h"
#include "runtime/program/MIDlet.h"
#include "runtime/util/Timer.h"
#include "runtime/util/VectorSE.h"

namespace midp {

class Display;
class Displayable;

// The MIDlet runtime: the installed MIDlets (the last one is current), the registry of scheduled
// timers, the platform's pause and resume requests, and a status record per pointer.
//
// A process has one, made by the first getRuntime; the start-up path holds it while the game
// runs and its release shuts the runtime down (destroys the MIDlets, cancels the timers). It is
// the timers' registry from its creation to its destruction. Everything here runs on the main
// thread.
class Runtime : public Object, public TimerRegistry {
public:
    struct PointerStatus {
        int pressed = 0;  // 1 while pressed
        int x = 0;
        int y = 0;
        int extra = 0;  // the extra value of the last press
    };

    // The singleton (a RuntimeIPhone, reference count 0 when new).
    static Runtime* getRuntime();

    Runtime();
    ~Runtime() override;
    Runtime(const Runtime&) = delete;
    Runtime& operator=(const Runtime&) = delete;

    Class* getClass() override;
    virtual long freeMemory() = 0;
    virtual long totalMemory() = 0;
    // True while a MIDlet is installed.
    virtual bool eventLoop();
    // TimerRegistry: scheduleTimer (two forms) and scheduleTimerAtFixedRate, for the platform.
    virtual void resumeApplication();
    virtual void pauseApplication();
    virtual void destroyApplication();
    // Removes the first entry equal to `midlet` and releases it; an absent one changes nothing.
    virtual void removeMIDlet(MIDlet* midlet);
    // Nothing here; the platform runtime resumes its audio.
    virtual void resumeAudio() {}

    // Start-up: the window and its EGL context with the display, the accelerometer, the
    // application's MIDlet on the display, the runtime's timer, then the MIDlet's start, which
    // runs the application until it ends. False, after printing why, when there is no display to
    // run the application on (nothing is started then).
    bool initialize();
    // The status the program ends with once the application has run: 0 unless the application
    // set another (for example when its data cannot be loaded).
    void setExitStatus(int status) { m_exitStatus = status; }
    int getExitStatus() const { return m_exitStatus; }

    // Installs `midlet` with `display` as the current MIDlet (a current one is paused first).
    void setMIDlet(MIDlet* midlet, Display* display);
    void addMIDlet(MIDlet* midlet);
    MIDlet* getCurrentMIDlet() const;
    int getMIDletCount() const { return m_midlets.size(); }
    // The current MIDlet's display's current displayable, or null.
    Displayable* getCurrentDisplayable() const;
    void startMIDlet();
    void pauseMIDlet();
    // Destroys the current MIDlet: its destroyApp, then its removal; nothing without one.
    void destroyMIDlet(bool unconditional);
    void destroyMIDlet(MIDlet* midlet);

    void addTimer(Timer* timer);
    void removeTimer(Timer* timer);
    int getTimerCount() const { return m_timers.size(); }
    Timer* getTimer(int index) const { return m_timers.elementAt(index); }

    // The record of pointer 1 or 2, of pointer 0 for any other id.
    PointerStatus* getPointerStatus(int id);
    // Update the pointer's record, then pass the event to the current displayable (if any).
    void pointerPressed(int x, int y, int id, int extra);
    void pointerDragged(int x, int y, int id);
    void pointerReleased(int x, int y, int id);
    void keyPressed(int code);
    void keyReleased(int code);

private:
    VectorSE<Timer> m_timers{10, 10};
    PointerStatus m_pointers[3];
    VectorSE<MIDlet> m_midlets{10, 10};
    int m_exitStatus = 0;
};

}  // namespace midp
