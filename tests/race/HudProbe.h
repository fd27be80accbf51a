/*
 * Static accessors return references into the SceneGame passed in, so a test assigns the race
 * state it wants, runs a frame or one of the setup calls, and reads the result through the same
 * accessors. No state is kept here, and a reference must not outlive its scene.
 */
#pragma once

// The HUD tests' reach into the race scene.

#include "framework/QuadEffectManager.h"
#include "race/SceneGame.h"
#include "tests/race/SceneGameTestAccess.h"

// The HUD's fields and those of other concerns it reads.
struct SceneGameTestAccess::Hud {
    // Milliseconds counting down from 4000: a 100 ms frame takes 2500 to 2400, and 50 wraps to
    // 3950.
    static int& panelCycleTimer(SceneGame& s) { return s.m_panelCycleTimer; }
    // 16.16 fixed point, so 4.0 revs reads as 262144.
    static int& smoothedRevs(SceneGame& s) { return s.m_smoothedRevsF; }
    static int& lapsOrPosition(SceneGame& s) { return s.m_lapsOrPosition; }
    static signed char& lapCount(SceneGame& s) { return s.m_lapCount; }
    static midp::array<int>& gearLowSpeeds(SceneGame& s) { return s.m_gearLowSpeeds; }
    static midp::array<int>& gearInverseRanges(SceneGame& s) { return s.m_gearInverseRanges; }
    // Places from racerCount on count as knocked out: with 7 cars and a count of 4, index 4 is the
    // first.
    static midp::array<TrackObject*>& raceOrder(SceneGame& s) { return s.m_raceOrder; }
    static int& racerCount(SceneGame& s) { return s.m_racerCount; }
    static int& startDistance(SceneGame& s) { return s.m_startDistance; }
    static int& finishDistance(SceneGame& s) { return s.m_finishDistance; }
    static int& nitroGauge(SceneGame& s) { return s.m_nitroGaugeF; }
    static TrackObject*& playerCar(SceneGame& s) { return s.m_playerCar; }
    static int& state(SceneGame& s) { return s.m_state; }
    static int& bustedMeter(SceneGame& s) { return s.m_bustedMeter; }
    static bool& chronoslip(SceneGame& s) { return s.m_chronoslip; }
    static int& flashTimer(SceneGame& s) { return s.m_flashTimer; }
    static int& driftState(SceneGame& s) { return s.m_driftMiniGameState; }
    static int& driftNeedle(SceneGame& s) { return s.m_driftNeedleF; }
    static int& driftTime(SceneGame& s) { return s.m_driftTime; }
    static int& driftPoints(SceneGame& s) { return s.m_driftPointsF; }
    static int& driftPaid(SceneGame& s) { return s.m_stylePointStats.m_entries[1].m_value; }
    // Takes the order, count and player's place as they stand, so call it again after changing
    // them.
    static void setupLapKO(SceneGame& s) { s.setupHUDLapKOQuads(); }
    static void setupCopGoal(SceneGame& s) { s.setupHUDCopTakeoutOrChasedownQuads(); }
    static QuadEffectManager& quads(SceneGame& s) { return s.quads(); }
};
