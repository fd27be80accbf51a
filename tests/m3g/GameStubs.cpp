// What the runtime calls up into the game: the 3D tests start no MIDlet and play no media.

#include "runtime/program/MIDlet.h"
#include "runtime/lang/RuntimeIPhone.h"

midp::MIDlet* implementation_getMIDlet() {
    return nullptr;
}

void midp::updateMediaPlayers() {}
