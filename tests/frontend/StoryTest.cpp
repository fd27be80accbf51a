// Story messages and the career's milestone states over the engine and the sample folder, after a
// whole front-end load: which next-event message the map shows, the message window taking the
// frame, the safehouse states' messages and exits, the new career and its tutorial race, and the
// career-complete screen's steps up to its continue key.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/career/EngineThread.h"
#include "framework/AnimPlayerQuad.h"
#include "framework/QuadEngine.h"
#include "frontend/SceneMenuThread.h"
#include "platform/mmr/MmrTest.h"
#include "platform/pps/Pps.h"
#include "tests/engine/SavedCareer.h"
#include "tests/frontend/MainMenuFixture.h"
#include "tests/frontend/SceneMenuTestAccess.h"

struct SceneMenuTestAccess::Story {
    // The scene before its first state: a request enters at once.
    static void clearState(SceneMenu& m) {
        m.m_state = -1;
        m.m_statePhase = -1;
    }
    static void enter(SceneMenu& m, int state, int phase) {
        m.m_state = state;
        m.m_nextState = state;
        m.m_statePhase = phase;
    }
    static int gameCompleteStep(const SceneMenu& m) { return m.m_gameCompleteStep; }
};

namespace {

using Probe = SceneMenuTestAccess::Story;
using S = SceneMenu;

constexpr int NEXT_EVENT_SLOT = 5;
constexpr int GAME_COMPLETE_PANEL = 152;
constexpr int GAME_COMPLETE_ANIM = 41;

CutsceneStep step(int speaker, int text, bool shown) {
    CutsceneStep s;
    s.m_speaker = speaker;
    s.m_animation = 7;
    s.m_textId = text;
    s.m_shown = shown ? 1 : 0;
    return s;
}

class Story : public MainMenuFixture {
protected:
    bool saverSlow() { return m->getSaver()->m_slow.load(); }
    // The message on the window: its first step's text, speaker and animation.
    std::vector<int> shownMessage() {
        const midp::array<CutsceneStep>& steps = EngineTestAccess::windowSteps(engine());
        if (steps.length == 0) return {};
        return {steps[0].m_textId, steps[0].m_speaker, steps[0].m_animation};
    }
    // Enters a state at once, as the first state of a scene.
    void enterNow(int state) {
        Probe::clearState(*m);
        m->stateTransitionOut(static_cast<signed char>(state));
    }
    void closeWindow() {
        engine().clearWindow(true);
        frame();
    }
    int animLength(int anim) {
        const AnimPlayerQuad* player = quads().getAnim(anim);
        int total = 0;
        for (int i = 0; player != nullptr && i < player->m_keyDurations.length; ++i)
            total += player->m_keyDurations[i];
        return total;
    }
};

// The map's message of the next event shows when a text step of it is unplayed; played steps,
// video steps and steps without text do not count.
TEST_F(Story, NextEventMessageShowsOnlyWithAnUnplayedTextStep) {
    constexpr int VIDEO = CutsceneStep::VIDEO_SPEAKER;
    struct Case {
        const char* what;
        std::vector<CutsceneStep> steps;
        bool shows;
    } cases[] = {
        {"none", {}, false},
        {"video only", {step(VIDEO, 645, false)}, false},
        {"played text", {step(8, 310, true)}, false},
        {"no text", {step(8, -1, false), step(8, 2, false)}, false},
        {"unplayed after video and played",
         {step(VIDEO, 645, false), step(8, 310, true), step(8, 432, false)},
         true},
        {"unplayed", {step(6, 478, false)}, true},
    };
    engine().resetRMSGameData();
    engine().setEventCleared(0, 0, 0);
    engine().setEventCleared(0, 1, 0);
    const int sector = engine().getCurrentIncompleteSectorIndex();
    ASSERT_EQ(sector, 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        midp::array<CutsceneStep> steps(static_cast<int>(c.steps.size()));
        for (int i = 0; i < steps.length; ++i) steps[i] = c.steps[i];
        engine().getEventCutscene(sector, 2, NEXT_EVENT_SLOT).m_steps = steps;
        Probe::enter(*m, S::STATE_SECTOR_SELECT, S::PHASE_ACTIVE);
        m->setSaverSlow(false);
        m->checkSmsMessage(NEXT_EVENT_SLOT);
        EXPECT_EQ(m->isSmsShowing(), c.shows);
        EXPECT_EQ(saverSlow(), c.shows);
        EXPECT_EQ(engine().getWindowState() != AppEngine::WINDOW_CLOSED, c.shows);
        engine().clearWindow(true);
        m->updateSMS(0);
        EXPECT_FALSE(m->isSmsShowing());
        EXPECT_FALSE(saverSlow());
    }
}

// While a message shows in an active state the window takes the frame; while the state enters
// or leaves the state's own update runs. The window's close ends the message and its slow saving.
TEST_F(Story, MessageWindowTakesTheFrameOfAnActiveState) {
    Probe::enter(*m, S::STATE_MAIN_MENU, S::PHASE_ENTERING);
    m->showSms(310, 8, 7);
    EXPECT_EQ(shownMessage(), (std::vector<int>{310, 8, 7}));
    EXPECT_TRUE(saverSlow());
    EXPECT_EQ(m->updateSMS(33), 0);
    Probe::enter(*m, S::STATE_MAIN_MENU, S::PHASE_ACTIVE);
    for (int i = 0; i < 5; ++i) EXPECT_NE(m->updateSMS(33), 0);
    EXPECT_TRUE(m->isSmsShowing());
    engine().clearWindow(true);
    EXPECT_NE(m->updateSMS(33), 0);  // the closing frame is still the window's
    EXPECT_FALSE(m->isSmsShowing());
    EXPECT_FALSE(saverSlow());
    EXPECT_EQ(m->updateSMS(33), 0);
}

// The milestone states show their message; the safehouse intro waits for it to close, the two
// career-end states go on to the main menu at once and the message is read over it.
TEST_F(Story, MilestoneStatesShowTheirMessageAndReachTheMainMenu) {
    struct Case {
        int state;
        std::vector<int> message;
        bool waitsForMessage;
    } cases[] = {
        {S::STATE_SAFEHOUSE_INTRO, {310, 8, 7}, true},
        {S::STATE_SAFEHOUSE_CAREER_COMPLETE, {478, 6, 5}, false},
        {S::STATE_SAFEHOUSE_BONUS_COMPLETE, {479, 6, 5}, false},
        {S::STATE_BUY_CAR_INITIAL_SMS, {432, 8, 7}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.state);
        enterNow(c.state);
        EXPECT_EQ(m->getState(), c.state);
        EXPECT_EQ(shownMessage(), c.message);
        EXPECT_TRUE(m->isSmsShowing());
        frames(20);
        if (c.waitsForMessage) {
            EXPECT_EQ(m->getState(), c.state);
            if (c.state != S::STATE_SAFEHOUSE_INTRO) {
                closeWindow();
                continue;
            }
        } else {
            EXPECT_EQ(m->getState(), S::STATE_MAIN_MENU);
            EXPECT_TRUE(m->isSmsShowing());
        }
        closeWindow();
        EXPECT_FALSE(m->isSmsShowing());
        ASSERT_TRUE(framesUntil([&] { return m->getState() == S::STATE_MAIN_MENU; }, 100));
    }
}

// A new career: the career starts over and is saved as existing, the count of started careers
// goes up and the tutorial race is launched with its own car, sector and event.
TEST_F(Story, NewCareerTransitionStartsTheCareerAndTheTutorial) {
    platform::pps::setRoot(baseFolder() + "/pps");
    platform::mmr::test::reset();
    platform::mmr::test::addMedium(resourcePath("Movie01.m4v"), 1000);
    for (int e = 0; e < 5; ++e) engine().setEventCleared(0, e, 0);
    const int openings = engine().getOpeningCount();
    enterNow(S::STATE_NEW_CAREER_TRANSITION);
    ASSERT_TRUE(framesUntil([&] { return m->getState() == S::STATE_START_RACE; }, 200));
    EXPECT_EQ(engine().getEventClearedCount(), 0);
    EXPECT_TRUE(engine().rmsGameExists());
    EXPECT_EQ(engine().getOpeningCount(), openings + 1);
    EXPECT_TRUE(engine().isCurrentRaceTutorial());
    EXPECT_EQ(engine().rmsGetActiveCarIndex(), S::TUTORIAL_CAR);
    EXPECT_EQ(engine().getCurrentRaceSectorIndex(), S::TUTORIAL_SECTOR);
    EXPECT_EQ(engine().getCurrentRaceEventIndex(), S::TUTORIAL_EVENT);
    // The engine's saver writes the counted career (its last pass serves what is pending).
    ASSERT_TRUE(engine().getSaver()->finish(5000));
    EXPECT_EQ(savedcareer::storedRecord(engine()).openingCount, openings + 1);
    closeMenu();
    engine().stopVideo();  // no player outlives the scripted renderer's contexts
    platform::mmr::test::reset();
}

// The career-complete screen: the animation, 1000 ms, the panel's slide from the right edge to
// the left, the animation again, 1000 ms and 700 ms; only then the continue key, which shows the
// career-complete message over the main menu and puts the screen away.
TEST_F(Story, CareerCompleteStepsEndInTheContinueKey) {
    enterNow(S::STATE_GAME_COMPLETE);
    ASSERT_EQ(m->getState(), S::STATE_GAME_COMPLETE);
    EXPECT_EQ(m->getPhase(), S::PHASE_ACTIVE);
    EXPECT_TRUE(quads().getGroupVisible(15));
    EXPECT_EQ(quads().getMeshLeft(GAME_COMPLETE_PANEL), framework::engineCanvasWidth());

    const int dt = 20;
    int elapsed = 0, keyAt = -1, slideEnd = -1, previousLeft = framework::engineCanvasWidth();
    std::vector<int> steps;
    while (elapsed < 20000 && keyAt < 0) {
        frame(dt);
        elapsed += dt;
        const int step = Probe::gameCompleteStep(*m);
        if (steps.empty() || steps.back() != step) steps.push_back(step);
        const int left = quads().getMeshLeft(GAME_COMPLETE_PANEL);
        EXPECT_LE(left, previousLeft);
        previousLeft = left;
        if (left == 0 && slideEnd < 0) slideEnd = elapsed;
        if (engine().getRightCommandID() == S::COMMAND_NEXT) keyAt = elapsed;
    }
    EXPECT_EQ(steps, (std::vector<int>{0, 2, 1, 3}));
    ASSERT_GT(keyAt, 0);
    ASSERT_GT(slideEnd, 0);
    const int anim = animLength(GAME_COMPLETE_ANIM);
    EXPECT_GE(slideEnd, anim + 1000 + framework::engineCanvasWidth() * 1024 / 900 - 4 * dt);
    EXPECT_GE(keyAt, slideEnd + anim + 1000 + 700);
    EXPECT_LE(keyAt, slideEnd + anim + 1000 + 700 + 4 * dt);

    const int keyMesh = AppEngine::getCommandMeshId(S::COMMAND_NEXT);
    for (int anim = 102; anim <= 110; ++anim) quads().updateAnim(anim, 1000);
    engine().updateSoftKeys(1000);
    m->pointerReleased(quads().getMeshX(keyMesh), quads().getMeshY(keyMesh), 0);
    EXPECT_EQ(m->getState(), S::STATE_SAFEHOUSE_CAREER_COMPLETE);
    EXPECT_EQ(shownMessage(), (std::vector<int>{478, 6, 5}));
    EXPECT_FALSE(quads().getGroupVisible(15));
    ASSERT_TRUE(framesUntil([&] { return m->getState() == S::STATE_MAIN_MENU; }, 100));
    EXPECT_TRUE(m->isSmsShowing());
}

}  // namespace
