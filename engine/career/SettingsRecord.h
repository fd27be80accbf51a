#pragma once

#include <string>

#include "runtime/util/array.h"

// The player's settings as record 1 of the store "gamesett", 17 bytes, big-endian: int format
// (FORMAT written, OLDEST_FORMAT and above read); float sound volume; float music volume (IEEE
// single bit patterns); bools (1 or 0, read as true when not 0) vibration, car markers, miles,
// notice shown; one byte, the low 8 bits of the call-to-action count, read back sign-extended.
struct SettingsRecord {
    static constexpr int FORMAT = 58;
    static constexpr int OLDEST_FORMAT = 57;
    static constexpr int BYTES = 17;

    float soundVolume = 0.7f;
    float musicVolume = 0.7f;
    bool vibration = false;
    bool carMarkers = false;
    bool unitsMiles = true;
    bool noticeShown = false;
    int callToActionCount = 0;

    midp::array<signed char> encode() const;

    // Reads the fields of a record over this one, in order. Reading stops at the first field that
    // is missing or refused (a format below OLDEST_FORMAT): the fields before it are replaced, the
    // others keep their values. A volume that is not a finite number keeps its value, and one
    // outside 0 to 1 is clamped into it, each with one printed line (counted in repairs), and
    // reading goes on. True when the record was read whole with no byte left over; otherwise
    // error receives why (nothing is printed for it).
    bool decode(const midp::array<signed char>& bytes, int* repairs = nullptr, std::string* error = nullptr);
};
