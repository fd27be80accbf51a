// The race's state machine: entry actions, each state's frame, drawing and touches, successors,
// the racing step with the event rules, the countdown, the pre-start revving, the post-race
// pages, the retry prompt and the return to the front end.
#include <initializer_list>

#include "engine/loop/AppEngine.h"
#include "framework/AnimPlayer3D.h"
#include "framework/MathExt.h"
#include "framework/QuadEffectManager.h"
#include "framework/QuadEngine.h"
#include "framework/SignalFilter.h"
#include "m3g/Node.h"
#include "media/MediaManager.h"
#include "race/SceneGame.h"
#include "race/SceneNodes.h"
#include "runtime/device/EAGLView.h"
#include "runtime/lcdui/Graphics.h"
#include "track/CarModel.h"
#include "track/NonUniformSpline.h"
#include "track/TrackObject.h"

namespace {

// Sounds of the countdown and of the race's end.
constexpr int SOUND_COUNTDOWN_BEEP = 33;  // in the race group
// Played on entering the post-race state, not when the race is decided; a result other than a win
// gets SOUND_RACE_LOST.
constexpr int SOUND_RACE_WON = 17;
constexpr int SOUND_RACE_LOST = 18;
// The countdown: 3D animation 47, a beep as its time passes each mark (ms).
constexpr int COUNTDOWN_ANIM = 47;
// A mark counts as passed when one frame's step crosses it: going from 1370 to 1386 crosses 1375
// and beeps once. The marks must lie before the animation's end, because the frame that stops it
// plays no beep.
constexpr int COUNTDOWN_BEEPS[4] = {150, 1375, 2600, 3825};
// Timers (ms).
constexpr int INTRO_MUSIC_RESTORE_TIME = 17000;
constexpr int POST_RACE_MUSIC_RESTORE_TIME = 10000;
// Fade times of the race sound at the end of the main state, by outcome.
constexpr int FADE_TIME_WON = 3000;
constexpr int FADE_TIME_POLICE_LOST = 2000;
constexpr int FADE_TIME_TUTORIAL_LOST = 1000;
constexpr int FADE_TIME_LOST = 1500;
// Used when the main state ends with no result set.
constexpr int FADE_TIME_NONE = 1000;
// Highway battle: the lead (16.16 yards) that decides it, and yards per world unit.
constexpr int HIGHWAY_LEAD_F = 50 << 16;
// 71670 / 65536 is 1.0936, so the 50-yard lead comes to about 45.7 world units along the track.
constexpr int YARDS_PER_UNIT_F = 71670;  // 1.0936
// Hot car: past this share of the allowed damage the warning shows.
constexpr int HOT_CAR_WARNING_F = 43690;  // 0.6667
// Intro revving: the highest target (16.16 speed) and its fall per ms once reached.
constexpr int REV_FALL_PER_MS = 32;
// Chasedown: the target starts this far behind the player when the race begins.
constexpr int CHASEDOWN_START_BEHIND_F = 1 << 16;

}  // namespace

using racenodes::isPlaying;
using racenodes::showNode;

namespace {

// The loading screen's fixed tip by event type 0..7.
constexpr int LOADING_TIPS[8] = {457, 458, 459, 460, 461, 463, 462, 464};

// Acts only on a view that already exists, so calling it never creates one. It is turned on when
// the main state is entered and off again in endMainState.
void setKeepAwake(bool on) {
    if (midp::EAGLView* view = midp::EAGLView::getStaticEAGLViewIfMade()) view->setKeepAwake(on);
}

}  // namespace

// ---- transitions

void SceneGame::stateTransition(int state) {
    // These two checks need the state being left, so they must run before m_state is overwritten.
    // Moving from one driving state to another leaves the touch state alone, so a finger already
    // down keeps its meaning.
    if (m_state == STATE_LOADING) m_engine->doneLoading();
    if (isDrivingState(m_state) && !isDrivingState(state)) pointerStateTransition(0);
    m_state = state;
    m_engine->reportSceneState("race", state);
    // Entry actions run last, when m_state already holds the new state. A value outside the range
    // is still stored and reported but has no entry action.
    if (state >= 0 && state < STATE_COUNT) enterState(state);
}

// Only records the target and starts the fade. m_state does not change here, so the current state
// goes on updating and drawing while the picture fades.
void SceneGame::fadeStateTransition(int state) {
    m_pendingFadedState = state;
    m_engine->startFadeOut();
}

