// The scene core over a race loaded from the sample folder, with the engine's message window:
// retries, the pause menu's confirm windows and the cop takeout's spawner.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ostream>
#include <tuple>
#include <vector>

#include "tests/race/SceneFixture.h"

namespace {

using S = SceneGame;

// What a start sets up: every slot's kind and place, and the race's counters.
using Slot = std::tuple<int, int, int, int, int, bool>;  // type, distance, lateral, difficulty, car, visible

// Two of these are compared after a race start and after a restart. There is no comparison
// operator here, so the test checks the slots and the numbers separately, and a mismatch shows
// which part differs.
struct Field {
    std::vector<Slot> slots;
    int state, result, eventTimer, eventEndTimer, busted, civilians, racers;
};

class SceneGameLoadedRaceTest : public SceneFixture {
protected:
    // A fatal failure in the base SetUp only returns from that function, so it has to be asked for
    // here before the engine is touched.
    void SetUp() override {
        SceneFixture::SetUp();
        if (HasFatalFailure()) return;
        loadTexts();
        engine().resetRMSGameData();                                                      // a new career
        for (int group : {71, 72, 73, 74, 18, 5, 17}) engine().m_quads.loadQuads(group);  // the window
    }

    // An uninitialised slot is written as type -1 with zeros, so that whatever a destroyed object
    // leaves behind cannot make two equal starts look different. The position in the vector is the
    // slot's index, which makes the order of the slots part of the comparison.
    Field field(SceneGame& scene) {
        Field f{};
        for (int i = 0; i < scene.getAllObjects().length; ++i) {
            TrackObject* o = scene.getAllObjects()[i];
            if (!o->isInitialised()) {
                f.slots.emplace_back(-1, 0, 0, 0, 0, false);
                continue;
            }
            f.slots.emplace_back(o->getObjectType(), o->getSplineDistance(), o->getLateralPosF(),
                                 o->getDifficulty(), o->getAppearance(), o->isVisible());
        }
        f.state = scene.getState();
        f.result = scene.getRaceResult();
        // The event's clock only counts in the timed events.
        f.eventTimer = scene.getEventType() == Event::TYPE_CHASEDOWN ? Access::eventTimer(scene) : 0;
        f.eventEndTimer = Access::eventEndTimer(scene);
        f.busted = Access::bustedMeter(scene);
        f.civilians = Access::civCount(scene);
        f.racers = Access::racerCount(scene);
        return f;
    }

