/*
 * Names the java.util.Hashtable class object; its newInstance creates nothing and returns null.
 */
#include "runtime/HashtableSE.h"

#include "runtime/String.h"

namespace midp {

String* HashtableClass::getName() {
    return new String("java.util.Hashtable");
}
Object* HashtableClass::newInstance() {
    return nullptr;
}

}  // namespace midp
