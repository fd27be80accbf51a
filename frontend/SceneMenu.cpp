// The front end's life cycle: construction and destruction, start, the transitions between
// states, the frame's update and drawing order, the start-up decision after loading, the race
// launch, the scene's sounds, pause, resume and end. The state table itself is in
// SceneMenuStates.cpp.
#include "frontend/SceneMenu.h"
#include "engine/career/EngineThread.h"
#include "engine/loop/AppEngine.h"
#include "framework/AnimPlayerQuad.h"
#include "framework/AnimationManager.h"
#include "framework/QuadEffectManager.h"
#include "framework/QuadEngine.h"
#include "frontend/MenuIds.h"
#include "media/JukeboxBGM.h"
#include "media/Manager.h"
#include "media/MediaManager.h"
#include "runtime/device/WebView.h"
#include "runtime/lcdui/Graphics.h"

namespace {

// The interface sounds the menu loads on top of the engine's, in load order (media group 1).
constexpr int MENU_SOUNDS[] = {8, 9, 10, 13, 11, 12, 21, 22, 24, 25, 26, 27, 28, 29, 30, 31, 32};
// The media groups whose sounds are placed at the listener.
constexpr int MEDIA_GROUP_COUNT = 12;
// The fade's grey step per 8 ms in the menu.
constexpr int MENU_FADE_STEP = 0x060606;
// The image set of the padlock, loaded by the menu and given back by end.
constexpr long long PADLOCK_IMAGES = 4;
// The car window's quad group (the paint bars and the sliders).
constexpr int CAR_WINDOW_QUADS = 16;

// Quad animations of the out-animations.
constexpr int ANIM_PAINT_SLIDERS = 101;  // the paint job's sliders
constexpr int ANIM_ABOUT_BUTTONS = 25;
constexpr int ANIM_LEADERBOARD = 129;
constexpr int ANIM_PLAYER_CAR_STATS = 45;  // snaps back to its first frame when a car page closes
constexpr int QUAD_MODE_ONCE = 0;
constexpr int QUAD_MODE_RESTART = 2;

}  // namespace

int SceneMenu::m_startupStatesDone = 0;

SceneMenu::SceneMenu(AppEngine* engine) : Scene(engine), m_quickRace(engine) {
    const int width = framework::engineCanvasWidth();
    const int height = framework::engineCanvasHeight();
    m_iconMenuBottom = height * 40 / 320;
    m_titleX = width * 20 / 480;
    m_titleY = height * 293 / 320;
    initValues();
    initLanguageDependantValues();
    midp::assignRef(m_webView, new WebView());
    m_webView->orientationChanged(0);
    startSaver();
}

SceneMenu::~SceneMenu() {
    stopThreads();
    releasePaintBars();
    if (m_engine != nullptr) m_engine->m_quads.freeQuads(CAR_WINDOW_QUADS);
    releaseCarWindow();
    midp::releaseRef(m_webView);
}

// ---- start, pause, resume, end

void SceneMenu::start(int state) {
    requestSaveGameData();
    requestSaveSettings();
    m_loadingStep = 0;
    setLoadingProgress(0);
    m_startState = state;
    m_engine->setFadeStep(MENU_FADE_STEP);
    if (state == -1) {
        stateTransitionOut(STATE_SPLASH_LOGO);  // the current state is -1: entered at once
        return;
    }
    // Back from a race: the loading screen at once, without an entry step or soft keys.
    m_state = STATE_LOADING;
    m_engine->reportSceneState("menu", m_state);
    m_engine->initLoadingCycling();
}

void SceneMenu::pause() {
    setSaverSlow(true);
    if (m_state == STATE_LOADING) pauseLoading();  // loading driven by the intro goes on
}

void SceneMenu::resume() {
    setSaverSlow(false);
    if (m_state == STATE_LOADING) resumeLoading();
    m_quickRace.resetButtons();
}

