#pragma once

#include "race/StatEntry.h"
#include "runtime/util/array.h"

// The race's style-point tally: one row per kind of stunt, and how far the tally page has
// counted them.
struct StylePointStats {
    static constexpr int KIND_COUNT = 8;
    static constexpr int TALLY_DONE = 8;

    midp::array<StatEntry> m_entries{KIND_COUNT};
    int m_total = 0;
    int m_tallyIndex = TALLY_DONE;
    int m_tallyDelay = 0;

    // Every row 0, the rows the event type counts flagged, the tally not started (written by the
    // next step, in SceneGameStyle.cpp).
    void init(int eventType);
};
