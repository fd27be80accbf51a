// The front end's touches over the engine and the sample folder, after a whole front-end load:
// the back action of every state, releases while a state enters or leaves, the second-finger
// gesture that opens free look, the about menu's buttons, the story window's next-page key, the
// choice on the car-buying screens by the player's money, and the taps on the career map and the
// event select.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "framework/AnimPlayerQuad.h"
#include "framework/QuadEngine.h"
#include "tests/frontend/MainMenuFixture.h"
#include "tests/frontend/SceneMenuInputProbe.h"

namespace {

using Probe = SceneMenuTestAccess::Input;

class Input : public MainMenuFixture {
protected:
    // A release on the middle of the soft key showing the command.
    void releaseOnKey(int command, int id = 0) {
        const int mesh = AppEngine::getCommandMeshId(command);
        m->pointerReleased(quads().getMeshX(mesh), quads().getMeshY(mesh), id);
    }
    // A state entered and active, with its soft keys shown.
    void enterActive(int state, int previous = -1) {
        Probe::enter(*m, state, SceneMenu::PHASE_ACTIVE, previous);
        m->setupSoftkeys();
        settleKeys();
    }
};

// Every state's back action: the state it requests, or the confirm it raises; states without a
// back action stay as they are.
TEST_F(Input, BackActionOfEveryState) {
    constexpr int NONE = -1;
    struct Row {
        int state;
        int next;        // the state requested (the state itself: none)
        int confirm;     // the confirm raised
        int sector = 0;  // the current race sector
        bool quickRaceCarChoice = false;
    } rows[] = {
        {10, 24, NONE},    {25, 24, NONE},          {15, 15, SceneMenu::CONFIRM_QUIT},
        {16, 15, NONE},    {17, 16, NONE},          {19, 15, NONE},
        {49, 15, NONE},    {20, 21, NONE},          {21, 16, NONE},
        {24, 15, NONE},    {24, 49, NONE, 0, true}, {26, 24, NONE},
        {27, 24, NONE},    {28, 26, NONE},          {29, 24, NONE},
        {30, 29, NONE},    {31, 30, NONE},          {32, 30, NONE},
        {33, 30, NONE},    {34, 30, NONE},          {35, 30, NONE},
        {36, 30, NONE},    {37, 30, NONE},          {38, 15, NONE},
        {39, 38, NONE, 0}, {39, 15, NONE, 3},       {44, 15, NONE},
        {23, 23, NONE},    {43, 43, NONE},          {12, 12, NONE},
        {47, 47, NONE},
    };
    for (const Row& row : rows) {
        engine().setCurrentRaceSectorIndex(row.sector);
        Probe::setQuickRaceCarChoice(*m, row.quickRaceCarChoice);
        // Free look returns to the screen it was opened from.
        Probe::enter(*m, row.state, SceneMenu::PHASE_ACTIVE, SceneMenu::STATE_SELL_CAR);
        m->processMenuBack();
        const std::string where = "state " + std::to_string(row.state);
        EXPECT_EQ(m->getNextState(), row.next) << where;
        EXPECT_EQ(m->getPhase(), row.next == row.state ? SceneMenu::PHASE_ACTIVE : SceneMenu::PHASE_LEAVING)
            << where;
        EXPECT_EQ(m->getConfirmType(), row.confirm) << where;
        if (m->waitingForConfirm()) m->processActionConfirm(true, false);
    }
}

// A release while the state enters or leaves does nothing; once active the same release acts.
TEST_F(Input, ReleasesWhileAStateEntersOrLeavesAreIgnored) {
    enterActive(SceneMenu::STATE_OPTIONS_SOUND);
    ASSERT_EQ(engine().getLeftCommandID(), AppEngine::COMMAND_BACK);
    for (int phase : {SceneMenu::PHASE_ENTERING, SceneMenu::PHASE_LEAVING}) {
        Probe::enter(*m, SceneMenu::STATE_OPTIONS_SOUND, phase);
        releaseOnKey(AppEngine::COMMAND_BACK);
        EXPECT_EQ(m->getNextState(), SceneMenu::STATE_OPTIONS_SOUND) << phase;
        EXPECT_EQ(m->getPhase(), phase);
    }
    Probe::enter(*m, SceneMenu::STATE_OPTIONS_SOUND, SceneMenu::PHASE_ACTIVE);
    releaseOnKey(AppEngine::COMMAND_BACK);
    EXPECT_EQ(m->getNextState(), SceneMenu::STATE_OPTIONS);
}

// A second finger on the car window opens free look; a finger lifted first, a press above the
// car window, or a press again by a finger whose release was lost does not.
TEST_F(Input, SecondFingerOnTheCarWindowOpensFreeLook) {
    const int low = framework::engineCanvasHeight() - 50;  // the soft keys' row starts here
    struct Touch {
        char kind;  // 'p' press, 'r' release
        int id;
        int y = 300;
    };
    struct Case {
        const char* name;
        std::vector<Touch> touches;
        bool freeLook;
        int remembered;
    } cases[] = {
        {"second finger", {{'p', 0}, {'p', 1}}, true, 0},
        {"first lifted first", {{'p', 0}, {'r', 0}, {'p', 1}}, false, 1},
        {"lost release, same finger again", {{'p', 0}, {'p', 0}}, false, 0},
        {"lost release, then another finger", {{'p', 0}, {'p', 0}, {'p', 1}}, true, 0},
        {"above the car window", {{'p', 0, 90}, {'p', 1, 90}}, false, -1},
        {"on the soft keys' row", {{'p', 0}, {'p', 1, low}}, false, 0},
    };
    const int x = framework::engineCanvasWidth() / 2;
    for (const Case& c : cases) {
        enterActive(SceneMenu::STATE_MAIN_MENU);
        engine().m_iconMenuState = AppEngine::ICON_MENU_IDLE;
        m->pointerReleased(x, 300, 0);
        m->pointerReleased(x, 300, 1);
        ASSERT_EQ(Probe::freeLookTouchId(*m), -1);
        for (const Touch& t : c.touches) {
            if (t.kind == 'p') {
                m->pointerPressed(x, t.y, t.id, 1);
            } else {
                m->pointerReleased(x, t.y, t.id);
            }
        }
        EXPECT_EQ(m->getNextState(), c.freeLook ? SceneMenu::STATE_FREE_LOOK : SceneMenu::STATE_MAIN_MENU)
            << c.name;
        EXPECT_EQ(Probe::freeLookTouchId(*m), c.remembered) << c.name;
    }
}

// A pressed about-menu button animates back when the finger lifts anywhere, and only a release
// on a button acts.
TEST_F(Input, AboutMenuButtonsAnimateBackOnAnyRelease) {
    Probe::enter(*m, SceneMenu::STATE_ABOUT_MENU, SceneMenu::PHASE_ENTERING, SceneMenu::STATE_OPTIONS);
    m->initStateAboutMenu();
    enterActive(SceneMenu::STATE_ABOUT_MENU, SceneMenu::STATE_OPTIONS);
    const int licence = 30;
    ASSERT_TRUE(quads().isPointWithinMesh(licence, quads().getMeshX(licence), quads().getMeshY(licence)));

    m->pointerPressed(quads().getMeshX(licence), quads().getMeshY(licence), 0, 1);
    EXPECT_TRUE(quads().getMeshVisible(32));
    EXPECT_TRUE(quads().getMeshVisible(33));
    EXPECT_FALSE(Probe::aboutButtonReleased(*m, 1));

    m->pointerReleased(2, framework::engineCanvasHeight() / 2, 0);  // far from every button
    const AnimPlayerQuad* press = quads().getAnim(22);
    ASSERT_NE(press, nullptr);
    EXPECT_TRUE(press->m_playing);
    EXPECT_TRUE(Probe::aboutButtonReleased(*m, 1));
    EXPECT_FALSE(Probe::aboutButtonReleased(*m, 0));
    EXPECT_EQ(m->getNextState(), SceneMenu::STATE_ABOUT_MENU);

    // A second finger neither presses nor releases the buttons.
    m->pointerPressed(quads().getMeshX(25), quads().getMeshY(25), 1, 1);
    m->pointerReleased(quads().getMeshX(25), quads().getMeshY(25), 1);
    EXPECT_EQ(m->getNextState(), SceneMenu::STATE_ABOUT_MENU);
    // The first finger on the about button opens the about page.
    m->pointerPressed(quads().getMeshX(25), quads().getMeshY(25), 0, 1);
    m->pointerReleased(quads().getMeshX(25), quads().getMeshY(25), 0);
    EXPECT_EQ(m->getNextState(), SceneMenu::STATE_ABOUT);
}

// On the story window the next-page key turns one page; further presses wait until the window
// takes the request (clears the flag).
TEST_F(Input, StoryWindowNextPageKeyTurnsOnePagePerRequest) {
    enterActive(SceneMenu::STATE_MAIN_MENU);
    engine().initWindowMultiPageText(27, 2, 422);
    for (int i = 0; i < 100 && engine().getWindowState() != AppEngine::WINDOW_OPEN; ++i)
        engine().updateWindow(33);
    ASSERT_EQ(engine().getWindowState(), AppEngine::WINDOW_OPEN);
    const int pages = engine().getWindowPageCount();
    ASSERT_GE(pages, 2);
    Probe::setSmsShowing(*m, true);
    engine().setSMSKeys();
    settleKeys();
    ASSERT_EQ(engine().getRightCommandID(), AppEngine::COMMAND_ACCEPT);

    releaseOnKey(AppEngine::COMMAND_ACCEPT);
    EXPECT_EQ(engine().getWindowPage(), 1);
    EXPECT_TRUE(Probe::smsPageRequested(*m));
    settleKeys();
    releaseOnKey(AppEngine::COMMAND_ACCEPT);
    EXPECT_EQ(engine().getWindowPage(), 1);

    Probe::smsPageRequested(*m) = false;
    settleKeys();
    releaseOnKey(AppEngine::COMMAND_ACCEPT);
    EXPECT_EQ(engine().getWindowPage(), 2 % pages);
    // Elsewhere on the screen the window takes nothing.
    Probe::smsPageRequested(*m) = false;
    m->pointerReleased(framework::engineCanvasWidth() / 2, framework::engineCanvasHeight() / 2, 0);
    EXPECT_EQ(engine().getWindowPage(), 2 % pages);
    EXPECT_FALSE(Probe::smsPageRequested(*m));
}

// Buying a car: the purchase confirm when the money reaches the price, the trade-in when the
// active car's worth makes up the difference, otherwise the not-enough-money window.
TEST_F(Input, BuyScreensChooseTheConfirmByMoney) {
    const int owned = 0;
    const int wanted = 1;
    engine().purchaseCareerCar(owned);
    engine().rmsSetActiveCarIndex(owned);
    const int price = engine().getCarPrice(wanted);
    const int worth = engine().getCareerCarWorth(owned);
    ASSERT_GT(worth, 0);
    ASSERT_GT(price, worth);
    struct Case {
        int state;
        int money;
        int confirm;
    } cases[] = {
        {SceneMenu::STATE_BUY_CAR, price, SceneMenu::CONFIRM_BUY_FIRST_CAR},
        {SceneMenu::STATE_GARAGE_BUY_CAR, price, SceneMenu::CONFIRM_BUY_CAR},
        {SceneMenu::STATE_GARAGE_BUY_CAR, price - 1, SceneMenu::CONFIRM_TRADE_IN_CAR},
        {SceneMenu::STATE_GARAGE_BUY_CAR, price - worth, SceneMenu::CONFIRM_TRADE_IN_CAR},
        {SceneMenu::STATE_GARAGE_BUY_CAR, price - worth - 1, SceneMenu::CONFIRM_NOT_ENOUGH_MONEY},
    };
    Probe::setBuyList(*m, Probe::carList({wanted}));
    for (const Case& c : cases) {
        enterActive(c.state);
        setMoney(c.money);
        const int before = engine().rmsGetCareerMoney();
        m->processMenuSelect();
        EXPECT_EQ(m->getConfirmType(), c.confirm) << c.state << " " << c.money;
        EXPECT_EQ(engine().rmsGetCareerMoney(), before) << "nothing is charged before the answer";
        m->processActionConfirm(true, false);
    }
    // With no car for sale the choice raises nothing.
    Probe::setBuyList(*m, Probe::carList({}));
    m->processMenuSelect();
    EXPECT_FALSE(m->waitingForConfirm());
}

// The choice of every item of the garage and tuner-shop menus, and of a car in the car select:
// the screen it opens, the page kind it chooses, the car it makes active.
TEST_F(Input, MenuChoicesOpenTheirScreens) {
    struct Case {
        int state;
        int item;
        int next;
        int upgradeType = -1;  // the page kind chosen (-1: unchanged)
        int quickList = -1;    // the quick race's car list flag set (-1: unchanged)
    } cases[] = {
        {24, 30, 27, -1, 0}, {24, 525, 27, -1, 1}, {24, 31, 27},  {24, 32, 29},  {24, 132, 25}, {24, 436, 26},
        {29, 136, 30, 0},    {29, 137, 30, 1},     {29, 499, 15}, {30, 158, 32}, {30, 476, 32}, {30, 160, 33},
        {30, 162, 34},       {30, 180, 35},        {30, 182, 36}, {30, 197, 37},
    };
    midp::array<short>& visualMenu = engine().getUpgradeTypes()[1].m_menu;
    for (const Case& c : cases) {
        midp::array<short> menu = Probe::carList({c.item});
        Probe::garageMenu(*m) = menu;
        Probe::tunerShopMenu(*m) = menu;
        visualMenu = menu;
        Probe::upgradeType(*m) = c.state == SceneMenu::STATE_TUNER_SHOP_SUBMENU ? 1 : 5;
        m->getQuickRace().m_quickRaceCarList = c.quickList != 1;
        enterActive(c.state);
        m->processMenuSelect();
        const std::string where = std::to_string(c.state) + " item " + std::to_string(c.item);
        EXPECT_EQ(m->getNextState(), c.next) << where;
        if (c.upgradeType != -1) {
            EXPECT_EQ(Probe::upgradeType(*m), c.upgradeType) << where;
        }
        if (c.quickList != -1) {
            EXPECT_EQ(m->getQuickRace().m_quickRaceCarList, c.quickList == 1) << where;
        }
    }
    // The performance page has no list of its own.
    Probe::upgradeType(*m) = 0;
    enterActive(SceneMenu::STATE_TUNER_SHOP_SUBMENU);
    m->processMenuSelect();
    EXPECT_EQ(m->getNextState(), SceneMenu::STATE_PERFORMANCE_UPGRADE);

    // The car select makes the car active for the career, or only for the quick race.
    engine().purchaseCareerCar(0);
    engine().purchaseCareerCar(2);
    engine().rmsSetActiveCarIndex(0);
    Probe::setOwnedList(*m, Probe::carList({0, 2}, 1));
    Probe::setQuickRaceCarChoice(*m, true);
    enterActive(SceneMenu::STATE_CAR_SELECT);
    m->processMenuSelect();
    EXPECT_EQ(m->getNextState(), SceneMenu::STATE_QUICK_RACE);
    EXPECT_EQ(engine().rmsGetActiveCarIndex(), 2);
    Probe::setQuickRaceCarChoice(*m, false);
    engine().rmsClearTempActiveCarIndex();
    EXPECT_EQ(engine().rmsGetActiveCarIndex(), 0) << "the career's car stays";
    enterActive(SceneMenu::STATE_CAR_SELECT);
    m->processMenuSelect();
    EXPECT_EQ(m->getNextState(), SceneMenu::STATE_CAREER_GARAGE);
    EXPECT_EQ(engine().rmsGetActiveCarIndex(), 2);
}

// On the car select a swipe turns the carousel and the lifted finger chooses nothing; a tap on
// the lower screen presses the select button and chooses the car on show.
TEST_F(Input, CarSelectSwipeTurnsTapChooses) {
    engine().purchaseCareerCar(0);
    engine().purchaseCareerCar(2);
    engine().rmsSetActiveCarIndex(0);
    Probe::setOwnedList(*m, Probe::carList({0, 2}, 0));
    enterActive(SceneMenu::STATE_CAR_SELECT);
    engine().initCarMenu(Probe::ownedList(*m), true);
    for (int i = 0; i < 100 && engine().m_carMenuState != AppEngine::CAR_MENU_IDLE; ++i)
        engine().updateCarMenu(33);
    ASSERT_EQ(engine().m_carMenuState, AppEngine::CAR_MENU_IDLE);

    const int x = framework::engineCanvasWidth() / 2;
    const int y = framework::engineCanvasHeight() / 2;
    m->pointerPressed(x, y, 0, 1);
    m->pointerDragged(x - 60, y, 0);
    EXPECT_FALSE(engine().isCheckingSwipe()) << "the swipe was taken";
    m->pointerReleased(x - 60, y, 0);
    EXPECT_EQ(m->getNextState(), SceneMenu::STATE_CAR_SELECT);
    EXPECT_EQ(engine().rmsGetActiveCarIndex(), 0);
    EXPECT_EQ(AppEngine::menuGetSelectedItem(Probe::ownedList(*m)), 2) << "the swipe moved to the next car";

    for (int i = 0; i < 100 && engine().m_carMenuState != AppEngine::CAR_MENU_IDLE; ++i)
        engine().updateCarMenu(33);
    m->pointerPressed(x, y, 0, 1);
    m->pointerReleased(x, y, 0);
    EXPECT_EQ(m->getNextState(), SceneMenu::STATE_CAREER_GARAGE);
    EXPECT_EQ(engine().rmsGetActiveCarIndex(), 2);
}

// The career map takes a tap inside a sector's rectangle, edges included, and opens its events;
// the event select takes a tap near an open event's marker: another event is selected, the
// current one is started.
TEST_F(Input, MapAndEventSelectTaps) {
    const Sector& harbour = engine().getSector(0);
    const int right = harbour.m_mapX + harbour.m_mapWidth;
    const int bottom = harbour.m_mapY + harbour.m_mapHeight;
    struct Tap {
        int x, y;
        bool opens;
    } taps[] = {
        {harbour.m_mapX - 1, harbour.m_mapY, false}, {right + 1, bottom, false}, {right, bottom, true}};
    for (const Tap& t : taps) {
        engine().setCurrentRaceSectorIndex(2);
        enterActive(SceneMenu::STATE_SECTOR_SELECT);
        m->pointerReleased(t.x, t.y, 0);
        EXPECT_EQ(m->getNextState(), t.opens ? SceneMenu::STATE_EVENT_SELECT : SceneMenu::STATE_SECTOR_SELECT)
            << t.x << "," << t.y;
        EXPECT_EQ(engine().getCurrentRaceSectorIndex(), t.opens ? 0 : 2);
    }

    const int sector = 1;
    engine().setCurrentRaceSectorIndex(sector);
    engine().setCurrentRaceEventIndex(3);
    ASSERT_TRUE(engine().isEventUnlocked(sector, 0));
    ASSERT_FALSE(engine().isEventUnlocked(sector, 1));
    auto marker = [&](int event) {
        const int mesh = engine().getEvent(sector, event).m_quadIds[2];
        return std::pair<int, int>(quads().getMeshX(mesh), quads().getMeshY(mesh));
    };
    enterActive(SceneMenu::STATE_EVENT_SELECT);
    sounds.take();
    m->pointerReleased(marker(0).first + 25, marker(0).second, 0);  // just too far
    m->pointerReleased(marker(1).first, marker(1).second, 0);       // locked
    EXPECT_EQ(engine().getCurrentRaceEventIndex(), 3);
    m->pointerReleased(marker(0).first + 24, marker(0).second - 24, 0);
    EXPECT_EQ(engine().getCurrentRaceEventIndex(), 0);
    EXPECT_EQ(m->getNextState(), SceneMenu::STATE_EVENT_SELECT);
    EXPECT_EQ(sounds.take(), std::vector<std::string>{"play 1 4 100"});
    m->pointerReleased(marker(0).first, marker(0).second, 0);
    EXPECT_EQ(m->getNextState(), SceneMenu::STATE_EVENT_SELECT_MOVIE);

    // The bonus events are tapped at their start points in the sector view; an event that carries
    // only its start point on the map is tapped there.
    const int bonus = 3;
    Event& drift = engine().getEvent(bonus, 0);
    const int viewMesh = drift.m_quadIds[2];
    ASSERT_GE(viewMesh, 0);
    engine().setCurrentRaceSectorIndex(bonus);
    Probe::enter(*m, SceneMenu::STATE_EVENT_SELECT);
    engine().setSoftKeys(0, 0);  // no key over the corner
    settleKeys();
    for (bool mapOnly : {false, true}) {
        if (mapOnly) {
            drift.m_quadIds[0] = static_cast<short>(viewMesh);
            drift.m_quadIds[2] = -1;
        }
        engine().setCurrentRaceEventIndex(1);
        m->pointerReleased(quads().getMeshX(viewMesh), quads().getMeshY(viewMesh), 0);
        EXPECT_EQ(engine().getCurrentRaceEventIndex(), 0) << mapOnly;
        EXPECT_EQ(m->getNextState(), SceneMenu::STATE_EVENT_SELECT);
    }

    // Events without any start point (the extra sector's) take no tap at the origin.
    const int extras = engine().getNumSectors() - 1;
    ASSERT_LT(SceneMenu::eventStartPointMesh(engine().getEvent(extras, 0)), 0);
    engine().setCurrentRaceSectorIndex(extras);
    engine().setCurrentRaceEventIndex(1);
    m->pointerReleased(3, 3, 0);
    EXPECT_EQ(engine().getCurrentRaceEventIndex(), 1);
    EXPECT_EQ(m->getNextState(), SceneMenu::STATE_EVENT_SELECT);
}

}  // namespace
