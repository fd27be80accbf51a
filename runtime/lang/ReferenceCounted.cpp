/*
 * Backs the intrusive count with null-tolerant helpers and supplies raw byte storage.
 */
#include "runtime/lang/ReferenceCounted.h"

#include <new>

namespace midp {

void INCREF(ReferenceCounted* object) {
    if (object) object->_incRef();
}

bool DECREF(ReferenceCounted* object) {
    if (!object || !object->_decRef()) return false;
    delete object;
    return true;
}

void* __raw_alloc(size_t size) {
    // nothrow turns a refused size into null instead of an exception.
    return new (std::nothrow) unsigned char[size];
}

void __raw_dealloc(void* p) {
    delete[] static_cast<unsigned char*>(p);
}

}  // namespace midp
