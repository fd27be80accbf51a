/*
 * Takes a race to its retry prompt and checks both answers: yes must bring back the first start,
 * no must ask the engine for the menu scene. The first test photographs the scene with field()
 * after the first start and again after the restart, then compares the two. Both starts follow the
 * same random seed, so a difference points to state that the restart did not reset. runWindowTo()
 * steps frames until the prompt is open or closed, and the answers are given as pointer releases
 * on the window's own meshes.
 */
#include <gtest/gtest.h>

#include <ostream>
#include <tuple>
#include <vector>

#include "tests/race/SceneFixture.h"

namespace {

using S = SceneGame;

// What a start sets up: every slot's kind and place, and the race's counters.
using Slot = std::tuple<int, int, int, int, int, bool>;  // type, distance, lateral, difficulty, car, visible

// The scene's own counters are kept beside the slots, because a restart could fill the slots alike
// and still count the old racers on top of the new ones.
struct Field {
    std::vector<Slot> slots;
    int state, result, eventTimer, eventEndTimer, busted, civilians, racers;
};

class SceneGameRetryTest : public SceneFixture {
protected:
    void SetUp() override {
        SceneFixture::SetUp();
        // A fatal failure in the base SetUp() returns from that function only, so this one has to
        // stop by itself.
        if (HasFatalFailure()) return;
        engine().loadTextSDKStrings();
        engine().initWraps();
        engine().initTempStringBuffers();
        engine().resetRMSGameData();                                                      // a new career
        for (int group : {71, 72, 73, 74, 18, 5, 17}) engine().m_quads.loadQuads(group);  // the window
    }

    Field field(SceneGame& scene) {
        Field f{};
        for (int i = 0; i < scene.getAllObjects().length; ++i) {
            TrackObject* o = scene.getAllObjects()[i];
            if (!o->isInitialised()) {
                // An empty slot gets an entry too, so that a position in the vector remains the
                // slot's number.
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
        // At most 200 frames of 16 ms, or 3.2 s of game time, so a stuck window fails the
        // assertion instead of hanging the test. The assertion leaves this helper only; the
        // calling test runs on.
        for (int i = 0; i < 200 && engine().getWindowState() != windowState; ++i) scene.update(16);
        ASSERT_EQ(engine().getWindowState(), windowState);
    }
};

TEST_F(SceneGameRetryTest, AYesToTheRetryPromptStartsTheRaceAgainExactlyAsTheFirstTime) {
    for (int type : {Event::TYPE_SPRINT, Event::TYPE_CHASEDOWN}) {
        SCOPED_TRACE(type);
        engine().getQuickRaceEvent().m_opponentCars = midp::array<int>(3);
        FadeScene& scene = makeFadeScene(type);
        engine().getQuickRaceEvent().m_timeLimit = 60;
        loadHere(scene);
        engine().seedRandom(11);
        scene.stateTransition(S::STATE_START_RACE);
        const Field first = field(scene);
        ASSERT_EQ(first.state, S::STATE_INTRO);
        ASSERT_TRUE(scene.getPlayerCar() != nullptr);
        EXPECT_EQ(first.racers, 4) << "the player and three rivals are on the grid";

        // The race runs and is lost: cars move, one leaves, the clocks run.
        scene.getPlayerCar()->setSplineDistance(scene.getPlayerCar()->getSplineDistance() + (40 << 16));
        scene.getAllObjects()[1]->destroy();
        // If the restart left these standing they would show in the second snapshot, the event
        // timer in the chasedown only.
        Access::eventTimer(scene) = 5;
        Access::bustedMeter(scene) = 4000;
        Access::raceResult(scene) = S::RESULT_LOST;
        scene.stateTransition(S::STATE_RETRY);

        runWindowTo(scene, AppEngine::WINDOW_OPEN);
        scene.pointerReleased(engine().m_quads.getMeshX(AppEngine::WINDOW_MESH_ACCEPT),
                              engine().m_quads.getMeshY(AppEngine::WINDOW_MESH_ACCEPT), 0);
        EXPECT_EQ(engine().getWindowResult(), S::ANSWER_YES);
        // Holding the fade back lets the window close while the restart is still waiting.
        scene.fadeReached = false;
        runWindowTo(scene, AppEngine::WINDOW_CLOSED);
        EXPECT_EQ(scene.getState(), S::STATE_RETRY) << "the race waits for the fade to black";
        EXPECT_EQ(engine().getFadeDir(), -1);
        // Seeded after the window's frames, so that numbers drawn during them cannot shift what
        // the restart draws.
        engine().seedRandom(11);
        scene.fadeReached = true;
        scene.update(16);
        const Field again = field(scene);
        EXPECT_EQ(again.slots, first.slots);
        EXPECT_EQ(std::tie(again.state, again.result, again.eventTimer, again.eventEndTimer, again.busted),
                  std::tie(first.state, first.result, first.eventTimer, first.eventEndTimer, first.busted));
        EXPECT_EQ(std::tie(again.civilians, again.racers), std::tie(first.civilians, first.racers));
        EXPECT_EQ(engine().getFadeDir(), 1) << "the new start fades in";
    }
}

TEST_F(SceneGameRetryTest, ANoToTheRetryPromptLeavesForTheFrontEnd) {
    FadeScene& scene = makeFadeScene(Event::TYPE_CIRCUIT);
    Access::raceResult(scene) = S::RESULT_LOST;
    scene.stateTransition(S::STATE_RETRY);
    runWindowTo(scene, AppEngine::WINDOW_OPEN);
    scene.pointerReleased(engine().m_quads.getMeshX(AppEngine::WINDOW_MESH_DECLINE),
                          engine().m_quads.getMeshY(AppEngine::WINDOW_MESH_DECLINE), 0);
    runWindowTo(scene, AppEngine::WINDOW_CLOSED);
    EXPECT_EQ(scene.getState(), S::STATE_EXIT);
    // The exit state is already entered when the window is closed; this frame runs it, and the
    // request is checked afterwards.
    scene.update(16);
    EXPECT_EQ(EngineTestAccess::requestedScene(engine()), AppEngine::SCENE_MENU);
    EXPECT_EQ(EngineTestAccess::requestedSceneArg(engine()), S::FRONT_END_MAIN_MENU);
}

}  // namespace