// Both the engine's fade and the scene's own colour check have to agree before a state may be
// swapped unseen.
bool SceneGame::isFadedOut() {
    return m_engine->isFadedOut() && fadeColourReached();
}

// Runs once for each transition. A state that needs no set-up, such as the exit, has an empty case
// and does its work in updateState.
void SceneGame::enterState(int state) {
    switch (state) {
        case STATE_LOADING:
            setSoftKeys(0, 0);
            preLoadSetup();
            m_engine->startFadeIn();
            // The range tests come first, so the hint lookup and the tip table are only reached
            // with a valid event type. Types without a fixed tip, and types whose hint was shown
            // before, get the cycling tips.
            if (m_eventType < 0 || m_eventType > Event::TYPE_TUTORIAL ||
                m_eventType == Event::TYPE_DRIFT_MODE || m_engine->getEventTypeHintShown(m_eventType)) {
                m_engine->initLoadingCycling();
            } else if (m_eventType == Event::TYPE_TUTORIAL) {
                m_engine->initLoadingCycling(0);
            } else {
                m_engine->initLoadingFixed(LOADING_TIPS[m_eventType]);
            }
            break;
        case STATE_START_RACE:
            startRace();
            break;
        case STATE_PRERACE_STATS:
        case STATE_CUTSCENE_2:
            setSoftKeys(0, 2);
            break;
        case STATE_INTRO:
            setSoftKeys(0, 0);
            hudRedraw(0x8000);
            // This animation sets the length of the intro: updateState ends the state once it has
            // finished.
            startCameraAnim(m_introCameraAnim);
            m_musicRestoreTimer = INTRO_MUSIC_RESTORE_TIME;
            break;
        case STATE_CUTSCENE:
            if (m_eventType == Event::TYPE_TUTORIAL) {
                m_helicopterPlayer->setAnimating(false);
                m_rainPlayer->setAnimating(false);
                showNode(m_helicopterNode, false);
                showNode(m_rainNode, false);
                m_helicopterAnimRunning = false;
            }
            // A slot holding nothing but video steps opens no window; the state then ends as soon
            // as updateCutscene finds the window closed.
            initCutscene(Event::CUTSCENE_BEFORE);
            break;
        case STATE_COUNTDOWN:
            setSoftKeys(0, 0);
            m_countdownPlayer->setReverse(false);
            // The animation is also the countdown's clock. updateStartLights holds back the racing
            // step while it plays and ends the state when it stops.
            m_countdownPlayer->startAnim(COUNTDOWN_ANIM, true, false);
            showNode(m_countdownNode, true);
            break;
        case STATE_MAIN:
            setKeepAwake(true);
            // With the player less than one unit along the spline the subtraction goes below zero
            // (0.25 - 1 = -0.75), which is why the result passes through normaliseDistance before
            // it is used.
            if (m_eventType == Event::TYPE_CHASEDOWN && m_chasedownTarget && m_playerCar)
                m_chasedownTarget->setSplineDistance(m_trackSpline->normaliseDistance(
                    m_playerCar->getSplineDistance() - CHASEDOWN_START_BEHIND_F));
            setSoftKeys(0, 0);
            if (m_playerCar) m_playerCar->setAccelerating(true);
            // The step test matters because the main state is entered again after the second
            // cutscene; a tutorial already under way must not go back to step 1.
            if (m_eventType == Event::TYPE_TUTORIAL && m_tutorialStep == 0) tutorialStateTransition(1);
            break;
        case STATE_WON:
            setSoftKeys(0, 0);
            eventOver(true);
            resetEffects();
            m_fovFilter->setSteadyState(STEADY_FOV);
            // The racing step no longer runs in this state, so a boost still on at the finish has
            // to be ended here: its flag, its looping sound and the drift boost.
            if (m_playerCar) m_playerCar->unsetFlags(TrackObject::FLAG_BOOSTING);
            m_nitroSoundOn = false;
            if (media()) media()->stopMedia(MEDIA_GROUP_PLAYER_CAR, SOUND_NITRO_LOOP);
            m_driftBoosting = false;
            // The shot's end is what moves the state on to the post-race pages.
            startCameraAnim(m_wonCameraAnim);
            showResult();
            break;
        case STATE_LOST:
        case STATE_BUSTED:
            eventOver(false);
            m_fovFilter->setSteadyState(STEADY_FOV);
            resetEffects();
            startCameraAnim(m_lostCameraAnim);
            showResult();
            break;
        case STATE_POST_RACE:
            if (media()) {
                // endMainState faded this group down to zero, so after the won, lost and busted
                // shots the volume has to be raised again or the result sound would not be heard.
                media()->setGroupVolume(MEDIA_GROUP_RACE, MUSIC_VOLUME);
                media()->playMedia(MEDIA_GROUP_RACE,
                                   m_raceResult == RESULT_WON ? SOUND_RACE_WON : SOUND_RACE_LOST, 100);
            }
            m_musicRestoreTimer = POST_RACE_MUSIC_RESTORE_TIME;
            setUpPages();
            break;
        case STATE_RETRY:
            // The answer is picked up by updateRetry, once the window has closed.
            m_engine->initWindowConfirm(TEXT_RETRY, m_confirmWindowY, m_confirmWindowH);
            setSoftKeys(0, 0);
            break;
        // Nothing to set up: the next updateState call returns to the front end.
        case STATE_EXIT:
            break;
        default:  // the online states
            setSoftKeys(0, 0);
            break;
    }
}