void SceneMenu::end() {
    // A load still running stops after its current step, before the caches it fills are cleared;
    // the saver writes what was asked of it before the scene goes.
    stopThreads();
    // A car load still running dresses models with the library and the cache: let it end first
    // (one past the bound is abandoned; it holds what it still uses).
    m_garage.endLoader();
    // A story message still open goes with the scene, and its keys with it.
    if (m_smsShowing) {
        m_engine->clearWindow(true);
        m_engine->unsetSMSKeys();
        m_smsShowing = false;
    }
    AppEngine::flushAppearanceLibrary();
    ResourceManager& resources = m_engine->getResourceManager();
    resources.cacheClear(2);
    resources.cacheClear(1);
    resources.cacheClear(3);
    m_engine->unloadImages(PADLOCK_IMAGES);
    unloadSounds();
    m_engine->requestGC(false);
    for (SDKStringIM& text : m_textSlots) AppEngine::releaseStringBuffer(text);
}

void SceneMenu::processKeys(int, int) {}

// ---- transitions

void SceneMenu::stateTransitionOut(signed char state) {
    if (state == m_state) return;
    m_stateTime = 0;
    m_nextState = state;
    if (m_state == STATE_LEADERBOARD) {
        m_engine->m_quads.playAnim(ANIM_LEADERBOARD, QUAD_MODE_RESTART);
    } else if (m_state == STATE_GAME_COMPLETE) {
        uninitGameComplete();
    }
    if (m_state == -1) {
        stateTransitionIn();
        return;
    }
    m_statePhase = PHASE_LEAVING;
    startTransitionOutAnimations();
}

void SceneMenu::stateTransitionFade(signed char state) {
    if (state == m_state) return;
    m_nextState = state;
    if (m_state == -1) {
        stateTransitionIn();
        return;
    }
    m_engine->startFadeOutDim();
    m_statePhase = PHASE_LEAVING;
    startTransitionOutAnimations();
}

void SceneMenu::stateTransitionIn() {
    m_previousState = m_state;
    m_state = m_nextState;
    m_statePhase = PHASE_ENTERING;
    m_stateTime = 0;
    enterState(m_state);
    // Read again: an entry step that requests another state keeps the soft keys of its own.
    if (m_state != STATE_EXIT && m_state != STATE_GAME_COMPLETE) setupSoftkeys();
}

void SceneMenu::stateActive() {
    m_statePhase = PHASE_ACTIVE;
    m_stateTime = 0;
}

bool SceneMenu::inStateTransition() const {
    return m_statePhase == PHASE_ENTERING || m_statePhase == PHASE_LEAVING;
}

