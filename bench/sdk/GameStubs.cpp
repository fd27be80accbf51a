// What the runtime calls up into the game: the text benchmarks start no MIDlet and play no media.

#include "runtime/lang/RuntimeIPhone.h"
#include "runtime/program/MIDlet.h"

midp::MIDlet* implementation_getMIDlet() {
    return nullptr;
}

void midp::updateMediaPlayers() {}
