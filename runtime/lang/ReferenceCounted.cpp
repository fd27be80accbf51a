#include "runtime/lang/ReferenceCounted.h"

namespace midp {

void INCREF(ReferenceCounted* object) {
    if (object) object->_incRef();
}

bool DECREF(ReferenceCounted* object) {
    if (!object || !object->_decRef()) return false;
    delete object;
    return true;
}

void* __raw_alloc(unsigned int size) {
    return new unsigned char[size];
}

void __raw_dealloc(void* p) {
    delete[] static_cast<unsigned char*>(p);
}

}  // namespace midp
