// The race set-up: the racing car's parameters with and without upgrades, the hot-car rule, the
// current event of each mode, the cutscene video check and the random current event.

#include <gtest/gtest.h>

#include <vector>

#include "framework/MathExt.h"
#include "tests/engine/CareerFixture.h"

namespace {

constexpr int PERFORMANCE = UpgradeType::PERFORMANCE;
constexpr int CAR = 5;

// What the cutscene video check did: its pauses and the movies it started.
std::vector<long> g_pauses;
// The hooks write to these two at file scope, so what they hold outlives a test and has to be
// cleared before the next.
std::vector<int> g_movies;

// Neither hook waits or plays anything. It notes its argument, so a test can compare the exact
// sequence of pauses and movies.
void recordPause(long ms) {
    g_pauses.push_back(ms);
}

void recordMovie(AppEngine&, int movie) {
    g_movies.push_back(movie);
}

}  // namespace

class RaceSetup : public CareerFixture {
protected:
    // The base set-up comes first because the lines after it use the engine. Car 5 is bought and
    // made active, so the racing values the tests read are derived from its table entry.
    void SetUp() override {
        CareerFixture::SetUp();
        engine().purchaseCareerCar(CAR);
        engine().rmsSetActiveCarIndex(CAR);
        g_pauses.clear();
        g_movies.clear();
        engine().setCutsceneVideoHooks(recordPause, recordMovie);
    }

    // Makes a career event the current race.
    void careerEvent(int sector, int event) {
        // The indices go in before the mode, since the racing values depend on which event is
        // current. Upgrades have to be installed before this call as well: the tests read the
        // racing values straight after it.
        engine().setCurrentRaceSectorIndex(sector);
        engine().setCurrentRaceEventIndex(event);
        engine().setRaceParameters(AppEngine::RACE_MODE_CAREER);
    }
    // Sets the multiplier of every item of the performance group and installs level L.
    void upgrade(int group, int level, int multiplier) {
        // This is a reference into the engine's loaded tables. Giving the group's items one
        // multiplier makes the expected factor the same whichever level is installed.
        auto& items = engine().getUpgradeTypes()[PERFORMANCE].m_groups[group].m_items;
        for (int i = 0; i < items.length; ++i) items[i].m_multiplier = multiplier;
        engine().purchaseCareerTunerAccessory(CAR, PERFORMANCE, group, static_cast<signed char>(level));
    }
};

TEST_F(RaceSetup, ACarWithoutUpgradesRacesWithItsTableValues) {
    AppEngine& e = engine();
    careerEvent(0, 0);
    EXPECT_EQ(e.getCarNowRacingParamTyres(), e.getCarParamTyres(CAR));
    EXPECT_EQ(e.getCarNowRacingParamSteeringInc(), e.getCarParamSteeringInc(CAR));
    EXPECT_EQ(e.getCarNowRacingParamSteeringRecentreInc(), e.getCarParamSteeringRecentreInc(CAR));
    EXPECT_EQ(e.getCarNowRacingParamSteeringMax(), e.getCarParamSteeringMax(CAR));
    EXPECT_EQ(e.getCarNowRacingParamRollOffset(), e.getCarParamRollOffset(CAR));
    EXPECT_EQ(e.getCarNowRacingParamRollSlope(), e.getCarParamRollSlope(CAR));
    EXPECT_EQ(e.getCarNowRacingParamRollSteer(), e.getCarParamRollSteer(CAR));
    // Factors are 16.16 fixed point, so 0x10000 is 1.0 and leaves the nitro unchanged.
    EXPECT_EQ(e.getCarNowRacingNitroExtra(), 0x10000);
    auto& accel = e.getCarNowRacingGearAccelData();
    auto& top = e.getCarNowRacingGearMaxSpeedData();
    // These two stop the test on failure, because the loop and the writes to element 0 below index
    // the arrays.
    ASSERT_EQ(accel.length, e.getCarNumGears(CAR));
    ASSERT_GT(accel.length, 0);
    for (int g = 0; g < accel.length; ++g) {
        EXPECT_EQ(accel[g], e.getCarGearAccel(CAR, g));
        EXPECT_EQ(top[g], e.getCarGearMaxSpeed(CAR, g));
    }
    // Both names are references to the racing arrays. If those shared storage with the car's
    // table, the table would rise by one too and the comparisons below would fail.
    accel[0] += 1;
    top[0] += 1;
    EXPECT_EQ(accel[0], e.getCarGearAccel(CAR, 0) + 1) << "the racing gears are copies";
    EXPECT_EQ(top[0], e.getCarGearMaxSpeed(CAR, 0) + 1);
    // Compares the data pointers, not the contents: a write through the racing array would change
    // the car's table.
    EXPECT_EQ(e.getCarNowRacingGearMinSpeedData().data, e.getCarGearMinSpeedData(CAR).data)
        << "the minimum speeds are the car table's own";
}

