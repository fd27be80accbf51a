// The screens before the first menu: the logo with its start-up checks (language notice, free
// storage, free sound channels), the intro during which the menu loads, the storage-error screen
// and the resume prompt on black; and the reserved screens no path enters.
#include <atomic>

#include "engine/loop/AppEngine.h"
#include "framework/AnimPlayerQuad.h"
#include "framework/AnimationManager.h"
#include "framework/FlashingEffects.h"
#include "framework/QuadEffectManager.h"
#include "framework/QuadEngine.h"
#include "frontend/SceneMenu.h"
#include "frontend/StorageCheck.h"
#include "runtime/lcdui/Graphics.h"

namespace {

// Checks made once per process: a front end built again after a race does not repeat them. The
// language notice is cleared only when it is shown, so it is looked at every logo frame until then.
std::atomic<bool> shouldCheckLanguage{true};
std::atomic<bool> shouldCheckSoundChannel{true};

// The display window filled with opaque black.
void fillBlack(midp::Graphics* g) {
    if (g == nullptr) return;
    g->setColor(0);
    g->fillRect(0, 0, framework::engineCanvasWidth(), framework::engineCanvasHeight());
}

}  // namespace

void SceneMenu::FlashingEffectsDeleter::operator()(FlashingEffects* effects) const {
    delete effects;
}

void SceneMenu::resetStartupChecks() {
    shouldCheckLanguage.store(true);
    shouldCheckSoundChannel.store(true);
}

// ---- the logo

void SceneMenu::initStateZQLogo() {
    m_engine->startFadeIn();
    m_logoKorean = m_engine->getOSLanguage() == AppEngine::LANGUAGE_KOREAN;
    AnimationManager::loadImage(m_engine->getResourceManager(), logoImage());
}

void SceneMenu::updateZQLogo(int) {
    switch (m_statePhase) {
        case PHASE_ENTERING:
            if (AppEngine::fadeColourReached()) {
                stateActive();
                m_engine->setSplashShowing(false);
            }
            return;
        case PHASE_ACTIVE:
            break;
        case PHASE_LEAVING:
            if (AppEngine::fadeColourReached()) {
                AnimationManager::unloadImage(logoImage());
                stateTransitionIn();
            }
            return;
        default:
            return;
    }
    if (m_stateTime < LOGO_MIN_MS) return;

    // Offer the system's language while no car is owned; the window takes the frames until answered.
    if (shouldCheckLanguage.load() && m_engine->rmsGetActiveCarIndex() == -1 &&
        m_engine->getMessageOnOSLanguage() != -1) {
        shouldCheckLanguage.store(false);
        confirm(CONFIRM_LANGUAGE);
        return;
    }
    // Too little storage stops the game on the error screen, without loading.
    if (storagecheck::checkFreeStorage() == storagecheck::Outcome::TooLittle) {
        stateTransitionFade(STATE_FILE_SAVE_ERROR);
        return;
    }
    // Too few free sound channels: the engine's popup covers the logo, probes again every second
    // and goes once enough are free; the logo then goes on.
    if (shouldCheckSoundChannel.exchange(false)) {
        const int needed = m_engine->getChannelsNeeded();
        const int available = AppEngine::GetDeviceAvailableChannelCount(needed);
        m_engine->setAvailableChannels(available);
        if (available < needed) {
            if (m_popupKind == POPUP_NONE) showPopup(POPUP_CHANNELS);
            return;
        }
    }
    if (!m_introQuadsLoaded) {
        m_engine->m_quads.loadQuads(INTRO_TITLE_GROUP);
        m_introQuadsLoaded = true;
    }
    stateTransitionFade(STATE_INTRO);
    m_engine->startFadeOut();
}

void SceneMenu::renderZQLogo(midp::Graphics* g) {
    if (g == nullptr) return;
    clearScreen(g);
    AnimationManager::drawAnimFrame(g, m_logoKorean ? LOGO_ANIM_KOREAN : LOGO_ANIM, 0,
                                    framework::engineCanvasWidth() / 2, framework::engineCanvasHeight() / 2);
}

// ---- reserved screens: their numbers stay in the state table, no path enters them

void SceneMenu::updateBBLogo(int) {}

void SceneMenu::initStateResourcesError() {}

