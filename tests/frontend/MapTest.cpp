// The career map and the event select over the engine and the sample folder, after a whole
// front-end load: which sectors open with the cleared events, the next-race marker and the start
// points, the event window's rows and texts per event type, the event the select opens at, and
// the walk from the map into a sector, between its events and into a career race.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "framework/MathExt.h"
#include "framework/QuadEngine.h"
#include "tests/frontend/MainMenuFixture.h"
#include "tests/frontend/SceneMenuMapProbe.h"
#include "tests/frontend/SceneMenuMenusProbe.h"

namespace {

using Probe = SceneMenuTestAccess::Map;
using S = SceneMenu;

constexpr int NEXT_RACE_MARKER = 240;
constexpr int BONUS_SECTOR = 3;
constexpr int MAP_PICTURE = 235;
constexpr int MAP_FADE = 300;  // the map's own pass draws it over everything

class Map : public MainMenuFixture {
protected:
    std::string str(int id) { return Probe::text(engine().getString(id)); }
    // A new career with the first n career events cleared, sector by sector.
    // A career (one that exists: a menu loaded later keeps it) with its first n events cleared.
    void clearFirst(int n) {
        engine().resetRMSGameData();
        engine().rmsSetGameExists(true);
        for (int s = 0; s < engine().getNumSectorsInCareer() && n > 0; ++s)
            for (int e = 0; e < engine().getEventCount(s) && n > 0; ++e, --n)
                engine().setEventCleared(s, e, 0);
    }
    void select(int sector, int event) {
        engine().setCurrentRaceSectorIndex(sector);
        engine().setCurrentRaceEventIndex(event);
    }
    int texture(int mesh) { return quads().meshes()[mesh].m_textureIndex; }
    // The centre of an event's start point in the sector view.
    std::pair<int, int> startPoint(int sector, int event) {
        const int mesh = S::eventStartPointMesh(engine().getEvent(sector, event));
        return {quads().getMeshX(mesh), quads().getMeshY(mesh)};
    }
    // Frames until the state is active; a story message it opened is closed.
    bool untilActive(int state) {
        if (!framesUntil([&] { return m->getState() == state && m->getPhase() == S::PHASE_ACTIVE; }, 400))
            return false;
        if (m->isSmsShowing()) {
            engine().clearWindow(true);
            frame();
        }
        return !m->isSmsShowing();
    }
    // A tap handed to the scene by the next frame.
    void tapAt(std::pair<int, int> p) {
        tap(p.first, p.second);
        frame();
    }
};

// A sector opens with every eight career events cleared, wherever they were cleared.
TEST_F(Map, SectorsOpenWithEveryEightClearedEvents) {
    struct Case {
        int cleared;
        int openSectors;
    } cases[] = {{0, 1}, {7, 1}, {8, 2}, {15, 2}, {16, 3}, {23, 3}, {24, 4}};
    for (const Case& c : cases) {
        clearFirst(c.cleared);
        for (int s = 0; s <= BONUS_SECTOR; ++s)
            EXPECT_EQ(m->isSectorLocked(s), s >= c.openSectors) << c.cleared << " " << s;
    }
    // The eighth cleared event may lie in a later sector.
    clearFirst(7);
    engine().setEventCleared(2, 0, 0);
    EXPECT_FALSE(m->isSectorLocked(1));
    EXPECT_TRUE(m->isSectorLocked(2));
}

// The next-race marker sits on the last career sector with an open, uncleared event, and is gone
// once there is none; the start points show locked, open and cleared events.
TEST_F(Map, NextRaceMarkerAndStartPointsFollowTheCareer) {
    struct Case {
        int cleared;
        int markerSector;  // -1: hidden
    } cases[] = {{0, 0}, {3, 0}, {8, 1}, {16, 2}, {24, -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cleared);
        clearFirst(c.cleared);
        m->initMapScreen();
        ASSERT_EQ(quads().getMeshVisible(NEXT_RACE_MARKER), c.markerSector >= 0);
        if (c.markerSector < 0) continue;
        const Sector& sector = engine().getSector(c.markerSector);
        EXPECT_EQ(quads().getMeshX(NEXT_RACE_MARKER), sector.m_mapX + sector.m_mapWidth / 2);
        EXPECT_EQ(quads().getMeshY(NEXT_RACE_MARKER), sector.m_mapY + sector.m_mapHeight / 2);
    }

    clearFirst(1);
    m->initMapScreen();
    int locked = -1, open = -1;
    for (int e = 1; e < engine().getEventCount(0); ++e) {
        if (!engine().isEventUnlocked(0, e) && locked < 0) locked = e;
        if (engine().isEventUnlocked(0, e) && open < 0) open = e;
    }
    ASSERT_GE(locked, 0);
    ASSERT_GE(open, 0);
    const auto mapMesh = [&](int s, int e) { return static_cast<int>(engine().getEvent(s, e).m_quadIds[0]); };
    EXPECT_EQ(texture(mapMesh(0, 0)), S::QUAD_STARTPOINT_CLEARED[0]);
    EXPECT_EQ(texture(mapMesh(0, open)), S::QUAD_STARTPOINT_INCOMPLETE[0]);
    EXPECT_EQ(texture(mapMesh(0, locked)), 153);
    // The bonus sector's start points take their own look once it opens.
    clearFirst(24);
    m->initMapScreen();
    EXPECT_EQ(texture(S::eventStartPointMesh(engine().getEvent(BONUS_SECTOR, 0))),
              S::QUAD_STARTPOINT_INCOMPLETE[1]);
}

// The event window's rows by event type, its header, laps, records and the race distance in the
// player's unit.
TEST_F(Map, EventWindowRowsAndTextsPerEventType) {
    const std::map<int, int> rows = {{Event::TYPE_CIRCUIT, 0x6C},
                                     {Event::TYPE_SPRINT, 0x24},
                                     {Event::TYPE_LAP_KO, 0x64},
                                     {Event::TYPE_COP_TAKEOUT, 0x110},
                                     {Event::TYPE_CHASEDOWN, 0x10},
                                     {Event::TYPE_HOT_CAR, 0x10},
                                     {Event::TYPE_BOUNTY, 0x600},
                                     {Event::TYPE_HWY_BATTLE, 0x10},
                                     {Event::TYPE_DRIFT_MODE, 0x1800},
                                     {Event::TYPE_TUTORIAL, 0},
                                     {-1, 0}};
    for (const auto& [type, flags] : rows) EXPECT_EQ(S::getEventStatsRenderFlags(type), flags) << type;

    // Every type of the sample career's sectors 0 to 3, at its first event.
    std::map<int, std::pair<int, int>> firstOfType;
    for (int s = 0; s <= BONUS_SECTOR; ++s)
        for (int e = 0; e < engine().getEventCount(s); ++e)
            firstOfType.emplace(engine().getEvent(s, e).m_type, std::pair(s, e));
    ASSERT_EQ(firstOfType.size(), 9u);
    for (const auto& [type, where] : firstOfType) {
        SCOPED_TRACE(type);
        const auto [s, e] = where;
        const Event& event = engine().getEvent(s, e);
        select(s, e);
        m->setEventSelectWindowValues();
        std::string header =
            str(128) + " " + std::to_string(e + 1) + str(111) + std::to_string(engine().getEventCount(s));
        if (type != Event::TYPE_DRIFT_MODE) header += str(107) + " " + str(AppEngine::getEventName(type));
        EXPECT_EQ(Probe::slot(*m, 0), header);
        EXPECT_EQ(Probe::slot(*m, 1), std::to_string(event.m_laps));
        EXPECT_EQ(Probe::slot(*m, 8), std::to_string(event.m_copTarget));
        for (int slot : {2, 3, 4, 10}) EXPECT_EQ(Probe::slot(*m, slot), str(105)) << slot;
        // The distance: whole units, the decimal mark, the tenths digit and a blank.
        for (bool miles : {true, false}) {
            engine().setUnitsMiles(miles);
            m->setEventSelectWindowValues();
            long long d = MathExt::Fmul(engine().getTrackDistance(event.m_track), miles ? 296 : 477);
            if (event.m_laps > 0) d *= event.m_laps;
            const std::string expected =
                std::to_string(d / 65536) + str(108) + std::to_string(d % 65536 * 10 / 65536) + " ";
            EXPECT_EQ(Probe::slot(*m, 5), expected) << miles;
        }
    }

    // Records of the event's track: the race time in slots 2, 3 and (as money) 10, the lap in 4.
    const auto [s, e] = firstOfType.at(Event::TYPE_CIRCUIT);
    engine().loadTrack(engine().getEvent(s, e).m_track);
    engine().submitBestRaceTime(83456);
    engine().submitBestLapTime(27800);
    select(s, e);
    m->setEventSelectWindowValues();
    SDKStringIM race(32, 0), lap(32, 0), money(32, 0);
    engine().timeToSDKString(83456, 1, race);
    engine().timeToSDKString(27800, 1, lap);
    engine().moneyToSDKString(83456, money);
    EXPECT_EQ(Probe::slot(*m, 2), Probe::text(race));
    EXPECT_EQ(Probe::slot(*m, 3), Probe::text(race));
    EXPECT_EQ(Probe::slot(*m, 4), Probe::text(lap));
    EXPECT_EQ(Probe::slot(*m, 10), Probe::text(money));
}

// The event select opens at the event last chosen in the sector, else at its first open,
// uncleared event (the last one once all are cleared); sectors past the four remembered ones
// remember nothing.
TEST_F(Map, EventSelectOpensAtTheRememberedOrFirstIncompleteEvent) {
    ASSERT_EQ(AppEngine::EVENT_SELECT_SECTORS, 4);
    for (int s = 0; s < 4; ++s) EXPECT_EQ(engine().getEventSelectChoice(s), -1);
    auto open = [&](int sector) {
        select(sector, 0);
        Probe::enter(*m, S::STATE_EVENT_SELECT, S::PHASE_ENTERING);
        m->initEventSelect();
        return engine().getCurrentRaceEventIndex();
    };

    clearFirst(2);
    EXPECT_EQ(open(0), 2);
    EXPECT_EQ(engine().getEventSelectChoice(0), 2);
    engine().setEventSelectChoice(0, 1);
    EXPECT_EQ(open(0), 1);

    clearFirst(8);
    engine().setEventSelectChoice(0, -1);
    EXPECT_EQ(open(0), engine().getEventCount(0) - 1);

    const int past = engine().getNumSectors() - 1;
    ASSERT_GE(past, 4);
    EXPECT_EQ(open(past), engine().getFirstIncompleteEventIndex(past));
    EXPECT_EQ(engine().getEventSelectChoice(past), -1);

    // A new career forgets every choice.
    engine().setEventSelectChoice(1, 3);
    m->startNewCareer();
    for (int s = 0; s < 4; ++s) EXPECT_EQ(engine().getEventSelectChoice(s), -1) << s;
}

// The career map opens a sector on a tap in its rectangle; the event select moves between open
// events on a tap and starts the selected one on a second tap: a career race of that sector and
// event, its laps and track. Back from the event select returns to the map.
TEST_F(Map, MapSectorEventAndCareerRaceLaunch) {
    clearFirst(1);
    ASSERT_TRUE(untilActive(S::STATE_MAIN_MENU));
    m->stateTransitionOut(S::STATE_SECTOR_SELECT);
    ASSERT_TRUE(untilActive(S::STATE_SECTOR_SELECT));
    EXPECT_TRUE(quads().getGroupVisible(25));
    EXPECT_TRUE(engine().isCurrentRaceCareer());

    const Sector& harbour = engine().getSector(0);
    tapAt({harbour.m_mapX + harbour.m_mapWidth / 2, harbour.m_mapY + harbour.m_mapHeight / 2});
    EXPECT_EQ(m->getNextState(), S::STATE_EVENT_SELECT);
    ASSERT_TRUE(untilActive(S::STATE_EVENT_SELECT));
    EXPECT_EQ(engine().getCurrentRaceSectorIndex(), 0);
    EXPECT_EQ(engine().getCurrentRaceEventIndex(), 1);
    EXPECT_EQ(engine().getEventSelectChoice(0), 1);

    // Back to the map and in again: the sector remembers its event.
    settleKeys();
    const int backMesh = AppEngine::getCommandMeshId(S::COMMAND_BACK);
    tapAt({quads().getMeshX(backMesh), quads().getMeshY(backMesh)});
    ASSERT_TRUE(untilActive(S::STATE_SECTOR_SELECT));
    EXPECT_EQ(m->getPreviousState(), S::STATE_EVENT_SELECT);
    tapAt({harbour.m_mapX + 1, harbour.m_mapY + 1});
    ASSERT_TRUE(untilActive(S::STATE_EVENT_SELECT));
    EXPECT_EQ(engine().getCurrentRaceEventIndex(), 1);

    // Event 0 (cleared, open) is chosen by a tap on its start point, then started by another.
    tapAt(startPoint(0, 0));
    EXPECT_EQ(engine().getCurrentRaceEventIndex(), 0);
    EXPECT_EQ(engine().getEventSelectChoice(0), 0);
    EXPECT_EQ(m->getState(), S::STATE_EVENT_SELECT);
    tapAt(startPoint(0, 0));
    EXPECT_EQ(m->getNextState(), S::STATE_EVENT_SELECT_MOVIE);
    ASSERT_TRUE(framesUntil([&] { return m->getState() == S::STATE_START_RACE; }, 100));

    const Event& event = engine().getEvent(0, 0);
    EXPECT_TRUE(engine().isCurrentRaceCareer());
    EXPECT_EQ(engine().getCurrentRaceSectorIndex(), 0);
    EXPECT_EQ(engine().getCurrentRaceEventIndex(), 0);
    EXPECT_EQ(engine().getNextRaceNumLaps(), event.m_laps);
    EXPECT_EQ(engine().getCurrentTrack(), event.m_track);
    EXPECT_TRUE(engine().rmsRaceInProgress());
    // The map's quads are put away.
    EXPECT_FALSE(quads().getGroupVisible(25));
}

// A sector view fades the map out, and the quad layer keeps that fade across the race the sector
// view starts. The map the front end shows after a race that opened a sector is not left under it.
TEST_F(Map, TheMapAfterARaceIsNotLeftUnderTheSectorViewsFade) {
    clearFirst(7);
    ASSERT_TRUE(untilActive(S::STATE_MAIN_MENU));
    m->stateTransitionOut(S::STATE_SECTOR_SELECT);
    ASSERT_TRUE(untilActive(S::STATE_SECTOR_SELECT));
    EXPECT_EQ(quads().meshes()[MAP_FADE].m_alpha, 0);
    const Sector& harbour = engine().getSector(0);
    tapAt({harbour.m_mapX + harbour.m_mapWidth / 2, harbour.m_mapY + harbour.m_mapHeight / 2});
    ASSERT_TRUE(untilActive(S::STATE_EVENT_SELECT));
    ASSERT_EQ(quads().meshes()[MAP_FADE].m_alpha, 65536);

    // The race is won and sector 1 opens; the front end is built again over the same quads.
    closeMenu();
    engine().setEventCleared(0, 7, 0);
    m = &startMenu(S::STATE_SECTOR_SELECT_AFTER_RACE);
    ASSERT_TRUE(loadHere());
    ASSERT_TRUE(untilActive(S::STATE_SECTOR_SELECT));
    EXPECT_TRUE(quads().getMeshVisible(MAP_PICTURE));
    EXPECT_EQ(quads().meshes()[MAP_FADE].m_alpha, 0);
}

// The front end is built anew after a race: the event select it returns to opens on the event
// chosen before the race, not on the sector's first open one, with that event's preview shown.
TEST_F(Map, TheEventSelectAfterARaceOpensOnTheEventChosenBeforeIt) {
    constexpr int PREVIEW = 1;  // the event's quad of its preview
    clearFirst(7);
    ASSERT_TRUE(untilActive(S::STATE_MAIN_MENU));
    m->stateTransitionOut(S::STATE_SECTOR_SELECT);
    ASSERT_TRUE(untilActive(S::STATE_SECTOR_SELECT));
    const Sector& harbour = engine().getSector(0);
    tapAt({harbour.m_mapX + harbour.m_mapWidth / 2, harbour.m_mapY + harbour.m_mapHeight / 2});
    ASSERT_TRUE(untilActive(S::STATE_EVENT_SELECT));
    ASSERT_EQ(engine().getCurrentRaceEventIndex(), 7);
    tapAt(startPoint(0, 5));
    tapAt(startPoint(0, 5));
    ASSERT_TRUE(framesUntil([&] { return m->getState() == S::STATE_START_RACE; }, 100));

    closeMenu();
    m = &startMenu(S::STATE_EVENT_SELECT);
    ASSERT_TRUE(loadHere());
    ASSERT_TRUE(untilActive(S::STATE_EVENT_SELECT));
    EXPECT_EQ(engine().getCurrentRaceSectorIndex(), 0);
    EXPECT_EQ(engine().getCurrentRaceEventIndex(), 5);
    for (int e : {5, 7}) {
        EXPECT_EQ(quads().getMeshVisible(engine().getEvent(0, e).m_quadIds[PREVIEW]), e == 5) << e;
    }
}

// The bonus sector's event select, reached from the main menu, has no race key: its events are
// chosen and started by taps on their start points, and back leads to the main menu.
TEST_F(Map, BonusEventsStartByTappingTheSelectedEvent) {
    clearFirst(24);
    ASSERT_TRUE(untilActive(S::STATE_MAIN_MENU));
    engine().setCurrentRaceSectorIndex(BONUS_SECTOR);
    m->stateTransitionOut(S::STATE_EVENT_SELECT);
    ASSERT_TRUE(untilActive(S::STATE_EVENT_SELECT));
    settleKeys();
    EXPECT_EQ(engine().getRightCommandID(), S::COMMAND_LEADERBOARD);
    EXPECT_EQ(engine().getCurrentRaceEventIndex(), 0);

    tapAt(startPoint(BONUS_SECTOR, 0));
    EXPECT_EQ(m->getNextState(), S::STATE_EVENT_SELECT_MOVIE);
    ASSERT_TRUE(framesUntil([&] { return m->getState() == S::STATE_START_RACE; }, 100));
    EXPECT_EQ(engine().getCurrentRaceSectorIndex(), BONUS_SECTOR);
    EXPECT_EQ(engine().getCurrentEventType(), Event::TYPE_DRIFT_MODE);
}

// Choosing the bonus events, or a sector on the map, makes the sector current together with one of
// its own events at once: a save made before the event select opens (the game paused in the
// slide, the exit's saves) never holds a sector with the last race's event.
TEST_F(Map, ChoosingASectorSelectsOneOfItsEventsAtOnce) {
    clearFirst(8);  // sector 1 opens; each sector's first open event is its event 0
    ASSERT_TRUE(untilActive(S::STATE_MAIN_MENU));
    constexpr short ITEM_BONUS_EVENTS = 477;
    midp::array<short>& main = SceneMenuTestAccess::Menus::mainMenu(*m);
    midp::array<int> icons(1);
    AppEngine::menuClear(main);
    AppEngine::menuAppendItem(main, ITEM_BONUS_EVENTS, icons, 0);
    AppEngine::menuSetSelection(main, 0);
    select(2, 7);  // the last race was the last of sector 2; the bonus sector has fewer events
    m->processMenuSelect();
    EXPECT_EQ(engine().getCurrentRaceSectorIndex(), BONUS_SECTOR);
    EXPECT_EQ(engine().getCurrentRaceEventIndex(), engine().getFirstIncompleteEventIndex(BONUS_SECTOR));

    closeMenu();
    m = &startMenu(S::STATE_SECTOR_SELECT_AFTER_RACE);
    ASSERT_TRUE(loadHere());
    ASSERT_TRUE(untilActive(S::STATE_SECTOR_SELECT));
    select(0, 7);
    const Sector& second = engine().getSector(1);
    tap(second.m_mapX + second.m_mapWidth / 2, second.m_mapY + second.m_mapHeight / 2);
    frame();
    EXPECT_EQ(engine().getCurrentRaceSectorIndex(), 1);
    EXPECT_EQ(engine().getCurrentRaceEventIndex(), engine().getFirstIncompleteEventIndex(1));
}

}  // namespace
