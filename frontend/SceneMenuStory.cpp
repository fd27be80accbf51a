// Story messages over the front end's states and the career's milestone states: the message
// window's frame, the career map's message of the next event, the safehouse states (12-14), the
// new-career transition (11) and the career-complete screen (48).
#include "engine/career/EngineThread.h"
#include "engine/loop/AppEngine.h"
#include "framework/MathExt.h"
#include "framework/QuadEffectManager.h"
#include "framework/QuadEngine.h"
#include "frontend/MenuIds.h"
#include "frontend/SceneMenu.h"
#include "m3g/Transform.h"
#include "sdk/SDKTextUtils.h"
#include "track/CarModel.h"

namespace {

// The message window's tag in the engine's reopen record.
constexpr int SMS_WINDOW_TAG = 100;

// The career-complete screen: its quad group, panel, text, font and animation.
constexpr int GAME_COMPLETE_QUADS = 15;
constexpr int GAME_COMPLETE_PANEL = 152;
constexpr int GAME_COMPLETE_TEXT = 497;
constexpr int GAME_COMPLETE_FONT = 14;
constexpr int GAME_COMPLETE_ANIM = 41;
constexpr int PANEL_ANCHOR = QuadEffectManager::ANCHOR_LEFT | QuadEffectManager::ANCHOR_TOP;
constexpr int GAME_COMPLETE_WAIT_MS = 1000;
// The car window's camera on this screen (16.16 world units).
constexpr int GAME_COMPLETE_EYE[3] = {-398456, 162528, 340784};
constexpr int GAME_COMPLETE_TARGET[3] = {0, 94368, 26208};
constexpr int GAME_COMPLETE_KEY_WAIT_MS = 700;
// The panel slides 900 pixels per 1024 ms (about 0.88 pixel per ms), in 16.16.
constexpr int GAME_COMPLETE_SLIDE_F = 900 << 16;
// Steps: the first run of the animation, its second run, the panel's slide, the wait for the key.
constexpr int STEP_FIRST_RUN = 0;
constexpr int STEP_SECOND_RUN = 1;
constexpr int STEP_SLIDE = 2;
constexpr int STEP_KEY_WAIT = 3;

// A step the message window shows as text: not a video and with a string.
bool isTextStep(const CutsceneStep& step) {
    return step.m_speaker != CutsceneStep::VIDEO_SPEAKER && step.m_textId != -1 && step.m_textId != 2;
}

}  // namespace

// ---- story messages

void SceneMenu::showSms(const midp::array<CutsceneStep>& steps) {
    setSaverSlow(true);
    m_engine->initWindowSms(steps, SMS_WINDOW_TAG, true);
    m_smsShowing = true;
}

void SceneMenu::showSms(int text, int speaker, int animation) {
    midp::array<CutsceneStep> steps(1);
    steps[0].m_speaker = speaker;
    steps[0].m_animation = animation;
    steps[0].m_textId = text;
    steps[0].m_shown = 0;
    showSms(steps);
}

void SceneMenu::checkSmsMessage(int slot) {
    AppEngine& engine = *m_engine;
    const int sector = engine.getCurrentIncompleteSectorIndex();
    if (sector < 0 || sector >= engine.getNumSectors() || slot < 0 || slot >= Event::CUTSCENE_SLOTS) return;
    const int event = engine.getEventClearedCount(sector);
    if (event < 0 || event >= engine.getEventCount(sector)) return;
    const midp::array<CutsceneStep>& steps = engine.getEventCutscene(sector, event, slot).m_steps;
    for (int i = 0; i < steps.length; ++i) {
        if (isTextStep(steps[i]) && !steps[i].m_shown) {
            showSms(steps);
            return;
        }
    }
}

int SceneMenu::updateSMS(int dt) {
    if (!m_smsShowing) return 0;
    AppEngine& engine = *m_engine;
    if (m_smsPageRequested && !engine.m_quads.isAnimPlaying(ANIM_SOFT_KEYS)) {
        m_smsPageRequested = false;
        if (engine.getWindowState() != AppEngine::WINDOW_SPEAKING) {
            engine.unsetSMSKeys();
            engine.setSoftKeys(0, 0);
        }
    }
    // While the state enters or leaves, its own update runs and the window waits.
    if (m_statePhase != PHASE_ACTIVE) return 0;
    engine.updateWindow(dt);
    if (engine.getWindowState() == AppEngine::WINDOW_CLOSED) {
        // However the window closed, its keys go with it and the state's come back.
        engine.unsetSMSKeys();
        m_smsShowing = false;
        setSaverSlow(false);
        setupSoftkeys();
    }
    if (m_garage.getTransState() != SceneMenuGarage::TRANS_PARKED) m_garage.update(dt);
    return 1;
}

// ---- safehouse states (12, 13, 14) and the new-career transition (11)

void SceneMenu::updateSafehouseIntro(int) {
    switch (m_statePhase) {
        case PHASE_ENTERING:
            stateActive();
            break;
        case PHASE_ACTIVE:
            if (!m_smsShowing) stateTransitionOut(STATE_MAIN_MENU);
            break;
        default:
            stateTransitionIn();
            break;
    }
}

