#pragma once

namespace midp {

// The audio lock: the runtime and the positional player bracket their work with these. They take
// no lock; the state they bracket is guarded where it lives.
void aquireBusyLock();
void aquireSpinLock();
void releaseLock();

}  // namespace midp
