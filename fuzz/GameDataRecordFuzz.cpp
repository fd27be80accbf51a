// libFuzzer target: the "gamedata" record reader over arbitrary bytes, for a career of a fixed
// small shape. A record it takes must hold only values the engine may index with, and must be
// written back to bytes that read the same again. Run with -close_fd_mask=2: every refused
// record prints its line.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "engine/career/CareerRecord.h"

namespace {

// Four sectors of 3, 2, 2 and 1 events (sector 0 the career, sector 3 the drift events), three
// cars, two tracks, and the shop's two types of 4 and 6 groups.
CareerRecord shape() {
    CareerRecord r;
    const int events[] = {3, 2, 2, 1};
    for (int count : events) {
        r.sectors.emplace_back(static_cast<size_t>(count));
        for (auto& event : r.sectors.back()) event.shown[6].resize(1);
    }
    r.sectors[0][0].shown[0].resize(2);
    r.cars.resize(3);
    r.tracks.resize(2);
    r.quickSlots.resize(3 * 2 * 3);
    r.driftScores.resize(1);
    r.levels = {std::vector<std::vector<int>>(4, std::vector<int>(3)),
                std::vector<std::vector<int>>(6, std::vector<int>(3))};
    return r;
}

const std::vector<std::vector<int>> ITEMS = {{4, 4, 4, 4}, {1, 1, 17, 1, 14, 0}};

void check(bool ok) {
    if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    midp::array<signed char> bytes(static_cast<long long>(size));
    if (size > 0) std::memcpy(bytes.elements(), data, size);
    CareerRecord record = shape();
    if (!record.decode(bytes, ITEMS)) return 0;

    const int cars = static_cast<int>(record.cars.size());
    check(record.activeCar >= -1 && record.activeCar < cars);
    check(record.raceMode >= 0 && record.raceMode < CareerRecord::RACE_MODES);
    check(record.raceSector >= 0 && record.raceSector < static_cast<int>(record.sectors.size()));
    check(record.raceEvent >= 0 &&
          record.raceEvent < static_cast<int>(record.sectors[record.raceSector].size()));
    for (const auto& car : record.cars) {
        for (int entry : {car.owned, car.forSale}) check(entry >= -1 && entry < cars);
    }
    for (size_t t = 0; t < record.levels.size(); ++t) {
        for (size_t g = 0; g < record.levels[t].size(); ++g) {
            for (int level : record.levels[t][g]) {
                check(level >= 0 &&
                      level <= CareerRecord::maxLevel(static_cast<int>(t), static_cast<int>(g), ITEMS[t][g]));
            }
        }
    }

    midp::array<signed char> written = record.encode();
    check(written.length == bytes.length);
    CareerRecord again = shape();
    check(again.decode(written, ITEMS));
    midp::array<signed char> rewritten = again.encode();
    check(rewritten.length == written.length &&
          std::memcmp(rewritten.elements(), written.elements(), static_cast<size_t>(written.length)) == 0);
    return 0;
}
