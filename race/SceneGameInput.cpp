// Tilt and touch driving input: the worker's tilt reading becomes the steering target and side
// bits; touches become the brake, the nitro and Chronoslip swipes and the two-finger pause.
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>

#include "engine/loop/AppEngine.h"
#include "framework/MathExt.h"
#include "race/SceneGame.h"
#include "track/TrackObject.h"

namespace {

// A finger held still longer than this (ms) brakes; one moved farther than this (|dx| + |dy|,
// pixels) can only swipe; a vertical movement longer than SWIPE_DISTANCE completes a swipe.
constexpr int BRAKE_HOLD_TIME = 150;
constexpr int SWIPE_START_DISTANCE = 10;
constexpr int SWIPE_DISTANCE = 20;
// The engine's swipe tracker follows the touches horizontally: slope below 0.5, 20 px.
constexpr int SWIPE_TRACKER_SLOPE_F = 32768;
// The pause menu's item selected when two fingers open it.
constexpr short PAUSE_ITEM_ON_TWO_FINGERS = 6;
// The tilt: a reading moves the filtered roll by this share of the difference; full steering
// at FULL_STEER_ROLL degrees either way, none at 0 or from 90 degrees on.
constexpr float ROLL_FILTER_FACTOR = 0.1f;
constexpr float ROLL_SETTLED = 0.001f;  // closer than this the filter takes the reading
constexpr float FULL_STEER_ROLL = 30.0f;
constexpr float LEVEL_LIMIT_ROLL = 90.0f;
// The tutorial's input goals: the tilt step counts a roll beyond 10 degrees each way above
// 1.875 units/s, the brake step a finger held on the brake for more than 500 ms.
constexpr float TUTORIAL_TILT_ROLL = 10.0f;
constexpr int TUTORIAL_BRAKE_HOLD_TIME = 500;

// to - from, saturated: touch positions come from outside and may lie anywhere.
int offset(int from, int to) {
    const long long d = static_cast<long long>(to) - from;
    return static_cast<int>(std::clamp<long long>(d, -INT_MAX, INT_MAX));
}

// Only a mostly vertical movement counts as a swipe.
bool mostlyVertical(int dx, int dy) {
    return std::abs(dx) < std::abs(dy);
}

}  // namespace

// ---- the tilt (worker thread)

void SceneGame::updateAccelerometerValues(bool valid, float roll, float instantRoll) {
    float filtered = m_filteredRoll.load(std::memory_order_relaxed);
    if (valid) {
        // About one reading every 22 ms: a first-order low-pass. In floats it would stop a few
        // millionths of a degree short of a steady reading for good, so a device held at 90
        // degrees would steer fully and one at 30 one unit short of fully; it settles instead.
        float next = ROLL_FILTER_FACTOR * roll + (1.0f - ROLL_FILTER_FACTOR) * filtered;
        if (std::fabs(next - roll) < ROLL_SETTLED) next = roll;
        filtered = MathExt::normaliseAngleDegrees(next);
        m_filteredRoll.store(filtered, std::memory_order_relaxed);
        m_instantRoll.store(instantRoll, std::memory_order_relaxed);
    }
    if (m_eventType == Event::TYPE_TUTORIAL &&
        m_tutorialStep.load(std::memory_order_relaxed) == TUTORIAL_STEP_TILT &&
        m_tiltGoalSpeedF.load(std::memory_order_relaxed) > TUTORIAL_TILT_MIN_SPEED_F) {
        // The main thread updates the same word: set the bit without losing its changes.
        if (filtered > TUTORIAL_TILT_ROLL) {
            m_tutorialGoalBits.fetch_or(TUTORIAL_GOAL_TILT_POSITIVE, std::memory_order_relaxed);
        } else if (filtered < -TUTORIAL_TILT_ROLL) {
            m_tutorialGoalBits.fetch_or(TUTORIAL_GOAL_TILT_NEGATIVE, std::memory_order_relaxed);
        }
    }
    // No dead band: any roll short of level or of 90 degrees steers.
    int target = 0;
    int sideBits = 0;
    if (filtered > -LEVEL_LIMIT_ROLL && filtered < 0.0f) {
        target = static_cast<int>(std::min(filtered / -FULL_STEER_ROLL, 1.0f) * 65536.0f);
        sideBits = TILT_RIGHT_BITS;
    } else if (filtered > 0.0f && filtered < LEVEL_LIMIT_ROLL) {
        target = static_cast<int>(std::min(filtered / FULL_STEER_ROLL, 1.0f) * -65536.0f);
        sideBits = TILT_LEFT_BITS;
    }
    m_tiltTargetF.store(target, std::memory_order_relaxed);
    m_tiltSideBits.store(sideBits, std::memory_order_relaxed);
}

// ---- touches (main thread)

