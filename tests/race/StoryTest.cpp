// The race's story messages: which story follows a race, which step lists open the story window,
// the page turn a tap asks for, and an intro story played through to the start of the race.
#include <gtest/gtest.h>

#include <initializer_list>

#include "framework/AnimPlayerQuad.h"
#include "framework/QuadEffectManager.h"
#include "race/SceneGameThread.h"
#include "tests/race/SceneFixture.h"

// Opens the page-turn flag to these tests and shortens the read of the worker's idle flag, the two
// things a page turn changes together.
struct SceneGameTestAccess::Story {
    // Handed out by reference, so a test can put the scene into the middle of a page turn without
    // a tap.
    static bool& opening(SceneGame& s) { return s.m_cutsceneOpening; }
    static bool workerIdle(SceneGame& s) { return s.getWorker()->m_idle.load(); }
};

namespace {

using S = SceneGame;
using P = SceneGameTestAccess::Story;

// A step with this speaker is a video and not a message, so it does not open the story window by
// itself.
constexpr int VIDEO = CutsceneStep::VIDEO_SPEAKER;
constexpr int ACCEPT_KEY_MESH = 387;  // the right soft key's backing
constexpr int ACCEPT_KEY_SLIDE = 104;
constexpr int ACCEPT_KEY_FLASH = 105;

// Copies of the returned array share its data, so steps given to an event's slot can later be
// recognised by their data pointer.
midp::array<CutsceneStep> steps(std::initializer_list<CutsceneStep> list) {
    midp::array<CutsceneStep> out(static_cast<int>(list.size()));
    int i = 0;
    for (const CutsceneStep& step : list) out[i++] = step;
    return out;
}

// Builds a single message step without a talking animation, for tests that look only at the text
// and the speaker.
CutsceneStep say(int speaker, int text) {
    CutsceneStep step;
    step.m_speaker = speaker;
    step.m_animation = CutsceneStep::NO_ANIMATION;
    step.m_textId = text;
    return step;
}

class StoryTest : public SceneFixture {
protected:
    // A failed ASSERT in the base set-up leaves only that function, so the failure is asked for
    // before the engine is used further. The career comes before the sector and event indices,
    // which then select the event whose story slots the tests fill.
    void SetUp() override {
        SceneFixture::SetUp();
        if (HasFatalFailure()) return;
        loadTexts();
        newCareerInFirstCar();
        for (int group : {17, 18, 71, 72, 73, 74}) engine().m_quads.loadQuads(group);  // keys, window
        engine().setCurrentRaceSectorIndex(0);
        engine().setCurrentRaceEventIndex(0);
    }

    // Gives the current event's own slot by reference, so an assignment to its steps is what the
    // scene reads afterwards.
    Cutscene& slot(int s) { return engine().getCurrentEventCutscene(s); }

