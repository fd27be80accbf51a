/*
 * Derives the default hash from where the object lives in memory.
 */
#include "runtime/lang/Object.h"

#include <cstdint>

namespace midp {

int Object::hashCode() const {
    return static_cast<int>(reinterpret_cast<std::uintptr_t>(this));
}

}  // namespace midp
