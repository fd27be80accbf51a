// The players that play through the multimedia renderer, and its connection.
#include "media/RendererPlayers.h"

#include "media/PlayerIPhoneCoreAudio.h"
#include "media/PlayerIPhoneVideo.h"
#include "platform/mmr/Mmr.h"

namespace midp {

Player* newRendererAudioPlayer(String* path) {
    return new PlayerIPhoneCoreAudio(path);
}

Player* newVideoPlayer(String* path) {
    return new PlayerIPhoneVideo(path);
}

void* connectMediaRenderer() {
    return platform::mmr::mmr_connect(nullptr);
}

}  // namespace midp
