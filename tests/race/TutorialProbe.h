/*
 * Hands out references to the scene's own fields where a test may set up a state, and plain values
 * where it only looks. A write through a reference lands in the scene directly, without the work
 * of a step or state transition.
 */
#pragma once

// The tutorial tests' reach into the race scene: the tutorial's fields and the neighbouring
// ones its steps read.

#include <atomic>

#include "race/SceneGame.h"
#include "tests/race/SceneGameTestAccess.h"

struct SceneGameTestAccess::Tutorial {
    static std::atomic<int>& step(SceneGame& s) { return s.m_tutorialStep; }
    static std::atomic<int>& goalBits(SceneGame& s) { return s.m_tutorialGoalBits; }
    static int& stepTimer(SceneGame& s) { return s.m_tutorialStepTimer; }
    // Null when the slipstream step found no opponent car in the event or no free object slot.
    static TrackObject* rival(SceneGame& s) { return s.m_tutorialRival; }
    static bool goalReached(SceneGame& s) { return s.m_tutorialGoalReached; }
    static int shownMessage(SceneGame& s) { return s.m_tutorialMessage; }
    // -1 when no message is waiting for the strip to leave.
    static int nextMessage(SceneGame& s) { return s.m_tutorialNextMessage; }
    // Top edge in 16.16 fixed point: on a 600-pixel screen 600 << 16 is fully hidden, and a
    // 35-pixel strip is fully in at 565 << 16.
    static int& topF(SceneGame& s) { return s.m_tutorialMessageTopF; }
    static int& messageState(SceneGame& s) { return s.m_tutorialMessageState; }
    static bool& chronoslip(SceneGame& s) { return s.m_chronoslip; }
    static TrackObject*& playerCar(SceneGame& s) { return s.m_playerCar; }
    static int& state(SceneGame& s) { return s.m_state; }
    static int& civCount(SceneGame& s) { return s.m_civCount; }
    static int& trafficSuppression(SceneGame& s) { return s.m_trafficSuppression; }
    static int height(SceneGame& s) { return s.getTutorialMessageHeight(); }
    static void setMessage(SceneGame& s, int id) { s.setTutorialMessage(id); }
    static void updateMessage(SceneGame& s, int dt) { s.updateTutorialMessage(dt); }
};
