// The race scene: construction, destruction and the operations the engine drives it through,
// with the frame's order (update) and the drawing and touch dispatch.
#include "race/SceneGame.h"

#include "engine/loop/AppEngine.h"
#include "framework/AnimPlayer3D.h"
#include "framework/AnimationManager3D.h"
#include "framework/QuadEffectManager.h"
#include "framework/QuadEngine.h"
#include "framework/SignalFilter.h"
#include "m3g/Node.h"
#include "media/MediaManager.h"
#include "runtime/device/EAGLView.h"
#include "track/NonUniformSpline.h"
#include "track/TrackObject.h"

namespace {

// While the Chronoslip or a camera focus runs the world moves at a quarter of the frame time.
constexpr int SLOW_WORLD_DIVISOR = 4;
// Quad groups, meshes and animations of the quad layer the scene core uses.
constexpr int QUAD_GROUP_HUD_HIDDEN = 19;
constexpr int QUAD_GROUP_VOLUMES = 58;
constexpr int QUAD_GROUP_HELP = 59;

}  // namespace

SceneGame::SceneGame(AppEngine* engine, AnimationManager3D& anim3D)
    : Scene(engine), m_anim3D(anim3D), m_pursuers(4) {
    // 1. Every field has its initial value; the animation players use the given table.
    midp::assignRef(m_countdownPlayer, new AnimPlayer3D(anim3D));
    midp::assignRef(m_helicopterPlayer, new AnimPlayer3D(anim3D));
    midp::assignRef(m_rainPlayer, new AnimPlayer3D(anim3D));
    // 2. Layout on the 480 x 320 design.
    const int height = framework::engineCanvasHeight();
    m_confirmWindowY = height * 100 / 320;
    m_confirmWindowH = height * 150 / 320;
    // 3. The event, and the police sounds and meter of the police events and the tutorial.
    m_eventType = engine->getCurrentEventType();
    m_policeAmbience = m_eventType == Event::TYPE_COP_TAKEOUT || m_eventType == Event::TYPE_HOT_CAR ||
                       m_eventType == Event::TYPE_TUTORIAL;
    if (m_policeAmbience) midp::assignRef(m_policeFilter, new SignalFilter(1250, 0.0f));
    // 4.
    m_lapCount = static_cast<signed char>(engine->getNextRaceNumLaps());
    m_trackFlags = static_cast<signed char>(engine->getTrackFlags(engine->getCurrentTrack()));
    // 5. The spline exists before the objects: each takes a tracker on it.
    midp::assignRef(m_trackSpline, new NonUniformSpline());
    // 6.
    if (m_allObjects.length == 0) {
        m_allObjects = midp::array<TrackObject*>(MAX_TRACK_OBJECTS);
        for (int i = 0; i < MAX_TRACK_OBJECTS; ++i) {
            m_allObjects[i] = new TrackObject(this);
            m_allObjects[i]->setID(i);
        }
    }
    // 7. Contact pairs: a first id of -1 ends a table.
    m_currentPairs = midp::array<midp::array<int>>(COLLISION_PAIR_ROWS);
    m_previousPairs = midp::array<midp::array<int>>(COLLISION_PAIR_ROWS);
    for (int i = 0; i < COLLISION_PAIR_ROWS; ++i) {
        for (auto* table : {&m_currentPairs, &m_previousPairs}) {
            (*table)[i] = midp::array<int>(COLLISION_PAIR_INTS);
            (*table)[i][0] = (*table)[i][1] = -1;
        }
    }
    // 8.
    initDisplayDimensionsAndOffsets();
    // 9. The HUD's quads, hidden until the HUD shows them.
    loadHudQuads();
    // 10.
    m_sectorIndexAtStart = engine->getCurrentIncompleteSectorIndex();
    m_unlockedCarsAtStart = engine->numCarsUnlocked();
    // 11.
    midp::assignRef(m_fovFilter, new SignalFilter(800, 80.0f));
    midp::assignRef(m_revvingFilter, new SignalFilter(400, 0.0f));
    midp::assignRef(m_driftMiniGameFilter, new SignalFilter(1800, 0.0f));
    midp::assignRef(m_driftBlendFilter, new SignalFilter(850, 0.0f));
    // 12.
    startWorker();
}

