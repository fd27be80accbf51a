// The front end's confirm windows over the engine and the sample folder, answered through the
// engine's window buttons: the outcome of every answer, with the career the saver writes read
// back from the "gamedata" store, and the windows that only close.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "platform/pps/Pps.h"
#include "platform/pps/PpsTest.h"
#include "tests/engine/SavedCareer.h"
#include "tests/frontend/MainMenuFixture.h"
#include "tests/frontend/SceneMenuInputProbe.h"
#include "tests/support/TempDir.h"

namespace {

using Probe = SceneMenuTestAccess::Input;

constexpr int FRAME = 33;

class Confirm : public MainMenuFixture {
protected:
    void own(int car) {
        engine().purchaseCareerCar(static_cast<signed char>(car));
        engine().rmsSetActiveCarIndex(static_cast<signed char>(car));
    }
    // Raises the confirm in the state (active) and answers it with the window's accept or
    // decline button, as the player does; false when the window never opened or never closed.
    bool answer(int state, int id, bool yes) {
        Probe::enter(*m, state, SceneMenu::PHASE_ACTIVE, SceneMenu::STATE_MAIN_MENU);
        m->confirm(static_cast<signed char>(id));
        return answerWindow(yes);
    }
    bool answerWindow(bool yes) {
        if (!framesUntil([&] { return engine().getWindowState() == AppEngine::WINDOW_OPEN; }, 200, FRAME))
            return false;
        const int button = yes ? AppEngine::WINDOW_MESH_ACCEPT : AppEngine::WINDOW_MESH_DECLINE;
        release(quads().getMeshX(button), quads().getMeshY(button));
        return framesUntil([&] { return !m->waitingForConfirm(); }, 200, FRAME);
    }
    // The career the saver has written, once it holds (at most 5 s); false when it never does.
    bool storedCareerBecomes(const std::function<bool(const CareerRecord&)>& holds) {
        return savedcareer::storedBecomes(engine(), holds);
    }

