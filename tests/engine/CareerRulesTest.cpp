// The career rules over the sample sector table: unlocking and counting, costs and worth, purses,
// records, and the indices that name no slot.

#include <gtest/gtest.h>

#include <initializer_list>
#include <limits>
#include <vector>

#include "tests/engine/CareerFixture.h"

namespace {

constexpr int PERFORMANCE = UpgradeType::PERFORMANCE;
constexpr int VISUAL = UpgradeType::VISUAL;
// Scales are fixed point with 16 fraction bits, so 0x10000 stands for a factor of 1. ONE * 3 / 2
// is 1.5 and turns a base cost of 1000 into 1500.
constexpr int ONE = 0x10000;

}  // namespace

// Helpers that drive the engine through setEventCleared and read back what that opened. Clearing
// adds to whatever the career already holds, so a test that needs a clean start has to call
// resetRMSGameData itself.
class CareerRules : public CareerFixture {
protected:
    // Clears with 0 style points, so progress can be built up without moving the style total that
    // some cars and checks depend on. Earlier clears stay in place: {0, 1, 2} followed by {4}
    // leaves four events cleared.
    void clear(int sector, std::initializer_list<int> events) {
        for (int e : events) engine().setEventCleared(sector, e, 0);
    }
    void clearSector(int sector) {
        for (int e = 0; e < engine().getEventCount(sector); ++e) engine().setEventCleared(sector, e, 0);
    }
    // Bit e set for every unlocked event of the sector.
    int unlockedMask(int sector) {
        // One int is wide enough because the sample sectors hold at most 8 events. Events 0, 1 and
        // 2 open give 1 + 2 + 4 = 0x07.
        int mask = 0;
        for (int e = 0; e < engine().getEventCount(sector); ++e)
            mask |= engine().isEventUnlocked(sector, e) ? 1 << e : 0;
        return mask;
    }
};

TEST_F(CareerRules, EventsUnlockByTheProgressionTable) {
    struct Case {
        int sector;
        std::vector<int> cleared;
        int unlocked;
    };
    // The mask lists open events, cleared ones included. In sector 2, clearing event 0 opens 1, 2
    // and 3 at once (0x0F), and event 4 joins (0x1F) only when those three are cleared as well.
    // The rows with an empty list show what a new career finds open: event 0 alone in sectors 3
    // and 4, events 0 and 1 in sector 5.
    const Case cases[] = {
        {0, {}, 0x01},
        {0, {0, 1}, 0x07},
        {1, {0, 1, 2}, 0x0F},
        {1, {0, 1, 2, 3}, 0x7F},  // 4, 5 and 6 open together
        {1, {0, 1, 2, 3, 4, 5}, 0x7F},
        {1, {0, 1, 2, 3, 4, 5, 6}, 0xFF},  // 7 needs all three
        {2, {0}, 0x0F},
        {2, {0, 1, 2}, 0x0F},  // 4 needs 1, 2 and 3
        {2, {0, 1, 2, 3}, 0x1F},
        {3, {}, 0x01},
        {4, {}, 0x01},  // beyond the table's sectors: no mask
        {5, {}, 0x03},
        {1, {5}, 0x21},  // a cleared event is open whatever its mask
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "sector " << c.sector << ", " << c.cleared.size() << " cleared");
        // Without the reset a row would inherit the clears of the rows before it: the last row,
        // with just event 5 of sector 1, would still see events 0 to 6 cleared and read 0xFF
        // instead of 0x21.
        engine().resetRMSGameData();
        for (int e : c.cleared) engine().setEventCleared(c.sector, e, 0);
        EXPECT_EQ(unlockedMask(c.sector), c.unlocked);
    }
}

