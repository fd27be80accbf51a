/*
 * Names the java.util.Vector class object; its newInstance creates nothing and returns null.
 */
#include "runtime/VectorSE.h"

#include "runtime/String.h"

namespace midp {

String* VectorClass::getName() {
    return new String("java.util.Vector");
}
Object* VectorClass::newInstance() {
    return nullptr;
}

}  // namespace midp
