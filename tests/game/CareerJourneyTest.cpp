// Journeys through the career on the built program: from the main menu over the map and the event
// select into a career race of the e2e folder and back, each in a fresh working folder seeded with
// a saved career. Each checks the state trace, what the player saw in one or two captured frames
// and the "gamedata" store the run left.
//
// The scripts touch places read here from the engine and the front end built over the sample
// folder (the e2e folder shares its map and layout): the main menu's icons, the map's sectors, the
// soft keys, the pause menu's icons and the race's confirm windows.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "tests/TestPaths.h"
#include "tests/engine/CapturedFrame.h"
#include "tests/frontend/MenuFixture.h"
#include "tests/game/Journey.h"
#include "tests/game/StoreFile.h"

namespace {

using enginetest::CapturedFrame;
using enginetest::Rgb;
using Place = std::pair<int, int>;
using S = SceneMenu;

const std::string kE2e = std::string(VOSKET_RESPACK_DIR) + "/e2e";

std::string seedFolder(const std::string& seed) {
    return kE2e + "/seeds/" + seed;
}

// A tap as script lines: down at `frame`, up the frame after.
std::string tapAt(int frame, Place p) {
    return journey::tap(frame, p.first, p.second);
}

// Two fingers side by side swiped 60 pixels down: the race's pause gesture.
std::string twoFingerSwipeDown(int frame) {
    return journey::swipe(frame, 2, 400, 200, 400, 260, 0) + journey::swipe(frame, 2, 620, 200, 620, 260, 1);
}

// Taps on one place every `every` frames from `first`, `count` of them: the accept key paging
// through a story or the post-race pages.
std::string tapsAt(int first, int count, int every, Place p) {
    std::string lines;
    for (int i = 0; i < count; ++i) lines += tapAt(first + i * every, p);
    return lines;
}

// Colours of the sample art as the program draws them.
constexpr Rgb HARBOUR_FRAME = {60, 169, 253};   // sector 0's border on the map
constexpr Rgb DOWNTOWN_FRAME = {251, 168, 40};  // sector 1's
constexpr Rgb PADLOCK = {240, 244, 250};        // the padlock over a locked sector
constexpr Rgb ASPHALT = {76, 76, 80};
constexpr Rgb WINDOW_FRAME = {200, 210, 230};  // the message window's light frame
constexpr Rgb KEY_PLATE = {140, 120, 70};      // the accept key's plate
constexpr Rgb HOME_PLATE = {140, 96, 70};      // the map's back key, top left
constexpr Rgb BOARD_PLATE = {144, 76, 80};     // its leaderboard key, bottom right
constexpr Rgb CONFIRM_BUTTON = {140, 100, 159};
constexpr Rgb CANCEL_BUTTON = {70, 140, 132};
constexpr Rgb SELECTED_RING = {240, 240, 240};  // the light ring of the event select's marker

struct Rect {
    int left, top, right, bottom;
};

// The number of pixels of the frame's rectangle within tol of the colour on every channel.
int countNear(const CapturedFrame& frame, const Rgb& colour, const Rect& r, int tol = 24) {
    int n = 0;
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x) {
            const Rgb p = frame.at(x, y);
            if (std::abs(p[0] - colour[0]) <= tol && std::abs(p[1] - colour[1]) <= tol &&
                std::abs(p[2] - colour[2]) <= tol)
                ++n;
        }
    return n;
}

class CareerJourney : public MenuFixture {
protected:
    QuadEffectManager& quads() { return engine().m_quads; }
    bool iconMenuRests() {
        return framesUntil([this] { return engine().m_iconMenuState == AppEngine::ICON_MENU_IDLE; }, 200);
    }
    Place centreOf(int mesh) { return {quads().getMeshX(mesh), quads().getMeshY(mesh)}; }

