// The test version of the game's MIDlet factory: it forwards to the hook a program installed.

#include "tests/support/GameStubs.h"

#include <atomic>

#include "runtime/lang/RuntimeIPhone.h"
#include "runtime/program/MIDlet.h"

namespace gamestubs {

namespace {

// Constant-initialised, so a hook installed from another file's static initialiser is kept; the
// runtime reads it on its own threads.
std::atomic<MIDletMaker> midletMaker{nullptr};

}  // namespace

void setMIDletMaker(MIDletMaker maker) {
    midletMaker.store(maker, std::memory_order_release);
}

}  // namespace gamestubs

midp::MIDlet* implementation_getMIDlet() {
    gamestubs::MIDletMaker maker = gamestubs::midletMaker.load(std::memory_order_acquire);
    return maker != nullptr ? maker() : nullptr;
}
