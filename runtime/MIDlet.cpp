/*
 * Names the MIDlet class and holds a MIDlet's reference to its display, replaced through assignRef
 * and released on destruction. Ending a MIDlet is passed on to the Runtime.
 */
#include "runtime/MIDlet.h"

#include "runtime/Display.h"
#include "runtime/Runtime.h"
#include "runtime/String.h"

namespace midp {

String* MIDletClass::getName() {
    return new String("javax.microedition.midlet.MIDlet");
}
Object* MIDletClass::newInstance() {
    return nullptr;
}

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