// The count for one sector is really the index of its first uncleared event, capped at the last
// index, while the count without an argument adds up cleared events. The steps build on each
// other, so their order matters.
TEST_F(CareerRules, CountsOfClearedEventsAndSectors) {
    AppEngine& e = engine();
    const int sectors = e.getNumSectors();
    EXPECT_EQ(e.getCurrentIncompleteSectorIndex(), 0);
    EXPECT_EQ(e.getEventClearedCount(0), 0) << "event 0 not cleared";
    EXPECT_EQ(e.getFirstIncompleteEventIndex(0), 0);
    EXPECT_FALSE(e.isSectorLocked(0));
    EXPECT_TRUE(e.isSectorLocked(1));

    clear(0, {0, 1, 2});
    EXPECT_EQ(e.getEventClearedCount(0), 3);
    EXPECT_EQ(e.getFirstIncompleteEventIndex(0), 3);
    // Event 4 is cleared past the gap at event 3. Four events are now cleared, but the sector's
    // count stays at 3 because it stops at the gap.
    clear(0, {4});
    EXPECT_EQ(e.getEventClearedCount(0), 3) << "the first uncleared event";

    clearSector(0);
    EXPECT_EQ(e.getEventClearedCount(0), 7) << "all eight cleared";
    EXPECT_EQ(e.getFirstIncompleteEventIndex(0), 7) << "the last index when none is left";
    EXPECT_TRUE(e.eventsCompletedInSector(0));
    EXPECT_EQ(e.getCurrentIncompleteSectorIndex(), 1);
    EXPECT_EQ(e.getFirstIncompleteEventIndex(1), 0);

    clearSector(1);
    clear(2, {0, 1, 2, 3, 4, 5});
    // 8 + 8 + 6 cleared events. Adding the per-sector values instead would give 7 + 7 + 6 = 20, so
    // the total must not be built from them.
    EXPECT_EQ(e.getEventClearedCount(), 22);
    EXPECT_FALSE(e.isGameFinished());
    clear(2, {6});
    EXPECT_FALSE(e.isGameFinished());
    clear(2, {7});
    EXPECT_TRUE(e.isGameFinished()) << "the 24th cleared career event";

    // Runs one sector further than the career goes, since the career has getNumSectors() - 3
    // sectors and the last index cleared here is sectors - 3. The next untouched sector, sectors -
    // 2, is then the current one.
    for (int s = 0; s <= sectors - 3; ++s) clearSector(s);
    EXPECT_EQ(e.getCurrentIncompleteSectorIndex(), sectors - 2);
}

TEST_F(CareerRules, UpgradeCostsFollowTheCarsScale) {
    struct Case {
        int type, group, scale, cost;
    };
    // A performance upgrade follows the scale directly, also below 1. A body kit moves in steps of
    // 500 and never drops under its base in these rows: 0.5 and 1 give 1000, 1.5 and 2 both give
    // 1500, 2.25 gives 2000. Wheels ignore the scale, so a factor of 3 still costs 1000.
    const Case cases[] = {
        {PERFORMANCE, 2, ONE * 3 / 2, 1500},
        {PERFORMANCE, 0, ONE / 2, 500},
        {VISUAL, AppEngine::BODY_KIT_GROUP, ONE * 3 / 2, 1500},
        {VISUAL, AppEngine::BODY_KIT_GROUP, ONE * 2, 1500},
        {VISUAL, AppEngine::BODY_KIT_GROUP, ONE * 9 / 4, 2000},
        {VISUAL, AppEngine::BODY_KIT_GROUP, ONE, 1000},
        {VISUAL, AppEngine::BODY_KIT_GROUP, ONE / 2, 1000},
        {VISUAL, AppEngine::WHEELS_GROUP, ONE * 3, 1000},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(AppEngine::upgradeCost(1000, c.type, c.group, c.scale), c.cost)
            << "type " << c.type << " group " << c.group << " scale " << c.scale;
    }
}

TEST_F(CareerRules, CashBelowZeroStopsAtTheIntRange) {
    AppEngine& e = engine();
    auto& wheels = e.getUpgradeTypes()[VISUAL].m_groups[AppEngine::WHEELS_GROUP].m_items;
    // Written into the engine's own item table, which the purchase reads its price from.
    wheels[1].m_cost = 2000000000;
    // From 25000 the first purchase leaves -1999975000, which still fits. The second would reach
    // -3999975000, below the int minimum of -2147483648, so cash has to stop there, and the third
    // must not wrap it round. Buying the same wheels again is charged again.
    for (int i = 0; i < 3; ++i) e.purchaseCareerTunerAccessory(2, VISUAL, AppEngine::WHEELS_GROUP, 1);
    EXPECT_EQ(e.rmsGetCareerMoney(), std::numeric_limits<int>::min());
}