// Chooses the successor of the current state, so callers need only say that the state is over.
// States without a case here, such as the retry prompt and the exit, ignore the call and move on
// by other means.
void SceneGame::endState() {
    switch (m_state) {
        case STATE_LOADING:
        case STATE_PRERACE_STATS:
            fadeStateTransition(STATE_START_RACE);
            break;
        case STATE_INTRO: {
            bool story = false;
            if (m_engine->isCurrentRaceCareer()) {
                // Looks for the first step that is not a video. A career event with only video
                // steps has no message to show and goes on as if it had no story.
                const midp::array<CutsceneStep>& steps = m_engine->getCurrentEventCutscene(0).m_steps;
                for (int i = 0; i < steps.length && !story; ++i)
                    story = steps[i].m_speaker != CutsceneStep::VIDEO_SPEAKER;
            }
            if (story || m_eventType == Event::TYPE_TUTORIAL) {
                stateTransition(STATE_CUTSCENE);
            } else {
                // The cop takeout has no countdown and starts racing straight from the intro.
                stateTransition(m_eventType == Event::TYPE_COP_TAKEOUT ? STATE_MAIN : STATE_COUNTDOWN);
            }
            break;
        }
        case STATE_CUTSCENE:
            m_engine->unsetSMSKeys();
            // Events that do not count as races go directly from the story to the main state,
            // without start lights.
            stateTransition(AppEngine::isRaceEvent(m_eventType) ? STATE_COUNTDOWN : STATE_MAIN);
            break;
        case STATE_CUTSCENE_2:
            m_engine->unsetSMSKeys();
            stateTransition(STATE_MAIN);
            break;
        case STATE_COUNTDOWN:
            stateTransition(STATE_MAIN);
            break;
        case STATE_MAIN:
            endMainState();
            break;
        case STATE_WON:
        case STATE_LOST:
        case STATE_BUSTED:
            stateTransition(STATE_POST_RACE);
            break;
        case STATE_POST_RACE:
            // Only a loss offers the retry, and it does so without a fade. Otherwise the first
            // call starts the fade, and a later call made once the screen is covered goes on to
            // the exit.
            if (m_raceResult == RESULT_LOST) {
                stateTransition(STATE_RETRY);
            } else if (isFadedOut()) {
                stateTransition(STATE_EXIT);
            } else {
                fadeStateTransition(STATE_EXIT);
            }
            break;
        default:
            break;
    }
}

// m_raceResult must be set before the main state is ended: it selects both the next state and the
// fade time. With no result set there is no transition.
void SceneGame::endMainState() {
    setKeepAwake(false);
    // Has to come before the transitions below, while the scene is still in the main state.
    if (m_driftMiniGameState != 0 && m_driftMiniGameState != 5) endDriftMiniGame();
    int fadeTime = FADE_TIME_NONE;
    if (m_raceResult == RESULT_WON) {
        stateTransition(STATE_WON);
        fadeTime = FADE_TIME_WON;
    } else if (m_raceResult == RESULT_LOST) {
        // The two police events end in the busted shot, which keeps the police lights moving; a
        // lost tutorial skips the shot and goes straight to its page.
        if (m_eventType == Event::TYPE_COP_TAKEOUT || m_eventType == Event::TYPE_HOT_CAR) {
            stateTransition(STATE_BUSTED);
            fadeTime = FADE_TIME_POLICE_LOST;
        } else if (m_eventType == Event::TYPE_TUTORIAL) {
            stateTransition(STATE_POST_RACE);
            fadeTime = FADE_TIME_TUTORIAL_LOST;
        } else {
            stateTransition(STATE_LOST);
            fadeTime = FADE_TIME_LOST;
        }
    }
    if (MediaManager* m = media()) {
        // The loop relies on the group ids being consecutive: a group numbered between these two
        // is faded along with them.
        for (int group = MEDIA_GROUP_RACE; group <= MEDIA_GROUP_WHOOSH; ++group)
            m->fadeGroupVolumeTo(group, 0.0f, fadeTime, nullptr);
    }
}