void SceneGame::processPointerDriving(int kind, int x, int y, int id) {
    // The engine's swipe tracker sees every press and drag along x only; the race does not act
    // on its answer.
    if (kind == AppEngine::POINTER_PRESSED) {
        m_engine->swipePress(x, 0, id);
        Touch* touch = nullptr;
        int mode = POINTER_UNDECIDED;
        if (m_firstTouch.id == -1 || m_firstTouch.id == id) {
            touch = &m_firstTouch;
        } else if (m_secondTouch.id == -1) {
            touch = &m_secondTouch;
            mode = POINTER_TWO_FINGERS;
        }
        if (!touch) return;  // a third finger
        *touch = Touch{id, x, y, 0, 0, 0};
        pointerStateTransition(mode);
        return;
    }
    // A free touch (id -1) matches no event.
    Touch* touch = id == -1                 ? nullptr
                   : id == m_firstTouch.id  ? &m_firstTouch
                   : id == m_secondTouch.id ? &m_secondTouch
                                            : nullptr;
    if (kind == AppEngine::POINTER_DRAGGED) {
        m_engine->swipeDrag(x, 0, id, SWIPE_TRACKER_SLOPE_F, SWIPE_DISTANCE, INT_MAX);
        if (!touch) return;
        touch->dx = offset(touch->startX, x);
        touch->dy = offset(touch->startY, y);
        return;
    }
    if (kind != AppEngine::POINTER_RELEASED || !touch) return;
    if (touch == &m_secondTouch) {
        m_secondTouch = Touch{};
        pointerStateTransition(POINTER_UNDECIDED);
    } else if (m_secondTouch.id != -1) {
        // The second finger carries on as the first.
        m_firstTouch = m_secondTouch;
        m_secondTouch = Touch{};
        pointerStateTransition(POINTER_UNDECIDED);
    } else {
        // The last finger lifted: a tap (or any release of a touch that has not swiped) ends the
        // Chronoslip. A finger whose swipe has completed was freed then, so its lift ends nothing.
        m_firstTouch = Touch{};
        pointerStateTransition(POINTER_IDLE);
        if (m_chronoslip) endChronoslip();
    }
}

void SceneGame::pointerStateTransition(int mode) {
    if (m_playerCar) {
        if (m_pointerMode == POINTER_BRAKING && mode != POINTER_BRAKING) {
            m_playerCar->setBraking(false);
        } else if (mode == POINTER_BRAKING) {
            m_playerCar->setBraking(true);
        }
    }
    m_pointerMode = mode;
    if (mode == POINTER_IDLE) {
        if (m_menuState == MENU_NONE) m_engine->clearPointerEvents();
        m_firstTouch = Touch{};
        m_secondTouch = Touch{};
    }
}

void SceneGame::updatePointerDriving(int dt) {
    m_tiltGoalSpeedF.store(m_playerCar ? m_playerCar->getSpeedF() : 0, std::memory_order_relaxed);
    switch (m_pointerMode) {
        case POINTER_UNDECIDED: {
            Touch& touch = m_firstTouch;
            const long long moved = static_cast<long long>(std::abs(touch.dx)) + std::abs(touch.dy);
            if (moved > SWIPE_START_DISTANCE) {
                pointerStateTransition(POINTER_MOVING);
            } else {
                if (touch.heldTime > BRAKE_HOLD_TIME) pointerStateTransition(POINTER_BRAKING);
                touch.heldTime += dt;
            }
            break;
        }
        case POINTER_BRAKING:
            m_brakeTime += dt;
            if (m_eventType == Event::TYPE_TUTORIAL &&
                m_tutorialStep.load(std::memory_order_relaxed) == TUTORIAL_STEP_BRAKE &&
                m_firstTouch.heldTime > TUTORIAL_BRAKE_HOLD_TIME) {
                m_tutorialGoalBits.fetch_or(TUTORIAL_GOAL_BRAKE_HELD, std::memory_order_relaxed);
            }
            updateSwipe(dt);
            break;
        case POINTER_MOVING:
            updateSwipe(dt);
            break;
        case POINTER_TWO_FINGERS:
            m_firstTouch.heldTime += dt;
            m_secondTouch.heldTime += dt;
            if (mostlyVertical(m_firstTouch.dx, m_firstTouch.dy) &&
                mostlyVertical(m_secondTouch.dx, m_secondTouch.dy) && m_firstTouch.dy > SWIPE_DISTANCE &&
                m_secondTouch.dy > SWIPE_DISTANCE) {
                pointerStateTransition(POINTER_IDLE);
                menuStateTransition(MENU_PAUSE);
                // The pause menu's model is built by the menu; without one there is nothing to select.
                if (m_pauseMenuModel.length >= AppEngine::MENU_HEADER) {
                    AppEngine::menuSelectFromString(m_pauseMenuModel, PAUSE_ITEM_ON_TWO_FINGERS);
                }
            }
            break;
        default:
            break;
    }
}

void SceneGame::updateSwipe(int dt) {
    if (m_brakeTime > 0) m_lapStyleFlags |= LAP_STYLE_BRAKED;
    m_firstTouch.heldTime += dt;
    const int dy = m_firstTouch.dy;
    if (!mostlyVertical(m_firstTouch.dx, dy)) return;
    if (dy < -SWIPE_DISTANCE) {
        pointerStateTransition(POINTER_IDLE);
        startNitroFromSwipe();
    } else if (dy > SWIPE_DISTANCE) {
        pointerStateTransition(POINTER_IDLE);
        if (m_playerCar && m_playerCar->getSpeedF() > CHRONOSLIP_MIN_SPEED_F &&
            m_chronoslipGaugeF > CHRONOSLIP_MIN_USABLE_AMOUNT_F) {
            startChronoslip();
        }
    }
}

void SceneGame::startNitroFromSwipe() {
    TrackObject* car = m_playerCar;
    if (!car || m_chronoslip || m_nitroGaugeF <= BOOST_MIN_USABLE_AMOUNT_F || m_state != STATE_MAIN ||
        car->isBoosting() || car->isCrashing() ||
        car->getFlags(TrackObject::FLAG_CANNED_COLLISION | TrackObject::FLAG_RECENTERING)) {
        return;
    }
    car->setBoosting(true);
    m_driftBoosting = false;
    if (isDriftMiniGameActive()) endDriftMiniGame();
}
