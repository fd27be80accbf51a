#include "runtime/util/VectorSE.h"

#include "runtime/lang/String.h"

namespace midp {

String* VectorClass::getName() {
    return new String("java.util.Vector");
}
Object* VectorClass::newInstance() {
    return nullptr;
}

}  // namespace midp