TEST_F(CareerRules, BuyingUpgradesAndSellingTheCar) {
    AppEngine& e = engine();
    constexpr int CAR = 2;
    auto& types = e.getUpgradeTypes();
    auto& speed = types[PERFORMANCE].m_groups[0].m_items;
    // Fixed prices make the sums below easy to follow, while the car's own price and scale are
    // read from the tables so the test holds for whatever the sample car costs.
    speed[0].m_cost = 1000;
    speed[1].m_cost = 2000;
    types[VISUAL].m_groups[AppEngine::BODY_KIT_GROUP].m_items[0].m_cost = 3000;
    const int price = e.getCarPrice(CAR);
    const int scale = e.getCarUpgradeScale(CAR);

    e.purchaseCareerCar(CAR);
    EXPECT_EQ(e.rmsGetCareerMoney(), 25000 - price) << "cash may go below 0";
    EXPECT_TRUE(e.careerCarOwned(CAR));
    EXPECT_EQ(e.getCareerNumCarsOwned(), 1);
    EXPECT_EQ(e.getCareerCarWorth(CAR), price / 2);

    e.purchaseCareerTunerAccessory(CAR, PERFORMANCE, 0, 2);  // level 2 is item 1
    e.purchaseCareerTunerAccessory(CAR, VISUAL, AppEngine::BODY_KIT_GROUP, 1);
    const int wheel = types[VISUAL].m_groups[AppEngine::WHEELS_GROUP].m_items[3].m_cost;
    e.purchaseCareerTunerAccessory(CAR, VISUAL, AppEngine::WHEELS_GROUP, 3);  // item 3 itself
    // Going straight to performance level 2 is charged for that level's item alone, 2000 scaled,
    // and not for level 1 as well. Wheels enter at their plain cost.
    const int spent = AppEngine::upgradeCost(2000, PERFORMANCE, 0, scale) +
                      AppEngine::upgradeCost(3000, VISUAL, AppEngine::BODY_KIT_GROUP, scale) + wheel;
    EXPECT_EQ(e.rmsGetCareerMoney(), 25000 - price - spent);
    // Worth counts the items of both performance levels, 1000 and 2000, although level 1 was never
    // paid for, plus the body kit's 3000. The wheels add nothing. Half of that sum is what the
    // sale below pays out.
    EXPECT_EQ(e.getCareerCarWorth(CAR), (price + 1000 + 2000 + 3000) / 2) << "items as stored, not scaled";

    const int before = e.rmsGetCareerMoney();
    e.sellCareerCar(CAR);
    EXPECT_EQ(e.rmsGetCareerMoney(), before + (price + 6000) / 2);
    EXPECT_FALSE(e.careerCarOwned(CAR));
    EXPECT_EQ(e.getCareerNumCarsOwned(), 0);
    // The last index is filled only when the for-sale list is full again, so this also shows that
    // the sold car returned to it.
    EXPECT_EQ(e.getNthNonOwnedCar(e.getNumCars() - 1), CAR) << "back at the end of the for-sale list";
    for (int t = 0; t < types.length; ++t) {
        for (int g = 0; g < types[t].m_groups.length; ++g) EXPECT_EQ(e.getCarAccessoryLevel(CAR, t, g), 0);
    }
}

