/*
 * Tests the race scene as a state machine: which state follows which, what waits for a fade, how
 * time is slowed, which event rules end a race and where the game goes afterwards. Most tests
 * write a state straight into a new scene through Access instead of playing up to it, then run
 * update() or endState() and read the state, the pending faded state and the scene requested from
 * the engine. Sound is checked through the text lines that core records; clearing its calls first
 * limits the check to the step under test.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "framework/AnimPlayer3D.h"
#include "tests/race/SceneFixture.h"

namespace {

using S = SceneGame;

class SceneGameStatesTest : public SceneFixture {};

TEST_F(SceneGameStatesTest, AFadedTransitionWaitsForTheColourAndFadesInUnlessTheRaceExits) {
    for (int target : {S::STATE_WON, S::STATE_EXIT}) {
        SCOPED_TRACE(target);
        FadeScene& scene = makeFadeScene(Event::TYPE_CIRCUIT);
        Access::state(scene) = S::STATE_MAIN;
        // With a restore still pending, the music's volume call has to come in the frame that
        // waits for the fade, before the target state is entered.
        Access::musicRestoreTimer(scene) = 10;
        scene.fadeReached = false;
        scene.fadeStateTransition(target);
        core.calls.clear();
        scene.update(16);
        EXPECT_EQ(scene.getState(), S::STATE_MAIN);
        EXPECT_EQ(scene.getPendingFadedState(), target);
        EXPECT_EQ(core.take("group 0"), std::vector<std::string>{"group 0 75"})
            << "the music comes back first";

        scene.fadeReached = true;
        scene.update(16);
        EXPECT_EQ(scene.getState(), target);
        EXPECT_EQ(scene.getPendingFadedState(), -1);
        // A won race turns the fade round to 1 and shows its new state. An exit keeps the
        // direction at -1, so the race is not shown again before the scene changes.
        EXPECT_EQ(engine().getFadeDir(), target == S::STATE_EXIT ? -1 : 1);
        EXPECT_EQ(EngineTestAccess::requestedScene(engine()), -1) << "the entering frame does nothing more";
    }
}

TEST_F(SceneGameStatesTest, EachStateEndsInTheSuccessorOfTheTable) {
    struct Case {
        const char* name;
        int type;
        int from;
        int result;
        int storyKind;  // career race with an intro story of one step of this speaker; -1: quick race
        // true starts the row with a fade out, false with a fade in
        bool fadedOut;
        int state;    // the state entered
        // -1 when no state is waiting
        int pending;  // the state waiting for the fade
        int fadeMs;   // the race sound's fade to 0 (groups 2 to 11); 0: none
    };
    const int video = CutsceneStep::VIDEO_SPEAKER;
    // Result 0 is none, 1 won and 2 lost. The event type splits the same loss in STATE_MAIN three
    // ways: a circuit goes to STATE_LOST, a cop takeout or hot car to STATE_BUSTED, and the
    // tutorial straight to STATE_POST_RACE. The row without a result stays in STATE_MAIN but still
    // expects the race sound to fade over 1000 ms.
    const Case cases[] = {
        {"loading fades into the start", Event::TYPE_CIRCUIT, S::STATE_LOADING, 0, -1, false,
         S::STATE_LOADING, S::STATE_START_RACE, 0},
        {"intro to countdown", Event::TYPE_CIRCUIT, S::STATE_INTRO, 0, -1, false, S::STATE_COUNTDOWN, -1, 0},
        {"cop takeout skips the countdown", Event::TYPE_COP_TAKEOUT, S::STATE_INTRO, 0, -1, false,
         S::STATE_MAIN, -1, 0},
        {"tutorial story", Event::TYPE_TUTORIAL, S::STATE_INTRO, 0, -1, false, S::STATE_CUTSCENE, -1, 0},
        {"career story", Event::TYPE_SPRINT, S::STATE_INTRO, 0, 1, false, S::STATE_CUTSCENE, -1, 0},
        {"career video only", Event::TYPE_SPRINT, S::STATE_INTRO, 0, video, false, S::STATE_COUNTDOWN, -1, 0},
        {"story then countdown", Event::TYPE_SPRINT, S::STATE_CUTSCENE, 0, -1, false, S::STATE_COUNTDOWN, -1,
         0},
        {"story then race", Event::TYPE_CHASEDOWN, S::STATE_CUTSCENE, 0, -1, false, S::STATE_MAIN, -1, 0},
        {"tutorial story then race", Event::TYPE_TUTORIAL, S::STATE_CUTSCENE, 0, -1, false, S::STATE_MAIN, -1,
         0},
        {"countdown", Event::TYPE_CIRCUIT, S::STATE_COUNTDOWN, 0, -1, false, S::STATE_MAIN, -1, 0},
        {"won", Event::TYPE_CIRCUIT, S::STATE_MAIN, 1, -1, false, S::STATE_WON, -1, 3000},
        {"lost", Event::TYPE_CIRCUIT, S::STATE_MAIN, 2, -1, false, S::STATE_LOST, -1, 1500},
        {"busted", Event::TYPE_COP_TAKEOUT, S::STATE_MAIN, 2, -1, false, S::STATE_BUSTED, -1, 2000},
        {"hot car lost", Event::TYPE_HOT_CAR, S::STATE_MAIN, 2, -1, false, S::STATE_BUSTED, -1, 2000},
        {"tutorial lost", Event::TYPE_TUTORIAL, S::STATE_MAIN, 2, -1, false, S::STATE_POST_RACE, -1, 1000},
        {"no result", Event::TYPE_CIRCUIT, S::STATE_MAIN, 0, -1, false, S::STATE_MAIN, -1, 1000},
        {"won shot", Event::TYPE_CIRCUIT, S::STATE_WON, 1, -1, false, S::STATE_POST_RACE, -1, 0},
        {"busted shot", Event::TYPE_COP_TAKEOUT, S::STATE_BUSTED, 2, -1, false, S::STATE_POST_RACE, -1, 0},
        {"pages of a lost race", Event::TYPE_CIRCUIT, S::STATE_POST_RACE, 2, -1, false, S::STATE_RETRY, -1,
         0},
        {"pages of a won race", Event::TYPE_CIRCUIT, S::STATE_POST_RACE, 1, -1, false, S::STATE_POST_RACE,
         S::STATE_EXIT, 0},
        {"pages on black", Event::TYPE_CIRCUIT, S::STATE_POST_RACE, 1, -1, true, S::STATE_EXIT, -1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.storyKind >= 0) {
            engine().setCurrentRaceSectorIndex(0);
            engine().setCurrentRaceEventIndex(0);
        }
        FadeScene& scene = makeFadeScene(
            c.type, c.storyKind >= 0 ? AppEngine::RACE_MODE_CAREER : AppEngine::RACE_MODE_QUICK);
        if (c.storyKind >= 0) {
            // One step is enough to tell the two career rows apart: speaker 1 makes a story and
            // leads to STATE_CUTSCENE, while a lone video step is passed over and the countdown
            // follows.
            midp::array<CutsceneStep> steps(1);
            steps[0].m_speaker = c.storyKind;
            engine().getCurrentEvent().m_cutscenes[0].m_steps = steps;
        }
        // Only the last row starts faded out, and there STATE_EXIT is entered at once. The row
        // before it has the same state and result but a visible screen, so it stays in
        // STATE_POST_RACE with STATE_EXIT pending.
        c.fadedOut ? engine().startFadeOut() : engine().startFadeIn();
        Access::state(scene) = c.from;
        Access::raceResult(scene) = c.result;
        core.calls.clear();
        // Called directly rather than through update(), so that no frame logic runs before or
        // after the transition.
        scene.endState();
        EXPECT_EQ(scene.getState(), c.state);
        EXPECT_EQ(scene.getPendingFadedState(), c.pending);
        std::vector<std::string> fades;
        // 3000 gives ten lines, from "fade 2 0 3000" to "fade 11 0 3000", in rising order of
        // group. With 0 the list stays empty, which demands that no fade was started at all.
        if (c.fadeMs > 0) {
            for (int group = 2; group <= 11; ++group)
                fades.push_back("fade " + std::to_string(group) + " 0 " + std::to_string(c.fadeMs));
        }
        EXPECT_EQ(core.take("fade"), fades);
    }
}

TEST_F(SceneGameStatesTest, TheCountdownBeepsAtItsFourMarksThenTheRaceStarts) {
    // The marks must hold for short and long frames alike, since a frame seldom ends exactly on a
    // mark.
    for (int dt : {16, 40, AppEngine::MAX_FRAME_TIME}) {
        SCOPED_TRACE(dt);
        FadeScene& scene = makeFadeScene(Event::TYPE_CIRCUIT);
        scene.stateTransition(S::STATE_COUNTDOWN);
        core.calls.clear();
        int frames = 0;
        std::vector<int> beepTimes;
        // The frame limit ends the loop if the countdown never hands over; the state check after
        // it then fails.
        while (scene.getState() == S::STATE_COUNTDOWN && frames < 1000) {
            scene.update(dt);
            ++frames;
            // take() hands a recorded beep over once, so a beep is not counted again in later
            // frames. The time noted is that at the end of the frame: at 16 ms the mark of 150 is
            // passed in frame 10, noted as 160, and the frame before ended at 144.
            if (!core.take("play 2 33 100").empty()) beepTimes.push_back(frames * dt);
        }
        EXPECT_EQ(scene.getState(), S::STATE_MAIN);
        // Each beep sounds in the frame that passes its mark.
        const int marks[] = {150, 1375, 2600, 3825};
        ASSERT_EQ(beepTimes.size(), 4u);
        for (int i = 0; i < 4; ++i) {
            EXPECT_GE(beepTimes[i], marks[i]);
            EXPECT_LT(beepTimes[i] - dt, marks[i]);
        }
    }
}

TEST_F(SceneGameStatesTest, WorldTimeIsAQuarterWhileSlowedNeverBelowOneWhileRealTimersKeepTheFrameTime) {
    struct Case {
        int dt;
        bool focus, chronoslip;
        int world;
    };
    // The quarter is rounded down and then held at 1 or more: 30 gives 7, while 3 would give 0 and
    // becomes 1. Focus and chronoslip together still give one quarter, not a quarter of a quarter,
    // as the row of 30 shows.
    const Case cases[] = {{16, false, false, 16}, {16, true, false, 4}, {16, false, true, 4},
                          {30, true, true, 7},    {3, true, false, 1},  {1, false, true, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.dt << " " << c.focus << c.chronoslip);
        FadeScene& scene = makeFadeScene(Event::TYPE_CHASEDOWN);
        makePlayer(scene);
        Access::state(scene) = S::STATE_MAIN;
        Access::focusActive(scene) = c.focus;
        Access::chronoslip(scene) = c.chronoslip;
        Access::eventTimer(scene) = 10000;
        Access::sparkCooldown(scene) = 100;
        EXPECT_EQ(Access::worldTime(scene, c.dt), c.world);
        scene.update(c.dt);
        EXPECT_EQ(Access::eventTimer(scene), 10000 - c.world) << "the event's clock runs on world time";
        EXPECT_EQ(Access::sparkCooldown(scene), 100 - c.world);
        // Once the objective is met the end timer runs on the frame time.
        Access::eventEndTimer(scene) = 5000;
        scene.update(c.dt);
        // The event's clock stands still from here on. In the row of 16 ms with focus it stays at
        // 9996, while the end timer loses the full 16 and reads 4984.
        EXPECT_EQ(Access::eventTimer(scene), 10000 - c.world);
        EXPECT_EQ(Access::eventEndTimer(scene), 5000 - c.dt);
    }
}

TEST_F(SceneGameStatesTest, EventRulesEndTheRaceAsTheyAreMet) {
    struct Case {
        const char* name;
        int type;
        int wrecks;         // wrecks so far, against a target of 2
        int eventEndTimer;  // -1: not running
        int busted;         // the busted meter (without a pursuer it falls by the frame's 16 ms first)
        int hotCarMargin;   // hot car: threshold = health + margin (16.16); a 100 % threshold when 100
        int state;          // after one frame
        int result;
    };
    // The busted meter loses 16 before it is tested, so 9017 becomes 9001 and ends the race, while
    // 9016 becomes 9000 and does not: the limit itself is still allowed. A running end timer keeps
    // even 9017 from ending it. For the hot car a margin of 1 is the smallest step in 16.16, which
    // puts health just below the threshold; health equal to the threshold passes.
    const Case cases[] = {
        {"chasedown out of time short of wrecks", Event::TYPE_CHASEDOWN, 1, -1, 0, 0, S::STATE_LOST, 2},
        {"chasedown out of time with its wrecks", Event::TYPE_CHASEDOWN, 2, -1, 0, 0, S::STATE_MAIN, 0},
        {"cop takeout out of time", Event::TYPE_COP_TAKEOUT, 1, -1, 0, 0, S::STATE_BUSTED, 2},
        {"busted", Event::TYPE_COP_TAKEOUT, 2, -1, 9017, 0, S::STATE_BUSTED, 2},
        {"not yet busted", Event::TYPE_COP_TAKEOUT, 2, -1, 9016, 0, S::STATE_MAIN, 0},
        {"busted after the objective", Event::TYPE_COP_TAKEOUT, 2, 3000, 9017, 0, S::STATE_MAIN, 0},
        {"hot car below its threshold", Event::TYPE_HOT_CAR, 0, -1, 0, 1, S::STATE_BUSTED, 2},
        {"hot car at its threshold", Event::TYPE_HOT_CAR, 0, -1, 0, 0, S::STATE_MAIN, 0},
        {"hot car whose threshold is full health", Event::TYPE_HOT_CAR, 0, -1, 0, 100, S::STATE_MAIN, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FadeScene& scene = makeFadeScene(c.type);
        TrackObject& player = makePlayer(scene);
        Event& event = engine().getCurrentEvent();
        // Both targets are set to 2, so the wrecks column means the same in a chasedown and in a
        // cop takeout.
        event.m_copTarget = 2;
        Access::chasedownWreckTarget(scene) = 2;
        Access::wreckCount(scene) = static_cast<short>(c.wrecks);
        Access::copsInPlay(scene) = 2;  // no cop joins
        // 10 runs out within the one frame of 16 ms. The rows about the busted meter therefore
        // carry 2 wrecks, since a cop takeout short of its target would also end in STATE_BUSTED,
        // but through the clock.
        Access::eventTimer(scene) = 10;
        Access::eventEndTimer(scene) = c.eventEndTimer;
        Access::bustedMeter(scene) = c.busted;
        event.m_hotCarHealthLimit = c.hotCarMargin == 100 ? TrackObject::FULL_HEALTH_PERCENTAGE
                                                          : player.getHealthPercentageF() + c.hotCarMargin;
        Access::state(scene) = S::STATE_MAIN;
        scene.update(16);
        EXPECT_EQ(scene.getState(), c.state);
        EXPECT_EQ(scene.getRaceResult(), c.result);
        // A hot car failure shares STATE_BUSTED and result 2 with a busted player, so this flag is
        // what tells them apart. It must stay false for the other losses.
        EXPECT_EQ(Access::hotCarFailed(scene), c.type == Event::TYPE_HOT_CAR && c.result == 2);
    }
}

TEST_F(SceneGameStatesTest, PostRacePagesAreChosenByTheOutcome) {
    struct Case {
        const char* name;
        int type;
        int raceMode;
        int result;
        bool records;
        int stylePoints;  // points of kind 4
        int unlockedCars;
        int pages;
    };
    const int quick = AppEngine::RACE_MODE_QUICK, career = AppEngine::RACE_MODE_CAREER;
    // The pages are bits joined in one number. The first two rows have records, points and an
    // unlocked car all at once, yet the tutorial shows its story page alone and a lost race its
    // results alone, so these outcomes overrule the extras.
    const Case cases[] = {
        {"tutorial", Event::TYPE_TUTORIAL, AppEngine::RACE_MODE_TUTORIAL, 1, true, 5, 1, S::PAGE_STORY},
        {"lost", Event::TYPE_CIRCUIT, quick, 2, true, 5, 1, S::PAGE_RESULTS},
        {"won quick race", Event::TYPE_CIRCUIT, quick, 1, false, 0, 0, S::PAGE_RESULTS},
        {"won with a record", Event::TYPE_CIRCUIT, quick, 1, true, 0, 0,
         S::PAGE_RESULTS | S::PAGE_NEW_RECORD},
        {"style points count in a career only", Event::TYPE_CIRCUIT, quick, 1, false, 5, 0, S::PAGE_RESULTS},
        {"career style points", Event::TYPE_CIRCUIT, career, 1, false, 5, 0,
         S::PAGE_RESULTS | S::PAGE_STYLE_POINTS},
        {"career without points", Event::TYPE_CIRCUIT, career, 1, false, 0, 0, S::PAGE_RESULTS},
        {"cars unlocked", Event::TYPE_CIRCUIT, quick, 1, false, 0, 2,
         S::PAGE_RESULTS | S::PAGE_CARS_UNLOCKED},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine().setCurrentRaceSectorIndex(c.raceMode == AppEngine::RACE_MODE_TUTORIAL ? 4 : 0);
        engine().setCurrentRaceEventIndex(0);
        FadeScene& scene = makeFadeScene(c.type, c.raceMode);
        // No stories in this event: only the pages under test.
        for (int slot = 0; slot < Event::CUTSCENE_SLOTS; ++slot)
            engine().getCurrentEvent().m_cutscenes[slot].m_steps = midp::array<CutsceneStep>();
        Access::raceResult(scene) = c.result;
        if (c.records) Access::newRecordRows(scene) = midp::array<StatEntry>(2);
        midp::array<StatEntry>& rows = Access::stylePoints(scene).m_entries;
        for (int i = 0; i < rows.length; ++i) rows[i].m_counted = true;  // rows of value 0 lose the flag
        // Every row is flagged as counted, so the style page depends on the value here: 5 brings
        // it up in a career, while 0 leaves no flagged row and no page.
        rows[4].m_value = c.stylePoints;
        Access::newlyUnlockedCars(scene) = c.unlockedCars;
        scene.stateTransition(S::STATE_POST_RACE);
        EXPECT_EQ(scene.getPagesToShow(), c.pages);
        // Entering the state chooses the pages but opens none. The phase already reads as done,
        // which lets a later update() open the first page.
        EXPECT_EQ(scene.getPagePhase(), S::PAGE_PHASE_DONE);
    }
}

TEST_F(SceneGameStatesTest, PagesShowLowestFirstEachAfterTheLastHasFinishedThenTheRaceMovesOn) {
    for (int result : {1, 2}) {
        SCOPED_TRACE(result);
        FadeScene& scene = makeFadeScene(Event::TYPE_CIRCUIT);
        Access::raceResult(scene) = result;
        scene.stateTransition(S::STATE_POST_RACE);
        EXPECT_EQ(core.take("play 2"),
                  std::vector<std::string>{result == 1 ? "play 2 17 100" : "play 2 18 100"});
        // 0x4D is 0x40 + 0x8 + 0x4 + 0x1, four pages with gaps between them. It is written after
        // the transition, because entering the state makes its own choice of pages.
        Access::pagesToShow(scene) = 0x4D;
        engine().startFadeIn();
        // With the fade held back, the won race is caught waiting for STATE_EXIT instead of
        // entering it.
        scene.fadeReached = false;
        std::vector<int> shown;
        for (int frame = 0; frame < 20 && scene.getState() == S::STATE_POST_RACE; ++frame) {
            scene.update(16);
            if (scene.getPagePhase() == 0) {
                shown.push_back(scene.getCurrentPage());
                scene.update(16);  // a page in progress holds the next one
                EXPECT_EQ(scene.getCurrentPage(), shown.back());
                EXPECT_NE(scene.getPagePhase(), S::PAGE_PHASE_DONE);
                // Ends the page by hand in place of the player, which frees the next update() to
                // open the following one.
                Access::pagePhase(scene) = S::PAGE_PHASE_DONE;
            }
            // A won race stays in STATE_POST_RACE while its exit is pending, so the loop's own
            // condition would not stop it. A lost race leaves the loop by entering STATE_RETRY.
            if (scene.getPendingFadedState() != -1) break;
        }
        EXPECT_EQ(shown, (std::vector<int>{0x1, 0x4, 0x8, 0x40}));
        if (result == 2) {
            EXPECT_EQ(scene.getState(), S::STATE_RETRY);
        } else {
            EXPECT_EQ(scene.getPendingFadedState(), S::STATE_EXIT);
        }
    }
}

TEST_F(SceneGameStatesTest, TheRaceReturnsToTheFrontEndStateOfItsKindOnce) {
    struct Case {
        const char* name;
        int raceMode;
        int type;
        int sector;
        bool sectorCleared;
        int carBeforeTutorial;  // the career's car kept while the tutorial runs
        int frontEnd;
    };
    const int career = AppEngine::RACE_MODE_CAREER, tutorial = AppEngine::RACE_MODE_TUTORIAL;
    // A cleared sector leads to a different front end state for sectors 1, 2 and 3. After the
    // tutorial the kept car decides: with car 3 the main menu follows, with -1 the player is sent
    // to get a first car.
    const Case cases[] = {
        {"career event", career, Event::TYPE_CIRCUIT, 0, false, 0, S::FRONT_END_EVENT_SELECT},
        {"sector cleared", career, Event::TYPE_CIRCUIT, 1, true, 0, S::FRONT_END_SECTOR_SELECT_AFTER_RACE},
        {"last sector cleared", career, Event::TYPE_CIRCUIT, 2, true, 0, S::FRONT_END_GAME_COMPLETE},
        {"bonus sector cleared", career, Event::TYPE_CIRCUIT, 3, true, 0,
         S::FRONT_END_SAFEHOUSE_BONUS_COMPLETE},
        {"quick race", AppEngine::RACE_MODE_QUICK, Event::TYPE_CIRCUIT, 0, false, 0, S::FRONT_END_MAIN_MENU},
        {"tutorial with a car", tutorial, Event::TYPE_TUTORIAL, 4, false, 3, S::FRONT_END_MAIN_MENU},
        {"tutorial without a car", tutorial, Event::TYPE_TUTORIAL, 4, false, -1,
         S::FRONT_END_BUY_CAR_INITIAL_SMS},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine().setCurrentRaceSectorIndex(c.sector);
        engine().setCurrentRaceEventIndex(0);
        if (c.raceMode == tutorial) {
            // The order matters: the career's car is made active, then kept, and only then
            // replaced by car 7 for the tutorial. Kept after the change, 7 would be what comes
            // back.
            engine().rmsSetActiveCarIndex(static_cast<signed char>(c.carBeforeTutorial));
            engine().keepCareerCarForTutorial();
            engine().rmsSetActiveCarIndex(7);
        }
        FadeScene& scene = makeFadeScene(c.type, c.raceMode);
        Access::sectorCleared(scene) = c.sectorCleared;
        // Clears the request that the previous row left with the engine, which would otherwise
        // fail the check for -1 below.
        engine().changeScene(-1, 0);
        core.calls.clear();
        scene.stateTransition(S::STATE_EXIT);
        EXPECT_EQ(EngineTestAccess::requestedScene(engine()), -1) << "entering asks nothing yet";
        scene.update(16);
        EXPECT_EQ(EngineTestAccess::requestedScene(engine()), AppEngine::SCENE_MENU);
        EXPECT_EQ(EngineTestAccess::requestedSceneArg(engine()), c.frontEnd);
        EXPECT_EQ(core.take("group 0"), std::vector<std::string>{"group 0 75"});
        // A second frame in the exit state must not disturb the car that the first one gave back,
        // so the index is read only after it.
        scene.update(16);
        if (c.raceMode == tutorial) {
            EXPECT_EQ(engine().rmsGetActiveCarIndex(), c.carBeforeTutorial) << "the car goes back once";
        }
    }
}

TEST_F(SceneGameStatesTest, WithAnOverlayMenuOpenTheRaceStandsStill) {
    FadeScene& scene = makeFadeScene(Event::TYPE_CHASEDOWN);
    makePlayer(scene);
    Access::state(scene) = S::STATE_MAIN;
    Access::eventTimer(scene) = 10000;
    Access::menuState(scene) = S::MENU_PAUSE;
    scene.update(16);
    // The chasedown's clock shows whether the frame reached the race. Once the menu is closed it
    // loses 16, not 32: the time spent in the menu is not made up.
    EXPECT_EQ(Access::eventTimer(scene), 10000);
    EXPECT_TRUE(scene.renderMainSoftKeys());
    Access::menuState(scene) = S::MENU_NONE;
    scene.update(16);
    EXPECT_EQ(Access::eventTimer(scene), 10000 - 16);
    EXPECT_FALSE(scene.renderMainSoftKeys());
}

TEST_F(SceneGameStatesTest, StartEntersLoadingAndStatesAboveTheTableRunNothing) {
    FadeScene& scene = makeFadeScene(Event::TYPE_CIRCUIT);
    scene.start(5);
    EXPECT_EQ(scene.getState(), S::STATE_LOADING);
    EXPECT_EQ(scene.getMenuState(), S::MENU_NONE);
    // STATE_COUNT lies above the last real state, so update() and render() must return without
    // running a state and without changing the value.
    scene.stateTransition(S::STATE_COUNT);
    EXPECT_EQ(scene.getState(), S::STATE_COUNT);
    scene.update(16);
    scene.render(nullptr);
    EXPECT_EQ(scene.getState(), S::STATE_COUNT);
}

}  // namespace

namespace {

TEST_F(SceneGameStatesTest, APauseHoldsOnlyALoadInProgressAndMutesTheRace) {
    for (int state : {S::STATE_LOADING, S::STATE_MAIN}) {
        SCOPED_TRACE(state);
        FadeScene& scene = makeFadeScene(Event::TYPE_CIRCUIT);
        scene.preLoadSetup();
        Access::state(scene) = state;
        core.calls.clear();
        scene.pause();
        // Only the loading state turns the control to paused. In the main state it stays at
        // LOADING_RUN, so the resume below has nothing to release there.
        EXPECT_EQ(scene.getLoadingControl(), state == S::STATE_LOADING ? S::LOADING_PAUSED : S::LOADING_RUN);
        const std::vector<std::string> muted = core.take("group");
        // A muted group is recorded as its number followed by volume 0. Group 3 is checked as one
        // of the race's sounds and group 0 as the music.
        EXPECT_NE(std::find(muted.begin(), muted.end(), "group 3 0"), muted.end());
        EXPECT_EQ(std::find(muted.begin(), muted.end(), "group 0 0"), muted.end()) << "the music plays on";
        scene.resume();
        EXPECT_EQ(scene.getLoadingControl(), S::LOADING_RUN);
    }
}

// States that open no pause menu on resume still get their race sound back.
TEST_F(SceneGameStatesTest, AResumeDuringTheCountdownOrTheBustedShotBringsTheRaceSoundBack) {
    for (int state : {S::STATE_COUNTDOWN, S::STATE_BUSTED}) {
        SCOPED_TRACE(state);
        FadeScene& scene = makeFadeScene(Event::TYPE_CIRCUIT);
        scene.preLoadSetup();
        Access::state(scene) = state;
        scene.pause();
        // Cleared after the pause, so the volume of 100 found below must come from resume()
        // itself. No menu is open either, so closing one cannot be what restores the sound.
        core.calls.clear();
        scene.resume();
        EXPECT_EQ(scene.getMenuState(), S::MENU_NONE);
        const std::vector<std::string> groups = core.take("group");
        EXPECT_NE(std::find(groups.begin(), groups.end(), "group 3 100"), groups.end());
    }
}

TEST_F(SceneGameStatesTest, TheStandingPlayerCarRevsUpAndBackToAStandstill) {
    FadeScene& scene = makeFadeScene(Event::TYPE_CIRCUIT);
    TrackObject& player = makePlayer(scene);
    int highest = 0, revs = 0;
    bool rising = false;
    for (int frame = 0; frame < 400; ++frame) {
        const int before = player.getSpeedF();
        // Called directly, without update(), so nothing else in the scene changes the speed
        // between the two readings.
        scene.updateIntroReving(16);
        const int speed = player.getSpeedF();
        ASSERT_GE(speed, 0);
        ASSERT_LE(speed, S::REV_TARGET_MAX_F);
        highest = std::max(highest, speed);
        if (speed > before) rising = true;
        // A rev counts when the speed has risen at some point and is back at 0. Clearing the flag
        // keeps the frames spent standing still from counting again. The 400 frames of 16 ms give
        // 6.4 s, in which at least two full revs must fit.
        if (rising && speed == 0) {
            ++revs;  // up and back down to a standstill
            rising = false;
        }
    }
    EXPECT_GT(highest, 0);
    EXPECT_GE(revs, 2);
}

}  // namespace
