#include "runtime/lang/RuntimeClass.h"

#include "runtime/lang/String.h"

namespace midp {

String* RuntimeClass::getName() {
    return new String("java.lang.Runtime");
}
Object* RuntimeClass::newInstance() {
    return nullptr;
}

}  // namespace midp
