// The music and video players the media layer makes: the benchmarks make only PCM effect players.
#include "media/RendererPlayers.h"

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
