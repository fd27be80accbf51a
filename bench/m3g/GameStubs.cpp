// What the runtime calls up into the game: the 3D benchmarks start no MIDlet and play no media.

#include "runtime/MIDlet.h"
#include "runtime/RuntimeIPhone.h"

midp::MIDlet* implementation_getMIDlet() {
    return nullptr;
}

void midp::updateMediaPlayers() {}
