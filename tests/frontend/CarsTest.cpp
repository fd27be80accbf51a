// The garage's car pages over the engine and the sample folder: the statistics bars, the car
// lists and their selected rows, the garage menu's items, the carousel and the car it asks of the
// garage, and a sale made through the pages with the career read back from "gamedata".
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <thread>
#include <vector>

#include "framework/AnimPlayerQuad.h"
#include "tests/engine/SavedCareer.h"
#include "tests/frontend/MainMenuFixture.h"
#include "tests/frontend/QuickRaceTestAccess.h"
#include "tests/frontend/SceneMenuCameraProbe.h"
#include "tests/frontend/SceneMenuTestAccess.h"

struct SceneMenuTestAccess::Cars {
    static void enter(SceneMenu& m, int state, int phase, int previous) {
        m.m_previousState = previous;
        m.m_state = state;
        m.m_nextState = state;
        m.m_statePhase = phase;
    }
    static void setStatRanges(SceneMenu& m, std::initializer_list<int> ranges) {
        int i = 0;
        for (int r : ranges) m.m_statRanges[i++] = r;
    }
    static int statsState(const SceneMenu& m) { return m.m_carStatsState; }
    static int statsLayout(const SceneMenu& m) { return m.m_carStatsLayout; }
    static void setStatsLayout(SceneMenu& m, int layout) { m.m_carStatsLayout = layout; }
    static midp::array<short>& ownedList(SceneMenu& m) { return m.m_ownedCarMenu; }
    static midp::array<short>& buyList(SceneMenu& m) { return m.m_buyCarMenu; }
    static midp::array<short>& carousel(SceneMenu& m) { return m.m_carouselMenu; }
    static midp::array<short>& garageMenu(SceneMenu& m) { return m.m_garageMenu; }
    static void setCarBeforeFreeLook(SceneMenu& m, int car) { m.m_carBeforeFreeLook = car; }
    static void setQuickRaceCarChoice(SceneMenu& m, bool on) { m.m_quickRaceCarChoice = on; }
    static bool noCarToBuy(const SceneMenu& m) { return m.m_noCarToBuy; }
};

namespace {

using Probe = SceneMenuTestAccess::Cars;
constexpr int ONE = 0x10000;
constexpr int FRAME = 33;

std::vector<int> items(const midp::array<short>& menu) {
    std::vector<int> out;
    for (int i = 0; i < AppEngine::menuGetLength(menu); ++i) out.push_back(AppEngine::menuGetItem(menu, i));
    return out;
}

class Cars : public MainMenuFixture {
protected:
    void SetUp() override {
        MainMenuFixture::SetUp();
        if (HasFatalFailure()) return;
        engine().resetRMSGameData();
        buyable = engine().getNumCarsBuyable();
        ASSERT_GE(buyable, 3);
    }