    // The main menu's icons where the front end built here rests them, with the first `cleared`
    // career events cleared (24 bring the bonus events' icon).
    std::vector<Place> mainMenuIcons(int cleared) {
        startMenu(S::STATE_MAIN_MENU);
        EXPECT_TRUE(loadHere());
        EXPECT_TRUE(iconMenuRests());
        if (cleared > 0) {
            // The menu is built on entry: out to the options and back with the events cleared.
            for (int s = 0; s < engine().getNumSectorsInCareer() && cleared > 0; ++s)
                for (int e = 0; e < engine().getEventCount(s) && cleared > 0; ++e, --cleared)
                    engine().setEventCleared(s, e, 0);
            for (int state : {S::STATE_OPTIONS, S::STATE_MAIN_MENU}) {
                menu().stateTransitionOut(static_cast<signed char>(state));
                EXPECT_TRUE(framesUntil([&] { return menu().getState() == state; }, 200));
                EXPECT_TRUE(iconMenuRests());
            }
        }
        std::vector<Place> icons;
        for (int i = 0; i < AppEngine::ICON_MENU_MAX_ITEMS; ++i) {
            if (quads().getGroupVisible(AppEngine::ICON_MENU_BUTTON_GROUPS[i]))
                icons.push_back(centreOf(AppEngine::ICON_MENU_BUTTON_MESHES[i]));
        }
        return icons;
    }

    // The right soft key with the accept command (the race key, continue, the story's next page),
    // slid in.
    Place acceptKey() {
        engine().setSoftKeys(0, AppEngine::COMMAND_ACCEPT);
        settleSoftKeys();
        return centreOf(AppEngine::getCommandMeshId(AppEngine::COMMAND_ACCEPT));
    }
    void settleSoftKeys() {
        for (int i = 0; i < 20; ++i) {
            for (int anim = 102; anim <= 110; ++anim) quads().updateAnim(anim, 50);
            engine().updateSoftKeys(50);
        }
    }

    // The centre of a sector's touch rectangle on the career map.
    Place sectorOnMap(int sector) {
        const Sector& s = engine().getSector(sector);
        return {s.m_mapX + s.m_mapWidth / 2, s.m_mapY + s.m_mapHeight / 2};
    }

    Rect sectorRect(int sector) {
        const Sector& s = engine().getSector(sector);
        return {s.m_mapX, s.m_mapY, s.m_mapX + s.m_mapWidth, s.m_mapY + s.m_mapHeight};
    }
    // The career map as the player sees it with the first `open` sectors open (1 or 2): sectors 0
    // and 1 framed in their colours, a padlock over each of sectors 1 and 2 that is locked and
    // none over one that is open.
    void expectCareerMap(const std::string& file, int open) {
        SCOPED_TRACE(file);
        const CapturedFrame map(file);
        EXPECT_GT(countNear(map, HARBOUR_FRAME, sectorRect(0)), 1000);
        EXPECT_GT(countNear(map, DOWNTOWN_FRAME, sectorRect(1)), 1500);
        for (int s = 1; s <= 2; ++s) {
            const int padlock = countNear(map, PADLOCK, around(sectorOnMap(s), 30, 30));
            if (s < open) {
                EXPECT_LT(padlock, 50) << "sector " << s;
            } else {
                EXPECT_GT(padlock, 250) << "sector " << s;
            }
        }
    }
    // A story window open over the screen with the accept key to page it on.
    static void expectStoryWindow(const std::string& file, Place accept) {
        SCOPED_TRACE(file);
        const CapturedFrame frame(file);
        EXPECT_GT(countNear(frame, WINDOW_FRAME, {0, 150, 1024, 450}, 12), 8000);
        EXPECT_GT(countNear(frame, KEY_PLATE, around(accept, 90, 24), 12), 1500);
    }
    static Rect around(Place p, int dx, int dy) {
        return {p.first - dx, p.second - dy, p.first + dx, p.second + dy};
    }

    // The race lays its overlay out on a 480 x 320 design: the icon bar's centre at 154/320 of the
    // height, the confirm windows from 100/320 down, 150/320 high.
    static int raceScaled(int v320) { return framework::engineCanvasHeight() * v320 / 320; }