TEST_F(CareerRules, SellingTheBodyKitRefundsHalfItsCost) {
    AppEngine& e = engine();
    constexpr int CAR = 4;
    e.purchaseCareerCar(CAR);
    // sellBodyKit and rmsGetCurrentCarBodyKit take no car and work on the active one, so the car
    // has to be made active before either is used.
    e.rmsSetActiveCarIndex(CAR);
    e.purchaseCareerTunerAccessory(CAR, VISUAL, AppEngine::BODY_KIT_GROUP, 1);
    // Index 0 is the item behind body kit level 1. The refund is half of this cost, rounded down
    // by the integer division.
    const int cost = e.getCarAccessoryCost(CAR, VISUAL, AppEngine::BODY_KIT_GROUP, 0);
    const int before = e.rmsGetCareerMoney();
    e.sellBodyKit();
    EXPECT_EQ(e.rmsGetCareerMoney(), before + cost / 2);
    EXPECT_FALSE(e.rmsGetCurrentCarBodyKit());
}

TEST_F(CareerRules, PursesAndPrizeMoney) {
    AppEngine& e = engine();
    e.getEvent(0, 1).m_purse = 1000;
    EXPECT_EQ(e.getEventPurse(0, 1), 1000);
    clear(0, {1});
    EXPECT_EQ(e.getEventPurse(0, 1), 250) << "a quarter once cleared";
    // Event 7 alone is enough to restore the full purse; the other events of sector 2 are still
    // uncleared here.
    clear(2, {7});
    EXPECT_EQ(e.getEventPurse(0, 1), 1000) << "in full once event 7 of sector 2 is cleared";

    // The starting cash of 25000 plus this award ends 10 short of the 99999999 ceiling. The next
    // award would make 2099999989, which still fits an int, so it is the ceiling that stops it and
    // not the range of the type.
    e.awardCareerPrizeMoney(99999999 - 25000 - 10);
    EXPECT_EQ(e.rmsGetCareerMoney(), 99999989);
    e.awardCareerPrizeMoney(2000000000);
    EXPECT_EQ(e.rmsGetCareerMoney(), 99999999);
}

TEST_F(CareerRules, ClearingAnEventAddsItsStylePointsAndAsksForASave) {
    // Event 4 of sector 1 is still locked in a new career: setEventCleared records the result
    // without checking that the event was open.
    engine().setEventCleared(1, 4, 250);
    EXPECT_TRUE(engine().getEventClearedStatus(1, 4));
    EXPECT_EQ(engine().rmsGetCareerStylepoints(), 250);
    EXPECT_TRUE(gameDataSaveRequested());
}

TEST_F(CareerRules, TrackRecordsKeepTheBest) {
    AppEngine& e = engine();
    struct Step {
        int value, lap, race, style;  // the three records after submitting the value to each
    };
    // The submit calls name no track and write to the one loaded last, so loadTrack must come
    // first.
    e.loadTrack(5);
    // A stored time of 0 or less is no record (a negative race time would otherwise never be beaten).
    const Step steps[] = {{-5, -5, -5, -5}, {0, 0, 0, 0}, {900, 900, 900, 900}, {800, 800, 800, 900}};
    for (const Step& s : steps) {
        e.submitBestLapTime(s.value);
        e.submitBestRaceTime(s.value);
        e.submitStylepoints(s.value);
        EXPECT_EQ(e.rmsGetTrackBestLapTime(5), s.lap) << s.value;
        EXPECT_EQ(e.rmsGetTrackBestRaceTime(5), s.race) << s.value;
        EXPECT_EQ(e.rmsGetTrackBiggestStylepoints(5), s.style) << s.value;
    }
    e.loadTrack(6);
    // A bounty score shares the track's race time slot, where the ordinary rule would prefer the
    // lower 200.
    e.submitBestRaceSpeed(300);
    e.submitBestRaceSpeed(200);
    EXPECT_EQ(e.rmsGetTrackBestRaceTime(6), 300) << "a bounty score keeps the highest";
    // Track 6 is loaded now, yet the 900 was scored on track 5: this getter looks across tracks.
    EXPECT_EQ(e.rmsGetBiggestStylepoints(), 900);

    e.loadTrack(e.getNumTracks());
    e.submitBestLapTime(100);  // a track outside the table keeps no record
    e.loadTrack(-1);
    e.submitStylepoints(100);
}

