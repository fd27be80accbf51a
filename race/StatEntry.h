#pragma once

#include <cstdint>

#include "sdk/SDKStringIM.h"

// One row of a table of values with a label: the results tables, the HUD's message queue and the
// style-point tally share it. Tables are midp::array<StatEntry>, rebuilt whole when they change.
struct StatEntry {
    // Value types.
    static constexpr int VALUE_NONE = -1;  // a message without a number
    static constexpr int VALUE_NUMBER = 0;
    static constexpr int VALUE_TIME = 1;  // ms
    static constexpr int VALUE_MONEY = 2;
    static constexpr int VALUE_STYLE_POINTS = 3;
    // A time of -1 is no time (no lap completed): it reads as this text.
    static constexpr int NO_TIME = -1;
    static constexpr int TEXT_NO_TIME = 105;

    StatEntry() = default;
    StatEntry(int stringId, int value, int valueType)
        : m_stringId(stringId), m_value(value), m_valueType(valueType) {}

    // Empties `out` and writes the value in the form of its type: numbers grouped by thousands,
    // times with tenths, money in the currency's form; a row without a value leaves it empty.
    // Copies share the text (SDKStringIM assignment).
    void setValueToStringBuffer(SDKStringIM& out) const;

    int m_state = -1;  // -1 free; in the message queue 0 waiting, 1 on screen
    int m_displayTimer = 0;
    int64_t m_timeAdded = 0;  // ms, orders the message queue
    int m_stringId = 0;
    int m_value = 0;
    int m_valueType = VALUE_NUMBER;
    bool m_counted = true;  // style points: the kind applies to the event
    SDKStringIM m_text;     // composed text of a message
};
