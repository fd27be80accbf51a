// A steady racing frame allocates nothing: a quick circuit race loaded from the sample folder runs
// from its start into the racing state and on for a while with the player steering; then each of
// the frames that follow (update and render with the HUD, drawn against the recording GL, a queued
// message coming on screen among them) is counted on the frame's thread by the binary's counting
// allocation functions. Nor do the frames in which objects join the road (sparks struck among
// them): what they take was made while the race loaded.
#include <gtest/gtest.h>

#include <array>

#include "m3g/GLRecorder.h"
#include "runtime/lcdui/GraphicsIPhoneGLES.h"
#include "sdk/SDKUtils.h"
#include "tests/m3g/RecordingFixture.h"
#include "tests/race/SceneFixture.h"
#include "tests/support/AllocationCount.h"

namespace {

using S = SceneGame;

constexpr int FRAME_MS = 33;

class RaceFrameAllocationTest : public SceneFixture {};

TEST_F(RaceFrameAllocationTest, ASteadyRacingFrameAllocatesNothing) {
    ASSERT_TRUE(m3gtest::headlessView()->isInitialized());
    // The texts and fonts the HUD draws, and the text buffers messages take, as the start-up
    // leaves them.
    engine().loadTextSDKStrings();
    engine().initTempStringBuffers();
    engine().resetRMSGameData();  // a new career
    engine().rmsSetActiveCarIndex(0);
    Event& event = engine().getQuickRaceEvent();
    event.m_opponentCars = midp::array<int>(3);
    for (int i = 0; i < 3; ++i) event.m_opponentCars[i] = i + 1;
    event.m_laps = 3;
    engine().setNextRaceNumLaps(3);
    engine().loadTrack(0);
    FadeScene& scene = makeFadeScene(Event::TYPE_CIRCUIT);
    loadHere(scene);
    engine().seedRandom(5);
    scene.stateTransition(S::STATE_START_RACE);

    m3g::gl::Recorder gl(false);
    auto* target = new midp::GraphicsIPhoneGLES(nullptr);
    target->_incRef();
    SDKUtils::setGraphics(target);  // the HUD's texts are drawn into the frame's target
    // The tilt reading comes in as the worker thread hands it over (degrees; the scene's own
    // worker does not run here).
    auto frame = [&](float roll) {
        scene.updateAccelerometerValues(true, roll, roll);
        scene.update(FRAME_MS);
        scene.render(target);
    };
    // From the intro through the countdown into the race (bounded), then a whole lap: every
    // section of the track and every car has been drawn, traffic comes and goes, the sound
    // channels are in use, the camera has caught up.
    for (int i = 0; i < 2000 && scene.getState() != S::STATE_MAIN; ++i) frame(0.0f);
    ASSERT_EQ(scene.getState(), S::STATE_MAIN);
    for (int i = 0; i < 6000 && scene.getPlayerCar()->getNumLapsCompleted() < 1; ++i)
        frame(i % 120 < 60 ? 8.0f : -8.0f);
    ASSERT_EQ(scene.getPlayerCar()->getNumLapsCompleted(), 1);

    // Racing frames, steering both ways as a player weaves along the road. A frame is steady when
    // no object joined the road in it or in the frame before (a joining object is given its nodes
    // and their first transform, and its meshes their first draw); steady frames allocate
    // nothing.
    ASSERT_NE(scene.getPlayerCar(), nullptr);
    const int from = scene.getPlayerCar()->getSplineDistance();
    // What each slot holds: its kind (-1 free), its first node (a new object gets new ones) and
    // its life time (which starts again with a new object).
    struct Slot {
        int kind = -1;
        const void* node = nullptr;
        int lifeTime = 0;
    };
    using Slots = std::array<Slot, S::MAX_TRACK_OBJECTS>;
    auto slots = [&](Slots& out) {
        for (int i = 0; i < S::MAX_TRACK_OBJECTS; ++i) {
            TrackObject* o = scene.getAllObjects()[i];
            out[i].kind = o->isInitialised() ? o->getObjectType() : -1;
            out[i].node = o->getNodes().length > 0 ? o->getNodes()[0] : nullptr;
            out[i].lifeTime = o->getLifeTime();
        }
    };
    Slots held{}, after{};
    slots(held);
    constexpr int FRAMES = 150;
    // A style-point message (a lap without braking, 200 points) waits for the next frame.
    constexpr int TEXT_LAP_WITHOUT_BRAKING = 362;
    scene.addMessage(TEXT_LAP_WITHOUT_BRAKING, StatEntry::VALUE_STYLE_POINTS, 200);
    int steadyFrames = 0, steadyAllocations = 0, messageFrames = 0;
    int joiningFrames = 0, joiningAllocations = 0;
    bool joinedBefore = false;
    for (int i = 0; i < FRAMES; ++i) {
        const long long before = testsupport::allocationCount();
        if (i % 50 == 10) {
            const TrackObject& player = *scene.getPlayerCar();
            scene.triggerSparks(player.getSpeedF(), player.getSplineDistance(), player.getLateralPosF());
        }
        frame(i % 60 < 30 ? 15.0f : -15.0f);
        messageFrames += scene.isShownMessageOnScreen() ? 1 : 0;
        const long long allocations = testsupport::allocationCount() - before;
        slots(after);
        bool joined = false;
        for (int k = 0; k < S::MAX_TRACK_OBJECTS; ++k)
            joined = joined || (after[k].kind != -1 &&
                                (after[k].kind != held[k].kind || after[k].node != held[k].node ||
                                 after[k].lifeTime < held[k].lifeTime));
        if (!joined && !joinedBefore) {
            ++steadyFrames;
            steadyAllocations += static_cast<int>(allocations);
        } else {
            ++joiningFrames;
            joiningAllocations += static_cast<int>(allocations);
        }
        joinedBefore = joined;
        held = after;
    }
    EXPECT_EQ(scene.getState(), S::STATE_MAIN) << "the race still runs";
    EXPECT_NE(scene.getPlayerCar()->getSplineDistance(), from) << "the player drives on";
    EXPECT_GE(steadyFrames, FRAMES / 2);
    EXPECT_GT(messageFrames, 0) << "the message was on screen";
    EXPECT_EQ(steadyAllocations, 0) << "allocations in " << steadyFrames << " steady racing frames";
    EXPECT_GT(joiningFrames, 0) << "sparks joined the road";
    EXPECT_EQ(joiningAllocations, 0) << "allocations in " << joiningFrames << " frames objects joined in";
    SDKUtils::setGraphics(nullptr);
    midp::DECREF(target);
}

}  // namespace