TEST_F(RaceSetup, PerformanceUpgradesMultiplyTheirParameters) {
    AppEngine& e = engine();
    // 1.1 * 65536 is 72089.6, rounded up to 72090.
    const int fast = 72090;  // 1.1
    // Groups 0 to 3 act on top speed, acceleration, steering increment and nitro. Their factors
    // differ (1.1, 1.5, 1.25 and 2.0), so a mixed-up group shows as a wrong value.
    upgrade(0, 2, fast);
    upgrade(1, 1, 0x18000);
    upgrade(2, 3, 0x14000);
    upgrade(3, 2, 0x20000);
    careerEvent(0, 0);
    EXPECT_EQ(e.getUpgradeAdjustment(0, 2), fast);
    // Level 0 means no item is installed, so the factor is 1.0 although the group's items hold
    // 1.1.
    EXPECT_EQ(e.getUpgradeAdjustment(0, 0), 0x10000);
    EXPECT_EQ(e.getCareerAccessoryAdjustment(1, CAR), 0x18000);
    for (int g = 0; g < e.getCarNumGears(CAR); ++g) {
        // The expected value goes through the same fixed-point multiply, so rounding cannot make
        // the exact comparison fail.
        EXPECT_EQ(e.getCarNowRacingGearMaxSpeedData()[g], MathExt::Fmul(e.getCarGearMaxSpeed(CAR, g), fast));
        EXPECT_EQ(e.getCarNowRacingGearAccelData()[g], MathExt::Fmul(e.getCarGearAccel(CAR, g), 0x18000));
    }
    EXPECT_EQ(e.getCarNowRacingParamSteeringInc(), MathExt::Fmul(e.getCarParamSteeringInc(CAR), 0x14000));
    EXPECT_EQ(e.getCarNowRacingParamSteeringMax(), e.getCarParamSteeringMax(CAR)) << "no group acts on it";
    EXPECT_EQ(e.getCarNowRacingNitroExtra(), 0x20000);
    EXPECT_EQ(e.getCarNowRacingNitroLevel(), 2);
    EXPECT_EQ(e.getCarNowRacingAccessoryLevel(2), 3);

    // 40.0 at level 2 with item 1 holding 1.1: about 44.0.
    EXPECT_NEAR(MathExt::Fmul(40 << 16, e.getUpgradeAdjustment(0, 2)) / 65536.0, 44.0, 0.01);
    // Level n reads item n - 1, so the highest level equals the number of items.
    const int items = e.getUpgradeTypes()[PERFORMANCE].m_groups[0].m_items.length;
    EXPECT_EQ(e.getMaxCareerAccessoryAdjustment(0), e.getUpgradeAdjustment(0, items));
}

TEST_F(RaceSetup, AHotCarEventIgnoresThePlayersUpgrades) {
    AppEngine& e = engine();
    upgrade(0, 2, 0x18000);
    upgrade(3, 2, 0x20000);
    struct Case {
        int sector, event;
        bool hotCar;
    };
    // The ordinary events come after the hot-car ones, which also shows that a hot-car race leaves
    // the installed upgrades in place for later races.
    const Case cases[] = {{0, 6, true}, {1, 0, true}, {0, 5, false}, {1, 5, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "sector " << c.sector << " event " << c.event);
        careerEvent(c.sector, c.event);
        ASSERT_EQ(e.getCurrentEventType() == Event::TYPE_HOT_CAR, c.hotCar);
        EXPECT_EQ(
            e.getCarNowRacingGearMaxSpeedData()[0],
            c.hotCar ? e.getCarGearMaxSpeed(CAR, 0) : MathExt::Fmul(e.getCarGearMaxSpeed(CAR, 0), 0x18000));
        EXPECT_EQ(e.getCarNowRacingNitroExtra(), c.hotCar ? 0x10000 : 0x20000);
        EXPECT_EQ(e.getCarNowRacingNitroLevel(), c.hotCar ? 0 : 2);
    }
}

