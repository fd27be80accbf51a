// The music and video players the media layer makes, in the small form its tests use: renderer
// players that only record which kind was made.
#include "RendererStubs.h"

#include "media/RendererPlayers.h"
#include "runtime/lang/String.h"

namespace midp {

Player* newRendererAudioPlayer(String* path) {
    return new mediatest::RecordingPlayer("renderer audio", path);
}

Player* newVideoPlayer(String* path) {
    return new mediatest::RecordingPlayer("video", path);
}

void* connectMediaRenderer() {
    static int connection;
    return &connection;
}

}  // namespace midp
