// Game-data saves on another thread while the main thread buys, sells and clears events: every
// record written is one whole state (run under ThreadSanitizer as well).

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "tests/engine/CareerFixture.h"

using CareerThreads = CareerFixture;

TEST_F(CareerThreads, EveryRecordSavedDuringPurchasesAndSalesIsAWholeState) {
    AppEngine& e = engine();
    constexpr int CAR = 1;
    const CareerRecord shape = tableShape();
    const auto items = itemCounts();
    const int price = e.getCarPrice(CAR);
    const int lossPerSale = price - price / 2;  // bought at the price, sold at half of it
    std::atomic<bool> done{false};
    std::vector<std::string> problems;
    std::atomic<int> saves{0};

    std::thread writer([&] {
        while (!done.load()) {
            if (!e.saveRMSGameData()) problems.push_back("a save failed");
            midp::array<signed char> bytes;
            CareerRecord r = shape;
            if (!SavedRecords::read("gamedata", bytes) || !r.decode(bytes, items)) {
                problems.push_back("a record was refused");
                continue;
            }
            // A whole state has every car in exactly one of the two lists.
            std::vector<int> seen(r.cars.size(), 0);
            for (const auto& car : r.cars) {
                for (int entry : {car.owned, car.forSale}) {
                    if (entry >= 0) ++seen[static_cast<size_t>(entry)];
                }
            }
            for (int n : seen) {
                if (n != 1) problems.push_back("a car in both lists or in neither");
            }
            int owned = 0;
            int cleared = 0;
            for (const auto& car : r.cars) owned += car.owned >= 0 ? 1 : 0;
            for (const auto& sector : r.sectors) {
                for (const auto& event : sector) cleared += event.cleared ? 1 : 0;
            }
            const int spent = 25000 - r.money - (owned == 1 ? price : 0);
            if (owned > 1 || (owned == 1 && r.cars[0].owned != CAR)) problems.push_back("owned list");
            if (spent < 0 || spent % lossPerSale != 0)
                problems.push_back("cash of a half-made purchase or sale");
            if (r.stylePoints != cleared) problems.push_back("style points of a half-cleared event");
            ++saves;
        }
    });
    std::vector<std::pair<int, int>> events;  // every event of sectors 0 to 3, cleared one per round
    for (int sector = 0; sector <= AppEngine::DRIFT_SECTOR; ++sector) {
        for (int ev = 0; ev < e.getEventCount(sector); ++ev) events.emplace_back(sector, ev);
    }
    // At least 200 rounds, and on until the writer has saved 20 times meanwhile.
    for (size_t round = 0; round < 200 || saves.load() < 20; ++round) {
        e.purchaseCareerCar(CAR);
        e.sellCareerCar(CAR);
        // The prize makes up the loss, so however many rounds run the cash never nears the int
        // range, where it would stop moving and the records could not be checked by the loss.
        e.awardCareerPrizeMoney(lossPerSale);
        if (round < events.size()) e.setEventCleared(events[round].first, events[round].second, 1);
    }
    done = true;
    writer.join();
    EXPECT_EQ(problems, std::vector<std::string>{});
    EXPECT_GE(saves.load(), 20);
}
