// The quick-race chooser over the engine and the sample folder: its track lists, the opponent
// presets of the three difficulties, the laps of a converted event, the random race, an empty
// list, and the race and car choice it leads to through the front end's frames.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <utility>
#include <vector>

#include "framework/QuadEffectManager.h"
#include "tests/frontend/MainMenuFixture.h"
#include "tests/frontend/QuickRaceTestAccess.h"
#include "tests/frontend/SceneMenuMenusProbe.h"
#include "tests/race/SceneFixture.h"

namespace {

using Probe = QuickRaceTestAccess;

// A synthetic event of a career sector: title 1000 + 100 s + e, its own rivals (cars
// 100 s + 10 e + i) and skill bounds, on the first sample track.
Event makeEvent(int s, int e, int type, int rivals) {
    Event event;
    event.m_titleId = static_cast<short>(1000 + 100 * s + e);
    event.m_type = static_cast<signed char>(type);
    event.m_track = 1;
    event.m_laps = 2;
    event.m_sectorIndex = s;
    event.m_eventIndex = e;
    event.m_opponentCars = midp::array<int>(rivals);
    event.m_opponentColors = midp::array<int>(rivals);
    event.m_opponentSpoilers = midp::array<int>(rivals);
    for (int i = 0; i < rivals; ++i) event.m_opponentCars[i] = 100 * s + 10 * e + i;
    event.m_rivalSkillMin = 1000 * s + e;
    event.m_rivalSkillMax = 1000 * s + e + 500;
    return event;
}

std::vector<int> carsOf(const Event& event) {
    return std::vector<int>(event.m_opponentCars.elements(),
                            event.m_opponentCars.elements() + event.m_opponentCars.length);
}

class QuickRaceTest : public MenuFixture {
protected:
    void SetUp() override {
        MenuFixture::SetUp();
        if (HasFatalFailure()) return;
        engine().rmsSetActiveCarIndex(0);
    }