    // One frame as the engine runs it for the race: the keys' flashes, the scene, the key's slide
    // and flash.
    void frame(SceneGame& scene, int dt) {
        engine().updateSoftKeys(dt);
        scene.update(dt);
        // Advanced after the scene, so a flash that runs out in this frame is noticed by the scene
        // in the next one.
        for (int anim : {ACCEPT_KEY_SLIDE, ACCEPT_KEY_FLASH}) engine().m_quads.updateAnim(anim, dt);
    }
    // A release on the middle of the accept key.
    void tapAccept(SceneGame& scene) {
        // The point is worked out from the mesh's present bounds, so the keys' quads must be
        // loaded and the tap follows the key while it slides.
        const QuadEffectManager& q = engine().m_quads;
        scene.pointerReleased((q.getMeshLeft(ACCEPT_KEY_MESH) + q.getMeshRight(ACCEPT_KEY_MESH)) / 2,
                              (q.getMeshTop(ACCEPT_KEY_MESH) + q.getMeshBottom(ACCEPT_KEY_MESH)) / 2, 0);
    }
};

// The outro wins over the result's story, and the intro comes back only when there is no result. A
// win whose own story is empty gives an empty list, although the intro slot holds steps.
TEST_F(StoryTest, TheStoryAfterARaceIsItsOutroElseTheStoryOfItsResultElseItsIntro) {
    struct Case {
        const char* name;
        bool outro, won, lost;  // which of the slots 1, 2, 3 hold steps (slot 0 always does)
        int result;
        int slot;  // the slot whose steps come back; -1: none
    };
    const Case cases[] = {
        {"outro after a win", true, true, true, S::RESULT_WON, Event::CUTSCENE_AFTER},
        {"outro after a loss", true, true, true, S::RESULT_LOST, Event::CUTSCENE_AFTER},
        {"won story", false, true, true, S::RESULT_WON, Event::CUTSCENE_AFTER_WIN},
        {"lost story", false, true, true, S::RESULT_LOST, Event::CUTSCENE_AFTER_LOSS},
        {"no result: the intro", false, true, true, S::RESULT_NONE, Event::CUTSCENE_BEFORE},
        {"a win without its story", false, false, true, S::RESULT_WON, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FadeScene& scene = makeFadeScene(Event::TYPE_SPRINT, AppEngine::RACE_MODE_CAREER);
        // Indexed by slot. Slot s holds text 310 + s, so a returned text of 312 means that the
        // story came from slot 2, the one for a win.
        const bool holds[] = {true, c.outro, c.won, c.lost};
        for (int s = 0; s < 4; ++s)
            slot(s).m_steps = holds[s] ? steps({say(5, 310 + s)}) : midp::array<CutsceneStep>();
        Access::raceResult(scene) = c.result;
        const midp::array<CutsceneStep> story = scene.getOutroCutscene();
        if (c.slot < 0) {
            EXPECT_EQ(story.length, 0);
        } else {
            ASSERT_EQ(story.length, 1);
            EXPECT_EQ(story[0].m_textId, 310 + c.slot);
            EXPECT_EQ(story.data, slot(c.slot).m_steps.data) << "the event's own steps, marked as they show";
        }
    }
}

// A list of videos alone counts as having no message. The story state then passes to the countdown
// on its first update, while one message anywhere in the list keeps it.
TEST_F(StoryTest, OnlyAListWithAMessageOpensTheWindowAndTheStoryStateEndsAtOnceWithoutOne) {
    struct Case {
        const char* name;
        midp::array<CutsceneStep> intro;
        bool opens;
    };
    const Case cases[] = {
        {"empty", midp::array<CutsceneStep>(), false},
        {"one video", steps({say(VIDEO, 645)}), false},
        {"videos only", steps({say(VIDEO, 645), say(VIDEO, 646)}), false},
        {"a video then a message", steps({say(VIDEO, 645), say(5, 310)}), true},
        {"a message", steps({say(5, 310)}), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The window belongs to the engine and outlives a case's scene, so one left open by the
        // case before would count as opened here.
        engine().clearWindow(true);
        FadeScene& scene = makeFadeScene(Event::TYPE_SPRINT, AppEngine::RACE_MODE_CAREER);
        slot(Event::CUTSCENE_BEFORE).m_steps = c.intro;
        scene.stateTransition(S::STATE_CUTSCENE);
        EXPECT_EQ(engine().getWindowState() != S::WINDOW_CLOSED, c.opens);
        scene.update(16);
        EXPECT_EQ(scene.getState(), c.opens ? S::STATE_CUTSCENE : S::STATE_COUNTDOWN);
    }
}

// The tap changes the step at once, but the page turn lasts until the key's flash ends. In between
// the opening flag blocks further taps and the worker is idle.
TEST_F(StoryTest, ATapWhileThePageTurnsIsIgnoredUntilTheKeyHasFlashed) {
    AppEngine& e = engine();
    QuadEffectManager& q = e.m_quads;
    for (bool sameSpeaker : {true, false}) {
        SCOPED_TRACE(sameSpeaker ? "the speaker goes on" : "another speaker");
        FadeScene& scene = makeFadeScene(Event::TYPE_SPRINT, AppEngine::RACE_MODE_CAREER);
        // With the worker running, its idle flag shows the page turn's pause and resume.
        scene.startWorker();
        // Three steps, so that the page after the first tap is not the last and a second tap would
        // have somewhere to go.
        e.initWindowSms(steps({say(5, 310), say(sameSpeaker ? 5 : 6, 311), say(7, 312)}), 0, false);
        // The limit of 200 frames, 6.6 seconds of game time, turns a window that does not open
        // into a failed ASSERT and not an endless loop.
        for (int i = 0; i < 200 && e.getWindowState() != S::WINDOW_STORY_STEP; ++i) e.updateWindow(33);
        ASSERT_EQ(e.getWindowState(), S::WINDOW_STORY_STEP);

        // The key's flash runs as a tap on it starts it.
        q.playAnim(ACCEPT_KEY_FLASH, QuadEffectManager::QUAD_PLAY_RESTART);
        scene.processPointerCutscene(AppEngine::COMMAND_ACCEPT);
        EXPECT_EQ(e.getWindowStep(), 1);
        EXPECT_TRUE(P::opening(scene));
        EXPECT_TRUE(P::workerIdle(scene)) << "the worker rests while the page turns";
        scene.processPointerCutscene(AppEngine::COMMAND_ACCEPT);
        EXPECT_EQ(e.getWindowStep(), 1) << "a second tap turns no page";

        // False means that the window is still there; true is returned once it has closed, as the
        // next test shows.
        EXPECT_FALSE(scene.updateStoryWindow(33));
        EXPECT_TRUE(P::opening(scene)) << "the flash still plays";
        // One long step takes the flash past its end, so the next update finds it finished and
        // completes the page turn.
        q.updateAnim(ACCEPT_KEY_FLASH, 1000);
        EXPECT_FALSE(scene.updateStoryWindow(33));
        EXPECT_FALSE(P::opening(scene));
        EXPECT_FALSE(P::workerIdle(scene));
        // The same speaker keeps its key; between two speakers there is none until the next talks.
        EXPECT_EQ(e.getRightCommandID(), sameSpeaker ? AppEngine::COMMAND_ACCEPT : 0);

        // Other commands turn no page.
        const int step = e.getWindowStep();
        for (int command : {0, 1, 3, 6}) scene.processPointerCutscene(command);
        EXPECT_EQ(e.getWindowStep(), step);
        EXPECT_FALSE(P::opening(scene));
    }
}

// The closed window must end the page turn even though the flash still plays. Otherwise the worker
// would stay idle after the story, with nothing left to set it going again.
TEST_F(StoryTest, AWindowThatClosesDuringThePageTurnLeavesTheWorkerAtWork) {
    FadeScene& scene = makeFadeScene(Event::TYPE_SPRINT, AppEngine::RACE_MODE_CAREER);
    scene.startWorker();
    engine().clearWindow(true);
    engine().m_quads.playAnim(ACCEPT_KEY_FLASH, QuadEffectManager::QUAD_PLAY_RESTART);
    // The flag and the idle worker are set by hand, the state in which an accepted tap leaves
    // them.
    P::opening(scene) = true;
    scene.setWorkerIdle(true);
    EXPECT_TRUE(scene.updateStoryWindow(16));
    EXPECT_FALSE(P::opening(scene));
    EXPECT_FALSE(P::workerIdle(scene));
}

// Plays the sample career's intro by real taps on the key, through the same frame order as the
// game, and counts one tap for each step.
TEST_F(StoryTest, TheIntroStoryPlaysToItsLastStepThenTheCountdownStarts) {
    AppEngine& e = engine();
    const Event& event = e.getCurrentEvent();
    e.loadTrack(event.m_track);
    e.setNextRaceNumLaps(event.m_laps);
    FadeScene& scene = makeFadeScene(event.m_type, AppEngine::RACE_MODE_CAREER);
    loadHere(scene);
    scene.stateTransition(S::STATE_START_RACE);
    e.stopFade();
    // A reference to the event's own steps, so the marks the story leaves in them can be read at
    // the end.
    const midp::array<CutsceneStep>& intro = slot(Event::CUTSCENE_BEFORE).m_steps;
    ASSERT_GE(intro.length, 2);
    scene.stateTransition(S::STATE_CUTSCENE);

    int taps = 0;
    for (int i = 0; i < 3000 && scene.getState() == S::STATE_CUTSCENE; ++i) {
        frame(scene, 33);
        // A tap during a page turn would be ignored, so the next one waits until the page is open
        // and the turn is over.
        if (e.getWindowState() == S::WINDOW_STORY_STEP && !P::opening(scene)) {
            const int step = e.getWindowStep();
            tapAccept(scene);
            // The last tap closes the window and need not change the step, so leaving the story
            // step counts too. With two steps the first tap goes from 0 to 1 and the second closes
            // the window, which makes 2.
            taps += e.getWindowStep() != step || e.getWindowState() != S::WINDOW_STORY_STEP;
        }
    }
    EXPECT_EQ(scene.getState(), S::STATE_COUNTDOWN);
    EXPECT_EQ(taps, intro.length);
    for (int i = 0; i < intro.length; ++i) EXPECT_EQ(intro[i].m_shown, 1) << i;
    EXPECT_EQ(e.getRightCommandID(), 0) << "the story's key goes with it";
}

}  // namespace
