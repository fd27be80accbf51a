#include "runtime/lang/Long.h"

#include "runtime/lang/String.h"

namespace midp {

String* LongClass::getName() {
    return new String("java.lang.Long");
}
Object* LongClass::newInstance() {
    return nullptr;
}

Class* Long::getClass() {
    return new LongClass();
}

}  // namespace midp