    // Runs frames until the engine's message window reaches the state (bounded).
    void runWindowTo(SceneGame& scene, int windowState) {
        // The state is asked before each frame, so a window already there costs no frame. The
        // bound is 200 frames of 16 ms, 3200 ms of race time. A failed assertion ends only this
        // helper, and the calling test goes on.
        for (int i = 0; i < 200 && engine().getWindowState() != windowState; ++i) scene.update(16);
        ASSERT_EQ(engine().getWindowState(), windowState);
    }
};

// Takes a snapshot after a direct start, spoils the race, answers the retry prompt with a touch
// and takes a second snapshot after the restart. Both starts use the same random seed, so any
// difference comes from state that the restart did not reset.
TEST_F(SceneGameLoadedRaceTest, AYesToTheRetryPromptStartsTheRaceAgainExactlyAsTheFirstTime) {
    for (int type : {Event::TYPE_SPRINT, Event::TYPE_CHASEDOWN}) {
        SCOPED_TRACE(type);
        engine().getQuickRaceEvent().m_opponentCars = midp::array<int>(3);
        FadeScene& scene = makeFadeScene(type);
        engine().getQuickRaceEvent().m_timeLimit = 60;
        loadHere(scene);
        // Seeded after the load and right before the start, so that random numbers drawn while
        // loading have no effect on the grid.
        engine().seedRandom(11);
        scene.stateTransition(S::STATE_START_RACE);
        const Field first = field(scene);
        ASSERT_EQ(first.state, S::STATE_INTRO);
        ASSERT_TRUE(scene.getPlayerCar() != nullptr);
        EXPECT_EQ(first.racers, 4) << "the player and three rivals are on the grid";

        // The race runs and is lost: cars move, one leaves, the clocks run.
        scene.getPlayerCar()->setSplineDistance(scene.getPlayerCar()->getSplineDistance() + (40 << 16));
        // Slots are compared by index, so the restart has to fill this very slot again with the
        // same kind of object at the same place.
        scene.getAllObjects()[1]->destroy();
        Access::eventTimer(scene) = 5;
        Access::bustedMeter(scene) = 4000;
        Access::raceResult(scene) = S::RESULT_LOST;
        scene.stateTransition(S::STATE_RETRY);

        // The window has to be fully open before the touch, which is aimed at the position of its
        // accept mesh.
        runWindowTo(scene, AppEngine::WINDOW_OPEN);
        scene.pointerReleased(engine().m_quads.getMeshX(AppEngine::WINDOW_MESH_ACCEPT),
                              engine().m_quads.getMeshY(AppEngine::WINDOW_MESH_ACCEPT), 0);
        EXPECT_EQ(engine().getWindowResult(), S::ANSWER_YES);
        // Held back before the window closes. Otherwise the race could start again within the
        // frames of runWindowTo, before the second seeding, and cars could have moved by the time
        // of the snapshot.
        scene.fadeReached = false;
        runWindowTo(scene, AppEngine::WINDOW_CLOSED);
        EXPECT_EQ(scene.getState(), S::STATE_RETRY) << "the race waits for the fade to black";
        EXPECT_EQ(engine().getFadeDir(), -1);
        // The same seed as before the first start, set at the last moment so that draws made by
        // the frames in between do not shift the sequence.
        engine().seedRandom(11);
        scene.fadeReached = true;
        // Exactly one frame: the restart happens in it, and the snapshot follows before another
        // frame can move a car or run a clock.
        scene.update(16);
        const Field again = field(scene);
        EXPECT_EQ(again.slots, first.slots);
        EXPECT_EQ(std::tie(again.state, again.result, again.eventTimer, again.eventEndTimer, again.busted),
                  std::tie(first.state, first.result, first.eventTimer, first.eventEndTimer, first.busted));
        EXPECT_EQ(std::tie(again.civilians, again.racers), std::tie(first.civilians, first.racers));
        EXPECT_EQ(engine().getFadeDir(), 1) << "the new start fades in";
    }
}

// The prompt is entered on a scene that has loaded no race. The fade counts as reached from the
// beginning, so the scene is already in its exit state when the window reports closed.
TEST_F(SceneGameLoadedRaceTest, ANoToTheRetryPromptLeavesForTheFrontEnd) {
    FadeScene& scene = makeFadeScene(Event::TYPE_CIRCUIT);
    Access::raceResult(scene) = S::RESULT_LOST;
    scene.stateTransition(S::STATE_RETRY);
    runWindowTo(scene, AppEngine::WINDOW_OPEN);
    scene.pointerReleased(engine().m_quads.getMeshX(AppEngine::WINDOW_MESH_DECLINE),
                          engine().m_quads.getMeshY(AppEngine::WINDOW_MESH_DECLINE), 0);
    runWindowTo(scene, AppEngine::WINDOW_CLOSED);
    EXPECT_EQ(scene.getState(), S::STATE_EXIT);
    // One frame in the exit state, after which the request for the menu scene must have reached
    // the engine.
    scene.update(16);
    EXPECT_EQ(EngineTestAccess::requestedScene(engine()), AppEngine::SCENE_MENU);
    EXPECT_EQ(EngineTestAccess::requestedSceneArg(engine()), S::FRONT_END_MAIN_MENU);
}

}  // namespace

