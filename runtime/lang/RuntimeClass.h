#pragma once

#include "runtime/lang/Object.h"

namespace midp {

// The descriptor of the runtime singleton and its platform subclass ("java.lang.Runtime"; no
// instance can be made through it).
MIDP_DECLARE_CLASS_DESCRIPTOR(Runtime);

}  // namespace midp
