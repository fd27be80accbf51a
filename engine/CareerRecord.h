#pragma once

// The career as the one record of the "gamedata" store holds it, and that record's byte layout.
// The engine captures its career members into a CareerRecord (under the saved-state lock) and
// encodes it, or reads stored bytes into a CareerRecord shaped by its tables and applies it only
// when the whole record was accepted. The layout lives here and nowhere else.
//
// The record, big-endian (int 4 bytes, bool and byte 1 byte; a bool reads true when not 0):
//   int format (58 written, 57 and above read); bool game exists; int active car; int cash;
//   int style points; int quick-race unlock level; bool race in progress; int race mode;
//   int race sector; int race event; byte opening count; 10 bools: the hint flags from type 9
//   down to type 0; for each sector from the last down to 0 and each of its events from the last
//   down to 0: bool cleared, then for cutscene slots 0 to 7 one bool per step (shown); int the
//   number of bools so far (hints included, not checked on reading); per car from 0: int owned-list
//   entry, int colour, bool suspension height set, int suspension height, int for-sale entry; per
//   track: int best lap, int best race, int most style points; per quick-race slot: int best race,
//   int best lap; per drift event from the last down to 0: int score; per upgrade type from the
//   last down to 0, per group from the last down to 0, per car from the last down to 0: int level.
// The counts come from the tables, never from the record, so a record of another shape (one
// byte more or less) is refused.

#include <array>
#include <string>
#include <vector>

#include "runtime/util/array.h"

struct CareerRecord {
    static constexpr int FORMAT = 58;
    static constexpr int OLDEST_FORMAT = 57;
    static constexpr int HINTS = 10;
    static constexpr int CUTSCENE_SLOTS = 8;
    static constexpr int RACE_MODES = 4;

    struct EventFlags {
        bool cleared = false;
        std::array<std::vector<bool>, CUTSCENE_SLOTS> shown;  // per slot, one flag per step
    };
    struct Car {
        int owned = -1;  // entry of the owned list
        int color = 0;
        bool susHeightSet = false;
        int susHeight = 0;
        int forSale = -1;  // entry of the for-sale list
    };
    struct Track {
        int bestLap = 0;
        int bestRace = 0;
        int bestStyle = 0;
    };
    struct QuickSlot {
        int bestRace = 0;
        int bestLap = 0;
    };

    bool gameExists = false;
    int activeCar = -1;
    int money = 0;
    int stylePoints = 0;
    int quickRaceUnlockLevel = 0;
    bool raceInProgress = false;
    int raceMode = 0;
    int raceSector = 0;
    int raceEvent = 0;
    int openingCount = 0;  // one byte in the record, read back sign-extended
    std::array<bool, HINTS> hintShown{};
    std::vector<std::vector<EventFlags>> sectors;  // [sector][event]
    std::vector<Car> cars;
    std::vector<Track> tracks;
    std::vector<QuickSlot> quickSlots;
    std::vector<int> driftScores;
    std::vector<std::vector<std::vector<int>>> levels;  // [type][group][car]

    // The number of bytes the record of this shape takes.
    long byteSize() const;
    // The record's bytes (format FORMAT).
    midp::array<signed char> encode() const;

    // Reads the bytes into this record, whose shape (the sizes of its vectors, set from the tables)
    // says how many of each part the record holds; itemCounts[type][group] is the number of items
    // of each upgrade group. The record is taken only when it is read whole, ends exactly at its
    // last field and every value that indexes a table later is inside it:
    //   - the active car and every car-list entry are -1 or a car (how the lists share the cars
    //     is the career's own affair: a career not yet begun holds zeros in both);
    //   - the race mode is 0 to 3 and the race sector and event name an event of the table;
    //   - a performance level and the body-kit level are 0 to the group's item count, any other
    //     level is 0 or an item index of its group.
    // Otherwise one line naming the store and the reason is printed and false returned; the
    // record's values are then partly read and must not be used.
    bool decode(const midp::array<signed char>& bytes, const std::vector<std::vector<int>>& itemCounts,
                std::string* error = nullptr);

    // The highest level a car may hold in the group (see decode).
    static int maxLevel(int type, int group, int items);
};