void SceneMenu::startTransitionOutAnimations() {
    QuadEffectManager& quads = m_engine->m_quads;
    // The car and tuner pages slide their panel out and put the stats player back to its start.
    auto closeCarPanel = [&quads] {
        quads.playAnimReverse(ANIM_CAR_PANEL, QUAD_MODE_ONCE);
        if (AnimPlayerQuad* stats = quads.getAnim(ANIM_PLAYER_CAR_STATS)) stats->snapToFrame(0);
    };
    const int next = m_nextState;
    switch (m_state) {
        case STATE_BUY_CAR:
        case STATE_GARAGE_BUY_CAR:
        case STATE_SELL_CAR:
        case STATE_CAR_SELECT:
            closeCarPanel();
            m_engine->clearCarMenu();
            clearCarStats();
            break;
        // The icon menus keep their backing bar between the linked menus.
        case STATE_MAIN_MENU:
            m_engine->clearIconMenu(next != STATE_CAREER_GARAGE && next != STATE_OPTIONS);
            break;
        case STATE_OPTIONS:
            m_engine->clearIconMenu(next != STATE_MAIN_MENU);
            break;
        case STATE_CAREER_GARAGE:
            m_engine->clearIconMenu(next != STATE_MAIN_MENU && next != STATE_TUNER_SHOP);
            break;
        case STATE_TUNER_SHOP:
            m_engine->clearIconMenu(false);
            break;
        case STATE_TUNER_SHOP_SUBMENU:
            m_engine->clearIconMenu(next != STATE_TUNER_SHOP);
            break;
        case STATE_OPTIONS_SOUND:
            clearVolumesState();
            break;
        case STATE_HELP:
        case STATE_ABOUT:
        case STATE_QUICK_RACE:
            m_engine->clearTitle();
            m_engine->clearWindow(false);
            break;
        case STATE_ABOUT_MENU:
            m_engine->clearTitle();
            m_engine->clearWindow(false);
            quads.playAnimReverse(ANIM_ABOUT_BUTTONS, QUAD_MODE_ONCE);
            break;
        case STATE_PERFORMANCE_UPGRADE:
            closeCarPanel();
            m_engine->clearTitle();
            clearCarStats();
            break;
        case STATE_BODY_KIT:
        case STATE_SPOILER:
        case STATE_SUS_HEIGHT:
        case STATE_VINYLS:
        case STATE_WHEELS:
            closeCarPanel();
            m_engine->clearTitle();
            break;
        case STATE_PAINT_JOB:
            closeCarPanel();
            m_engine->clearTitle();
            quads.playAnimReverse(ANIM_PAINT_SLIDERS, QUAD_MODE_RESTART);
            break;
        default:
            break;
    }
}

// ---- the frame

void SceneMenu::update(int dt) {
    m_stateTime += dt;
    m_engine->updateTitle(dt);
    if (updateSMS(dt) != 0) return;  // the story-message window took the frame
    if (m_confirmType != CONFIRM_NONE && m_state != STATE_EXIT) {
        updateConfirm(dt);
        return;
    }
    if (m_delayedSoundId != -1) {
        m_delayedSoundTime -= dt;
        if (m_delayedSoundTime <= 0) {
            if (MediaManager* media = m_engine->getMediaManager())
                media->playMedia(AppEngine::MEDIA_GROUP_UI, m_delayedSoundId, 100);
            m_delayedSoundId = -1;
        }
    }
    updateState(dt);
}

void SceneMenu::render(midp::Graphics* g) {
    if (m_state == STATE_EXIT) return;
    if (m_state == STATE_LOADING) {
        clearScreen(g);
        m_engine->renderLoading(g, getLoadingProgress());
        return;
    }
    renderState(g);
    if (m_confirmType != CONFIRM_NONE) renderConfirm(g);
    if (m_smsShowing && m_statePhase == PHASE_ACTIVE) m_engine->renderWindow(g);
}

void SceneMenu::clearScreen(midp::Graphics* g) {
    if (g == nullptr) return;
    AnimationManager::setColor(g, 0);
    g->fillRect(0, 0, framework::engineCanvasWidth(), framework::engineCanvasHeight());
}

// ---- the start-up decision

void SceneMenu::doneLoading() {
    if (m_state == STATE_LOADING) m_engine->doneLoading();
    const bool otherAudio = midp::Manager::isOtherAudioPlaying();
    if (m_startState == -1) {
        // Game start. From the loading screen the next request enters at once.
        if (m_state == STATE_LOADING) m_state = -1;
        if (m_engine->hasSaveFailed()) {
            stateTransitionOut(STATE_FILE_SAVE_ERROR);
        } else if (m_engine->rmsRaceInProgress()) {
            m_blankBgConfirm = CONFIRM_RESUME_RACE;
            stateTransitionOut(STATE_CONFIRM_BLANK_BG);
        } else if (!m_engine->isVideoPlaying()) {
            // The music comes back after the new-career video: the engine resumes the jukebox
            // when a video ends, unless another application plays sound by then.
            transitionToNextStartupState();
        }
    } else {
        // Back from a race: the race is over, and the career says so on disk.
        m_engine->rmsSetRaceInProgress(false);
        requestSaveGameData();
        if (m_state == STATE_LOADING) m_state = -1;
        stateTransitionOut(static_cast<signed char>(m_startState));
    }
    if (MediaManager* media = m_engine->getMediaManager()) media->setVolume(1.0f);
    if (!otherAudio && !m_engine->isVideoPlaying()) {
        if (JukeboxBGM* music = m_engine->getJukebox()) music->resume();
    }
    if (m_state == STATE_LOADING) {
        m_engine->startFadeIn();
    } else if (m_state == STATE_INTRO) {
        m_engine->startFadeOut();  // the intro fades out into the chosen state
    }
}

