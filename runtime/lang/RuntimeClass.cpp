/*
 * Names the runtime's descriptor and makes its newInstance return null.
 */
#include "runtime/lang/RuntimeClass.h"

#include "runtime/lang/String.h"

namespace midp {

MIDP_DEFINE_CLASS_DESCRIPTOR(Runtime, "java.lang.Runtime", nullptr)

}  // namespace midp
