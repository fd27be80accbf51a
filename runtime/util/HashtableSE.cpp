#include "runtime/util/HashtableSE.h"

#include "runtime/lang/String.h"

namespace midp {

String* HashtableClass::getName() {
    return new String("java.util.Hashtable");
}
Object* HashtableClass::newInstance() {
    return nullptr;
}

}  // namespace midp
