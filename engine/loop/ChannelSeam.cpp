// What the sound manager asks of the engine after the audio device refused it a channel: the
// free-channel probe, the engine's record of what the device offers, and the channel popup. The
// sound manager calls these on the main thread only (from the update's per-frame check).

#include "engine/loop/AppEngine.h"
#include "framework/Scene.h"
#include "media/ChannelProbe.h"

namespace media {

int GetDeviceAvailableChannelCount(int count) {
    return AppEngine::GetDeviceAvailableChannelCount(count);
}

void setDeviceChannelCount(int count) {
    if (AppEngine* engine = AppEngine::getCanvas()) engine->setAvailableChannels(count);
}

void showChannelPopup() {
    AppEngine* engine = AppEngine::getCanvas();
    Scene* scene = engine != nullptr ? engine->getCurrentScene() : nullptr;
    // A popup already up stays as it is: opening it again would restart its box for every sound
    // a loading thread is refused while it shows.
    if (scene != nullptr && scene->getPopupKind() != Scene::POPUP_CHANNELS)
        scene->showPopup(Scene::POPUP_CHANNELS);
}

}  // namespace media
