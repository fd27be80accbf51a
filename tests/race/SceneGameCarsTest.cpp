#include <gtest/gtest.h>

#include <map>
#include <memory>

#include "framework/MathExt.h"
#include "tests/race/LoadingFixture.h"
#include "track/CarModel.h"
#include "track/TrackObject.h"

namespace {

constexpr int ONE = 1 << 16;

midp::array<int> ints(std::initializer_list<int> values) {
    midp::array<int> a(static_cast<int>(values.size()));
    int i = 0;
    for (int v : values) a[i++] = v;
    return a;
}

class SceneGameCarsTest : public LoadingFixture {
protected:
    // The scene's next free slot, initialised as the type and shown as the car.
    TrackObject& car(SceneGame& scene, int type, int appearance) {
        TrackObject& object = *SceneGameTestAccess::Loading::slot(scene, m_nextSlot++);
        EXPECT_TRUE(object.init(type));
        object.setAppearance(appearance);
        return object;
    }
    int m_nextSlot = 0;
};

// Rivals: one model per entry of the rival list, each with its own colour; traffic: two models of
// every traffic car; no hostiles on a circuit without placed cars.
TEST_F(SceneGameCarsTest, PoolsHoldAModelForEachRivalEntryAndTwoPerTrafficCar) {
    Event& event = engine().getQuickRaceEvent();
    event.m_opponentCars = ints({5, 2, 5});
    event.m_opponentColors = ints({static_cast<int>(0xff112233), -1, static_cast<int>(0xff445566)});
    event.m_opponentSpoilers = ints({-1, -1, -1});
    SceneGame& scene = makeScene(Event::TYPE_CIRCUIT);
    scene.loadCarModels();

    const midp::VectorSE<CarModel>& racers = scene.getRacerPool();
    ASSERT_EQ(racers.size(), 3);
    EXPECT_EQ(racers.elementAt(0)->getCarIndex(), 2);
    EXPECT_EQ(racers.elementAt(1)->getCarIndex(), 5);
    EXPECT_EQ(racers.elementAt(1)->getCarColor(), static_cast<int>(0xff112233));
    EXPECT_EQ(racers.elementAt(2)->getCarIndex(), 5);
    EXPECT_EQ(racers.elementAt(2)->getCarColor(), static_cast<int>(0xff445566));

    std::map<int, int> traffic;
    for (int i = 0; i < scene.getTrafficPool().size(); ++i)
        ++traffic[scene.getTrafficPool().elementAt(i)->getCarIndex()];
    int trafficCars = 0;
    for (int c = 0; c < engine().getNumCars(); ++c) {
        const bool isTraffic = engine().getCarFlags(c, SceneGame::CAR_FLAG_TRAFFIC);
        trafficCars += isTraffic;
        EXPECT_EQ(traffic[c], isTraffic ? 2 : 0) << "car " << c;
    }
    EXPECT_GT(trafficCars, 0);
    EXPECT_EQ(scene.getHostilePool().size(), 0);
}

// Police events get two police models even without police on the track; others none.
TEST_F(SceneGameCarsTest, PoliceEventsHaveTwoPoliceModels) {
    for (int type : {Event::TYPE_COP_TAKEOUT, Event::TYPE_HOT_CAR, Event::TYPE_BOUNTY, Event::TYPE_SPRINT}) {
        SCOPED_TRACE(type);
        SceneGame& scene = makeScene(type);
        scene.loadCarModels();
        const midp::VectorSE<CarModel>& hostiles = scene.getHostilePool();
        const bool police = type != Event::TYPE_SPRINT;
        ASSERT_EQ(hostiles.size(), police ? SceneGame::REQUIRED_POLICE_MODELS : 0);
        for (int i = 0; i < hostiles.size(); ++i)
            EXPECT_EQ(hostiles.elementAt(i)->getCarIndex(), SceneGame::POLICE_CAR);
    }
}

// A racer takes a free model of its own car; traffic any free traffic model; an exhausted pool
// refuses the car and attaches nothing.
TEST_F(SceneGameCarsTest, ObjectsTakeFreeModelsUntilThePoolIsExhausted) {
    Event& event = engine().getQuickRaceEvent();
    event.m_opponentCars = ints({5, 5});
    event.m_opponentColors = ints({-1, -1});
    event.m_opponentSpoilers = ints({-1, -1});
    SceneGame& scene = makeScene(Event::TYPE_CIRCUIT);
    scene.loadCarModels();

    TrackObject& first = car(scene, TrackObject::TYPE_ENEMY, 5);
    TrackObject& second = car(scene, TrackObject::TYPE_ENEMY, 5);
    TrackObject& third = car(scene, TrackObject::TYPE_ENEMY, 5);
    TrackObject& other = car(scene, TrackObject::TYPE_ENEMY, 2);
    EXPECT_TRUE(scene.loadCarAssets(&first));
    EXPECT_TRUE(scene.loadCarAssets(&second));
    EXPECT_FALSE(scene.loadCarAssets(&third));
    EXPECT_FALSE(scene.loadCarAssets(&other)) << "no rival model of car 2";
    ASSERT_NE(first.getCarModel(), nullptr);
    ASSERT_NE(second.getCarModel(), nullptr);
    EXPECT_NE(first.getCarModel(), second.getCarModel());
    EXPECT_TRUE(first.getCarModel()->isActive());
    EXPECT_EQ(third.getCarModel(), nullptr);
    EXPECT_EQ(first.getNumGears(),
              std::min(engine().getCarNumGears(5), engine().getCarGearMaxSpeedData(5).length));

    const int trafficModels = scene.getTrafficPool().size();
    ASSERT_LE(m_nextSlot + trafficModels + 1, SceneGame::MAX_TRACK_OBJECTS);
    for (int i = 0; i < trafficModels; ++i) {
        // Traffic shown as any car gets a traffic model whatever its own car.
        TrackObject& civilian = car(scene, TrackObject::TYPE_CIVILIAN, 0);
        EXPECT_TRUE(scene.loadCarAssets(&civilian)) << i;
    }
    EXPECT_FALSE(scene.loadCarAssets(&car(scene, TrackObject::TYPE_CIVILIAN, 0)));

    // A freed model is taken again.
    first.destroy();
    EXPECT_TRUE(scene.loadCarAssets(&third));
}

// A hot-car event dresses the event's car as the event says, whatever the saved tuning.
TEST_F(SceneGameCarsTest, HotCarPlayerModelIgnoresTheSavedTuning) {
    engine().rmsSetActiveCarIndex(3);
    Event& event = engine().getQuickRaceEvent();
    event.m_hotCarIndex = 7;
    event.m_hotCarColor = static_cast<int>(0xff00ff00);
    SceneGame& scene = makeScene(Event::TYPE_HOT_CAR);
    scene.loadCarModels();
    scene.loadPlayerCarModel();
    CarModel* model = scene.getPlayerCarModel();
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(model->getCarIndex(), 7);
    EXPECT_EQ(model->getCarColor(), static_cast<int>(0xff00ff00));
    EXPECT_TRUE(model->hasBodykit());

    SceneGame& own = makeScene(Event::TYPE_CIRCUIT);
    own.loadCarModels();
    own.loadPlayerCarModel();
    ASSERT_NE(own.getPlayerCarModel(), nullptr);
    EXPECT_EQ(own.getPlayerCarModel()->getCarIndex(), 3);
    EXPECT_EQ(own.getPlayerCarModel()->getCarColor(), engine().rmsGetCarColor(3));
}

// The rev display's gear tables follow the player car's gears: low speeds 0, 0, then the top
// speed two gears down; inverse ranges 1 / (top - low), 0 for a gear without range.
TEST_F(SceneGameCarsTest, CarParametersFollowThePlayersGears) {
    engine().rmsSetActiveCarIndex(3);
    SceneGame& scene = makeScene(Event::TYPE_CIRCUIT);
    TrackObject& player = car(scene, TrackObject::TYPE_PLAYER, 3);
    scene.loadPlayerCarAssets(&player);
    SceneGameTestAccess::Loading::playerCar(scene) = &player;
    scene.setCarParameters();

    const int gears = std::min(engine().getCarNumGears(3), engine().getCarGearMaxSpeedData(3).length);
    ASSERT_GT(gears, 2);
    const midp::array<int>& low = scene.getGearLowSpeeds();
    const midp::array<int>& inverse = scene.getGearInverseRanges();
    ASSERT_EQ(low.length, gears);
    ASSERT_EQ(inverse.length, gears);
    for (int g = 0; g < gears; ++g) {
        const int expectedLow = g < 2 ? 0 : player.getGearMaxSpeed(g - 2);
        EXPECT_EQ(low[g], expectedLow) << g;
        EXPECT_EQ(inverse[g], MathExt::Fdiv(ONE, player.getGearMaxSpeed(g) - expectedLow)) << g;
    }
}

TEST(HotCarWarningRatio, IsTheShareOfTheHealthMarginLost) {
    const struct {
        int health, threshold, ratio;
    } cases[] = {
        {50, 0, ONE / 2}, {70, 40, ONE / 2}, {100, 40, 0},
        {20, 100, 0},  // a threshold of 100 leaves no margin: no warning, no division by zero
        {100, 100, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SceneGame::hotCarWarningRatioF(c.health << 16, c.threshold << 16), c.ratio)
            << c.health << " " << c.threshold;
}

}  // namespace