void SceneMenu::updateResourcesError(int) {}

void SceneMenu::renderResourcesError(midp::Graphics*) {}

void SceneMenu::initStatePSA() {}

void SceneMenu::updatePSA(int) {}

void SceneMenu::renderPSA(midp::Graphics*) {}

void SceneMenu::initStateCallToAction() {}

void SceneMenu::updateCallToAction(int) {}

void SceneMenu::renderCallToAction(midp::Graphics*) {}

// ---- the intro: the menu loads while it plays

void SceneMenu::initIntro() {
    QuadEffectManager& quads = m_engine->m_quads;
    quads.loadQuads(INTRO_QUAD_GROUP);
    quads.playAnim(INTRO_ANIM_OPENING, QuadEffectManager::QUAD_PLAY_RESTART);
    quads.playAnim(INTRO_ANIM_PROGRESS, QuadEffectManager::QUAD_PLAY_RESTART);
    quads.playAnim(INTRO_ANIM_LOOP, QuadEffectManager::QUAD_PLAY_RESTART | QuadEffectManager::QUAD_PLAY_LOOP);
    m_flashingEffects.reset(new FlashingEffects(quads));
    m_flashingEffects->start(INTRO_FLASH_MESH, 0, INTRO_FLASH_COUNT);
    m_engine->stopFade();
}

void SceneMenu::updateIntro(int dt) {
    QuadEffectManager& quads = m_engine->m_quads;
    switch (m_statePhase) {
        case PHASE_ENTERING:
            stateActive();
            return;
        case PHASE_ACTIVE:
            break;
        case PHASE_LEAVING:
            if (AppEngine::fadeColourReached()) {
                deinitIntro();
                stateTransitionIn();
            }
            return;
        default:
            return;
    }
    if (m_flashingEffects) m_flashingEffects->update(dt, m_engine);
    quads.updateAnim(INTRO_ANIM_OPENING, dt);
    quads.updateAnim(INTRO_ANIM_LOOP, dt);
    AnimPlayerQuad* opening = quads.getAnim(INTRO_ANIM_OPENING);
    if (!quads.getGroupVisible(INTRO_TITLE_GROUP) && opening != nullptr && opening->getCurrentKeyframe() > 2)
        quads.setGroupVisible(INTRO_TITLE_GROUP, true);
    if (m_flashingEffects && (opening == nullptr || !opening->m_playing)) m_flashingEffects->end();
    // The loading waits until the opening is over and the last flash has faded.
    if (m_flashingEffects && (m_flashingEffects->m_flashActive || m_flashingEffects->m_flashesRunning > 0))
        return;
    // Loading may end the intro here (doneLoading requests the next state).
    updateLoading(dt);
    if (AnimPlayerQuad* progress = quads.getAnim(INTRO_ANIM_PROGRESS))
        progress->snapToTime(getLoadingProgress());
}

void SceneMenu::renderIntro(midp::Graphics* g) {
    if (g == nullptr) return;
    fillBlack(g);
    m_engine->m_quads.render(g);
}

void SceneMenu::deinitIntro() {
    m_engine->m_quads.freeQuads(INTRO_QUAD_GROUP);
    m_flashingEffects.reset();
}

// ---- the storage error: the game stays on it

void SceneMenu::initStateFileSaveError() {
    m_engine->stopFade();
}

void SceneMenu::updateFileSaveError(int) {
    if (m_statePhase != PHASE_ENTERING) return;
    stateActive();
    confirm(CONFIRM_FILE_SAVE_ERROR);
}

void SceneMenu::renderFileSaveError(midp::Graphics* g) {
    clearScreen(g);
}

// ---- the resume prompt on black

void SceneMenu::initConfirmBlankBg() {
    m_engine->stopFade();
}

void SceneMenu::updateConfirmBlankBg(int) {
    if (m_statePhase == PHASE_ENTERING) {
        stateActive();
        confirm(static_cast<signed char>(m_blankBgConfirm));
        m_blankBgConfirm = CONFIRM_NONE;
    } else if (m_statePhase == PHASE_LEAVING && AppEngine::fadeColourReached()) {
        stateTransitionIn();
    }
}

void SceneMenu::renderConfirmBlankBg(midp::Graphics* g) {
    fillBlack(g);
}
