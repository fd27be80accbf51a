// What the media layer calls into the rest of the program, in the small forms its tests use: no
// MIDlet, and renderer players that only record which kind was made.
#include "GameStubs.h"

#include "media/RendererPlayers.h"
#include "runtime/lang/String.h"
#include "runtime/program/MIDlet.h"

midp::MIDlet* implementation_getMIDlet() {
    return nullptr;
}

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
