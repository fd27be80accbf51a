/*
 * Turns a career record into the bytes of its saved store and back. Encoding and decoding walk the
 * same fields in the same order, so a field added, removed or moved in one must change in the
 * other and in the size calculation. The bytes carry no list lengths: the record's own containers
 * decide how many entries are read, so they must already have the game tables' shape before
 * decoding. Decoding writes straight into the members as it goes, so a record that was refused may
 * hold a mix of old and new values.
 */
#include "engine/CareerRecord.h"

#include "engine/SavedRecords.h"
#include "engine/TableReader.h"

namespace {

constexpr const char* STORE_NAME = "gamedata";

// The number of bools of the hint and event part.
long flagCount(const CareerRecord& record) {
    // Each event adds its cleared flag and one flag per shown step: slots of 3 and 2 steps make 1
    // + 3 + 2 = 6.
    long count = CareerRecord::HINTS;
    for (const auto& events : record.sectors) {
        for (const auto& event : events) {
            count += 1;
            for (const auto& slot : event.shown) count += static_cast<long>(slot.size());
        }
    }
    return count;
}

// Counts entries, not bytes; the size calculation multiplies the result by 4.
long levelCount(const CareerRecord& record) {
    long count = 0;
    for (const auto& groups : record.levels) {
        for (const auto& cars : groups) count += static_cast<long>(cars.size());
    }
    return count;
}

// With 18 cars this accepts -1 (none) to 17.
bool isCarOrNone(int value, int cars) {
    return value >= -1 && value < cars;
}

}  // namespace

// The highest level a saved entry may hold. With 5 items, type 0 and group 0 of type 1 allow 0 to
// 5, the others 0 to 4; with no items only 0 is left.
int CareerRecord::maxLevel(int type, int group, int items) {
    if (type == 0 || (type == 1 && group == 0)) return items;  // levels count the items bought
    return items > 0 ? items - 1 : 0;                          // the chosen item's index
}

long CareerRecord::byteSize() const {
    // Format, game exists, active car, cash, style points, unlock level, race in progress, mode,
    // sector, event, opening count, then the flag count after the flags.
    constexpr long scalars = 4 + 1 + 4 + 4 + 4 + 4 + 1 + 4 + 4 + 4 + 1 + 4;
    // A car takes 17 bytes: four ints and one bool. The bools counted by flagCount take one byte
    // each.
    return scalars + flagCount(*this) + static_cast<long>(cars.size()) * 17 +
           static_cast<long>(tracks.size()) * 12 + static_cast<long>(quickSlots.size()) * 8 +
           static_cast<long>(driftScores.size()) * 4 + levelCount(*this) * 4;
}

midp::array<signed char> CareerRecord::encode() const {
    midp::array<signed char> bytes(byteSize());
    SavedRecords::RecordWriter out(bytes);  // writes nothing past an array that could not be made
    out.writeInt(FORMAT);
    out.writeBool(gameExists);
    out.writeInt(activeCar);
    out.writeInt(money);
    out.writeInt(stylePoints);
    out.writeInt(quickRaceUnlockLevel);
    out.writeBool(raceInProgress);
    out.writeInt(raceMode);
    out.writeInt(raceSector);
    out.writeInt(raceEvent);
    out.writeByte(openingCount);
    for (int h = HINTS - 1; h >= 0; --h) out.writeBool(hintShown[h]);
    // Sectors and events go last to first, but the slots and steps inside an event go forwards;
    // decoding mirrors this mix.
    for (auto s = sectors.rbegin(); s != sectors.rend(); ++s) {
        for (auto e = s->rbegin(); e != s->rend(); ++e) {
            out.writeBool(e->cleared);
            for (const auto& slot : e->shown) {
                for (bool shown : slot) out.writeBool(shown);
            }
        }
    }
    // Follows the flags it counts, so a reader cannot use it to size them.
    out.writeInt(static_cast<int>(flagCount(*this)));
    for (const Car& car : cars) {
        out.writeInt(car.owned);
        out.writeInt(car.color);
        out.writeBool(car.susHeightSet);
        out.writeInt(car.susHeight);
        out.writeInt(car.forSale);
    }
    for (const Track& track : tracks) {
        out.writeInt(track.bestLap);
        out.writeInt(track.bestRace);
        out.writeInt(track.bestStyle);
    }
    for (const QuickSlot& slot : quickSlots) {
        out.writeInt(slot.bestRace);
        out.writeInt(slot.bestLap);
    }
    for (auto d = driftScores.rbegin(); d != driftScores.rend(); ++d) out.writeInt(*d);
    for (auto t = levels.rbegin(); t != levels.rend(); ++t) {
        for (auto g = t->rbegin(); g != t->rend(); ++g) {
            for (auto c = g->rbegin(); c != g->rend(); ++c) out.writeInt(*c);
        }
    }
    return bytes;
}