// ---- each frame

void SceneGame::updateState(int dt) {
    // m_state is read once at the top, so when a call ends the state, the new state gets its first
    // frame on the next update.
    switch (m_state) {
        case STATE_LOADING:
        case STATE_PRERACE_STATS:
            updateLoading(dt);
            m_engine->updateScrollers(dt);
            m_engine->updateLoading(dt);
            break;
        case STATE_START_RACE:
            // Runs the racing step outside the main state. The busted meter and the event timer
            // test for STATE_MAIN themselves, so they do not advance here.
            updateMain(dt);
            break;
        case STATE_INTRO:
            updatePointerDriving(dt);
            updateIntroObjects(dt);
            updateIntroReving(dt);
            // The shot is advanced before updateCamera, and visibility follows, so that the track
            // is culled for this frame's camera and not for the last one.
            if (m_cameraAnimPlaying) updateCameraAnim(dt);
            updateCamera(dt);
            updateTrackVisibility();
            updateAmbient(dt);
            if (cameraAnimFinished()) endState();
            break;
        case STATE_CUTSCENE:
        case STATE_CUTSCENE_2:
            updateIntroObjects(dt);
            updateIntroReving(dt);
            updateCutscene(dt);
            updateAmbient(dt);
            break;
        // The racing step begins with the touch gestures (once a frame: a second call would
        // count the finger's held time and the brake time twice).
        case STATE_COUNTDOWN:
            // While the lights play, updateMain returns before it reaches its own lightning
            // update, and revving is not part of it at all, so the countdown advances both itself.
            updateIntroReving(dt);
            updateLightning(dt);
            updateMain(dt);
            break;
        case STATE_MAIN:
            if (m_eventType == Event::TYPE_TUTORIAL) updateTutorial(dt);
            updateMain(dt);
            break;
        case STATE_WON:
        case STATE_LOST:
        case STATE_BUSTED:
            updateIntroObjects(dt);
            if (m_cameraAnimPlaying) updateCameraAnim(dt);
            updateCamera(dt);
            updateAllNodes();
            // Moves the lights built into the car models; updateIntroObjects above covers those
            // driven by an object's own animation player.
            if (m_state == STATE_BUSTED) {
                for (int i = m_allObjects.length - 1; i >= 0; --i) {
                    TrackObject* object = m_allObjects[i];
                    if (object->isInitialised() && object->getFlags(TrackObject::FLAG_POLICE_LIGHTS) &&
                        object->getCarModel())
                        object->getCarModel()->animateLights(dt);
                }
            }
            updatePostRace(dt);
            quads().updateAnim(QUAD_ANIM_WON, dt);
            // The busted shot holds its last frame without ending: its finished flag ends the state.
            if (m_state == STATE_BUSTED ? m_cameraAnimFinished : cameraAnimFinished()) endState();
            break;
        case STATE_POST_RACE:
            updatePostRace(dt);
            updatePages();
            break;
        case STATE_RETRY:
            updateRetry(dt);
            break;
        case STATE_EXIT:
            returnToFrontEnd();
            break;
        default:
            break;
    }
}