SceneGame::~SceneGame() {
    // The worker first: it may be saving for the scene.
    stopWorker();
    // The objects give their assets and counts back to a scene that is still whole.
    for (int i = 0; i < m_allObjects.length; ++i) {
        TrackObject* object = m_allObjects[i];
        m_allObjects[i] = nullptr;
        delete object;
    }
    // Then the pools' models, the track and the 3D scene the loading built.
    releaseCarModels();
    m_objectNodePool.clear();
    releaseTrack();
    releaseLoadedScene();
    for (int i = 0; i < m_raceIndicatorNodes.length; ++i) {
        quads().removeRawChild(m_raceIndicatorNodes[i]);
        midp::releaseRef(m_raceIndicatorNodes[i]);
    }
    freeHudQuads();
    for (int i = 0; i < m_messageQueue.length; ++i) AppEngine::releaseStringBuffer(m_messageQueue[i].m_text);
    midp::releaseRef(m_countdownNode);
    midp::releaseRef(m_helicopterNode);
    midp::releaseRef(m_rainNode);
    midp::releaseRef(m_countdownPlayer);
    midp::releaseRef(m_helicopterPlayer);
    midp::releaseRef(m_rainPlayer);
    midp::releaseRef(m_fovFilter);
    midp::releaseRef(m_revvingFilter);
    midp::releaseRef(m_driftMiniGameFilter);
    midp::releaseRef(m_driftBlendFilter);
    midp::releaseRef(m_policeFilter);
    midp::releaseRef(m_trackSpline);
}

void SceneGame::start(int) {
    m_menuState = MENU_NONE;
    stateTransition(STATE_LOADING);
}

void SceneGame::pause() {
    if (midp::EAGLView* view = midp::EAGLView::getStaticEAGLViewIfMade()) view->setKeepAwake(false);
    setWorkerIdle(true);
    if (m_state == STATE_LOADING) pauseLoading();
    setGameSoundEnabled(false);
}

void SceneGame::resume() {
    setWorkerIdle(false);
    if (m_state == STATE_LOADING) resumeLoading();
    hudRedraw(-1);
    updateHUD(0);
    if (m_menuState != MENU_NONE) return;
    if (m_state == STATE_INTRO || m_state == STATE_MAIN || m_state == STATE_WON || m_state == STATE_LOST) {
        menuStateTransition(MENU_PAUSE);
    } else if (m_engine->getWindowState() == WINDOW_STORY_STEP || m_state == STATE_COUNTDOWN ||
               m_state == STATE_BUSTED) {
        // The countdown and the busted shot open no pause menu, and nothing after them turns the
        // race sound back on: it comes back here.
        setGameSoundEnabled(true);
    }
}

void SceneGame::end() {
    // A load still running stops after its current step: nothing below may run beside it.
    stopLoading();
    AppEngine::flushAppearanceLibrary();
    ResourceManager& resources = m_engine->getResourceManager();
    resources.cacheClear(2);
    resources.cacheClear(1);
    resources.cacheClear(3);
    m_engine->unloadImages(-7);  // every image set but 1 and 2
    m_engine->unloadSceneGame();
    unloadSounds();
    m_engine->requestGC(false);
    quads().playAnim(QUAD_ANIM_TUTORIAL_HAND, 0);
    for (int mesh : TUTORIAL_HAND_MESHES) quads().setMeshVisible(mesh, false);
}

void SceneGame::render(midp::Graphics* g) {
    renderState(g);
    if (renderMainSoftKeys()) {
        hideHudQuads();
    } else {
        renderHUD(g);
    }
    if (m_eventType == Event::TYPE_TUTORIAL && m_tutorialMessage != -1) {
        if (m_menuState != MENU_NONE) {
            m_engine->renderBackgroundDim(g, true);
            renderMenu(g);
            hudNoDraw(-1);
            return;
        }
        renderTutorialMessage(g);
    }
    if (m_menuState != MENU_NONE) {
        m_engine->renderBackgroundDim(g, true);
        renderMenu(g);
    }
    hudNoDraw(-1);
}

