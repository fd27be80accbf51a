// The two on-screen soft keys: the command table, sliding keys in and out, the tap test with its
// flash and click, and the story-message key set.
//
// Each command has its own key (quad meshes in the engine's group 17) with a slide animation
// (keyframe 0 out, keyframe 1 in) and a flash animation. A tapped key flashes; while it does, that
// side keeps its look even when the scene changes its command, and swaps when the flash ends.
#include "engine/loop/AppEngine.h"
#include "framework/AnimPlayerQuad.h"
#include "framework/Scene.h"
#include "media/MediaManager.h"

namespace {

struct CommandRow {
    int command;
    int mesh;
    int slide;
    int flash;
    int sfx;
};

constexpr CommandRow COMMANDS[] = {
    {AppEngine::COMMAND_BACK, 383, 102, 103, Scene::SOUND_BACK},
    {AppEngine::COMMAND_ACCEPT, 387, 104, 105, Scene::SOUND_SELECT},
    {AppEngine::COMMAND_MAP_BACK, 391, 106, 107, Scene::SOUND_BACK},
    {AppEngine::COMMAND_PURCHASE, 395, 108, 109, Scene::SOUND_SELECT},
    {AppEngine::COMMAND_LEADERBOARD, 399, 110, 105, Scene::SOUND_SELECT},
};

const CommandRow* findCommand(int command) {
    for (const CommandRow& row : COMMANDS) {
        if (row.command == command) return &row;
    }
    return nullptr;
}

// The pixels around a key's mesh that still count as a tap on it.
constexpr int TAP_MARGIN = 15;

}  // namespace

int AppEngine::getCommandMeshId(int command) {
    const CommandRow* row = findCommand(command);
    return row ? row->mesh : -1;
}

int AppEngine::getCommandAnimId(int command) {
    const CommandRow* row = findCommand(command);
    return row ? row->slide : -1;
}

int AppEngine::getCommandFlashId(int command) {
    const CommandRow* row = findCommand(command);
    return row ? row->flash : -1;
}

int AppEngine::getCommandSfxId(int command) {
    const CommandRow* row = findCommand(command);
    return row ? row->sfx : -1;
}

void AppEngine::setSoftKeys(int left, int right) {
    if (m_scene && m_scene->getPopupKind() == Scene::POPUP_NONE) {
        m_popupSoftKeyLeft = left;
        m_popupSoftKeyRight = right;
    }
    m_softKeyLeftRequest = left;
    m_softKeyRightRequest = right;
    setRealSoftKeys();
}

void AppEngine::setSMSKeys() {
    m_smsKeys = true;
    setRealSoftKeys();
}

void AppEngine::unsetSMSKeys() {
    m_smsKeys = false;
    setRealSoftKeys();
}

void AppEngine::slideSoftKey(int command, int keyframe) {
    const int anim = getCommandAnimId(command);
    if (anim != -1) m_quads.playAnimTo(anim, keyframe);
}

void AppEngine::setRealSoftKeys() {
    const int left = m_smsKeys ? 0 : m_softKeyLeftRequest;
    const int right = m_smsKeys ? COMMAND_ACCEPT : m_softKeyRightRequest;
    if (m_softKeyLeftFlash == 0) slideSoftKey(m_softKeyLeft, 0);
    if (m_softKeyRightFlash == 0) slideSoftKey(m_softKeyRight, 0);
    m_softKeyLeft = left;
    m_softKeyRight = right;
    if (m_softKeyLeftFlash == 0) slideSoftKey(left, 1);
    if (m_softKeyRightFlash == 0) slideSoftKey(right, 1);
}

bool AppEngine::isSoftKeysAnimating() const {
    for (const CommandRow& row : COMMANDS) {
        const AnimPlayerQuad* slide = m_quads.getAnim(row.slide);
        if (slide && slide->m_playing) return true;
    }
    return false;
}

int AppEngine::tapSoftKey(int command, int& flash, int x, int y, bool& hit) {
    const CommandRow* row = findCommand(command);
    hit = row && m_quads.isPointWithinMesh(row->mesh, x, y, TAP_MARGIN, TAP_MARGIN);
    if (!hit) return 0;
    const AnimPlayerQuad* player = m_quads.getAnim(row->flash);
    if (player && player->m_playing) return 0;
    m_quads.playAnim(row->flash, QuadEffectManager::QUAD_PLAY_RESTART);
    if (m_mediaManager) {
        m_mediaManager->stopMedia(Scene::SOUND_GROUP, row->sfx);
        m_mediaManager->playMedia(Scene::SOUND_GROUP, row->sfx, Scene::SOUND_VOLUME);
    }
    flash = command;
    return command;
}

int AppEngine::getSoftKeyCommandIDAt(int x, int y) {
    if (isSoftKeysAnimating()) return 0;
    bool hit = false;
    const int left = tapSoftKey(m_softKeyLeft, m_softKeyLeftFlash, x, y, hit);
    if (hit) return left;
    return tapSoftKey(m_softKeyRight, m_softKeyRightFlash, x, y, hit);
}

void AppEngine::finishSoftKeyFlash(int& flash, int shown, int dt) {
    if (flash == 0) return;
    const int anim = getCommandFlashId(flash);
    m_quads.updateAnim(anim, dt);
    const AnimPlayerQuad* player = m_quads.getAnim(anim);
    if (player && player->m_playing) return;
    if (flash != shown) {
        slideSoftKey(flash, 0);
        slideSoftKey(shown, 1);
    }
    flash = 0;
}

void AppEngine::updateSoftKeys(int dt) {
    finishSoftKeyFlash(m_softKeyLeftFlash, m_softKeyLeft, dt);
    finishSoftKeyFlash(m_softKeyRightFlash, m_softKeyRight, dt);
}