void SceneGame::renderState(midp::Graphics* g) {
    switch (m_state) {
        case STATE_LOADING:
            m_engine->renderLoading(g, m_loadingProgress, m_loadingLayoutValue);
            break;
        case STATE_PRERACE_STATS:
            renderPrerace(g);
            break;
        case STATE_INTRO:
        case STATE_MAIN:
            renderViewport(g);
            if (m_cameraAnimPlaying) renderCameraAnim(g);
            break;
        case STATE_CUTSCENE:
        case STATE_CUTSCENE_2:
            renderViewport(g);
            // The story window gives way while a menu is open, so the two are never drawn over
            // each other.
            if (m_menuState == MENU_NONE) renderCutscene(g);
            break;
        case STATE_COUNTDOWN:
            renderViewport(g);
            break;
        case STATE_WON:
        case STATE_LOST:
        case STATE_BUSTED:
            renderViewport(g);
            if (m_cameraAnimPlaying) renderCameraAnim(g);
            if (m_eventType != Event::TYPE_TUTORIAL) renderRaceStats(g);
            break;
        case STATE_POST_RACE:
            // Without the race view the canvas is painted black first, so that nothing of the
            // previous frame remains behind the page.
            if (m_postRaceView) {
                renderViewport(g);
                m_engine->renderBackgroundDim(g, true);
            } else if (g) {
                g->setColor(0);
                g->fillRect(0, 0, framework::engineCanvasWidth(), framework::engineCanvasHeight());
            }
            renderPostRace(g);
            break;
        case STATE_RETRY:
            renderRetry(g);
            break;
        case STATE_UPLOAD:
            renderUpload(g);
            break;
        case STATE_LOGIN:
            renderLogin(g);
            break;
        case STATE_LOGIN_ERROR:
            renderLoginError(g);
            break;
        default:
            break;
    }
}

void SceneGame::pointerInState(int kind, int x, int y, int id) {
    switch (m_state) {
        case STATE_PRERACE_STATS:
            // Bit 2 is the command that entering this state put on the right key. Only a release
            // counts, so pressing down does nothing yet.
            if (kind == AppEngine::POINTER_RELEASED && (m_engine->getSoftKeyCommandIDAt(x, y) & 2) != 0) {
                endState();
                // endState only starts a fade here and the page stays current meanwhile, so its
                // key is taken away at once.
                setSoftKeys(0, 0);
            }
            break;
        case STATE_INTRO:
        case STATE_COUNTDOWN:
        case STATE_MAIN:
            processPointerDriving(kind, x, y, id);
            break;
        case STATE_CUTSCENE:
        case STATE_CUTSCENE_2:
            // Releases are dropped while a page turn is running; processPointerCutscene sets that
            // flag and the story window's update clears it.
            if (kind == AppEngine::POINTER_RELEASED && !m_cutsceneOpening)
                processPointerCutscene(m_engine->getSoftKeyCommandIDAt(x, y));
            break;
        case STATE_POST_RACE:
            processPointerPostRace(kind, x, y);
            break;
        case STATE_RETRY:
            m_engine->windowPointerReleased(x, y);
            break;
        default:
            break;
    }
}

// ---- the racing step

void SceneGame::updateMain(int dt) {
    // Two clocks run through this step. World time w drives traffic, cars, drifting and the event
    // rules, while plain dt drives touches, start lights, chronoslip, the camera and the end
    // timer.
    const int w = worldTime(dt);
    updatePointerDriving(dt);
    // Hidden before the early return below, so they stay dark during the countdown and show later
    // in the step only if something turns them on again.
    for (int i = 0; i < m_raceIndicatorNodes.length; ++i) showNode(m_raceIndicatorNodes[i], false);
    if (updateStartLights(dt)) return;
    updateAmbient(w);
    // Races with positions and the drift event end here once their result is set.
    if (m_raceResult != RESULT_NONE &&
        (m_eventType == Event::TYPE_CIRCUIT || m_eventType == Event::TYPE_SPRINT ||
         m_eventType == Event::TYPE_LAP_KO || m_eventType == Event::TYPE_DRIFT_MODE))
        endState();
    // Counts wrecked and present cops together so that no more are sent than the event needs. With
    // a target of 5, 3 wrecks and 1 in play give 4 and one more comes; 3 and 2 give 5 and none
    // does.
    if (m_eventType == Event::TYPE_COP_TAKEOUT && m_activeCops <= 1 && m_copSpawnAllowed &&
        m_wreckCount + m_copsInPlay < m_engine->getCurrentEvent().m_copTarget)
        spawnTakeoutCop();
    // False means the event has just ended and the state has changed, so cars, traffic and camera
    // must not take another racing step.
    if (!updateEventRules(w)) return;
    if (m_playerCar && m_playerCar->hasFinishedRace()) m_playerCar->unsetFlags(TrackObject::FLAG_BOOSTING);
    updateTrafficSpawners(w);
    if (m_sparkCooldown > 0) m_sparkCooldown -= w;
    updateDriftTriggering(w);
    updateCarMovement(w);
    updateDriftMiniGame(w);
    updateChronoslip(dt);
    if (m_cameraAnimPlaying) updateCameraAnim(w);
    updateCamera(dt);
    updateTrackVisibility();
    updateLightning(w);
    // A negative value means the timer is off. Once it runs, the win is settled and only delayed:
    // with 10 ms left, a 16 ms frame takes it to -6 and ends the race as won. While it runs, the
    // busted meter and the event timer can no longer lose the race.
    if (m_eventEndTimer >= 0) {
        m_eventEndTimer -= dt;
        if (m_eventEndTimer <= 0) {
            m_raceResult = RESULT_WON;
            endState();
        }
    }
}

