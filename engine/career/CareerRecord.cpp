/*
 * Converts a career record to bytes and back. The sizes of the record's vectors fix the layout, so
 * the size calculation, the writer and the reader must walk the same fields in the same order, and
 * a change to one needs the same change in the others. Reading first checks format and length,
 * then fills every field, and last mends the values that would index outside a table.
 */
#include "engine/career/CareerRecord.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "engine/career/SavedRecords.h"
#include "sdk/ByteReader.h"

namespace {

constexpr const char* STORE_NAME = "gamedata";

// The number of bools of the hint and event part.
long flagCount(const CareerRecord& record) {
    // One event with a single 3-step cutscene gives 10 hints + 1 cleared + 3 shown = 14.
    long count = CareerRecord::HINTS;
    for (const auto& events : record.sectors) {
        for (const auto& event : events) {
            count += 1;
            for (const auto& slot : event.shown) count += static_cast<long>(slot.size());
        }
    }
    return count;
}

long levelCount(const CareerRecord& record) {
    long count = 0;
    for (const auto& groups : record.levels) {
        for (const auto& cars : groups) count += static_cast<long>(cars.size());
    }
    return count;
}

bool isCarOrNone(int value, int cars) {
    return value >= -1 && value < cars;
}

}  // namespace

// With 4 items the highest level is 4 where levels count purchases, since 0 means none bought, and
// 3 where the level is an index. A group without items allows only 0.
int CareerRecord::maxLevel(int type, int group, int items) {
    if (type == 0 || (type == 1 && group == 0)) return items;  // levels count the items bought
    return items > 0 ? items - 1 : 0;                          // the chosen item's index
}

long CareerRecord::byteSize() const {
    // Format, game exists, active car, cash, style points, unlock level, race in progress, mode,
    // sector, event, opening count, then the flag count after the flags.
    constexpr long scalars = 4 + 1 + 4 + 4 + 4 + 4 + 1 + 4 + 4 + 4 + 1 + 4;
    // A car takes four ints and a bool (17 bytes), a track three ints, a quick-race slot two. With
    // all vectors empty the size is 39 + 10 hints = 49.
    return scalars + flagCount(*this) + static_cast<long>(cars.size()) * 17 +
           static_cast<long>(tracks.size()) * 12 + static_cast<long>(quickSlots.size()) * 8 +
           static_cast<long>(driftScores.size()) * 4 + levelCount(*this) * 4;
}