void SceneGame::processKeys(int, int) {}

void SceneGame::pointerDragged(int x, int y, int id) {
    processPointer(AppEngine::POINTER_DRAGGED, x, y, id, 0);
}

void SceneGame::pointerPressed(int x, int y, int id, int extra) {
    processPointer(AppEngine::POINTER_PRESSED, x, y, id, extra);
}

void SceneGame::pointerReleased(int x, int y, int id) {
    processPointer(AppEngine::POINTER_RELEASED, x, y, id, 0);
}

void SceneGame::processPointer(int kind, int x, int y, int id, int) {
    if (m_engine->isFading()) {
        pointerStateTransition(0);
        return;
    }
    if (m_menuState != MENU_NONE) {
        if (kind == AppEngine::POINTER_PRESSED) {
            processPointerPressedMenu(x, y, id);
        } else if (kind == AppEngine::POINTER_DRAGGED) {
            processPointerDraggedMenu(x, y, id);
        } else {
            processPointerReleasedMenu(x, y, id);
        }
        pointerStateTransition(0);
        return;
    }
    pointerInState(kind, x, y, id);
}

bool SceneGame::renderMainSoftKeys() {
    return (m_state != STATE_COUNTDOWN && m_state != STATE_MAIN) || m_menuState != MENU_NONE;
}

// The frame: the music's return, a pending faded state, the overlay menu, the worker's
// accelerometer request, then the state's work and the HUD.
void SceneGame::update(int dt) {
    if (m_musicRestoreTimer > 0) {
        m_musicRestoreTimer -= dt;
        if (m_musicRestoreTimer <= 0 && media()) media()->setGroupVolume(MEDIA_GROUP_MUSIC, MUSIC_VOLUME);
    }
    if (m_pendingFadedState != -1) {
        if (!fadeColourReached()) return;
        const int state = m_pendingFadedState;
        m_pendingFadedState = -1;
        // The screen stays black while the front end replaces the race.
        if (state != STATE_EXIT) m_engine->startFadeIn();
        stateTransition(state);
        return;
    }
    updateOverlayMenu(dt);
    requestAccelerometerReading();
    if (m_menuState != MENU_NONE) {
        updateHUD(dt);
        return;
    }
    updateState(dt);
    updateHUD(dt);
}

void SceneGame::updateOverlayMenu(int dt) {
    QuadEffectManager& q = quads();
    switch (m_menuState) {
        case MENU_PAUSE:
            updateRotateMenu(m_pauseMenuModel, dt);
            break;
        case MENU_OPTIONS:
            updateRotateMenu(m_optionsMenuModel, dt);
            break;
        case MENU_VOLUMES:
            updateVolumes(dt);
            if (!q.getGroupVisible(QUAD_GROUP_VOLUMES)) menuStateTransition(m_menuStateAfterVolumes);
            break;
        case MENU_HELP:
        case MENU_ABOUT:
            m_engine->updateWindow(dt);
            m_engine->updateTitle(dt);
            q.updateAnim(QUAD_ANIM_HELP, dt);
            if (m_engine->getWindowState() == WINDOW_CLOSED && !q.getGroupVisible(QUAD_GROUP_HELP)) {
                q.setGroupVisible(QUAD_GROUP_HELP_FRAME, false);
                menuStateTransition(MENU_PAUSE);
            }
            break;
        case MENU_CONFIRM_QUIT:
            m_engine->updateWindow(dt);
            if (m_engine->getWindowResult() == ANSWER_NO && m_engine->getWindowState() == WINDOW_CLOSED) {
                menuStateTransition(MENU_PAUSE);
            } else if (m_engine->getWindowState() == WINDOW_CLOSING &&
                       m_engine->getWindowResult() == ANSWER_YES) {
                fadeStateTransition(STATE_EXIT);
                m_engine->setWindowResult(0);
            } else if (m_state == STATE_EXIT) {
                if (m_engine->getWindowState() == WINDOW_CLOSED) {
                    m_menuState = MENU_NONE;
                    m_engine->clearWindow(true);
                } else if (fadeColourReached()) {
                    m_menuState = MENU_NONE;
                }
            }
            break;
        case MENU_CONFIRM_RESTART: {
            const int before = m_engine->getWindowState();
            m_engine->updateWindow(dt);
            const int now = m_engine->getWindowState();
            const int answer = m_engine->getWindowResult();
            if (before != WINDOW_CLOSING && now == WINDOW_CLOSING && answer == ANSWER_YES)
                m_engine->startFadeOut();
            if (answer == ANSWER_YES && now == WINDOW_CLOSED && m_engine->isFadedOut() &&
                fadeColourReached()) {
                m_menuState = MENU_NONE;
                // The pause menu idled the worker; the new race reads the tilt at the racing rate.
                setWorkerIdle(false);
                stateTransition(STATE_START_RACE);
            } else if (answer == ANSWER_NO && now == WINDOW_CLOSED) {
                menuStateTransition(MENU_PAUSE);
            }
            break;
        }
        default:
            break;
    }
}

