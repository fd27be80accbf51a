/*
 * Gives tests writable references straight into a SceneGame's post-race fields, so a write takes
 * effect at once without running any state transition, and a reference must not outlive its scene.
 */
#pragma once

// The post-race pages' state the page tests and the results picture set up and read.
#include "race/SceneGame.h"
#include "tests/race/SceneGameTestAccess.h"

struct SceneGameTestAccess::Pages {
    static int& currentPage(SceneGame& s) { return s.m_currentPage; }
    static bool& postRaceView(SceneGame& s) { return s.m_postRaceView; }
    static bool& cameraAnimPlaying(SceneGame& s) { return s.m_cameraAnimPlaying; }
    static signed char& lapCount(SceneGame& s) { return s.m_lapCount; }
    static int& prizeMoney(SceneGame& s) { return s.m_prizeMoney; }
    // Row 1 of the style point entries, which must already hold two rows; writing the score leaves
    // that row's m_counted flag alone, so the drift cases set it themselves.
    static int& driftScore(SceneGame& s) { return s.m_stylePointStats.m_entries[1].m_value; }
    static int& state(SceneGame& s) { return s.m_state; }
    static int& raceResult(SceneGame& s) { return s.m_raceResult; }
    static int& pagesToShow(SceneGame& s) { return s.m_pagesToShow; }
    static int& recordTitle(SceneGame& s) { return s.m_recordTitle; }
    static midp::array<StatEntry>& newRecordRows(SceneGame& s) { return s.m_newRecordRows; }
};
