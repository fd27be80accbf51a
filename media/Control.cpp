/*
 * Describes the Control base at run time; its descriptor creates no instances, so newInstance
 * returns null.
 */
#include "media/Control.h"

#include "runtime/lang/String.h"

namespace midp {

String* ControlClass::getName() {
    return new String("javax.microedition.media.Control");
}

Object* ControlClass::newInstance() {
    return nullptr;
}

Class* Control::getClass() {
    return new ControlClass();
}

}  // namespace midp