    // The pause menu's four icons (restart, quit, options, help) resting on the race's bar.
    std::vector<Place> pauseMenuIcons() {
        midp::array<short> model = AppEngine::menuMake(4);
        midp::array<int> icons(4);
        AppEngine::menuClear(model);
        for (int i = 0; i < 4; ++i) AppEngine::menuAppendItem(model, 20 + i, icons, 0);
        EXPECT_TRUE(engine().initIconMenu(model, icons, raceScaled(154)));
        for (int i = 0; i < 200 && engine().m_iconMenuState != AppEngine::ICON_MENU_IDLE; ++i)
            engine().updateIconMenu(33);
        EXPECT_EQ(engine().m_iconMenuState, AppEngine::ICON_MENU_IDLE);
        std::vector<Place> places;
        for (int i = 0; i < 4; ++i) places.push_back(centreOf(AppEngine::ICON_MENU_BUTTON_MESHES[i]));
        engine().clearIconMenu(true);
        return places;
    }

    // The yes and no buttons of a confirm window the race opens (quit, restart, retry).
    std::pair<Place, Place> raceConfirmButtons() {
        engine().initWindowConfirm(20, raceScaled(100), raceScaled(150));
        for (int i = 0; i < 200 && engine().getWindowState() != AppEngine::WINDOW_OPEN; ++i)
            engine().updateWindow(33);
        EXPECT_EQ(engine().getWindowState(), AppEngine::WINDOW_OPEN);
        const std::pair<Place, Place> buttons = {centreOf(AppEngine::WINDOW_MESH_ACCEPT),
                                                 centreOf(AppEngine::WINDOW_MESH_DECLINE)};
        engine().clearWindow(true);
        return buttons;
    }

    // The start point of an event in its sector view, once the event select has opened there.
    Place startPoint(int sector, int event) {
        startMenu(S::STATE_MAIN_MENU);
        EXPECT_TRUE(loadHere());
        engine().setCurrentRaceSectorIndex(sector);
        menu().stateTransitionOut(S::STATE_EVENT_SELECT);
        EXPECT_TRUE(framesUntil(
            [this] {
                return menu().getState() == S::STATE_EVENT_SELECT && menu().getPhase() == S::PHASE_ACTIVE;
            },
            400));
        return centreOf(S::eventStartPointMesh(engine().getEvent(sector, event)));
    }

    // A journey over the e2e folder with a seed's stores in its data folder.
    static void prepare(journey::Journey& j, const std::string& seed) {
        j.useResources(kE2e);
        j.seed(seedFolder(seed));
    }
    static storefile::Career career(const journey::Journey& j) {
        return storefile::readCareer(j.dataFile("gamedata"), kE2e + "/stores.json");
    }
};

}  // namespace

// 1. Into the first event of the career and out again by the pause menu's quit: the front end
// comes back at the event select, and the career says the race is over, unpaid and uncleared.
TEST_F(CareerJourney, AQuitFromThePauseMenuReturnsToTheEventSelect) {
    const Place careerIcon = mainMenuIcons(0)[1];  // quick race, career, garage, options, help
    const Place accept = acceptKey();
    const std::vector<Place> pause = pauseMenuIcons();
    const Place yes = raceConfirmButtons().first;

    journey::Journey j("career-quit");
    prepare(j, "one-car");
    const storefile::Career before = career(j);
    ASSERT_TRUE(before.ok) << before.error;
    // The map's story of the first race is accepted before sector 0 is chosen; the race's two
    // story messages before the start too. Racing, two fingers pause; quit, and yes.
    const std::string script =
        "after menu 15\n" + tapAt(20, careerIcon) + "after menu 38\n" + tapAt(80, accept) + "130 capture\n" +
        tapAt(140, sectorOnMap(0)) + "after menu 39\n" + tapAt(60, accept) + "after race 3\n30 capture\n" +
        "after race 4\n" + tapsAt(60, 2, 60, accept) + "after race 6\n" + twoFingerSwipeDown(5) +
        tapAt(40, pause[1]) + tapAt(90, yes) + "after menu 39\n30 navigator exit\n";
    const journey::Run run = j.run(script, 3000);
    ASSERT_EQ(run.exitCode, 0) << run.out;
    EXPECT_TRUE(run.traced({"menu 15", "menu 38", "menu 39", "menu 40", "menu 43", "race start", "race 3",
                            "race 4", "race 6", "race 13", "menu start", "menu 39"}))
        << run.out;
    // Quit while racing: neither won, lost nor busted.
    for (const char* ending : {"race 8", "race 9", "race 10", "race 11"})
        EXPECT_FALSE(run.traced({"race 6", ending})) << ending;
    // The first frame, the map with sector 0 open and the others locked, the race's intro over the
    // street.
    ASSERT_EQ(run.frames.size(), 3u);
    expectCareerMap(run.frames[1], 1);
    EXPECT_GT(countNear(CapturedFrame(run.frames[2]), ASPHALT, {0, 300, 1024, 600}, 12), 50000);

    const storefile::Career after = career(j);
    ASSERT_TRUE(after.ok) << after.error;
    EXPECT_FALSE(after.raceInProgress);
    EXPECT_EQ(after.cash, before.cash);
    EXPECT_EQ(after.cleared, before.cleared);
}