TEST_F(RaceSetup, TheCurrentEventOfEachMode) {
    AppEngine& e = engine();
    Event& quick = e.getQuickRaceEvent();
    // Assigning through the reference overwrites the engine's own quick race event with the values
    // of event (2, 3).
    quick = e.getEvent(2, 3);
    quick.m_difficulty = 1;
    // The career indices point at a different event from the quick race, so quick mode has to
    // ignore them. The later switch to career mode picks them up without setting them again.
    e.setCurrentRaceSectorIndex(0);
    e.setCurrentRaceEventIndex(6);
    e.setRaceParameters(AppEngine::RACE_MODE_QUICK);
    EXPECT_TRUE(e.isCurrentRaceQuick());
    // Compares addresses: the current event is the engine's own object, not a copy.
    EXPECT_EQ(&e.getCurrentEvent(), &quick);
    EXPECT_EQ(e.getCurrentEventType(), e.getEvent(2, 3).m_type);
    e.setRaceParameters(AppEngine::RACE_MODE_CAREER);
    EXPECT_EQ(&e.getCurrentEvent(), &e.getEvent(0, 6));
    EXPECT_EQ(&e.getCurrentSector(), &e.getSector(0));
    // Valid sectors end at the count minus one, so this index is one past the table and the type
    // comes back as -1.
    e.setCurrentRaceSectorIndex(e.getNumSectors());
    EXPECT_EQ(e.getCurrentEventType(), -1) << "no event of the table";
    e.setNextRaceNumLaps(3);
    EXPECT_EQ(e.getNextRaceNumLaps(), 3);
}

TEST_F(RaceSetup, TheVideoStepOfACutscene) {
    AppEngine& e = engine();
    careerEvent(0, 0);  // slot 6 holds video 645
    EXPECT_TRUE(e.checkPlayCutsceneVideo(Event::CUTSCENE_VIDEO, true));
    EXPECT_FALSE(e.checkPlayCutsceneVideo(Event::CUTSCENE_VIDEO, true)) << "once: only the first time";
    EXPECT_TRUE(e.checkPlayCutsceneVideo(Event::CUTSCENE_VIDEO, false)) << "without once: every time";
    EXPECT_FALSE(e.checkPlayCutsceneVideo(Event::CUTSCENE_BEFORE, false)) << "a slot of messages only";
    EXPECT_FALSE(e.checkPlayCutsceneVideo(Event::CUTSCENE_NEXT_EVENT, true)) << "an empty slot";
    // Of the five calls, the first and the third started the movie. The refused ones left neither
    // a movie nor a pause.
    EXPECT_EQ(g_movies, (std::vector<int>{645, 645}));
    EXPECT_EQ(g_pauses, (std::vector<long>{500, 500})) << "the pause comes only before a video";
    // Two plays leave 1 here, so the value is not a count of plays.
    EXPECT_EQ(e.getEventCutscene(0, 0, Event::CUTSCENE_VIDEO).m_steps[0].m_shown, 1);

    careerEvent(2, 7);  // slot 7: messages, then the video
    // The check has to look past the slot's first step to find the video.
    EXPECT_TRUE(e.checkPlayCutsceneVideo(Event::CUTSCENE_POST_RACE_WIN, true));
    EXPECT_EQ(g_movies.back(), 661);
}

TEST_F(RaceSetup, ARandomCurrentEventIsAClearedOne) {
    AppEngine& e = engine();
    // Starting from (2, 5) makes the fall back to (0, 0) visible.
    e.setCurrentRaceSectorIndex(2);
    e.setCurrentRaceEventIndex(5);
    e.setRandomCurrentRaceEvent();
    EXPECT_EQ(e.getCurrentRaceSectorIndex(), 0) << "nothing cleared";
    EXPECT_EQ(e.getCurrentRaceEventIndex(), 0);
    // This is the one cleared event that can be drawn, so the random choice has a single possible
    // result. If sector 3 counted too, the outcome could vary between runs.
    e.setEventCleared(1, 3, 0);
    e.setEventCleared(3, 2, 0);  // the drift sector is not among the career's
    e.setRandomCurrentRaceEvent();
    EXPECT_EQ(e.getCurrentRaceSectorIndex(), 1);
    EXPECT_EQ(e.getCurrentRaceEventIndex(), 3);
    // The colour is random, so the test asks only that it is some car's default colour.
    const int colour = e.getRandomCarColor();
    bool found = false;
    for (int car = 0; car < e.getNumCars(); ++car) found |= e.getCarDefaultColor(car) == colour;
    EXPECT_TRUE(found);
}