midp::array<signed char> CareerRecord::encode() const {
    // The array has exactly the computed size, so a field written below but not counted in
    // byteSize() would not fit.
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
    // Sectors, events, drift scores and levels are written last to first, while cars, tracks,
    // quick-race slots and cutscene slots go first to last.
    for (auto s = sectors.rbegin(); s != sectors.rend(); ++s) {
        for (auto e = s->rbegin(); e != s->rend(); ++e) {
            out.writeBool(e->cleared);
            for (const auto& slot : e->shown) {
                for (bool shown : slot) out.writeBool(shown);
            }
        }
    }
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

// The record must already have the shape of the tables. A refusal comes before any member is
// changed and puts its reason in error; after that the result is always true, and repairs receives
// one text per kind of mended value.
bool CareerRecord::decode(const midp::array<signed char>& bytes,
                          const std::vector<std::vector<int>>& itemCounts, std::string* error,
                          std::vector<std::string>* repairs) {
    // Only a record that is not whole (its format, its length) is refused: the layout then says
    // nothing of what its bytes mean.
    ByteReader in(bytes.elements(), bytes.length);
    const int format = in.s32();
    std::string why;
    // Input too short for an int is not judged by its format; the length test refuses it, as no
    // record is shorter than 49 bytes. A format above 58 passes if its length fits.
    if (!in.failed() && format < OLDEST_FORMAT) {
        why = "format " + std::to_string(format) + " is older than " + std::to_string(OLDEST_FORMAT);
    } else if (bytes.length != byteSize()) {
        why = "the record has " + std::to_string(bytes.length) + " bytes, the tables give " +
              std::to_string(byteSize());
    }
    if (!why.empty()) {
        if (error) *error = "record 1 refused: " + why;
        return false;
    }
    // The length now matches the layout exactly, so the reads below cannot run out of bytes and
    // need no check of their own.
    gameExists = in.u8() != 0;
    activeCar = in.s32();
    money = in.s32();
    stylePoints = in.s32();
    // Narrowed here just as applyCareer() stores it.
    quickRaceUnlockLevel = static_cast<signed char>(in.s32());
    raceInProgress = in.u8() != 0;
    raceMode = in.s32();
    raceSector = in.s32();
    raceEvent = in.s32();
    openingCount = in.s8();
    for (int h = HINTS - 1; h >= 0; --h) hintShown[h] = in.u8() != 0;
    for (auto s = sectors.rbegin(); s != sectors.rend(); ++s) {
        for (auto e = s->rbegin(); e != s->rend(); ++e) {
            e->cleared = in.u8() != 0;
            for (auto& slot : e->shown) {
                // Set by index because a vector<bool> has no real bool elements to refer to.
                for (size_t step = 0; step < slot.size(); ++step) slot[step] = in.u8() != 0;
            }
        }
    }
    in.s32();  // the flag count, implied by the tables
    for (Car& car : cars) {
        car.owned = in.s32();
        car.color = in.s32();
        car.susHeightSet = in.u8() != 0;
        car.susHeight = in.s32();
        car.forSale = in.s32();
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
    for (auto t = levels.rbegin(); t != levels.rend(); ++t) {
        for (auto g = t->rbegin(); g != t->rend(); ++g) {
            for (auto c = g->rbegin(); c != g->rend(); ++c) *c = in.s32();
        }
    }
    // Repair comes last since it compares fields with each other, such as the active car with the
    // owned list.
    repair(itemCounts, repairs);
    return true;
}

// The order matters: the car lists are mended before the active car, which may be replaced by an
// entry from them.
void CareerRecord::repair(const std::vector<std::vector<int>>& itemCounts,
                          std::vector<std::string>* repairs) {
    // Each field that would index a table outside it is mended on its own, with one line, and
    // the rest of the career is kept.
    auto report = [&](const std::string& what) {
        std::fprintf(stderr, "%s: %s; the rest of the career is kept\n", STORE_NAME, what.c_str());
        if (repairs) repairs->push_back(what);
    };
    const int carCount = static_cast<int>(cars.size());
    int dropped = 0;
    int firstDropped = 0;
    for (Car& car : cars) {
        for (int* entry : {&car.owned, &car.forSale}) {
            if (isCarOrNone(*entry, carCount)) continue;
            // With 30 cars, entries 30 and 99 both become -1, and a single line reports 2 dropped,
            // the first being 30.
            if (dropped++ == 0) firstDropped = *entry;
            *entry = -1;
        }
    }
    if (dropped > 0) {
        report(std::to_string(dropped) + " car list entries that name no car (first " +
               std::to_string(firstDropped) + ") dropped");
    }
    // An active car of -1 is accepted as it is. Any other bad value is replaced by the first owned
    // entry, or by -1 when no car is owned.
    if (!isCarOrNone(activeCar, carCount)) {
        const int bad = activeCar;
        activeCar = -1;
        for (const Car& car : cars) {
            if (car.owned >= 0) {
                activeCar = car.owned;
                break;
            }
        }
        report("active car " + std::to_string(bad) + " is not a car, now " + std::to_string(activeCar));
    }
    if (raceMode < 0 || raceMode >= RACE_MODES) {
        report("race mode " + std::to_string(raceMode) + " is not a mode: the race in progress is cleared");
        raceMode = 0;
        raceInProgress = false;
    }
    const bool sectorKnown = raceSector >= 0 && raceSector < static_cast<int>(sectors.size());
    // The sector is tested first, so sectors[raceSector] is read only for a sector that exists.
    if (!sectorKnown || raceEvent < 0 || raceEvent >= static_cast<int>(sectors[raceSector].size())) {
        report("race sector " + std::to_string(raceSector) + " event " + std::to_string(raceEvent) +
               " is not an event of the table: the race in progress is cleared");
        // A valid sector is kept and only its event goes back to 0: sector 2 event 99 becomes
        // sector 2 event 0.
        if (!sectorKnown) raceSector = 0;
        raceEvent = 0;
        raceInProgress = false;
    }
    int clamped = 0;
    for (int t = 0; t < static_cast<int>(levels.size()); ++t) {
        for (int g = 0; g < static_cast<int>(levels[t].size()); ++g) {
            // A group missing from itemCounts counts as having no items, so its levels all become
            // 0.
            const int items =
                t < static_cast<int>(itemCounts.size()) && g < static_cast<int>(itemCounts[t].size())
                    ? itemCounts[t][g]
                    : 0;
            const int highest = maxLevel(t, g, items);
            for (int& level : levels[t][g]) {
                if (level >= 0 && level <= highest) continue;
                // With a highest level of 4, a stored 9 becomes 4 and a stored -3 becomes 0.
                level = std::clamp(level, 0, highest);
                ++clamped;
            }
        }
    }
    if (clamped > 0) report(std::to_string(clamped) + " upgrade levels out of their range clamped");
}
