// The scene base: its class descriptor, the interface sounds and the key test.
#include "framework/Scene.h"

#include "framework/SceneEngine.h"
#include "media/MediaManager.h"
#include "runtime/lang/String.h"

MIDP_DEFINE_CLASS_DESCRIPTOR(Scene, "game.Scene", nullptr)

Scene::Scene(AppEngine* engine) : m_engine(engine) {}

midp::Class* Scene::getClass() {
    return new SceneClass();
}

void Scene::playSoundSelect() {
    playInterfaceSound(SOUND_SELECT);
}

void Scene::playSoundBack() {
    playInterfaceSound(SOUND_BACK);
}

void Scene::playSoundToggle() {
    playInterfaceSound(SOUND_TOGGLE);
}

void Scene::playSoundNavigate() {
    playInterfaceSound(SOUND_NAVIGATE);
}

void Scene::playInterfaceSound(int soundId) {
    MediaManager* media = framework::engineMediaManager(m_engine);
    if (media == nullptr) return;
    // Stopped first, so that a sound still playing restarts from its beginning.
    media->stopMedia(SOUND_GROUP, soundId);
    media->playMedia(SOUND_GROUP, soundId, SOUND_VOLUME);
}

bool Scene::checkKeys(int keys, int commands, int keyMask, int commandMask) {
    if ((keys & keyMask) == 0 && (commands & commandMask) == 0) return false;
    framework::engineClearCommandKeys(m_engine);
    framework::engineClearKeyBit(m_engine, keyMask);
    return true;
}
