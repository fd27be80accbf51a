// The HUD's per-frame state: the draw mask and the laps or position panel by event type and race
// state, the circuit's panel cycle, the tachometer's rate limit, the cop takeout's blinking timer,
// the lap shown, the lap knock-out icons of a long race order and the cop goal; and whole HUD
// frames drawn against the recording GL, for every event type, with the caller's clip kept and
// nothing allocated.
#include <gtest/gtest.h>

#include <vector>

#include "framework/QuadEffectManager.h"
#include "m3g/GLRecorder.h"
#include "runtime/lcdui/GraphicsIPhoneGLES.h"
#include "sdk/SDKUtils.h"
#include "tests/m3g/RecordingFixture.h"
#include "tests/race/HudProbe.h"
#include "tests/race/SceneFixture.h"
#include "tests/support/AllocationCount.h"
#include "track/TrackObject.h"

namespace {

using S = SceneGame;
using Probe = SceneGameTestAccess::Hud;
constexpr int ONE = 1 << 16;
constexpr int LAPS = S::HUD_LAPS_PANEL;
constexpr int POSITION = S::HUD_POSITION_PANEL;
constexpr int MAP = S::HUD_MINI_MAP;

class HudTest : public SceneFixture {
protected:
    // One HUD frame's mask: the update's, read before the frame's drawing would clear it.
    int frameMask(SceneGame& s, int dt) {
        s.hudNoDraw(-1);
        s.updateHUD(dt);
        return s.getHudDrawMask();
    }
};

TEST_F(HudTest, TheDrawMaskAndPanelFollowTheStateAndTheEventType) {
    struct Case {
        int eventType, state;
        int set, clear;  // bits the frame sets, bits it leaves clear
        int choice;      // the laps-or-position choice after the frame (-1: as before)
    };
    const int ALL = -1;
    const Case cases[] = {
        // Racing and the countdown show the map; the circuit starts on its position half.
        {Event::TYPE_CIRCUIT, S::STATE_MAIN, MAP | POSITION, LAPS, -1},
        {Event::TYPE_CIRCUIT, S::STATE_COUNTDOWN, MAP | POSITION, LAPS, -1},
        {Event::TYPE_SPRINT, S::STATE_MAIN, MAP | POSITION, LAPS, POSITION},
        {Event::TYPE_COP_TAKEOUT, S::STATE_MAIN, MAP, LAPS | POSITION, 0},
        {Event::TYPE_BOUNTY, S::STATE_MAIN, MAP, LAPS | POSITION, 0},
        {Event::TYPE_HOT_CAR, S::STATE_MAIN, MAP, LAPS | POSITION, -1},
        {Event::TYPE_DRIFT_MODE, S::STATE_COUNTDOWN, MAP, LAPS | POSITION, -1},
        // The end states keep the panel but not the map.
        {Event::TYPE_SPRINT, S::STATE_LOST, POSITION, MAP | LAPS, POSITION},
        {Event::TYPE_CIRCUIT, S::STATE_BUSTED, POSITION, MAP | LAPS, -1},
        {Event::TYPE_CIRCUIT, S::STATE_POST_RACE, POSITION, MAP | LAPS, -1},
        // No HUD at all.
        {Event::TYPE_CIRCUIT, S::STATE_WON, 0, ALL, -1},
        {Event::TYPE_SPRINT, S::STATE_EXIT, 0, ALL, -1},
        {Event::TYPE_CIRCUIT, S::STATE_LOADING, 0, ALL, -1},
        {Event::TYPE_SPRINT, S::STATE_INTRO, 0, ALL, -1},
        {Event::TYPE_CIRCUIT, S::STATE_CUTSCENE, 0, ALL, -1},
        {Event::TYPE_SPRINT, S::STATE_RETRY, 0, ALL, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "event " << c.eventType << " state " << c.state);
        FadeScene& scene = makeFadeScene(c.eventType);
        Access::state(scene) = c.state;
        Probe::lapsOrPosition(scene) = 0x55;  // a value no frame sets
        // A frame starts from the last frame's cleared mask; a state without a HUD clears even
        // what was asked for before it.
        if (c.set == 0) scene.hudRedraw(-1);
        scene.updateHUD(16);
        const int mask = scene.getHudDrawMask();
        EXPECT_EQ(mask & c.set, c.set);
        EXPECT_EQ(mask & c.clear, 0);
        EXPECT_EQ(Probe::lapsOrPosition(scene), c.choice == -1 ? 0x55 : c.choice);
    }
}

TEST_F(HudTest, RedrawingEverythingLeavesThePanelsToTheEventsChoice) {
    FadeScene& scene = makeFadeScene(Event::TYPE_HOT_CAR);
    scene.hudRedraw(-1);
    EXPECT_EQ(scene.getHudDrawMask() & S::HUD_PANELS, 0);
    EXPECT_TRUE(scene.hudNeedsDraw(MAP | S::HUD_FLASH));
    scene.hudNoDraw(MAP);
    EXPECT_FALSE(scene.hudNeedsDraw(MAP));
    EXPECT_TRUE(scene.hudNeedsDraw(S::HUD_FLASH));

    Probe::lapsOrPosition(scene) = POSITION;
    scene.hudNoDraw(-1);
    scene.hudRedraw(-1);
    EXPECT_EQ(scene.getHudDrawMask() & S::HUD_PANELS, POSITION);
    // Just before the panels are drawn the choice is added again, except in the intro, the story
    // messages and under an overlay menu; the flash bit while the flash runs.
    const struct {
        int state, menu, flash;
        bool panel, flashBit;
    } cases[] = {{S::STATE_MAIN, S::MENU_NONE, 0, true, false},
                 {S::STATE_MAIN, S::MENU_PAUSE, 200, false, true},
                 {S::STATE_INTRO, S::MENU_NONE, 0, false, false},
                 {S::STATE_CUTSCENE, S::MENU_NONE, 1, false, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "state " << c.state << " menu " << c.menu);
        Access::state(scene) = c.state;
        Access::menuState(scene) = c.menu;
        Probe::flashTimer(scene) = c.flash;
        scene.hudNoDraw(-1);
        scene.preRenderHUD();
        EXPECT_EQ(scene.hudNeedsDraw(POSITION), c.panel);
        EXPECT_EQ(scene.hudNeedsDraw(S::HUD_FLASH), c.flashBit);
    }
}

TEST_F(HudTest, TheCircuitShowsThePositionThenTheLapsTwoSecondsEachAndStandsStillUnderAMenu) {
    FadeScene& scene = makeFadeScene(Event::TYPE_CIRCUIT);
    Access::state(scene) = S::STATE_MAIN;
    ASSERT_EQ(Probe::panelCycleTimer(scene), 4000) << "a new scene starts the cycle";
    // 100 ms frames over 8 s: 20 frames of position, 20 of laps, twice; never both, never none.
    std::vector<char> shown;
    for (int frame = 0; frame < 80; ++frame) {
        const int mask = frameMask(scene, 100);
        ASSERT_NE((mask & LAPS) != 0, (mask & POSITION) != 0) << "frame " << frame;
        shown.push_back(mask & LAPS ? 'L' : 'P');
    }
    const std::string cycle = std::string(20, 'P') + std::string(20, 'L');
    EXPECT_EQ(std::string(shown.begin(), shown.end()), cycle + cycle);

    // Under an overlay menu the panel holds for as long as the menu is open, then goes on.
    const int before = Probe::panelCycleTimer(scene);
    Access::menuState(scene) = S::MENU_PAUSE;
    for (int frame = 0; frame < 50; ++frame) frameMask(scene, 100);
    EXPECT_EQ(Probe::panelCycleTimer(scene), before);
    Access::menuState(scene) = S::MENU_NONE;
    frameMask(scene, 100);
    const int after = before >= 100 ? before - 100 : before + 3900;
    EXPECT_EQ(Probe::panelCycleTimer(scene), after);

    // A restart goes on with the cycle where it stood.
    scene.stateTransition(S::STATE_START_RACE);
    ASSERT_EQ(scene.getState(), S::STATE_INTRO) << "the race was set up again";
    EXPECT_EQ(Probe::panelCycleTimer(scene), after);
}

TEST_F(HudTest, TheTachometerFollowsTheRevsAtMostTwoPerSecond) {
    FadeScene& scene = makeFadeScene(Event::TYPE_CIRCUIT);
    Access::state(scene) = S::STATE_MAIN;
    TrackObject& player = makePlayer(scene);
    // One gear from 1.0 up, revs rising 0.5 per unit of speed.
    Probe::gearLowSpeeds(scene) = midp::array<int>(1);
    Probe::gearInverseRanges(scene) = midp::array<int>(1);
    Probe::gearLowSpeeds(scene)[0] = ONE;
    Probe::gearInverseRanges(scene)[0] = ONE / 2;
    ASSERT_EQ(player.getCurrentGear(), 0);

    const struct {
        int speed, dt, frames, revs;
    } steps[] = {
        {ONE / 2, 100, 1, 0},            // below the gear's lower speed: no revs
        {9 * ONE, 100, 10, 131070},      // 4.0 wanted: 2.0 per second, 0.2 per 100 ms frame
        {9 * ONE, 100, 20, 4 * ONE},     // reached, and held there
        {ONE, 500, 1, 4 * ONE - 65535},  // back to 0 as fast: half a second takes 1.0 off
        {ONE, 1000, 5, 0},               // and never below the target
        {5 * ONE, 0, 3, 0},              // a frame of no time moves nothing
    };
    for (const auto& step : steps) {
        player.setSpeedF(step.speed);
        for (int i = 0; i < step.frames; ++i) scene.updateHUD(step.dt);
        EXPECT_NEAR(Probe::smoothedRevs(scene), step.revs, step.frames * 2)
            << "speed " << step.speed << " after " << step.frames << " x " << step.dt << " ms";
    }
}

TEST_F(HudTest, TheCopTakeoutTimerBlinksInItsLastTwentySecondsAndIsHiddenAtZero) {
    const struct {
        int ms;
        bool shown;
    } cases[] = {{60000, true}, {20001, true}, {20000, true}, {19750, true}, {19500, false}, {19499, true},
                 {750, false},  {749, true},   {250, true},   {249, false},  {1, false},     {0, false}};
    for (const auto& c : cases) EXPECT_EQ(S::eventTimerShown(c.ms), c.shown) << c.ms << " ms";
    // Over the last 20 s one 250 ms step in three is dark.
    int hidden = 0;
    for (int ms = 19999; ms > 0; --ms) hidden += S::eventTimerShown(ms) ? 0 : 1;
    EXPECT_EQ(hidden, 80 / 3 * 250 + 250 - 1);
}

TEST_F(HudTest, TheLapsPanelShowsTheLapBeingDrivenAndNeverOneBeyondTheLast) {
    FadeScene& scene = makeFadeScene(Event::TYPE_CIRCUIT);
    TrackObject& player = makePlayer(scene);
    Probe::lapCount(scene) = 3;
    const struct { int completed, shown; } cases[] = {{-1, 1}, {0, 1}, {1, 2}, {2, 3}, {3, 3}};
    for (const auto& c : cases) {
        player.setNumLapsCompleted(c.completed);
        EXPECT_EQ(scene.shownLap(), c.shown) << c.completed << " laps completed";
    }
}

TEST_F(HudTest, TheLapKnockOutIconsShowFivePlacesAtMostAndTheMarkerOnlyForAListedPlace) {
    FadeScene& scene = makeFadeScene(Event::TYPE_LAP_KO);
    TrackObject& player = makePlayer(scene);
    QuadEffectManager& q = Probe::quads(scene);
    // Seven cars in the race order, four of them still racing.
    Probe::raceOrder(scene) = midp::array<TrackObject*>(7);
    for (int i = 0; i < 7; ++i) Probe::raceOrder(scene)[i] = scene.getAllObjects()[i];
    Probe::racerCount(scene) = 4;
    player.setRacePos(2);
    Probe::setupLapKO(scene);
    const int middle[] = {123, 124, 125, 126, 127}, loser[] = {123, 128, 129, 130, 131};
    for (int i = 1; i < 5; ++i) {
        EXPECT_EQ(q.getMeshVisible(middle[i]), i < 4) << "racing icon " << i;
        EXPECT_EQ(q.getMeshVisible(loser[i]), i >= 4) << "knocked-out icon " << i;
    }
    EXPECT_TRUE(q.getMeshVisible(123));
    EXPECT_EQ(q.getMeshY(132), q.getMeshY(125)) << "the marker beside the player's place";

    // The player in sixth place, past the icons: the marker leaves the screen.
    player.setRacePos(5);
    Probe::setupLapKO(scene);
    EXPECT_EQ(q.getMeshY(132), -1);
}

TEST_F(HudTest, TheCopGoalShowsReachedFromTheTargetOn) {
    const struct {
        int eventType, wrecks, target;
        bool reached;
    } cases[] = {{Event::TYPE_COP_TAKEOUT, 2, 3, false},
                 {Event::TYPE_COP_TAKEOUT, 3, 3, true},
                 {Event::TYPE_COP_TAKEOUT, 4, 3, true},
                 {Event::TYPE_CHASEDOWN, 0, 1, false},
                 {Event::TYPE_CHASEDOWN, 1, 1, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "event " << c.eventType << ", " << c.wrecks << " of " << c.target);
        FadeScene& scene = makeFadeScene(c.eventType);
        engine().getQuickRaceEvent().m_copTarget = static_cast<short>(c.target);
        Access::chasedownWreckTarget(scene) = c.target;
        Access::wreckCount(scene) = static_cast<short>(c.wrecks);
        Probe::setupCopGoal(scene);
        EXPECT_EQ(Probe::quads(scene).getMeshVisible(133), c.reached);
        EXPECT_EQ(Probe::quads(scene).getMeshVisible(134), !c.reached);
    }
}

// A whole HUD frame of each event type, with the bars at their ends and a track whose lengths are
// 0, against the recording GL and with the texts in their fonts: it draws, gives the caller its
// clip back, and once the first frame has formatted what stays (the bounty's money) the frames
// that follow allocate nothing.
TEST_F(HudTest, AHudFrameOfEveryEventTypeKeepsTheCallersClipAndAllocatesNothing) {
    ASSERT_TRUE(m3gtest::headlessView()->isInitialized());
    engine().loadTextSDKStrings();
    engine().initTempStringBuffers();
    m3g::gl::Recorder gl(false);
    auto* target = new midp::GraphicsIPhoneGLES(nullptr);
    target->_incRef();
    SDKUtils::setGraphics(target);
    for (int type = Event::TYPE_CIRCUIT; type <= Event::TYPE_TUTORIAL; ++type) {
        SCOPED_TRACE(testing::Message() << "event " << type);
        Event& event = engine().getQuickRaceEvent();
        event.m_targetScore = 0;
        event.m_hotCarHealthLimit = 100 * ONE;
        FadeScene& scene = makeFadeScene(type);
        TrackObject& player = makePlayer(scene);
        player.setSpeedF(6 * ONE);
        Access::state(scene) = S::STATE_MAIN;
        Access::bustedMeter(scene) = S::BUSTED_LIMIT;
        Probe::nitroGauge(scene) = 80 * ONE;
        Probe::chronoslip(scene) = true;
        Probe::startDistance(scene) = Probe::finishDistance(scene) = 3 * ONE;
        scene.updateHUD(16);
        target->setClip(10, 20, 300, 200);
        const long long before = gl.total();
        scene.renderHUD(target);
        EXPECT_GT(gl.total(), before) << "the frame draws";
        EXPECT_EQ(target->getClipX(), 10);
        EXPECT_EQ(target->getClipY(), 20);
        EXPECT_EQ(target->getClipWidth(), 300);
        EXPECT_EQ(target->getClipHeight(), 200);
        EXPECT_EQ(scene.getHudDrawMask(), 0) << "the mask is for one frame";
        // One frame more before counting: the process's first HUD frames make once what the drawing
        // keeps.
        scene.updateHUD(16);
        scene.renderHUD(target);
        const long long allocations = testsupport::allocationCount();
        for (int frame = 0; frame < 3; ++frame) {
            scene.updateHUD(16);
            scene.renderHUD(target);
        }
        EXPECT_EQ(testsupport::allocationCount() - allocations, 0) << "allocations in three HUD frames";
        Probe::chronoslip(scene) = false;
    }
    SDKUtils::setGraphics(nullptr);
    midp::DECREF(target);
}

}  // namespace