    // Whether the stored owned-car list holds the car.
    static bool storedOwned(const CareerRecord& r, int car) {
        return std::any_of(r.cars.begin(), r.cars.end(),
                           [car](const CareerRecord::Car& c) { return c.owned == car; });
    }
};

// Buying a car, first or in the garage, and trading the active car in: money, cars and the
// active car change, the saver stores them, and the next screen opens.
TEST_F(Confirm, CarPurchasesChargeStoreAndMoveOn) {
    const int old = 0;
    const int wanted = 1;
    struct Case {
        const char* name;
        int state;
        int id;
        bool ownsOld;
        int next;
    } cases[] = {
        {"first car", SceneMenu::STATE_BUY_CAR, SceneMenu::CONFIRM_BUY_FIRST_CAR, false,
         SceneMenu::STATE_SAFEHOUSE_INTRO},
        {"garage", SceneMenu::STATE_GARAGE_BUY_CAR, SceneMenu::CONFIRM_BUY_CAR, true,
         SceneMenu::STATE_CAREER_GARAGE},
        {"trade-in", SceneMenu::STATE_GARAGE_BUY_CAR, SceneMenu::CONFIRM_TRADE_IN_CAR, true,
         SceneMenu::STATE_CAREER_GARAGE},
    };
    for (const Case& c : cases) {
        engine().resetRMSGameData();
        engine().rmsSetActiveCarIndex(-1);
        if (c.ownsOld) own(old);
        const bool tradeIn = c.id == SceneMenu::CONFIRM_TRADE_IN_CAR;
        const int worth = tradeIn ? engine().getCareerCarWorth(old) : 0;
        const int money = engine().getCarPrice(wanted) - worth + 7;
        setMoney(money);
        Probe::setBuyList(*m, Probe::carList({2, wanted}, 1));

        ASSERT_TRUE(answer(c.state, c.id, true)) << c.name;
        const int expectedMoney = money + worth - engine().getCarPrice(wanted);
        EXPECT_EQ(engine().rmsGetCareerMoney(), expectedMoney) << c.name;
        EXPECT_TRUE(engine().careerCarOwned(wanted)) << c.name;
        EXPECT_EQ(engine().careerCarOwned(old), c.ownsOld && !tradeIn) << c.name;
        EXPECT_EQ(engine().rmsGetActiveCarIndex(), wanted) << c.name;
        EXPECT_TRUE(Probe::currentCarOwned(*m)) << c.name;
        EXPECT_EQ(m->getNextState(), c.next) << c.name;
        EXPECT_EQ(m->getPhase(), SceneMenu::PHASE_LEAVING) << c.name;
        EXPECT_TRUE(storedCareerBecomes([&](const CareerRecord& r) {
            return r.money == expectedMoney && r.activeCar == wanted && storedOwned(r, wanted) &&
                   storedOwned(r, old) == (c.ownsOld && !tradeIn);
        })) << c.name;
    }
}

// Selling a car: the list moves to the car before it, which becomes active when the active car
// was sold; otherwise the active car stays.
TEST_F(Confirm, SellingACarCreditsItsWorthAndKeepsAnOwnedCarActive) {
    const int a = 0, b = 1;
    struct Case {
        int active;
        int nextActive;
    } cases[] = {{b, a}, {a, a}};
    for (const Case& c : cases) {
        engine().resetRMSGameData();
        own(a);
        own(b);
        engine().rmsSetActiveCarIndex(static_cast<signed char>(c.active));
        Probe::setOwnedList(*m, Probe::carList({a, b}, 1));  // b selected
        const int money = engine().rmsGetCareerMoney() + engine().getCareerCarWorth(b);

        ASSERT_TRUE(answer(SceneMenu::STATE_SELL_CAR, SceneMenu::CONFIRM_SELL_CAR, true));
        EXPECT_FALSE(engine().careerCarOwned(b));
        EXPECT_EQ(engine().rmsGetActiveCarIndex(), c.nextActive) << c.active;
        EXPECT_EQ(engine().rmsGetCareerMoney(), money);
        EXPECT_EQ(AppEngine::menuGetSelection(Probe::ownedList(*m)), 0);
        EXPECT_EQ(m->getNextState(), SceneMenu::STATE_CAREER_GARAGE);
        EXPECT_TRUE(storedCareerBecomes([&](const CareerRecord& r) {
            return r.activeCar == c.nextActive && !storedOwned(r, b) && r.money == money;
        })) << c.active;
    }
}

// The resume prompt: yes restarts the same event and keeps the mark; no clears the mark, has it
// stored and opens the main menu.
TEST_F(Confirm, ResumePromptRestartsOrForgetsTheRace) {
    engine().setCurrentRaceSectorIndex(0);
    engine().setCurrentRaceEventIndex(1);
    engine().setRaceParameters(AppEngine::RACE_MODE_CAREER);
    engine().rmsSetRaceInProgress(true);
    ASSERT_TRUE(engine().saveRMSGameData());
    ASSERT_TRUE(storedCareerBecomes([](const CareerRecord& r) { return r.raceInProgress; }));

    ASSERT_TRUE(answer(SceneMenu::STATE_CONFIRM_BLANK_BG, SceneMenu::CONFIRM_RESUME_RACE, true));
    EXPECT_EQ(m->getNextState(), SceneMenu::STATE_START_RACE);
    EXPECT_TRUE(engine().rmsRaceInProgress());
    EXPECT_EQ(engine().getCurrentRaceEventIndex(), 1);

    ASSERT_TRUE(answer(SceneMenu::STATE_CONFIRM_BLANK_BG, SceneMenu::CONFIRM_RESUME_RACE, false));
    EXPECT_EQ(m->getNextState(), SceneMenu::STATE_MAIN_MENU);
    EXPECT_FALSE(engine().rmsRaceInProgress());
    EXPECT_TRUE(storedCareerBecomes([](const CareerRecord& r) { return !r.raceInProgress; }));
}

// The other yes answers, and the windows whose answers only close them (ids outside the table
// too, which show text 0).
TEST_F(Confirm, OtherAnswers) {
    struct Case {
        int state;
        int id;
        bool yes;
        int next;  // the state requested (the state itself: none)
        int text;  // the window's text
    } cases[] = {
        {16, SceneMenu::CONFIRM_NEW_CAREER, true, SceneMenu::STATE_NEW_CAREER_TRANSITION, 46},
        {16, SceneMenu::CONFIRM_NEW_CAREER, false, 16, 46},
        {15, SceneMenu::CONFIRM_QUIT, true, SceneMenu::STATE_EXIT, 45},
        {15, SceneMenu::CONFIRM_QUIT, false, 15, 45},
        {16, SceneMenu::CONFIRM_PLAY_TUTORIAL, true, SceneMenu::STATE_START_RACE, 91},
        {31, SceneMenu::CONFIRM_NOT_ENOUGH_MONEY, false, 31, 381},
        {34, SceneMenu::CONFIRM_UPGRADE_LOCKED, false, 34, 438},
        {1, SceneMenu::CONFIRM_LANGUAGE, true, 1, engine().getMessageOnOSLanguage()},
        {1, SceneMenu::CONFIRM_LANGUAGE, false, 1, engine().getMessageOnOSLanguage()},
        {15, 1, true, 15, 0},
        {15, 40, true, 15, 0},
        {15, -1, false, 15, 0},
    };
    for (const Case& c : cases) {
        engine().resetRMSGameData();
        sounds.take();
        Probe::enter(*m, c.state, SceneMenu::PHASE_ACTIVE, SceneMenu::STATE_MAIN_MENU);
        const int before = engine().rmsGetCareerMoney();
        m->confirm(static_cast<signed char>(c.id));
        const std::string name = std::to_string(c.id) + (c.yes ? " yes" : " no");
        EXPECT_TRUE(m->waitingForConfirm()) << name;
        EXPECT_EQ(EngineTestAccess::windowTextId(engine()), c.text) << name;
        EXPECT_EQ(engine().getLeftCommandID() | engine().getRightCommandID(), 0) << name;
        ASSERT_TRUE(answerWindow(c.yes)) << name;
        EXPECT_EQ(m->getConfirmType(), SceneMenu::CONFIRM_NONE) << name;
        EXPECT_EQ(m->getNextState(), c.next) << name;
        EXPECT_EQ(engine().rmsGetCareerMoney(), before) << name;
        const std::vector<std::string> calls = sounds.take();
        const bool muted = std::find(calls.begin(), calls.end(), "group 3 0") != calls.end();
        EXPECT_EQ(muted, c.id == SceneMenu::CONFIRM_QUIT && c.yes) << name;
        if (c.id == SceneMenu::CONFIRM_PLAY_TUTORIAL) {
            EXPECT_TRUE(engine().isCurrentRaceTutorial());
            EXPECT_EQ(engine().rmsGetActiveCarIndex(), SceneMenu::TUTORIAL_CAR);
            EXPECT_EQ(engine().getCurrentRaceSectorIndex(), SceneMenu::TUTORIAL_SECTOR);
        }
    }
}

// The language prompt is written in the font of the language it offers; a prompt in a Latin
// script keeps the font the windows use.
TEST_F(Confirm, LanguagePromptTakesTheFontOfItsText) {
    namespace pps = platform::pps;
    // The system locale comes from a PPS object under a root of the test's own.
    struct PpsRoot {
        testsupport::TempDir dir{"locale"};
        std::string path = dir.path();
        PpsRoot() {
            EXPECT_TRUE(dir.made());
            pps::setRoot(path);
        }
        ~PpsRoot() { pps::test::reset(); }
    } root;
    struct Case {
        const char* locale;
        int text;
        int font;  // -1: unchanged
    } cases[] = {
        {"ja_JP", 539, 19}, {"zh_TW", 540, 22}, {"zh_CN", 541, 21},
        {"th_TH", 542, 20}, {"ar_AR", 543, 18}, {"fr_FR", 533, -1},
    };
    constexpr int WINDOW_FONT = 1;
    for (const Case& c : cases) {
        ASSERT_TRUE(
            pps::publish("/pps/services/confstr/_CS_LOCALE", std::string("_CS_LOCALE::") + c.locale + "\n"));
        engine().setConfirmFont(WINDOW_FONT);
        Probe::enter(*m, SceneMenu::STATE_SPLASH_LOGO, SceneMenu::PHASE_ACTIVE);
        m->confirm(SceneMenu::CONFIRM_LANGUAGE);
        EXPECT_EQ(EngineTestAccess::windowTextId(engine()), c.text) << c.locale;
        EXPECT_EQ(engine().getConfirmFont(), c.font == -1 ? WINDOW_FONT : c.font) << c.locale;
        m->processActionConfirm(true, true);
    }
}

// The file-save error is a message box: no button answers it, and an answer given to the scene
// changes nothing but closes it.
TEST_F(Confirm, FileSaveErrorBoxHasNoButtonsAndNoOutcome) {
    Probe::enter(*m, SceneMenu::STATE_FILE_SAVE_ERROR, SceneMenu::PHASE_ACTIVE);
    m->confirm(SceneMenu::CONFIRM_FILE_SAVE_ERROR);
    EXPECT_EQ(EngineTestAccess::windowTextId(engine()), 28);
    EXPECT_FALSE(answerWindow(true));
    EXPECT_TRUE(m->waitingForConfirm());
    m->processActionConfirm(true, true);
    EXPECT_FALSE(m->waitingForConfirm());
    EXPECT_EQ(m->getNextState(), SceneMenu::STATE_FILE_SAVE_ERROR);
}

}  // namespace