// 2. The last event of sector 0 won: through the post-race pages to the map after the race, where
// sector 1 opens. The career has the event cleared and is paid its purse and a tenth of the style
// points the race scored.
TEST_F(CareerJourney, AWinThatClearsSectorZeroOpensSectorOne) {
    const Place careerIcon = mainMenuIcons(0)[1];
    const Place accept = acceptKey();
    const int purse = engine().getEventPurse(0, 7);  // the e2e folder keeps the sample's prizes

    journey::Journey j("career-sector-cleared");
    prepare(j, "sector0-last");
    const storefile::Career before = career(j);
    ASSERT_TRUE(before.ok) << before.error;
    // The race drives itself to the finish; the pages are paged on with the accept key.
    const std::string script = "after menu 15\n" + tapAt(20, careerIcon) + "after menu 38\n" +
                               tapAt(80, sectorOnMap(0)) + "after menu 39\n" + tapAt(60, accept) +
                               "after race 4\n" + tapAt(60, accept) + "after race 11\n60 capture\n" +
                               tapsAt(70, 8, 40, accept) + "after race 13\n" + "after menu 42\n" +
                               tapAt(80, accept) + "120 capture\n130 navigator exit\n";
    const journey::Run run = j.run(script, 4000);
    ASSERT_EQ(run.exitCode, 0) << run.out;
    EXPECT_TRUE(run.traced(
        {"menu 39", "race start", "race 6", "race 8", "race 11", "race 13", "menu start", "menu 42"}))
        << run.out;

    // The first frame, the results page (its window and the continue key), and the map's screen
    // once the story of the opened sector has been accepted: the map with sector 1 open (not left
    // under the fade of the sector view the race was started from), its home and leaderboard keys.
    ASSERT_EQ(run.frames.size(), 3u);
    expectStoryWindow(run.frames[1], accept);
    expectCareerMap(run.frames[2], 2);
    const CapturedFrame map(run.frames[2]);
    EXPECT_GT(countNear(map, HOME_PLATE, {14, 12, 194, 60}, 12), 2000);
    EXPECT_GT(countNear(map, BOARD_PLATE, around(accept, 90, 24), 12), 2000);

    const storefile::Career after = career(j);
    ASSERT_TRUE(after.ok) << after.error;
    EXPECT_FALSE(after.raceInProgress);
    for (int e = 0; e < 8; ++e) EXPECT_TRUE(after.isCleared(0, e)) << e;
    EXPECT_FALSE(after.isCleared(1, 0));
    const int style = after.stylePoints - before.stylePoints;
    EXPECT_GE(style, 0);
    EXPECT_EQ(after.cash, before.cash + purse + style / 10);
}

