#pragma once

#include "race/StatEntry.h"
#include "runtime/util/array.h"

// The race's style-point tally: one row per kind of stunt, and how far the tally page has
// counted them.
struct StylePointStats {
    static constexpr int KIND_COUNT = 8;
    static constexpr int TALLY_DONE = 8;

    // The pause before the first row is counted, and between rows (ms).
    static constexpr int TALLY_START_DELAY = 750;
    static constexpr int TALLY_ROW_DELAY = 500;

    midp::array<StatEntry> m_entries{KIND_COUNT};  // points of each kind not yet counted
    int m_total = 0;                               // points counted so far
    int m_tallyIndex = TALLY_DONE;                 // the kind being counted
    int m_tallyDelay = 0;                          // ms before the next kind is counted

    // Every row 0 with its kind's text, the rows the event type counts flagged, the tally about
    // to start (SceneGameStyle.cpp).
    void init(int eventType);
};