    void own(int car) { engine().purchaseCareerCar(static_cast<signed char>(car)); }
    void setActive(int car) { engine().rmsSetActiveCarIndex(static_cast<signed char>(car)); }
    // Enters a state through its entry step, coming from the given state.
    void enterFrom(int previous, int state) {
        Probe::enter(*m, previous, SceneMenu::PHASE_ACTIVE, -1);
        m->stateTransitionOut(static_cast<signed char>(state));
        m->stateTransitionIn();
    }
    // The filled fraction a bar animation was snapped to: its time from the start (16.16).
    int bar(int layout, int row, int k) {
        const AnimPlayerQuad* p = engine().m_quads.getAnim(SceneMenu::CAR_STAT_BAR_ANIMS[layout][row][k]);
        if (p == nullptr) return -1;
        int time = p->m_keyTime;
        for (int f = 0; f < p->m_keyframe; ++f) time += p->m_keyDurations[f];
        return time;
    }
    // Frames until the garage shows the car, parked (its loader runs on its own thread: at most
    // about 10 s).
    bool garageShows(int car) {
        for (int i = 0; i < 5000; ++i) {
            const SceneMenuGarage& garage = m->getGarage();
            if (garage.getLoadedCar() == car && garage.getTransState() == SceneMenuGarage::TRANS_PARKED)
                return true;
            frame(FRAME);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return false;
    }
    UpgradeGroup& performanceGroup(int g) {
        return engine().getUpgradeTypes()[UpgradeType::PERFORMANCE].m_groups[g];
    }
    int buyable = 0;
};

// The bars of the car-choice layout: each of the three measured rows is a linear step between
// its range's ends, clamped; nitro shows half steps of its level count, and a nitro group with
// no levels shows empty bars.
TEST_F(Cars, StatisticsBarsStepBetweenTheRangesAndNitroInHalfSteps) {
    const int car = 0;
    const int speed = engine().getCarGearMaxSpeed(car, engine().getCarNumGears(car) - 1);
    const int accel = engine().getCarGearAccel(car, 0);
    const int steer = engine().getCarParamSteeringInc(car);
    ASSERT_GT(speed, 0);
    ASSERT_GT(accel, 0);
    ASSERT_GT(steer, 0);
    const int nitroLevels = performanceGroup(3).m_items.length;
    ASSERT_GE(nitroLevels, 2);
    struct Case {
        const char* name;
        int low, high;   // range of every measured row, as multiples of the car's own value / 4
        int nitroLevel;  // installed
        bool noNitroLevels;
        int base;  // expected base bar of the measured rows
        int nitroBase, nitroCurrent;
    } cases[] = {
        {"middle of the range", 0, 8, 0, false, ONE / 2, ONE / 2 / nitroLevels, ONE / 2 / nitroLevels},
        {"faster than every car", 0, 2, 1, false, ONE, ONE / 2 / nitroLevels, ONE / nitroLevels},
        {"below the minimum", 5, 9, nitroLevels, false, 0, ONE / 2 / nitroLevels, ONE},
        {"nitro without levels", 0, 8, 1, true, ONE / 2, 0, 0},
    };
    for (const Case& c : cases) {
        engine().resetRMSGameData();
        Probe::setStatRanges(*m, {speed / 4 * c.low, speed / 4 * c.high, accel / 4 * c.low,
                                  accel / 4 * c.high, steer / 4 * c.low, steer / 4 * c.high});
        performanceGroup(3).m_carLevels[car] = static_cast<signed char>(c.nitroLevel);
        midp::array<UpgradeItem> nitroItems = performanceGroup(3).m_items;
        if (c.noNitroLevels) performanceGroup(3).m_items = midp::array<UpgradeItem>();
        Probe::setStatsLayout(*m, 0);
        m->setCarStatsCar(car);
        performanceGroup(3).m_items = nitroItems;

        for (int row = 0; row < 3; ++row) {
            EXPECT_NEAR(bar(0, row, 1), c.base, 2) << c.name << " row " << row;
            // Nothing installed: the current bar is the base bar, the maximum at least as long.
            EXPECT_EQ(bar(0, row, 2), bar(0, row, 1)) << c.name << " row " << row;
            EXPECT_GE(bar(0, row, 0), bar(0, row, 1)) << c.name << " row " << row;
        }
        EXPECT_EQ(bar(0, 3, 0), c.noNitroLevels ? 0 : ONE) << c.name;
        EXPECT_EQ(bar(0, 3, 1), c.nitroBase) << c.name;
        EXPECT_EQ(bar(0, 3, 2), c.nitroCurrent) << c.name;
    }
}

// The panel slides in, shows, slides out and hides its groups; a new init while shown only
// refreshes the bars.
TEST_F(Cars, StatisticsPanelSlidesInAndOut) {
    QuadEffectManager& quads = engine().m_quads;
    m->initCarStats(0);
    EXPECT_EQ(Probe::statsState(*m), SceneMenu::CAR_STATS_SLIDING_IN);
    EXPECT_TRUE(quads.getGroupVisible(22));
    for (int i = 0; i < 30 && Probe::statsState(*m) == SceneMenu::CAR_STATS_SLIDING_IN; ++i)
        m->updateCarStats(FRAME);
    EXPECT_EQ(Probe::statsState(*m), SceneMenu::CAR_STATS_SHOWN);
    m->initCarStats(1);
    EXPECT_EQ(Probe::statsState(*m), SceneMenu::CAR_STATS_SHOWN);
    m->clearCarStats();
    EXPECT_EQ(Probe::statsState(*m), SceneMenu::CAR_STATS_SLIDING_OUT);
    for (int i = 0; i < 30 && Probe::statsState(*m) == SceneMenu::CAR_STATS_SLIDING_OUT; ++i)
        m->updateCarStats(FRAME);
    EXPECT_EQ(Probe::statsState(*m), SceneMenu::CAR_STATS_HIDDEN);
    EXPECT_FALSE(quads.getGroupVisible(22));
    EXPECT_FALSE(quads.getGroupVisible(23));
}

// The garage menu's items by the career: the quick race's two lists, or my cars, buying while
// a car is left to buy, selling while more than one is owned, and the tuner shop.
TEST_F(Cars, GarageMenuOffersWhatTheCareerAllows) {
    struct Case {
        const char* name;
        bool quickRace;
        int owned;  // the first n buyable cars
        std::vector<int> items;
    } cases[] = {
        {"quick race", true, 1, {30, 525}},
        {"one car", false, 1, {31, 132, 32}},
        {"two cars", false, 2, {31, 132, 436, 32}},
        {"every car", false, buyable, {31, 436, 32}},
    };
    for (const Case& c : cases) {
        engine().resetRMSGameData();
        for (int car = 0; car < c.owned; ++car) own(car);
        setActive(0);
        Probe::setQuickRaceCarChoice(*m, c.quickRace);
        enterFrom(SceneMenu::STATE_MAIN_MENU, SceneMenu::STATE_CAREER_GARAGE);
        EXPECT_EQ(items(Probe::garageMenu(*m)), c.items) << c.name;
        EXPECT_TRUE(m->isCurrentCarOwned()) << c.name;
        EXPECT_EQ(m->getGarage().getLoadedCar(), 0) << c.name;
        EXPECT_EQ(m->getGarage().getEnvironment(), 0) << c.name;
    }
    Probe::setQuickRaceCarChoice(*m, false);
}

// The car choice lists the owned cars (or, for the quick race's own list, every allowed car) and
// selects the active car, the car on show before free look, or the quick race's first car.
TEST_F(Cars, CarChoiceListSelectsTheRightRow) {
    own(2);
    own(0);
    own(1);
    setActive(0);
    const std::vector<int> owned = {2, 0, 1};
    std::vector<int> every;
    for (int car = 0; car < buyable; ++car) every.push_back(car);
    struct Case {
        const char* name;
        int previous;
        bool quickRaceList;
        int active;
        std::vector<int> list;
        int row;
    } cases[] = {
        {"the active car", SceneMenu::STATE_CAREER_GARAGE, false, 0, owned, 1},
        {"back from free look", SceneMenu::STATE_FREE_LOOK, false, 0, owned, 2},
        {"no active car", SceneMenu::STATE_CAREER_GARAGE, false, -1, owned, 0},
        {"quick race's list", SceneMenu::STATE_CAREER_GARAGE, true, 1, every, 1},
        {"quick race's list, no match", SceneMenu::STATE_CAREER_GARAGE, true, -1, every, 0},
    };
    for (const Case& c : cases) {
        setActive(c.active);
        Probe::setCarBeforeFreeLook(*m, 1);
        QuickRaceTestAccess::setGaragePressed(m->getQuickRace(), c.quickRaceList);
        m->getQuickRace().m_quickRaceCarList = c.quickRaceList;
        enterFrom(c.previous, SceneMenu::STATE_CAR_SELECT);
        EXPECT_EQ(items(Probe::ownedList(*m)), c.list) << c.name;
        EXPECT_EQ(AppEngine::menuGetSelection(Probe::ownedList(*m)), c.row) << c.name;
        EXPECT_EQ(Probe::carousel(*m).elements(), Probe::ownedList(*m).elements()) << c.name;
        EXPECT_EQ(m->getGarage().getLoadedCar(), c.list[c.row]) << c.name;
        EXPECT_EQ(Probe::statsState(*m), SceneMenu::CAR_STATS_SLIDING_IN) << c.name;
    }
    QuickRaceTestAccess::setGaragePressed(m->getQuickRace(), false);
    m->getQuickRace().m_quickRaceCarList = false;
}

// Cars for sale: every buyable car not owned, in index order; a return keeps the row while the
// list is unchanged and falls back to row 0 once it shrank; an empty list shows no car.
TEST_F(Cars, BuyListKeepsItsRowUntilTheListChanges) {
    own(1);
    setActive(1);
    enterFrom(SceneMenu::STATE_CAREER_GARAGE, SceneMenu::STATE_GARAGE_BUY_CAR);
    std::vector<int> forSale;
    for (int car = 0; car < buyable; ++car)
        if (car != 1) forSale.push_back(car);
    EXPECT_EQ(items(Probe::buyList(*m)), forSale);
    EXPECT_FALSE(Probe::noCarToBuy(*m));
    EXPECT_FALSE(m->isCurrentCarOwned());
    EXPECT_EQ(m->getGarage().getEnvironment(), 1);

    AppEngine::menuSetSelection(Probe::buyList(*m), 2);
    enterFrom(SceneMenu::STATE_CAREER_GARAGE, SceneMenu::STATE_GARAGE_BUY_CAR);
    EXPECT_EQ(AppEngine::menuGetSelection(Probe::buyList(*m)), 2);
    EXPECT_EQ(m->getGarage().getLoadedCar(), forSale[2]);

    own(forSale[0]);
    enterFrom(SceneMenu::STATE_CAREER_GARAGE, SceneMenu::STATE_GARAGE_BUY_CAR);
    EXPECT_EQ(AppEngine::menuGetLength(Probe::buyList(*m)), static_cast<int>(forSale.size()) - 1);
    EXPECT_EQ(AppEngine::menuGetSelection(Probe::buyList(*m)), 0);

    for (int car = 0; car < buyable; ++car)
        if (!engine().careerCarOwned(static_cast<signed char>(car))) own(car);
    const int shown = m->getGarage().getLoadedCar();
    enterFrom(SceneMenu::STATE_CAREER_GARAGE, SceneMenu::STATE_GARAGE_BUY_CAR);
    EXPECT_TRUE(Probe::noCarToBuy(*m));
    EXPECT_EQ(m->getGarage().getLoadedCar(), shown);
}

// Carousel moves wrap around the list on show and ask the garage for the new car; outside the
// car pages they only sound.
TEST_F(Cars, CarouselWrapsAndSwitchesTheGarageCar) {
    setActive(-1);
    enterFrom(SceneMenu::STATE_CAREER_GARAGE, SceneMenu::STATE_GARAGE_BUY_CAR);
    const std::vector<int> list = items(Probe::buyList(*m));
    const int n = static_cast<int>(list.size());
    AppEngine::menuSetSelection(Probe::buyList(*m), 0);
    m->processMenuLeft();
    EXPECT_EQ(AppEngine::menuGetSelection(Probe::buyList(*m)), n - 1);
    EXPECT_TRUE(garageShows(list[n - 1]));
    m->processMenuRight();
    m->processMenuRight();
    EXPECT_EQ(AppEngine::menuGetSelection(Probe::buyList(*m)), 1);
    EXPECT_TRUE(garageShows(list[1]));

    Probe::enter(*m, SceneMenu::STATE_CAREER_GARAGE, SceneMenu::PHASE_ACTIVE, -1);
    m->processMenuRight();
    EXPECT_EQ(AppEngine::menuGetSelection(Probe::buyList(*m)), 1);
}

// A sale made through the pages: the sold car's worth (with its upgrades) is credited, its
// upgrades are cleared, and the saver stores both.
TEST_F(Cars, SellingThroughTheSalePageStoresCashAndClearedLevels) {
    own(0);
    own(1);
    setActive(0);
    engine().purchaseCareerTunerAccessory(1, UpgradeType::PERFORMANCE, 0, 1);
    setMoney(1000);
    const int worth = engine().getCareerCarWorth(1);
    ASSERT_GT(worth, engine().getCarPrice(1) / 2);  // the upgrade counts
    enterFrom(SceneMenu::STATE_CAREER_GARAGE, SceneMenu::STATE_SELL_CAR);
    ASSERT_TRUE(framesUntil([&] { return m->getPhase() == SceneMenu::PHASE_ACTIVE; }, 100, FRAME));
    AppEngine::menuSetSelection(Probe::ownedList(*m), 1);
    m->processMenuSelect();
    ASSERT_EQ(m->getConfirmType(), SceneMenu::CONFIRM_SELL_CAR);
    m->processActionConfirm(true, true);

    EXPECT_EQ(engine().rmsGetCareerMoney(), 1000 + worth);
    EXPECT_EQ(engine().getCarAccessoryLevel(1, UpgradeType::PERFORMANCE, 0), 0);
    EXPECT_EQ(m->getNextState(), SceneMenu::STATE_CAREER_GARAGE);
    bool stored = false;
    for (int i = 0; i < 5000 && !stored; ++i) {
        midp::array<signed char> bytes;
        CareerRecord r = savedcareer::tableShape(engine());
        stored = SavedRecords::read("gamedata", bytes) &&
                 r.decode(bytes, savedcareer::itemCounts(engine())) && r.money == 1000 + worth &&
                 r.levels[UpgradeType::PERFORMANCE][0][1] == 0 && r.activeCar == 0;
        if (!stored) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_TRUE(stored);
    // The page leaves once the carousel and the panel are gone.
    EXPECT_TRUE(framesUntil([&] { return m->getState() == SceneMenu::STATE_CAREER_GARAGE; }, 200, FRAME));
}

// Every state that keeps the garage moving counts its time twice per frame.
TEST_F(Cars, GarageStatesCountTheirTimeTwice) {
    own(0);
    setActive(0);
    enterFrom(SceneMenu::STATE_MAIN_MENU, SceneMenu::STATE_CAREER_GARAGE);
    frame(FRAME);  // entering turns active, which starts the time anew
    const int before = m->getStateTime();
    frame(FRAME);
    EXPECT_EQ(m->getStateTime() - before, 2 * FRAME);
}

// The garage menu and the tuner shop's first page ask for the same orbit: going from one to the
// other keeps the camera turning where it is, with no move in between.
TEST_F(Cars, GarageToTunerShopKeepsTheOrbit) {
    using Camera = SceneMenuTestAccess::Camera;
    own(0);
    setActive(0);
    enterFrom(SceneMenu::STATE_MAIN_MENU, SceneMenu::STATE_CAREER_GARAGE);
    for (int i = 0; i < 200 && Camera::mode(*m) != SceneMenu::CAMERA_ROTATING; ++i) m->updateCamera(FRAME);
    ASSERT_EQ(Camera::mode(*m), SceneMenu::CAMERA_ROTATING);
    m->updateCamera(FRAME);
    const int time = Camera::time(*m);
    enterFrom(SceneMenu::STATE_CAREER_GARAGE, SceneMenu::STATE_TUNER_SHOP);
    EXPECT_EQ(Camera::mode(*m), SceneMenu::CAMERA_ROTATING);
    EXPECT_EQ(Camera::time(*m), time) << "the orbit keeps its phase";
}

}  // namespace