namespace {

// Both confirm windows go the same way: the answer starts a fade to black while the race state
// stays as it is, and only when the fade is reached does the menu close and the choice take
// effect. The table holds what differs after that.
TEST_F(SceneGameLoadedRaceTest, TheConfirmWindowsOfThePauseMenuQuitOrRestartTheRace) {
    struct Case {
        const char* name;
        int menu;
        int state;     // the race's state once the menu has closed (-1: a new start, before the race)
        int fadeDir;   // the engine's fade then: -1 black, 1 fading in
        int frontEnd;  // the scene asked for (-1: none)
    };
    const Case cases[] = {
        {"quit", S::MENU_CONFIRM_QUIT, S::STATE_EXIT, -1, AppEngine::SCENE_MENU},
        {"restart", S::MENU_CONFIRM_RESTART, -1, 1, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine().getQuickRaceEvent().m_opponentCars = midp::array<int>(1);
        FadeScene& scene = makeFadeScene(Event::TYPE_SPRINT);
        loadHere(scene);
        scene.stateTransition(S::STATE_START_RACE);
        // The state is set by hand to skip the intro and the countdown. A restart then shows as a
        // step back to one of them.
        Access::state(scene) = S::STATE_MAIN;
        // Clears the requested scene to -1, so that the check at the end sees only a request made
        // by the menu's answer.
        engine().changeScene(-1, 0);
        // A value other than 0, so that the 0 expected after a restart proves that the meter was
        // reset.
        Access::bustedMeter(scene) = 100;
        Access::menuState(scene) = c.menu;
        engine().initWindowConfirm(S::TEXT_RETRY, 100, 200);
        runWindowTo(scene, AppEngine::WINDOW_OPEN);
        // Keeps the fade unfinished, so that the moment between the answer and its effect can be
        // observed.
        scene.fadeReached = false;
        // A touch goes to the menu, whose window takes the answer.
        engine().windowPointerReleased(engine().m_quads.getMeshX(AppEngine::WINDOW_MESH_ACCEPT),
                                       engine().m_quads.getMeshY(AppEngine::WINDOW_MESH_ACCEPT));
        for (int i = 0; i < 200 && engine().getFadeDir() != -1; ++i) scene.update(16);
        EXPECT_EQ(engine().getFadeDir(), -1) << "the screen fades to black";
        EXPECT_EQ(scene.getState(), S::STATE_MAIN);
        scene.fadeReached = true;
        // Stops at the first frame that has closed the menu, so the checks below see the state the
        // choice led to.
        for (int i = 0; i < 200 && scene.getMenuState() != S::MENU_NONE; ++i) scene.update(16);
        EXPECT_EQ(scene.getMenuState(), S::MENU_NONE);
        if (c.state >= 0) {
            EXPECT_EQ(scene.getState(), c.state);
        } else {
            EXPECT_TRUE(scene.getState() == S::STATE_INTRO || scene.getState() == S::STATE_COUNTDOWN);
            EXPECT_EQ(Access::bustedMeter(scene), 0);
        }
        EXPECT_EQ(engine().getFadeDir(), c.fadeDir);
        scene.update(16);
        EXPECT_EQ(EngineTestAccess::requestedScene(engine()), c.frontEnd);
    }
}

// Drives updateMain directly and counts the cops after each step: one joins, the next step adds
// none, and with the slots full the permission to spawn is kept.
TEST_F(SceneGameLoadedRaceTest, ACopTakeoutSendsACopAheadOnlyWhenOneCanJoin) {
    engine().getQuickRaceEvent().m_opponentCars = midp::array<int>();
    engine().getQuickRaceEvent().m_copTarget = 3;
    engine().getQuickRaceEvent().m_timeLimit = 60;  // the race goes on (no time out at once)
    FadeScene& scene = makeFadeScene(Event::TYPE_COP_TAKEOUT);
    loadHere(scene);
    scene.stateTransition(S::STATE_START_RACE);
    Access::state(scene) = S::STATE_MAIN;
    auto cops = [&] {
        int n = 0;
        for (int i = 0; i < scene.getAllObjects().length; ++i)
            n += scene.getAllObjects()[i]->getObjectType() == TrackObject::TYPE_COP;
        return n;
    };
    // The loaded race may already hold cops, so the checks compare against this count instead of
    // 0.
    const int before = cops();
    scene.updateMain(16);
    EXPECT_EQ(cops(), before + 1);
    for (int i = 0; i < scene.getAllObjects().length; ++i) {
        TrackObject* cop = scene.getAllObjects()[i];
        if (cop->getObjectType() != TrackObject::TYPE_COP) continue;
        // The distance is signed along the track. A minimum above zero means the cop is in front
        // of the player; the lateral check takes the absolute value, so either side of the road
        // will do.
        const int ahead = scene.getPlayerCar()->getSplineDistanceTo(cop);
        EXPECT_GE(ahead, S::COP_SPAWN_AHEAD_MIN_F);
        EXPECT_LE(ahead, S::COP_SPAWN_AHEAD_MAX_F);
        EXPECT_GE(std::abs(cop->getLateralPosF()), S::COP_SPAWN_LATERAL_MIN_F);
    }
    EXPECT_FALSE(Access::copSpawnAllowed(scene)) << "the next waits for a cop to be wrecked";
    scene.updateMain(16);
    EXPECT_EQ(cops(), before + 1);

    // With every slot taken nothing joins, and the spawner tries again later.
    for (int i = 0; i < scene.getAllObjects().length; ++i) {
        // Only free slots are filled, and with a prop, so the number of cops does not change.
        if (!scene.getAllObjects()[i]->isInitialised())
            scene.getAllObjects()[i]->init(TrackObject::TYPE_PROP_FIRST);
    }
    // Permission is given back and the count of active cops cleared, which leaves the full slots
    // as the reason why nothing joins.
    Access::copSpawnAllowed(scene) = true;
    Access::activeCops(scene) = 0;
    scene.updateMain(16);
    EXPECT_TRUE(Access::copSpawnAllowed(scene));
}

}  // namespace

namespace {

TEST_F(SceneGameLoadedRaceTest, AStartLoadsOnItsThreadThenFadesIntoTheIntroTheCountdownAndTheRace) {
    engine().getQuickRaceEvent().m_opponentCars = midp::array<int>(2);
    FadeScene& scene = makeFadeScene(Event::TYPE_CIRCUIT);
    scene.start(0);
    std::vector<int> states{scene.getState()};
    // At most 2000 frames of 40 ms, 80 seconds of race time, so a load that never ends fails the
    // test instead of hanging it. A state is noted only when it differs from the last one, which
    // reduces the run to its order of states.
    for (int frame = 0; frame < 2000 && scene.getState() != S::STATE_MAIN; ++frame) {
        scene.update(40);
        if (scene.getState() != states.back()) states.push_back(scene.getState());
    }
    EXPECT_EQ(scene.getLoadingProgress(), 100);
    EXPECT_EQ(states,
              (std::vector<int>{S::STATE_LOADING, S::STATE_INTRO, S::STATE_COUNTDOWN, S::STATE_MAIN}));
    ASSERT_NE(scene.getPlayerCar(), nullptr);
    EXPECT_TRUE(scene.getPlayerCar()->isAccelerating());
}

}  // namespace