// Places the new cop beyond the furthest pursuer ahead of the player. Pursuers behind are ignored
// because ahead starts at 0. With a pursuer 12 units ahead and a draw of 30, the cop appears 42
// units in front of the player.
void SceneGame::spawnTakeoutCop() {
    if (!m_playerCar) return;
    int ahead = 0;
    for (int i = 0; i < m_pursuers.length; ++i) {
        if (m_pursuers[i] && m_playerCar->getSplineDistanceTo(m_pursuers[i]) > ahead)
            ahead = m_playerCar->getSplineDistanceTo(m_pursuers[i]);
    }
    const int distance = m_playerCar->getSplineDistance() +
                         m_engine->rand(COP_SPAWN_AHEAD_MIN_F, COP_SPAWN_AHEAD_MAX_F) + ahead;
    int lateral = m_engine->rand(COP_SPAWN_LATERAL_MIN_F, COP_SPAWN_LATERAL_MAX_F);
    // The draw above gives only the size of the sideways offset; this picks the side.
    if (m_engine->randPercent() > 50) lateral = -lateral;
    TrackObject* cop =
        createObject(TrackObject::TYPE_COP, -1, m_trackSpline->normaliseDistance(distance), lateral);
    // With every slot taken nothing joins, and the spawner tries again next frame.
    if (!cop) return;
    if (CarModel* model = cop->getCarModel()) {
        model->addHealthbar(m_healthBarNode);
        model->setVisibilityHealthbar(false);
    }
    // Cleared only after a cop was really made. No further one is spawned until the flag is set
    // again.
    m_copSpawnAllowed = false;
}

// Checks the conditions that lose or decide the event. It returns false only after it has set a
// result and ended the state; the caller must then stop its step. True means carry on, also when
// there is no player car.
bool SceneGame::updateEventRules(int w) {
    const bool police = m_eventType == Event::TYPE_COP_TAKEOUT || m_eventType == Event::TYPE_HOT_CAR;
    if (police && m_state == STATE_MAIN) {
        updateBustedTimer(w);
        // A running end timer means the event is already won, so a full meter no longer counts.
        if (m_bustedMeter > BUSTED_LIMIT && m_eventEndTimer < 0) {
            m_raceResult = RESULT_LOST;
            endState();
            return false;
        }
    }
    if (!m_playerCar) return true;
    const bool timed = m_eventType == Event::TYPE_COP_TAKEOUT || m_eventType == Event::TYPE_CHASEDOWN;
    if (timed) {
        // The clock stands still while the player crashes or spins out, so that time is not
        // charged.
        if (m_state != STATE_MAIN || m_playerCar->isCrashing() || m_playerCar->isSpinningOut()) return true;
        if (m_eventEndTimer >= 0) return true;
        m_eventTimer -= w;
        if (m_eventTimer > 0) return true;
        m_eventTimer = 0;
        const int target = m_eventType == Event::TYPE_CHASEDOWN ? m_chasedownWreckTarget
                                                                : m_engine->getCurrentEvent().m_copTarget;
        // Reaching the target is enough even if time is now up: the race goes on and the win comes
        // from elsewhere. With 10 ms left and w at 16 the timer is held at 0, and 4 wrecks of 5
        // lose.
        if (m_wreckCount >= target) return true;
        m_raceResult = RESULT_LOST;
        endState();
        return false;
    }
    if (m_eventType == Event::TYPE_HOT_CAR) {
        const int health = m_playerCar->getHealthPercentageF();
        const int threshold = m_engine->getCurrentEvent().m_hotCarHealthLimit;
        if (hotCarWarningRatioF(health, threshold) > HOT_CAR_WARNING_F)
            quads().updateAnim(QUAD_ANIM_HOT_CAR_WARNING, w);
        // Health exactly at the limit still passes; only falling below it loses.
        if (health < threshold) {
            m_playerCar->unsetFlags(TrackObject::FLAG_CRASHING);
            m_raceResult = RESULT_LOST;
            m_hotCarFailed = true;
            endState();
            return false;
        }
    } else if (m_eventType == Event::TYPE_HWY_BATTLE) {
        // The rival is expected in slot 1 of the object list; changing the order in which objects
        // are created would break this rule.
        TrackObject* rival = m_allObjects[1];
        if (!rival->isInitialised()) return true;
        const int lead = MathExt::Fmul(rival->distanceToPlayer(), YARDS_PER_UNIT_F);
        // The sign tells who leads: positive is the player's lead. At 46 units the lead is 50.3
        // yards and decides the race; at 45 it is 49.2 and the race goes on.
        if (lead > HIGHWAY_LEAD_F || lead < -HIGHWAY_LEAD_F) {
            m_raceResult = lead > 0 ? RESULT_WON : RESULT_LOST;
            endState();
            return false;
        }
    }
    return true;
}