// 3. A lost race (the cop takeout's clock runs out): the retry prompt's yes restarts it in the same
// scene, the second loss's no returns to the event select. Nothing is cleared.
TEST_F(CareerJourney, ALostRaceIsRetriedThenLeft) {
    const Place careerIcon = mainMenuIcons(0)[1];
    const Place accept = acceptKey();
    const auto [yes, no] = raceConfirmButtons();

    journey::Journey j("career-retry");
    prepare(j, "one-car");
    const storefile::Career before = career(j);
    ASSERT_TRUE(before.ok) << before.error;
    const std::string pages = tapsAt(40, 6, 40, accept);
    const std::string script = "after menu 15\n" + tapAt(20, careerIcon) + "after menu 38\n" +
                               tapAt(80, accept) + tapAt(140, sectorOnMap(0)) + "after menu 39\n" +
                               tapAt(60, accept) + "after race 4\n" + tapsAt(60, 2, 60, accept) +
                               "after race 11\n" + pages + "after race 12\n30 capture\n" + tapAt(40, yes) +
                               "after race 4\n" + tapsAt(60, 2, 60, accept) + "after race 11\n" + pages +
                               "after race 12\n" + tapAt(40, no) + "after menu 39\n30 navigator exit\n";
    const journey::Run run = j.run(script, 5000);
    ASSERT_EQ(run.exitCode, 0) << run.out;
    // One race scene: its states run twice from the start of the race.
    EXPECT_TRUE(run.traced({"race start", "race 6", "race 10", "race 11", "race 12", "race 1", "race 6",
                            "race 10", "race 11", "race 12", "race 13", "menu start", "menu 39"}))
        << run.out;
    EXPECT_EQ(std::count(run.trace.begin(), run.trace.end(), "race start"), 1) << run.out;
    // The first retry prompt: its confirm and cancel buttons where the script touched them.
    ASSERT_EQ(run.frames.size(), 2u);
    const CapturedFrame prompt(run.frames[1]);
    EXPECT_GT(countNear(prompt, CONFIRM_BUTTON, around(yes, 80, 20), 20), 200);
    EXPECT_GT(countNear(prompt, CANCEL_BUTTON, around(no, 80, 20), 20), 1500);

    const storefile::Career after = career(j);
    ASSERT_TRUE(after.ok) << after.error;
    EXPECT_FALSE(after.raceInProgress);
    EXPECT_EQ(after.cleared, before.cleared);
    EXPECT_EQ(after.cash, before.cash);
}

// 4. The last event of the career won: the career complete screen, its continue key, then the
// safehouse's message over the main menu.
TEST_F(CareerJourney, TheLastCareerEventCompletesTheCareer) {
    const Place careerIcon = mainMenuIcons(0)[1];
    const Place accept = acceptKey();

    journey::Journey j("career-complete");
    prepare(j, "sector2-last");
    const std::string script = "after menu 15\n" + tapAt(20, careerIcon) + "after menu 38\n" +
                               tapAt(80, sectorOnMap(2)) + "after menu 39\n" + tapAt(60, accept) +
                               "after race 4\n" + tapsAt(60, 2, 60, accept) + "after race 11\n" +
                               tapsAt(40, 8, 40, accept) + "after race 13\n" + "after menu 48\n" +
                               "300 capture\n" + tapsAt(320, 6, 60, accept) + "after menu 13\n" +
                               "after menu 15\n30 capture\n" + tapAt(60, accept) + "100 navigator exit\n";
    const journey::Run run = j.run(script, 5000);
    ASSERT_EQ(run.exitCode, 0) << run.out;
    EXPECT_TRUE(run.traced({"race 8", "race 13", "menu start", "menu 48", "menu 13", "menu 15"})) << run.out;
    // The career complete screen waiting on its continue key, then the safehouse's message.
    ASSERT_EQ(run.frames.size(), 3u);
    EXPECT_GT(countNear(CapturedFrame(run.frames[1]), KEY_PLATE, around(accept, 90, 24), 12), 1500);
    expectStoryWindow(run.frames[2], accept);

    const storefile::Career after = career(j);
    ASSERT_TRUE(after.ok) << after.error;
    for (int s = 0; s < 3; ++s)
        for (int e = 0; e < 8; ++e) EXPECT_TRUE(after.isCleared(s, e)) << s << " " << e;
}

