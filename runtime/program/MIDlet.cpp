#include "runtime/program/MIDlet.h"

#include "runtime/lcdui/Display.h"
#include "runtime/lang/Runtime.h"
#include "runtime/lang/String.h"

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