// ---- before the start

bool SceneGame::updateStartLights(int dt) {
    // Returns true while the lights still play, which blocks the rest of the racing step. When
    // they are not playing it hides them and lets the step run, and it ends the state only in the
    // countdown, so other states can call it freely.
    AnimPlayer3D& lights = *m_countdownPlayer;
    if (isPlaying(&lights)) {
        const int before = lights.getAnimTime();
        lights.updateAnim(dt);
        const int after = lights.getAnimTime();
        if (isPlaying(&lights)) {
            for (int mark : COUNTDOWN_BEEPS) {
                // The test is open below and closed above, so a mark beeps once even when a frame
                // lands exactly on it. A very long frame that crosses two marks plays two beeps.
                if (before < mark && after >= mark && media())
                    media()->playMedia(MEDIA_GROUP_RACE, SOUND_COUNTDOWN_BEEP, 100);
            }
            return true;
        }
    }
    showNode(m_countdownNode, false);
    if (m_state == STATE_COUNTDOWN) endState();
    return false;
}

// Advances only the lightning and the police lights; no car is moved, so the grid stays put during
// the shots that use it. Free slots are skipped.
void SceneGame::updateIntroObjects(int dt) {
    updateLightning(dt);
    for (int i = 0; i < m_allObjects.length; ++i) {
        TrackObject* object = m_allObjects[i];
        if (object->isInitialised() && object->getFlags(TrackObject::FLAG_POLICE_LIGHTS) &&
            object->getAnimPlayer3D())
            object->getAnimPlayer3D()->updateAnim(dt);
    }
}

void SceneGame::updateIntroReving(int dt) {
    if (!m_playerCar) return;
    m_revvingFilter->update(dt);
    if (m_playerCar->getSpeedF() <= 0) {
        m_revTargetF = m_engine->rand(0, REV_TARGET_MAX_F);
    } else {
        m_revTargetF -= REV_FALL_PER_MS * dt;
        if (m_revTargetF < 0) m_revTargetF = 0;
    }
    m_revvingFilter->setTargetValue(static_cast<float>(m_revTargetF));
    m_playerCar->setSpeedF(static_cast<int>(m_revvingFilter->getFilteredValue()));
    m_playerCar->updateEngineSound(dt);
}

// ---- after the race

void SceneGame::setUpPages() {
    m_pagesToShow = 0;
    m_currentPage = 0;
    m_pagePhase = PAGE_PHASE_DONE;
    if (m_eventType == Event::TYPE_TUTORIAL) {
        m_pagesToShow = PAGE_STORY;
        return;
    }
    m_pagesToShow = PAGE_RESULTS;
    // A lost race shows its results and nothing more; the pages below are for wins.
    if (m_raceResult != RESULT_WON) return;
    if (m_newRecordRows.length > 0) m_pagesToShow |= PAGE_RESULTS | PAGE_NEW_RECORD;
    bool stylePoints = false;
    midp::array<StatEntry>& rows = m_stylePointStats.m_entries;
    for (int i = 0; i < rows.length; ++i) {
        // Also takes empty rows off the tally page, which draws and counts only rows with this
        // flag set.
        if (rows[i].m_value == 0) rows[i].m_counted = false;
        stylePoints = stylePoints || rows[i].m_counted;
    }
    if (stylePoints && m_engine->isCurrentRaceCareer()) m_pagesToShow |= PAGE_STYLE_POINTS;
    const int sector = m_engine->getCurrentIncompleteSectorIndex();
    // The page shows when this race moved the career into another sector; an index above 2 gets
    // none.
    if (sector != m_sectorIndexAtStart && sector <= 2) m_pagesToShow |= PAGE_SECTOR;
    if (m_newlyUnlockedCars > 0) m_pagesToShow |= PAGE_CARS_UNLOCKED;
    if (!m_engine->isCurrentRaceQuick()) {
        if (getOutroCutscene().length > 0) m_pagesToShow |= PAGE_STORY;
        if (m_engine->getCurrentEventCutscene(Event::CUTSCENE_POST_RACE_WIN).m_steps.length > 0)
            m_pagesToShow |= PAGE_AFTER_STORY;
    }
}

