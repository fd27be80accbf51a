/*
 * Defines the one class descriptor shared by every instantiation of the template.
 */
#include "runtime/util/HashtableSE.h"

#include "runtime/lang/String.h"

namespace midp {

MIDP_DEFINE_CLASS_DESCRIPTOR(Hashtable, "java.util.Hashtable", nullptr)

}  // namespace midp