// Checks values while reading and gives the verdict only at the end.
bool CareerRecord::decode(const midp::array<signed char>& bytes,
                          const std::vector<std::vector<int>>& itemCounts, std::string* error) {
    TableReader in(bytes, STORE_NAME);
    const int carCount = static_cast<int>(cars.size());
    int format = in.s32();
    if (format < OLDEST_FORMAT) in.refuse("format %d is older than %d", format, OLDEST_FORMAT);
    gameExists = in.u8() != 0;
    activeCar = in.s32();
    if (!isCarOrNone(activeCar, carCount)) in.refuse("active car %d is not a car", activeCar);
    money = in.s32();
    stylePoints = in.s32();
    quickRaceUnlockLevel = static_cast<signed char>(in.s32());
    raceInProgress = in.u8() != 0;
    raceMode = in.s32();
    if (raceMode < 0 || raceMode >= RACE_MODES) in.refuse("race mode %d is not a mode", raceMode);
    raceSector = in.s32();
    raceEvent = in.s32();
    // The sector is tested before it indexes the list, so a bad sector never reaches the event
    // test.
    if (raceSector < 0 || raceSector >= static_cast<int>(sectors.size()) || raceEvent < 0 ||
        raceEvent >= static_cast<int>(sectors[raceSector].size())) {
        in.refuse("race sector %d event %d is not an event of the table", raceSector, raceEvent);
    }
    openingCount = in.s8();
    for (int h = HINTS - 1; h >= 0; --h) hintShown[h] = in.u8() != 0;
    for (auto s = sectors.rbegin(); s != sectors.rend(); ++s) {
        for (auto e = s->rbegin(); e != s->rend(); ++e) {
            e->cleared = in.u8() != 0;
            for (auto& slot : e->shown) {
                for (size_t step = 0; step < slot.size(); ++step) slot[step] = in.u8() != 0;
            }
        }
    }
    // Still has to be read, or every later field would start four bytes early.
    in.s32();  // the flag count, implied by the tables
    for (Car& car : cars) {
        car.owned = in.s32();
        car.color = in.s32();
        car.susHeightSet = in.u8() != 0;
        car.susHeight = in.s32();
        car.forSale = in.s32();
        // Both fields hold a car index or -1, not a yes or no.
        for (int entry : {car.owned, car.forSale}) {
            if (!isCarOrNone(entry, carCount)) in.refuse("car list entry %d is not a car", entry);
        }
    }
    for (Track& track : tracks) {
        track.bestLap = in.s32();
        track.bestRace = in.s32();
        track.bestStyle = in.s32();
    }
    for (QuickSlot& slot : quickSlots) {
        slot.bestRace = in.s32();
        slot.bestLap = in.s32();
    }
    for (auto d = driftScores.rbegin(); d != driftScores.rend(); ++d) *d = in.s32();
    for (int t = static_cast<int>(levels.size()) - 1; t >= 0; --t) {
        for (int g = static_cast<int>(levels[t].size()) - 1; g >= 0; --g) {
            // A group without an item count is treated as having 0 items, so only level 0 passes.
            int items = t < static_cast<int>(itemCounts.size()) && g < static_cast<int>(itemCounts[t].size())
                            ? itemCounts[t][g]
                            : 0;
            int highest = maxLevel(t, g, items);
            for (auto c = levels[t][g].rbegin(); c != levels[t][g].rend(); ++c) {
                *c = in.s32();
                if (*c < 0 || *c > highest) in.refuse("level %d of upgrade %d/%d is not a level", *c, t, g);
            }
        }
    }
    bool taken = in.finish();
    // The message is written only on failure, and the caller may pass null for it.
    if (!taken && error) *error = in.error();
    return taken;
}