TEST_F(CareerRules, RecordsByEventType) {
    AppEngine& e = engine();
    Event& race = e.getEvent(0, 0);
    EXPECT_EQ(e.getRecordForEvent(0, 0), -1) << "a stored 0 is no record";
    e.loadTrack(race.m_track);
    e.submitBestRaceTime(70000);
    EXPECT_EQ(e.getRecordForEvent(0, 0), 70000);
    // The track still holds 70000, so the -1 comes from the event type alone.
    race.m_type = Event::TYPE_TUTORIAL;
    EXPECT_EQ(e.getRecordForEvent(0, 0), -1);

    // submitDriftEventScore takes the event from the current race, so the sector and event are
    // chosen before the score is submitted.
    e.setCurrentRaceSectorIndex(AppEngine::DRIFT_SECTOR);
    e.setCurrentRaceEventIndex(1);
    e.setRaceParameters(AppEngine::RACE_MODE_CAREER);
    EXPECT_EQ(e.getRecordForEvent(AppEngine::DRIFT_SECTOR, 1), -1);
    e.submitDriftEventScore(4000);
    e.submitDriftEventScore(3000);
    EXPECT_EQ(e.getRecordForEvent(AppEngine::DRIFT_SECTOR, 1), 4000);
    e.setCurrentRaceEventIndex(e.getEventCount(AppEngine::DRIFT_SECTOR));
    e.submitDriftEventScore(9000);  // no drift event there: ignored
    // An index outside the drift table reads 0, whereas a drift event without a score holds -1.
    EXPECT_EQ(e.rmsGetDriftEventScore(e.getEventCount(AppEngine::DRIFT_SECTOR)), 0);

    struct Beaten {
        int type, record, result;
        bool beaten;
    };
    // Lower wins for circuits and highway battles, higher wins for bounties and drift. Without a
    // record (-1) nothing counts as beaten, and neither does a tutorial.
    const Beaten cases[] = {
        {Event::TYPE_CIRCUIT, 5000, 4000, true},     {Event::TYPE_CIRCUIT, 5000, 6000, false},
        {Event::TYPE_HWY_BATTLE, 5000, 4999, true},  {Event::TYPE_BOUNTY, 5000, 6000, true},
        {Event::TYPE_DRIFT_MODE, 5000, 4000, false}, {Event::TYPE_DRIFT_MODE, 5000, 5001, true},
        {Event::TYPE_CIRCUIT, -1, 1, false},         {Event::TYPE_TUTORIAL, 5000, 1, false},
    };
    for (const Beaten& c : cases) {
        EXPECT_EQ(AppEngine::isRecordBeaten(c.type, c.record, c.result), c.beaten)
            << c.type << " " << c.record << " " << c.result;
    }
}

TEST_F(CareerRules, QuickRaceSlotsComeFromTheEventsTrack) {
    AppEngine& e = engine();
    Event& quick = e.getQuickRaceEvent();
    // quick refers to the engine's own quick race event, so this assignment and the edits after it
    // change what the submit calls use. The slot is then chosen by type, track number less one,
    // and difficulty.
    quick = e.getEvent(1, 0);
    quick.m_difficulty = 2;
    e.setRaceParameters(AppEngine::RACE_MODE_QUICK);
    e.submitQuickRaceBestLapTime(40000);
    e.submitQuickRaceBestLapTime(45000);
    e.submitQuickRaceBestRaceTime(160000);
    EXPECT_EQ(e.rmsGetQuickRaceTrackBestLapTime(quick.m_type, quick.m_track - 1, 2), 40000);
    EXPECT_EQ(e.rmsGetQuickRaceTrackBestRaceTime(quick.m_type, quick.m_track - 1, 2), 160000);
    // The same type and track at difficulty 1 is a slot of its own and stays empty.
    EXPECT_EQ(e.rmsGetQuickRaceTrackBestLapTime(quick.m_type, quick.m_track - 1, 1), 0);

    quick.m_track = 0;  // no slot: ignored, reads 0
    e.submitQuickRaceBestLapTime(1000);
    EXPECT_EQ(e.rmsGetQuickRaceTrackBestLapTime(quick.m_type, -1, 2), 0);
    EXPECT_EQ(e.rmsGetQuickRaceTrackBestLapTime(0, e.getNumTracks(), 0), 0);
    EXPECT_EQ(e.rmsGetQuickRaceTrackBestLapTime(e.getTotalEvents(), 0, 0), 0);
    // The getters answer 0 for an index outside the table, so they cannot show whether the submit
    // on track 0 spilled into a neighbouring slot. Scanning the saved record does.
    ASSERT_TRUE(e.saveRMSGameData());
    for (const auto& slot : storedRecord().quickSlots) {
        EXPECT_NE(slot.bestLap, 1000) << "the submit without a slot wrote nowhere";
    }
}

