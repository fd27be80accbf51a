/*
 * Defines the one runtime class descriptor shared by vectors of every element type.
 */
#include "runtime/util/VectorSE.h"

#include "runtime/lang/String.h"

namespace midp {

MIDP_DEFINE_CLASS_DESCRIPTOR(Vector, "java.util.Vector", nullptr)

}  // namespace midp
