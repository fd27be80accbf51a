// The engine's frame of logic, its paint, and the switch between the front end and the race.

#include <cstdio>
#include <string>

#include "engine/loop/AppEngine.h"
#include "engine/loop/SceneMakers.h"
#include "framework/Scene.h"
#include "media/JukeboxBGM.h"
#include "media/Manager.h"
#include "media/MediaManager.h"
#include "platform/screen/Screen.h"
#include "runtime/program/Program.h"
#include "sdk/SDKUtils.h"

namespace {

// The soft keys' quad animations, advanced every frame whether or not a scene exists.
constexpr int SOFT_KEY_ANIMS[] = {102, 104, 106, 108, 110};
// The loading screen's quad group.
constexpr int LOADING_SCREEN_GROUP = 77;
// Scope of the engine's own quads (soft keys and the other engine-level quads).
constexpr int ENGINE_QUAD_SCOPE = 2;
// While the scene shows its popup, the free channels are probed this often (ms).
constexpr int CHANNEL_PROBE_INTERVAL = 1000;

void reportState(const std::string& text) {
    if (midp::programOptions().traceStates) {
        std::printf("%s\n", text.c_str());
        std::fflush(stdout);
    }
    platform::screen::reportState(text);
}

}  // namespace

void AppEngine::reportSceneState(const char* scene, int state) {
    reportState(std::string(scene) + " " + std::to_string(state));
}

void AppEngine::changeScene(int id, int arg) {
    m_requestedScene = id;
    m_requestedSceneArg = arg;
}

void AppEngine::performChangeScene(int id, int arg) {
    if (id != SCENE_MENU && id != SCENE_GAME) {
        std::printf("AppEngine: no scene %d; the current scene stays\n", id);
        return;
    }
    if (m_scene != nullptr) {
        m_scene->end();
        midp::assignRef(m_scene, static_cast<Scene*>(nullptr));
    }
    stopFade();
    m_sceneId = id;
    Scene* scene = id == SCENE_MENU ? makeSceneMenu(this) : makeSceneGame(this, m_anim3D);
    midp::assignRef(m_scene, scene);
    if (m_scene == nullptr) {
        std::printf("AppEngine: scene %d could not be made\n", id);
        m_sceneId = -1;
        return;
    }
    reportState(id == SCENE_MENU ? "menu start" : "race start");
    m_scene->start(arg);
    clearKeysPressedDown();
    clearCommandKeys();
    repaint();
}

void AppEngine::update(int dt) {
    if (m_videoReplayPending) playVideo(m_videoResourceId);
    if (m_jukebox != nullptr) m_jukebox->update();
    midp::Manager::update();
    // A channel a loading or music thread was refused is probed for, and its popup shown, here on
    // the main thread.
    if (m_mediaManager != nullptr) m_mediaManager->checkRefusedChannel();
    if (dt > MAX_FRAME_TIME) dt = MAX_FRAME_TIME;
    updateSoftKeys(dt);
    if (m_requestedScene != -1) {
        const int id = m_requestedScene;
        const int arg = m_requestedSceneArg;
        m_requestedScene = -1;
        m_requestedSceneArg = -1;
        performChangeScene(id, arg);
    }
    if (m_scene != nullptr) {
        if (m_scene->getPopupKind() != Scene::POPUP_NONE) {
            // The popup freezes the scene: no fade step, keys, touches or scene update, and the
            // soft-key animations wait too. Once a second the channels are probed again; the popup
            // goes when every channel the game may need is free (the sound stays as it was).
            m_scene->updatePopup(dt);
            if (m_channelProbeTimer >= CHANNEL_PROBE_INTERVAL) {
                const int needed = getChannelsNeeded();
                m_availableChannels = GetDeviceAvailableChannelCount(needed);
                if (m_availableChannels >= needed) m_scene->hidePopup();
                m_channelProbeTimer = 0;
            }
            m_channelProbeTimer += dt;
            return;
        }
        updateFade(dt);
        m_scene->processKeys(m_keysHeld, m_keyCommands);
        processPointerEvents();
        m_scene->update(dt);
    }
    for (int anim : SOFT_KEY_ANIMS) m_quads.updateAnim(anim, dt);
}

void AppEngine::paint(midp::Graphics* g) {
    SDKUtils::setGraphics(g);
    m_quads.clearDrawnScopes();  // what this paint draws is what the screen shows (DrawnPlaces.cpp)
    if (isRunning() && m_scene != nullptr) {
        m_scene->render(g);
        if (m_scene->getPopupKind() != Scene::POPUP_NONE) m_scene->renderPopup(g);
    }
    if (m_fadeLevel < FADE_CLEAR) renderFade(g);
    m_quads.render(g, ENGINE_QUAD_SCOPE);
    m_painting.store(false, std::memory_order_release);
}

void AppEngine::doneLoading() {
    m_quads.setGroupVisible(LOADING_SCREEN_GROUP, false);
}
