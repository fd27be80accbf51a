/*
 * Keeps the MIDlet's reference to its display and passes its request to end to the Runtime, which
 * may delete it before the call returns.
 */
#include "runtime/program/MIDlet.h"

#include "runtime/lang/Runtime.h"
#include "runtime/lang/String.h"
#include "runtime/lcdui/Display.h"

namespace midp {

MIDP_DEFINE_CLASS_DESCRIPTOR(MIDlet, "javax.microedition.midlet.MIDlet", nullptr)

MIDlet::~MIDlet() {
    releaseRef(m_display);
}

Class* MIDlet::getClass() {
    return new MIDletClass();
}

void MIDlet::setDisplay(Display* display) {
    assignRef(m_display, display);
}

void MIDlet::notifyDestroyed() {
    Runtime::getRuntime()->destroyMIDlet(this);
}

}  // namespace midp
