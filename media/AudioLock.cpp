/*
 * Empty bodies: bracketing work with these calls excludes no other thread.
 */
#include "media/AudioLock.h"

namespace midp {

void aquireBusyLock() {}

void aquireSpinLock() {}

void releaseLock() {}

}  // namespace midp