// Starts the next page when the current one is done. Pages come in the order of their bit values,
// not the order in which setUpPages added them.
void SceneGame::updatePages() {
    if (m_pagePhase != PAGE_PHASE_DONE) return;
    const int pages = m_pagesToShow & 0xFF;
    // Reached again each frame until endState changes the state, which is how the exit gets made
    // once the fade is complete.
    if (pages == 0) {
        m_pagesToShow = 0;
        setSoftKeys(0, 0);
        endState();
        return;
    }
    // With pages 6 (binary 110) this gives 2; the next line clears that bit and leaves 4 for the
    // next turn.
    m_currentPage = pages & -pages;  // the lowest page left
    m_pagesToShow &= ~m_currentPage;
    m_pagePhase = 0;
}

void SceneGame::updateRetry(int dt) {
    const int before = m_engine->getWindowState();
    m_engine->updateWindow(dt);
    const int now = m_engine->getWindowState();
    // Comparing the state before and after the update catches the one frame in which closing
    // begins, so the fade is started once.
    if (before != WINDOW_CLOSING && now == WINDOW_CLOSING) {
        m_engine->clearWindow(false);
        m_engine->startFadeOut();
    } else if (now == WINDOW_CLOSED && fadeColourReached()) {
        const int answer = m_engine->getWindowResult();
        // Yes starts the race again without passing through loading; the answer is acted on only
        // when the window is closed and the screen covered, so the change is not seen.
        if (answer == ANSWER_YES) {
            stateTransition(STATE_START_RACE);
        } else if (answer == ANSWER_NO) {
            stateTransition(STATE_EXIT);
        }
    }
}

// Picks the front-end page and also settles the career's car and the event choice on the way, so
// it must be called only once per race.
int SceneGame::frontEndStateAfterRace() {
    if (m_engine->isCurrentRaceCareer()) {
        // The event select opens on the event just raced, to race it again; once this race has
        // cleared it, at the sector's next event to clear.
        m_engine->setEventSelectChoice(m_engine->getCurrentRaceSectorIndex(),
                                       m_eventClearedByRace ? -1 : m_engine->getCurrentRaceEventIndex());
        if (!m_sectorCleared) return FRONT_END_EVENT_SELECT;
        // Sectors 2 and 3 have completion pages of their own; clearing another one leads to the
        // sector select.
        switch (m_engine->getCurrentRaceSectorIndex()) {
            case 2:
                return FRONT_END_GAME_COMPLETE;
            case 3:
                return FRONT_END_SAFEHOUSE_BONUS_COMPLETE;
            default:
                return FRONT_END_SECTOR_SELECT_AFTER_RACE;
        }
    }
    if (m_eventType == Event::TYPE_TUTORIAL) {
        // Also asks for the career to be saved with the car given back.
        m_engine->restoreCareerCarAfterTutorial();
        // Asked after the career car was restored, so -1 means the career itself has no car yet
        // and the player is sent to buy one.
        return m_engine->rmsGetActiveCarIndex() == -1 ? FRONT_END_BUY_CAR_INITIAL_SMS : FRONT_END_MAIN_MENU;
    }
    m_engine->rmsClearTempActiveCarIndex();
    return FRONT_END_MAIN_MENU;
}

void SceneGame::returnToFrontEnd() {
    // Once: the tutorial's car goes back to the career a single time even if the engine lets
    // another frame of the race run before it switches.
    if (m_exitRequested) return;
    // Set before the scene change is requested, so a second call returns at the top.
    m_exitRequested = true;
    if (media()) media()->setGroupVolume(MEDIA_GROUP_MUSIC, MUSIC_VOLUME);
    m_engine->changeScene(AppEngine::SCENE_MENU, frontEndStateAfterRace());
}

// The values are command ids, which the touch handlers get back from getSoftKeyCommandIDAt; 0
// leaves that side without a key.
void SceneGame::setSoftKeys(int left, int right) {
    m_engine->setSoftKeys(left, right);
}