// 5. The last bonus event won: the safehouse's bonus complete message over the main menu.
TEST_F(CareerJourney, TheLastBonusEventCompletesTheBonusEvents) {
    const std::vector<Place> icons = mainMenuIcons(24);
    ASSERT_EQ(icons.size(), 6u);  // quick race, career, bonus events, garage, options, help
    const Place bonusIcon = icons[2];
    closeMenu();
    const Place lastBonus = startPoint(3, 4);
    const Place accept = acceptKey();

    journey::Journey j("career-bonus");
    prepare(j, "bonus-last");
    const storefile::Career before = career(j);
    ASSERT_TRUE(before.ok) << before.error;
    // The bonus events' select has no race key: a tap on the selected event starts it.
    const std::string script = "after menu 15\n" + tapAt(20, bonusIcon) + "after menu 39\n" +
                               tapAt(60, lastBonus) + "after race 11\n" + tapsAt(40, 6, 40, accept) +
                               "after race 13\n" + "after menu 14\n" + "after menu 15\n30 capture\n" +
                               tapAt(60, accept) + "100 navigator exit\n";
    const journey::Run run = j.run(script, 3000);
    ASSERT_EQ(run.exitCode, 0) << run.out;
    EXPECT_TRUE(
        run.traced({"menu 39", "race start", "race 8", "race 13", "menu start", "menu 14", "menu 15"}))
        << run.out;

    const storefile::Career after = career(j);
    ASSERT_TRUE(after.ok) << after.error;
    EXPECT_TRUE(after.isCleared(3, 4));
    EXPECT_GT(after.cash, before.cash);
}

// 6. A race of an event cleared before (the e2e chasedown, 6 of 8, lost on its 5 s clock) left at
// the retry prompt: the event select opens again on that event, not on the sector's first open one
// (8 of 8), so the next accept races it again. The career keeps it as the current race.
TEST_F(CareerJourney, TheEventSelectOpensOnTheEventJustRaced) {
    const Place careerIcon = mainMenuIcons(0)[1];
    closeMenu();
    const Place chase = startPoint(0, 5);
    const Place lastEvent = centreOf(S::eventStartPointMesh(engine().getEvent(0, 7)));
    const Place accept = acceptKey();
    const Place no = raceConfirmButtons().second;

    journey::Journey j("career-select-after-race");
    prepare(j, "sector0-last");
    const storefile::Career before = career(j);
    ASSERT_TRUE(before.ok) << before.error;
    ASSERT_TRUE(before.isCleared(0, 5));
    ASSERT_FALSE(before.isCleared(0, 7));
    // The select opens on 8 of 8; a tap chooses the chasedown, a second starts it. Its story is
    // accepted; lost, the pages are paged on and the retry prompt declined.
    const std::string script = "after menu 15\n" + tapAt(20, careerIcon) + "after menu 38\n" +
                               tapAt(80, sectorOnMap(0)) + "after menu 39\n40 capture\n" + tapAt(60, chase) +
                               tapAt(90, chase) + "after race 4\n" + tapsAt(60, 2, 60, accept) +
                               "after race 11\n" + tapsAt(40, 6, 40, accept) + "after race 12\n" +
                               tapAt(40, no) + "after menu 39\n30 capture\n60 navigator exit\n";
    const journey::Run run = j.run(script, 4000);
    ASSERT_EQ(run.exitCode, 0) << run.out;
    EXPECT_TRUE(run.traced({"menu 39", "menu 40", "race start", "race 6", "race 11", "race 12", "race 13",
                            "menu start", "menu 39"}))
        << run.out;
    EXPECT_FALSE(run.traced({"race 6", "race 8"})) << "lost, not won";

    // The selected event wears the event select's marker and its light ring: 8 of 8 when the
    // select first opens, the chasedown when it opens after the race.
    ASSERT_EQ(run.frames.size(), 3u);
    const std::pair<std::string, Place> selected[] = {{run.frames[1], lastEvent}, {run.frames[2], chase}};
    for (const auto& [file, marked] : selected) {
        SCOPED_TRACE(file);
        const CapturedFrame frame(file);
        for (const Place& p : {lastEvent, chase}) {
            const int ring = countNear(frame, SELECTED_RING, around(p, 30, 30));
            if (p == marked) {
                EXPECT_GT(ring, 500);
            } else {
                EXPECT_LT(ring, 300);
            }
        }
    }

    const storefile::Career after = career(j);
    ASSERT_TRUE(after.ok) << after.error;
    EXPECT_EQ(std::make_pair(after.raceSector, after.raceEvent), std::make_pair(0, 5));
    EXPECT_EQ(after.cleared, before.cleared);
}
