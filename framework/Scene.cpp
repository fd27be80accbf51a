// The scene base: its class descriptor, the interface sounds and the key test.
#include "framework/Scene.h"

#include "framework/QuadEngine.h"
#include "framework/SceneEngine.h"
#include "media/MediaManager.h"
#include "runtime/lang/String.h"

// Holds what the scenes share: slider geometry, interface sounds and a key test. The constructor
// scales the sliders once, so a 480 x 320 canvas gives x 203 to 343 and band edges 224, 262 and
// 300; mid and bottom are computed from top and bar height, which must stay declared before them.
// The public sound calls all go through playInterfaceSound.
MIDP_DEFINE_CLASS_DESCRIPTOR(Scene, "game.Scene", nullptr)

Scene::Scene(AppEngine* engine)
    : m_engine(engine),
      m_volumeLeft(framework::engineCanvasWidth() * 203 / 480),
      m_volumeRight(framework::engineCanvasWidth() * 343 / 480),
      m_volumeBarHeight(framework::engineCanvasHeight() * 38 / 320),
      m_volumeTop(framework::engineCanvasHeight() * 224 / 320),
      m_volumeMid(m_volumeTop + m_volumeBarHeight),
      m_volumeBottom(m_volumeTop + 2 * m_volumeBarHeight) {}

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
    // Before the engine has started there is no manager, and the sound is dropped, not queued.
    if (media == nullptr) return;
    // Stopped first, so that a sound still playing restarts from its beginning.
    media->stopMedia(SOUND_GROUP, soundId);
    media->playMedia(SOUND_GROUP, soundId, SOUND_VOLUME);
}

bool Scene::checkKeys(int keys, int commands, int keyMask, int commandMask) {
    if ((keys & keyMask) == 0 && (commands & commandMask) == 0) return false;
    // Only the engine's state is cleared: the caller's keys and commands keep their bits, so a
    // second call with the same arguments matches again.
    framework::engineClearCommandKeys(m_engine);
    framework::engineClearKeyBit(m_engine, keyMask);
    return true;
}
