#pragma once

#include "runtime/lang/Object.h"

namespace midp {

MIDP_DECLARE_CLASS_DESCRIPTOR(MIDlet);

class Display;

// An application in the MIDP life cycle. The runtime starts it (startApp, also on every resume
// request), pauses it and destroys it; it holds the display it was installed with.
class MIDlet : public Object {
public:
    MIDlet() = default;
    ~MIDlet() override;
    MIDlet(const MIDlet&) = delete;
    MIDlet& operator=(const MIDlet&) = delete;

    Class* getClass() override;
    virtual void destroyApp(bool unconditional) = 0;
    virtual void pauseApp() = 0;
    virtual void startApp() = 0;

    Display* getDisplay() const { return m_display; }
    void setDisplay(Display* display);
    // Asks the runtime to remove this MIDlet (which may delete it).
    void notifyDestroyed();
    void notifyPaused() {}
    void resumeRequest() {}

private:
    Display* m_display = nullptr;
};

}  // namespace midp

// The application's MIDlet, new (reference count 0). The application defines it; the runtime
// asks for it once, at start-up.
midp::MIDlet* implementation_getMIDlet();
