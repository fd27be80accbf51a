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
// byte more or less) is refused; a whole record with a value outside the tables is mended.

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
    // of each upgrade group. A record that is not whole (a format older than OLDEST_FORMAT, bytes
    // missing or left over) is refused: false is returned with the reason in error (nothing is
    // printed: the loader says what it does about it) and nothing of the record is read.
    // A whole record is taken, and each value that would index a table outside it is mended with
    // one printed line (also added to repairs), the rest kept as read:
    //   - a car-list entry that is neither -1 nor a car is dropped (-1);
    //   - an active car that is neither -1 nor a car becomes the first owned car, else -1;
    //   - a race mode outside 0 to 3 becomes 0, and the race in progress is cleared;
    //   - a race sector and event that name no event of the table become event 0 of the sector
    //     (sector 0 when there is no such sector), and the race in progress is cleared;
    //   - a level outside its group's range (see maxLevel) is clamped into it.
    bool decode(const midp::array<signed char>& bytes, const std::vector<std::vector<int>>& itemCounts,
                std::string* error = nullptr, std::vector<std::string>* repairs = nullptr);

    // The highest level a car may hold in the group: a performance level and the body kit count
    // the items bought (0 to items), any other level is the chosen item's index.
    static int maxLevel(int type, int group, int items);

private:
    // Mends the values of a whole record that index outside the tables (see decode).
    void repair(const std::vector<std::vector<int>>& itemCounts, std::vector<std::string>* repairs);
};
