// A steady racing frame allocates nothing: a quick circuit race loaded from the sample folder runs
// from its start into the racing state and on for a while with the player steering; then the
// frames that follow (update and render, drawn against the recording GL) are counted on the
// frame's thread by the binary's counting allocation functions.
#include <gtest/gtest.h>

#include "m3g/GLRecorder.h"
#include "runtime/lcdui/GraphicsIPhoneGLES.h"
#include "tests/m3g/RecordingFixture.h"
#include "tests/race/SceneFixture.h"
#include "tests/support/AllocationCount.h"

namespace {

using S = SceneGame;

constexpr int FRAME_MS = 33;

class RaceFrameAllocationTest : public SceneFixture {};

TEST_F(RaceFrameAllocationTest, ASteadyRacingFrameAllocatesNothing) {
    ASSERT_TRUE(m3gtest::headlessView()->isInitialized());
    engine().resetRMSGameData();  // a new career
    engine().getQuickRaceEvent().m_opponentCars = midp::array<int>(3);
    engine().getQuickRaceEvent().m_laps = 3;
    engine().loadTrack(0);
    FadeScene& scene = makeFadeScene(Event::TYPE_CIRCUIT);
    loadHere(scene);
    engine().seedRandom(5);
    scene.stateTransition(S::STATE_START_RACE);

    m3g::gl::Recorder gl(false);
    auto* target = new midp::GraphicsIPhoneGLES(nullptr);
    target->_incRef();
    // The tilt reading comes in as the worker thread hands it over (degrees; the scene's own
    // worker does not run here).
    auto frame = [&](float roll) {
        scene.updateAccelerometerValues(true, roll, roll);
        scene.update(FRAME_MS);
        scene.render(target);
    };
    // From the intro through the countdown into the race (bounded), then the race settles in:
    // traffic joins, the pools and the sound channels are in use, the camera has caught up.
    for (int i = 0; i < 2000 && scene.getState() != S::STATE_MAIN; ++i) frame(0.0f);
    ASSERT_EQ(scene.getState(), S::STATE_MAIN);
    for (int i = 0; i < 300; ++i) frame(i % 120 < 60 ? 8.0f : -8.0f);

    // Steady frames: steering both ways, as a player weaves along the road.
    const long long before = testsupport::allocationCount();
    for (int i = 0; i < 120; ++i) frame(i % 60 < 30 ? 15.0f : -15.0f);
    const long long allocations = testsupport::allocationCount() - before;
    EXPECT_EQ(scene.getState(), S::STATE_MAIN) << "the race still runs";
    EXPECT_EQ(allocations, 0) << "allocations in 120 racing frames";
    midp::DECREF(target);
}

}  // namespace