void SceneMenu::updateNewCareerTransition(int) {
    AppEngine& engine = *m_engine;
    switch (m_statePhase) {
        case PHASE_ENTERING:
            if (!engine.isSoftKeysAnimating()) stateActive();
            break;
        case PHASE_ACTIVE:
            startNewCareer();
            // The start-up offers the new-career video and the tutorial only before the first career.
            engine.setOpeningCount(engine.getOpeningCount() + 1);
            if (EngineThread* saver = engine.getSaver())
                saver->m_saveGameData.store(true, std::memory_order_release);
            startRace(AppEngine::RACE_MODE_TUTORIAL, false);
            break;
        default:
            stateTransitionIn();
            break;
    }
}

// ---- career complete (48)

void SceneMenu::initGameComplete() {
    AppEngine& engine = *m_engine;
    QuadEffectManager& quads = engine.m_quads;
    quads.loadQuads(GAME_COMPLETE_QUADS);
    quads.setGroupVisible(GAME_COMPLETE_QUADS, true);
    m_garage.setEnvironment(-1);
    if (CarModel* reflection = m_garage.getReflectionCarModel()) reflection->setVisibilityAll(false);
    if (CarModel* car = m_garage.getCarModel()) car->setVisibilityShadow(false);
    quads.setMeshPosition(GAME_COMPLETE_PANEL, framework::engineCanvasWidth() << 16,
                          m_gameCompletePanelY << 16, PANEL_ANCHOR);
    engine.wrapString(GAME_COMPLETE_TEXT, GAME_COMPLETE_FONT, m_gameCompleteWrapWidth);
    quads.playAnim(GAME_COMPLETE_ANIM, QuadEffectManager::QUAD_PLAY_RESTART);
    m_gameCompleteStep = STEP_FIRST_RUN;
    m_gameCompleteTimer = GAME_COMPLETE_WAIT_MS;
    stateActive();
}

void SceneMenu::uninitGameComplete() {
    QuadEffectManager& quads = m_engine->m_quads;
    if (CarModel* car = m_garage.getCarModel()) car->setVisibilityShadow(true);
    if (CarModel* reflection = m_garage.getReflectionCarModel()) reflection->setVisibilityAll(true);
    m_garage.setEnvironment(0);
    quads.setGroupVisible(GAME_COMPLETE_QUADS, false);
    quads.freeQuads(GAME_COMPLETE_QUADS);
}

void SceneMenu::updateGameComplete(int dt) {
    QuadEffectManager& quads = m_engine->m_quads;
    // The car window holds a view of the car from its front left.
    AppEngine::helperCreateLookAtTransform(&m_carCameraTransform, GAME_COMPLETE_EYE[0], GAME_COMPLETE_EYE[1],
                                           GAME_COMPLETE_EYE[2], GAME_COMPLETE_TARGET[0],
                                           GAME_COMPLETE_TARGET[1], GAME_COMPLETE_TARGET[2]);
    m_hemisphereTransform.set(&m_carCameraTransform);
    switch (m_gameCompleteStep) {
        case STEP_FIRST_RUN:
        case STEP_SECOND_RUN:
            if (quads.isAnimPlaying(GAME_COMPLETE_ANIM)) {
                quads.updateAnim(GAME_COMPLETE_ANIM, dt);
                if (!quads.isAnimPlaying(GAME_COMPLETE_ANIM)) m_gameCompleteTimer = GAME_COMPLETE_WAIT_MS;
                break;
            }
            m_gameCompleteTimer -= dt;
            if (m_gameCompleteTimer > 0) break;
            if (m_gameCompleteStep == STEP_FIRST_RUN) {
                m_gameCompleteStep = STEP_SLIDE;
            } else {
                m_gameCompleteTimer = GAME_COMPLETE_KEY_WAIT_MS;
                m_gameCompleteStep = STEP_KEY_WAIT;
            }
            break;
        case STEP_SLIDE: {
            const QuadMesh* panel = quads.getMesh(GAME_COMPLETE_PANEL);
            const int left = panel != nullptr ? panel->m_x - (panel->m_width >> 1) : 0;
            int x = left - MathExt::Fmul(GAME_COMPLETE_SLIDE_F, dt * 64);
            if (x < 0) {
                x = 0;
                quads.playAnim(GAME_COMPLETE_ANIM, QuadEffectManager::QUAD_PLAY_RESTART);
                m_gameCompleteTimer = GAME_COMPLETE_WAIT_MS;
                m_gameCompleteStep = STEP_SECOND_RUN;
            }
            quads.setMeshPosition(GAME_COMPLETE_PANEL, x, m_gameCompletePanelY << 16, PANEL_ANCHOR);
            break;
        }
        case STEP_KEY_WAIT:
            if (m_gameCompleteTimer <= 0) break;  // the continue key shows
            m_gameCompleteTimer -= dt;
            if (m_gameCompleteTimer <= 0) m_engine->setSoftKeys(0, COMMAND_NEXT);
            break;
        default:
            break;
    }
}

void SceneMenu::renderGameComplete(midp::Graphics* g) {
    AppEngine& engine = *m_engine;
    QuadEffectManager& quads = engine.m_quads;
    quads.render(g, 1);
    engine.drawWrappedString(g, GAME_COMPLETE_FONT,
                             quads.getMeshLeft(GAME_COMPLETE_PANEL) + m_gameCompleteTextDx,
                             quads.getMeshTop(GAME_COMPLETE_PANEL) + m_gameCompleteTextDy,
                             SDKTextUtils::ANCHOR_TOP | SDKTextUtils::ANCHOR_HCENTER);
    renderCarWindow(g);
}
