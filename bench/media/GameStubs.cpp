// What the media layer calls into the rest of the program: the benchmarks start no MIDlet and
// make only PCM effect players.
#include "media/RendererPlayers.h"
#include "runtime/program/MIDlet.h"

midp::MIDlet* implementation_getMIDlet() {
    return nullptr;
}

namespace midp {

Player* newRendererAudioPlayer(String*) {
    return nullptr;
}

Player* newVideoPlayer(String*) {
    return nullptr;
}

void* connectMediaRenderer() {
    return nullptr;
}

}  // namespace midp