TEST_F(CareerRules, CarsUnlockByStylePointsAndProgress) {
    // Sample cars: 0 to 2 open from the start; 3 needs 2250 style points and event 1 of sector 0
    // passed; 4 needs 4000 and event 3; 7 needs 12250 and sector 1 reached.
    struct Case {
        int clearedInSector0;  // events 0 to n - 1
        int stylePoints;
        int car;
        bool unlocked;
    };
    // The pairs sit on either side of a limit: 2249 against 2250 points for car 3, 3999 against
    // 4000 for car 4, seven against eight cleared events for car 7. With 2250 points but only
    // event 0 cleared, car 3 stays locked.
    const Case cases[] = {
        {0, 0, 2, true},      {0, 0, 3, false},    {1, 2250, 3, false},
        {2, 2250, 3, true},   {2, 2249, 3, false}, {8, 12250, 7, true},
        {7, 12250, 7, false}, {8, 3999, 4, false}, {8, 4000, 4, true},
    };
    AppEngine& e = engine();
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "car " << c.car << ", " << c.clearedInSector0 << " cleared");
        e.resetRMSGameData();
        // Event 0 carries the whole style total, so the points do not depend on how many events a
        // row clears.
        for (int ev = 0; ev < c.clearedInSector0; ++ev) e.setEventCleared(0, ev, ev == 0 ? c.stylePoints : 0);
        EXPECT_EQ(e.isCarUnlocked(c.car), c.unlocked);
    }
    e.resetRMSGameData();
    EXPECT_EQ(e.numCarsUnlocked(), 3);
    e.cheatProgression(1000, true);
    EXPECT_EQ(e.numCarsUnlocked(), e.getNumCarsBuyable())
        << "every event of sectors 0 to 3, style points enough";
    EXPECT_EQ(e.getEventClearedCountWithDrift(),
              e.getTotalEvents() + e.getEventCount(AppEngine::DRIFT_SECTOR));
    // The progress is set and not added to: after everything was cleared, asking for 3 without
    // drift leaves exactly events 0 to 2 of sector 0.
    e.cheatProgression(3, false);
    EXPECT_EQ(e.getEventClearedCountWithDrift(), 3);
    EXPECT_EQ(e.getEventClearedCount(0), 3);
}

TEST_F(CareerRules, TableSizesAndNames) {
    AppEngine& e = engine();
    EXPECT_EQ(e.getNumSectorsInCareer(), e.getNumSectors() - 3);
    EXPECT_EQ(e.getTotalEvents(), 24);
    // The 24 career events plus the 5 of the drift sector.
    EXPECT_EQ(e.getTotalEventsAndDrift(), 29);
    EXPECT_EQ(e.getMaxEvents(), 8);
    // The last entry is the fallback for types outside 0 to 9: the loop maps type -1 to index 10,
    // and type 10 lands there by itself.
    const int names[] = {258, 259, 264, 260, 265, 263, 261, 262, 477, 41, 2};
    for (int type = -1; type <= 10; ++type)
        EXPECT_EQ(AppEngine::getEventName(type), names[type < 0 ? 10 : type]);
    for (int type = 0; type <= 9; ++type) {
        EXPECT_EQ(AppEngine::isRaceEvent(type), type == 0 || type == 1 || type == 2 || type == 7) << type;
    }
}
