/*
 * Gives the boxed value its class descriptor, newly allocated on each getClass() call.
 */
#include "runtime/lang/Long.h"

#include "runtime/lang/String.h"

namespace midp {

MIDP_DEFINE_CLASS_DESCRIPTOR(Long, "java.lang.Long", nullptr)

Class* Long::getClass() {
    return new LongClass();
}

}  // namespace midp