namespace {

constexpr auto& EVENT_HUD_GROUPS = SceneGame::EVENT_HUD_GROUPS;

template <class Apply>
void forEventHudGroups(int eventType, Apply apply) {
    if (eventType < 0 || eventType > Event::TYPE_DRIFT_MODE) return;
    for (int group : EVENT_HUD_GROUPS[eventType]) {
        if (group >= 0) apply(group);
    }
}

}  // namespace

void SceneGame::loadHudQuads() {
    QuadEffectManager& q = quads();
    q.loadQuads(QUAD_GROUP_HUD);
    q.setGroupVisible(QUAD_GROUP_HUD, false);
    q.loadQuads(QUAD_GROUP_HUD_BASE);
    q.loadQuads(QUAD_GROUP_HUD_HIDDEN);
    q.setGroupVisible(QUAD_GROUP_HUD_HIDDEN, false);
    q.setMeshBounds(2, 240 << 16, 120 << 16, 300 << 16, 200 << 16, 18);
    if (m_eventType == Event::TYPE_COP_TAKEOUT) {
        q.setMeshTexture(133, 75);
        q.setMeshTexture(134, 76);
    } else if (m_eventType == Event::TYPE_CHASEDOWN) {
        q.setMeshTexture(133, 73);
        q.setMeshTexture(134, 74);
    }
    forEventHudGroups(m_eventType, [&](int group) {
        q.loadQuads(group);
        q.setGroupVisible(group, false);
    });
    if (m_eventType == Event::TYPE_COP_TAKEOUT || m_eventType == Event::TYPE_HOT_CAR)
        q.playAnim(QUAD_ANIM_POLICE_METER, 2);
}

void SceneGame::hideHudQuads() {
    QuadEffectManager& q = quads();
    q.setGroupVisible(QUAD_GROUP_HUD, false);
    forEventHudGroups(m_eventType, [&](int group) { q.setGroupVisible(group, false); });
}

// The event type's first group goes with the HUD; groups 13 and 19 stay loaded.
void SceneGame::freeHudQuads() {
    QuadEffectManager& q = quads();
    q.freeQuads(QUAD_GROUP_HUD);
    q.freeQuads(QUAD_GROUP_HUD_BASE);
    if (m_eventType >= 0 && m_eventType <= Event::TYPE_DRIFT_MODE && EVENT_HUD_GROUPS[m_eventType][0] >= 0)
        q.freeQuads(EVENT_HUD_GROUPS[m_eventType][0]);
}

bool SceneGame::fadeColourReached() {
    return AppEngine::fadeColourReached();
}

int SceneGame::worldTime(int dt) const {
    if (!m_focusActive && !m_chronoslip) return dt;
    const int w = dt / SLOW_WORLD_DIVISOR;
    return w < 1 ? 1 : w;
}

QuadEffectManager& SceneGame::quads() {
    return m_engine->m_quads;
}

MediaManager* SceneGame::media() {
    return m_engine->getMediaManager();
}