void SceneMenu::transitionToNextStartupState() {
    if ((m_startupStatesDone & STARTUP_NEW_CAREER_STARTED) != 0 || m_engine->getOpeningCount() > 0) {
        stateTransitionOut(m_engine->rmsGetActiveCarIndex() == -1 ? STATE_BUY_CAR_INITIAL_SMS
                                                                  : STATE_MAIN_MENU);
        return;
    }
    // The first run of a career: the new-career video plays while the tutorial race loads.
    m_startupStatesDone |= STARTUP_NEW_CAREER_STARTED;
    m_engine->playVideo(VIDEO_NEW_CAREER);
    m_engine->setOpeningCount(m_engine->getOpeningCount() + 1);
    if (EngineThread* saver = m_engine->getSaver())
        saver->m_saveGameData.store(true, std::memory_order_release);
    startRace(AppEngine::RACE_MODE_TUTORIAL, false);
}

// ---- the race launch

void SceneMenu::startRace(int raceMode, bool resume) {
    if (!resume && raceMode == AppEngine::RACE_MODE_TUTORIAL) {
        // The tutorial drives its own car on its own event; the race gives the player's car back.
        m_engine->keepCareerCarForTutorial();
        m_engine->rmsSetActiveCarIndex(TUTORIAL_CAR);
        m_engine->setCurrentRaceSectorAndEvent(TUTORIAL_SECTOR, TUTORIAL_EVENT);
    }
    m_engine->setRaceParameters(raceMode);
    const Event& event = m_engine->getCurrentEvent();
    m_engine->setNextRaceNumLaps(event.m_laps);
    m_engine->loadTrack(event.m_track);
    if (m_engine->isCurrentRaceCareer()) {
        // A career race left by quitting is offered again at the next start.
        m_engine->rmsSetRaceInProgress(true);
        requestSaveGameData();
    }
    stateTransitionOut(STATE_START_RACE);
}

void SceneMenu::startRace() {
    const Event& event = m_engine->getCurrentEvent();
    m_engine->setCarNowRacingParameters();
    m_engine->setNextRaceNumLaps(event.m_laps);
    m_engine->loadTrack(event.m_track);
    stateTransitionOut(STATE_START_RACE);
}

// ---- sounds

void SceneMenu::loadSounds() {
    m_engine->loadSounds();
    MediaManager* media = m_engine->getMediaManager();
    if (media == nullptr) return;
    for (int id : MENU_SOUNDS) media->loadMedia(AppEngine::MEDIA_GROUP_UI, id, 0);
    media->setVolume(media->getVolume());  // the master volume reaches the new players
    setSoundPositions();
}

void SceneMenu::unloadSounds() {
    m_engine->unloadSounds();
    MediaManager* media = m_engine->getMediaManager();
    if (media == nullptr) return;
    for (int id : MENU_SOUNDS) media->freeMedia(AppEngine::MEDIA_GROUP_UI, id);
}

void SceneMenu::setSoundPositions() {
    if (MediaManager* media = m_engine->getMediaManager()) {
        for (int group = 0; group < MEDIA_GROUP_COUNT; ++group)
            media->setMediaPositionAndVelocity(group, -1, 0, 0, 0, 0, 0, 0);
    }
    midp::Manager::setListenerPosition(0, 0, 0);
    midp::Manager::setListenerOrientation(0, 0, 1, 0, 1, 0);
}