    // Replaces the three career sectors' events (no front end runs: its saver reads the career): counts[s]
    // events of the type, each with the given number of rivals; a new career sized by them.
    void setCareer(const std::vector<int>& counts, int type, int rivals = 3) {
        for (int s = 0; s < 3; ++s) {
            midp::array<Event> events(counts[s]);
            for (int e = 0; e < counts[s]; ++e) events[e] = makeEvent(s, e, type, rivals);
            engine().getSector(s).m_events = events;
        }
        engine().resetRMSGameData();
    }
    void clearEvents(int sector, int count) {
        for (int e = 0; e < count; ++e) engine().setEventCleared(sector, e, 0);
    }
};

// The list holds the events of the chosen type and the six always-listed titles, in career
// order, counts the open ones among them, and keeps at most 127 entries; an empty list selects
// nothing.
TEST_F(QuickRaceTest, TrackListsByTypeAndCareerBoundedTo127) {
    struct Case {
        const char* name;
        int type;
        std::vector<int> synthetic;  // event counts of the three sectors; empty: the sample career
        int cleared;                 // events of sector 0 cleared
        int count, unlocked;
        std::vector<int> titles;  // the whole list when given
    } cases[] = {
        {"sample circuit, new career", 0, {}, 0, 6, 1, {384, 386, 393, 398, 401, 403}},
        {"sample sprint, new career", 1, {}, 0, 8, 2, {384, 385, 386, 393, 398, 400, 401, 403}},
        {"sample circuit, four cleared", 0, {}, 4, 6, 2, {384, 386, 393, 398, 401, 403}},
        {"no event of the type", 2, {3, 3, 3}, 0, 0, 0, {}},
        {"more than 127 events", 0, {72, 72, 72}, 0, 127, 113, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.synthetic.empty()) {
            engine().resetRMSGameData();
        } else {
            // Three sectors of circuits; a list of another type finds none.
            setCareer(c.synthetic, Event::TYPE_CIRCUIT);
        }
        clearEvents(0, c.cleared);
        QuickRace q(&engine());
        Probe::setEventType(q, c.type);
        Probe::fillTrackStrings(q);
        ASSERT_EQ(Probe::trackCount(q), c.count);
        EXPECT_EQ(Probe::unlockedCount(q), c.unlocked);
        EXPECT_EQ(Probe::selectedTrack(q), c.count > 0 ? 0 : -1);
        EXPECT_FALSE(Probe::onEventPage(q) && c.count == 0 && q.offersRace());
        if (!c.titles.empty()) {
            std::vector<int> titles;
            for (int i = 0; i < c.count; ++i) titles.push_back(Probe::entry(q, i).m_titleId);
            EXPECT_EQ(titles, c.titles);
        }
    }
}

// Each difficulty races the opponents of its preset event: easy sector 0 event 0, medium sector
// 1 event (15 mod n) - 1 with car 7 third, hard sector 2 event (20 mod n) - 1; -1 stands for the
// last event, a sector without events gives no preset (the event's own rivals), car 7 is set only
// in a third place that exists, and the career's events keep their rivals.
TEST_F(QuickRaceTest, PresetsOfTheThreeDifficulties) {
    struct Case {
        const char* name;
        std::vector<int> counts;
        int rivals;
        std::vector<int> easy, medium, hard;
    } cases[] = {
        {"eight events a sector", {8, 8, 8}, 3, {0, 1, 2}, {160, 161, 7}, {230, 231, 232}},
        {"n divides 15 and 20", {8, 5, 10}, 3, {0, 1, 2}, {140, 141, 7}, {290, 291, 292}},
        {"n divides 15 and 20, small", {8, 3, 4}, 3, {0, 1, 2}, {120, 121, 7}, {230, 231, 232}},
        {"sectors without events", {8, 0, 0}, 3, {0, 1, 2}, {0, 1, 2}, {0, 1, 2}},
        {"two rivals", {8, 8, 8}, 2, {0, 1}, {160, 161}, {230, 231}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        setCareer(c.counts, Event::TYPE_CIRCUIT, c.rivals);
        QuickRace q(&engine());
        Probe::fillTrackStrings(q);
        ASSERT_GT(Probe::trackCount(q), 0);
        const std::vector<int>* expected[3] = {&c.easy, &c.medium, &c.hard};
        for (int d : {1, 2, 0, 2, 1}) {  // each from another difficulty, back and forth
            Probe::updateDifficulty(q, d);
            const Event& selected = Probe::selected(q);
            EXPECT_EQ(carsOf(selected), *expected[d]) << "difficulty " << d;
            EXPECT_EQ(selected.m_difficulty, d);
            EXPECT_EQ(selected.m_opponentColors.length, selected.m_opponentCars.length);
        }
        // No career event took the medium preset's car 7.
        for (int s = 0; s < 3; ++s)
            for (int e = 0; e < c.counts[s]; ++e)
                EXPECT_EQ(carsOf(engine().getEvent(s, e)), carsOf(makeEvent(s, e, 0, c.rivals)))
                    << s << "," << e;
    }
}

// The laps of the selected event for the type the player chooses, by the type it had.
TEST_F(QuickRaceTest, ConversionOfLaps) {
    constexpr int C = Event::TYPE_CIRCUIT, S = Event::TYPE_SPRINT, K = Event::TYPE_LAP_KO;
    struct Case {
        int before;
        int laps[3];  // new type circuit, sprint, lap knock-out
    } cases[] = {
        {C, {3, 1, 3}},
        {K, {3, 1, 3}},
        {Event::TYPE_CHASEDOWN, {3, 1, 3}},
        {Event::TYPE_HWY_BATTLE, {3, 1, 3}},
        {S, {3, 5, 3}},
        {Event::TYPE_HOT_CAR, {5, 5, 5}},
        {Event::TYPE_BOUNTY, {5, 5, 5}},
        {Event::TYPE_COP_TAKEOUT, {5, 5, 5}},
    };
    for (const Case& c : cases) {
        for (int type : {C, S, K}) {
            Event event = makeEvent(0, 0, c.before, 3);
            event.m_laps = 5;
            Probe::convert(event, type);
            EXPECT_EQ(event.m_laps, c.laps[type]) << "from " << c.before << " to " << type;
            EXPECT_EQ(event.m_type, type);
            EXPECT_EQ(carsOf(event), carsOf(makeEvent(0, 0, 0, 3)));
        }
    }
}

// The random race takes one of the open tracks, wherever the locked ones lie in the list, and
// reaches every open one; with nothing open it changes nothing.
TEST_F(QuickRaceTest, RandomRaceTakesAnOpenTrack) {
    setCareer({8, 8, 8}, Event::TYPE_CIRCUIT);  // open: event 0 of each sector, list entries 0, 8, 16
    QuickRace q(&engine());
    Probe::fillTrackStrings(q);
    ASSERT_EQ(Probe::unlockedCount(q), 3);
    std::set<std::pair<int, int>> picked;
    for (int seed = 1; seed <= 40; ++seed) {
        engine().seedRandom(seed);
        Probe::random(q);
        const Event& selected = Probe::selected(q);
        EXPECT_TRUE(engine().isEventUnlocked(selected.m_sectorIndex, selected.m_eventIndex)) << seed;
        EXPECT_EQ(Probe::entry(q, Probe::selectedTrack(q)).m_titleId, selected.m_titleId);
        EXPECT_EQ(selected.m_type, Probe::eventType(q));
        EXPECT_EQ(selected.m_difficulty, Probe::difficulty(q));
        picked.insert({selected.m_sectorIndex, selected.m_eventIndex});
    }
    EXPECT_EQ(picked, (std::set<std::pair<int, int>>{{0, 0}, {1, 0}, {2, 0}}));

    setCareer({3, 3, 3}, Event::TYPE_COP_TAKEOUT);
    QuickRace empty(&engine());
    Probe::fillTrackStrings(empty);
    Probe::random(empty);
    EXPECT_EQ(Probe::selectedTrack(empty), -1);
    EXPECT_FALSE(empty.offersRace());
}

// A tap on a track of the grid is confirmed 500 ms after the first frame that counts it; the
// grid's slots wrap around the list.
TEST_F(QuickRaceTest, TrackTapChoosesItsTrackAfterTheDelay) {
    setCareer({8, 8, 8}, Event::TYPE_CIRCUIT);
    QuickRace q(&engine());
    q.init();
    q.update(33);  // the widgets and the list
    Probe::openTrackPage(q, 23);
    ASSERT_FALSE(Probe::onEventPage(q));
    Probe::setPendingSlot(q, 2);  // list entry (23 + 2) mod 24
    for (int i = 0; i < 5; ++i) q.update(100);
    EXPECT_FALSE(Probe::onEventPage(q));
    q.update(100);
    EXPECT_TRUE(Probe::onEventPage(q));
    EXPECT_EQ(Probe::selectedTrack(q), 1);
    EXPECT_EQ(Probe::selected(q).m_titleId, Probe::entry(q, 1).m_titleId);
    EXPECT_TRUE(q.offersRace());
}

class QuickRaceScreen : public MainMenuFixtureOn<QuickRaceTest> {
protected:
    QuickRace& chooser() { return m->getQuickRace(); }
    // The main menu's quick-race item, then frames until the chooser is active and still.
    bool openChooser() {
        if (!framesUntil([&] { return m->getPhase() == SceneMenu::PHASE_ACTIVE; }, 300)) return false;
        return openQuickRace(*m);
    }
    void tapButton(UIButton& button) {
        const QuadMesh* mesh = button.getBackingMesh();
        ASSERT_NE(mesh, nullptr);
        tap(mesh->m_x >> 16, mesh->m_y >> 16);
        frame();
    }
    void tapKey(int command) {
        const int mesh = AppEngine::getCommandMeshId(command);
        tap(quads().getMeshX(mesh), quads().getMeshY(mesh));
    }
    // A swipe across a scroller (dir -1 leftward: the next item, 1 rightward: the previous), then
    // frames until its slide has ended.
    void swipeScroller(int hitMesh, int dir) {
        const int x = quads().getMeshX(hitMesh), y = quads().getMeshY(hitMesh);
        press(x - 40 * dir, y);
        for (int step = 1; step <= 4; ++step) drag(x - 40 * dir + 20 * step * dir, y);
        release(x + 40 * dir, y);
        frames(UIScroller::SLIDE_MS / 33 + 3);
    }
    static constexpr int kDifficultyScroller = 46;  // the scrollers' swipe areas
    static constexpr int kTypeScroller = 50;
};

// The race key launches a quick race of the chosen event: the engine's quick-race event, race
// mode, track, laps and current event are the chooser's choice.
TEST_F(QuickRaceScreen, RaceKeyLaunchesTheChosenEvent) {
    ASSERT_TRUE(openChooser());
    EXPECT_EQ(engine().getRightCommandID(), SceneMenu::COMMAND_NEXT);
    engine().seedRandom(3);
    tapButton(Probe::randomButton(chooser()));
    const Event chosen = Probe::selected(chooser());
    ASSERT_GE(Probe::selectedTrack(chooser()), 0);
    tapKey(SceneMenu::COMMAND_NEXT);
    ASSERT_TRUE(framesUntil([&] { return m->getNextState() == SceneMenu::STATE_START_RACE; }, 100));

    EXPECT_TRUE(engine().isCurrentRaceQuick());
    const Event& raced = engine().getQuickRaceEvent();
    EXPECT_EQ(raced.m_titleId, chosen.m_titleId);
    EXPECT_EQ(raced.m_type, chosen.m_type);
    EXPECT_EQ(raced.m_difficulty, chosen.m_difficulty);
    EXPECT_EQ(carsOf(raced), carsOf(chosen));
    EXPECT_EQ(engine().getNextRaceNumLaps(), chosen.m_laps);
    EXPECT_EQ(engine().getCurrentTrack(), chosen.m_track);
    EXPECT_EQ(engine().getCurrentRaceSectorIndex(), chosen.m_sectorIndex);
    EXPECT_EQ(engine().getCurrentRaceEventIndex(), chosen.m_eventIndex);
    EXPECT_EQ(&engine().getCurrentEvent(), &engine().getQuickRaceEvent());
}

// A quick race of each type and difficulty as the chooser opened from the main menu offers it (its
// first track, the type and difficulty chosen on the scrollers) runs the laps the chooser shows
// against the opponents of the difficulty: the race loaded after the race key counts those laps and
// puts those cars on its grid (easy: sector 0 event 0's rivals; medium: sector 1 event 6's with car
// 7 third; hard: sector 2 event 3's).
TEST_F(QuickRaceScreen, TheRaceRunsTheLapsAndRivalsTheChooserShows) {
    constexpr int kLaps[3] = {3, 1, 3};  // circuit, sprint, lap knock-out
    const std::pair<int, int> presets[3] = {{0, 0}, {1, 6}, {2, 3}};
    for (int type : {Event::TYPE_CIRCUIT, Event::TYPE_SPRINT, Event::TYPE_LAP_KO}) {
        for (int difficulty : {0, 1, 2}) {
            SCOPED_TRACE(testing::Message() << "type " << type << ", difficulty " << difficulty);
            if (m == nullptr) {
                m = &startMenu(SceneMenu::STATE_MAIN_MENU);
                ASSERT_TRUE(loadHere());
            }
            ASSERT_TRUE(openChooser());
            // The scrollers open on circuit and medium: a leftward swipe brings the next item.
            for (int i = 0; i < type; ++i) swipeScroller(kTypeScroller, -1);
            if (difficulty != 1) swipeScroller(kDifficultyScroller, difficulty > 1 ? -1 : 1);
            const Event shown = Probe::selected(chooser());
            ASSERT_EQ(shown.m_type, type);
            ASSERT_EQ(shown.m_difficulty, difficulty);
            EXPECT_EQ(shown.m_titleId, Probe::entry(chooser(), 0).m_titleId);
            EXPECT_EQ(shown.m_laps, kLaps[type]);
            std::vector<int> rivals =
                carsOf(engine().getEvent(presets[difficulty].first, presets[difficulty].second));
            if (difficulty == 1 && rivals.size() > 2) rivals[2] = 7;
            ASSERT_GE(rivals.size(), 3u);
            EXPECT_EQ(carsOf(shown), rivals);

            tapKey(SceneMenu::COMMAND_NEXT);
            ASSERT_TRUE(framesUntil([&] { return m->getNextState() == SceneMenu::STATE_START_RACE; }, 100));
            closeMenu();
            m = nullptr;
            SceneGame race(&engine(), engine().getAnimationManager3D());
            race.preLoadSetup();
            for (int i = 0; i < 100 && race.getLoadingControl() != SceneGame::LOADING_FINISHED; ++i)
                race.updateLoadingState(SceneGame::LOADING_THREAD_DT);
            ASSERT_EQ(race.getLoadingControl(), SceneGame::LOADING_FINISHED);
            race.stateTransition(SceneGame::STATE_START_RACE);
            EXPECT_EQ(SceneGameTestAccess::lapCount(race), shown.m_laps);
            std::vector<int> grid;
            for (int i = 0; i < race.getAllObjects().length; ++i) {
                const TrackObject* o = race.getAllObjects()[i];
                if (o->isInitialised() && o->getObjectType() == TrackObject::TYPE_ENEMY)
                    grid.push_back(o->getAppearance());
            }
            std::sort(grid.begin(), grid.end());
            std::sort(rivals.begin(), rivals.end());
            EXPECT_EQ(grid, rivals);
            EXPECT_EQ(race.getRaceOrder().length, static_cast<int>(rivals.size()) + 1)
                << "the player and the rivals";
        }
    }
}

// The car button leads to the garage's car choice; the chooser comes back from it with the
// event, its type and its difficulty as they were.
TEST_F(QuickRaceScreen, CarChoiceKeepsTheSelection) {
    ASSERT_TRUE(openChooser());
    engine().seedRandom(11);
    tapButton(Probe::randomButton(chooser()));
    const Event chosen = Probe::selected(chooser());
    tapButton(Probe::carButton(chooser()));
    ASSERT_TRUE(framesUntil([&] { return m->getNextState() == SceneMenu::STATE_CAREER_GARAGE; }, 100));
    EXPECT_TRUE(m->isQuickRaceCarChoice());
    EXPECT_EQ(engine().getQuickRaceEvent().m_titleId, chosen.m_titleId);

    // The car choice hands the quick-race event back and returns.
    SceneMenuTestAccess::Menus::enter(*m, SceneMenu::STATE_CAR_SELECT, SceneMenu::PHASE_LEAVING);
    chooser().setNewTrack(engine().getQuickRaceEvent());
    m->stateTransitionOut(SceneMenu::STATE_QUICK_RACE);
    m->stateTransitionIn();
    ASSERT_TRUE(framesUntil([&] { return m->getPhase() == SceneMenu::PHASE_ACTIVE; }, 300));
    frame();
    const Event& kept = Probe::selected(chooser());
    EXPECT_EQ(kept.m_titleId, chosen.m_titleId);
    EXPECT_EQ(kept.m_type, chosen.m_type);
    EXPECT_EQ(kept.m_laps, chosen.m_laps);
    EXPECT_EQ(kept.m_difficulty, chosen.m_difficulty);
    EXPECT_EQ(Probe::eventType(chooser()), chosen.m_type);
    EXPECT_EQ(Probe::difficulty(chooser()), chosen.m_difficulty);
    EXPECT_EQ(carsOf(kept), carsOf(chosen));
}

// The track button opens the track page; the right arrow shows the next two tracks at once, the
// left arrow the previous two once its slide has ended, both wrapping round the list; back
// returns to the event page.
TEST_F(QuickRaceScreen, TrackPageArrowsTurnByTwoAndWrap) {
    ASSERT_TRUE(openChooser());
    tapButton(Probe::trackButton(chooser()));
    ASSERT_FALSE(Probe::onEventPage(chooser()));
    const int count = Probe::trackCount(chooser());
    ASSERT_EQ(count, 6);  // the sample's circuit list
    EXPECT_TRUE(quads().getGroupVisible(4));
    EXPECT_EQ(engine().getRightCommandID(), 0);
    const auto tapMesh = [&](int mesh) {
        tap(quads().getMeshX(mesh), quads().getMeshY(mesh));
        frame();
        frames(30);  // the slide ends
    };
    tapMesh(71);
    EXPECT_EQ(Probe::firstVisible(chooser()), 2);
    tapMesh(70);
    EXPECT_EQ(Probe::firstVisible(chooser()), 0);
    tapMesh(70);
    EXPECT_EQ(Probe::firstVisible(chooser()), count - 2);
    tapKey(SceneMenu::COMMAND_BACK);
    frame();
    EXPECT_TRUE(Probe::onEventPage(chooser()));
    EXPECT_TRUE(quads().getGroupVisible(3));
    EXPECT_EQ(engine().getRightCommandID(), SceneMenu::COMMAND_NEXT);
}

// With no event of any type in the career, the track page does not open, the random button does
// nothing and the race key is not offered (and its command does nothing).
TEST_F(QuickRaceScreen, EmptyTrackListOffersNoRace) {
    closeMenu();
    for (int s = 0; s < 3; ++s) engine().getSector(s).m_events = midp::array<Event>(0);
    engine().resetRMSGameData();
    m = &startMenu(SceneMenu::STATE_MAIN_MENU);
    ASSERT_TRUE(loadHere());
    ASSERT_TRUE(openChooser());
    EXPECT_EQ(Probe::trackCount(chooser()), 0);
    EXPECT_EQ(engine().getRightCommandID(), 0);
    tapButton(Probe::trackButton(chooser()));
    EXPECT_TRUE(Probe::onEventPage(chooser()));
    tapButton(Probe::randomButton(chooser()));
    EXPECT_EQ(Probe::selectedTrack(chooser()), -1);
    tapKey(SceneMenu::COMMAND_NEXT);
    frames(10);
    EXPECT_EQ(m->getState(), SceneMenu::STATE_QUICK_RACE);
    EXPECT_EQ(m->getPhase(), SceneMenu::PHASE_ACTIVE);
    EXPECT_TRUE(chooser().isRunning());
}

}  // namespace
