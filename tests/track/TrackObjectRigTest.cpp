// A car driven by its anim rig: the windows of the rig's animation set the speed and move the car
// a second time in the frame.
#include <gtest/gtest.h>

#include "framework/AnimPlayer3D.h"
#include "framework/AnimationManager3D.h"
#include "framework/MathExt.h"
#include "m3g/Node.h"
#include "tests/track/TrackObjectFixture.h"
#include "track/CarModel.h"

namespace {

using T = TrackObject;
constexpr int DT = FakeRaceScene::FRAME_MS;
constexpr int DRIVE_PAST = 28;  // frames 0-44 run up to the fast speed, 45-59 brake

// Fixture with a rival car on a loaded in-game model, placed at distance 50. The data, appearance
// library and animation file are loaded before the model is built, and a failed load ends the
// set-up at that step.
class TrackObjectRig : public TrackObjectFixture {
protected:
    void SetUp() override {
        TrackObjectFixture::SetUp();
        if (HasFatalFailure()) return;
        ASSERT_TRUE(engine().loadTunershopData());
        ASSERT_TRUE(AppEngine::initAppearanceLibrary());
        ASSERT_TRUE(engine().getAnimationManager3D().loadAnimFile(engine().getResourceManager()));
        model = new CarModel();
        model->loadInGameCar(2);
        car = &slot();
        ASSERT_TRUE(car->init(T::TYPE_ENEMY));
        car->setCarModel(model);
        car->setLocation(50 * ONE, 0);
    }
    // The pointer is still null when SetUp stopped early, hence the test. The model is detached
    // before the base fixture tears down its own state.
    void TearDown() override {
        if (car) car->setCarModel(nullptr);  // the scene's asset release, which the fake leaves out
        TrackObjectFixture::TearDown();
    }
    // The frame the rig shows.
    int rigFrame() const {
        // Integer division drops the part of a frame already played, so the result changes only
        // when a whole frame has passed.
        AnimPlayer3D* rig = model->getAnimRig();
        return rig->m_animTime / rig->m_frameMs;
    }
    AppEngine& engine() const { return *AppEngine::getCanvas(); }

    CarModel* model = nullptr;
    TrackObject* car = nullptr;
};

TEST_F(TrackObjectRig, TheWindowRunsTheSpeedUpAndMovesTheCarTwice) {
    ASSERT_NE(model->getAnimRig(), nullptr);
    car->startAnimRig(DRIVE_PAST, 128);
    const AnimationManager3D& table = engine().getAnimationManager3D();
    const int start = table.m_windowStart[DRIVE_PAST][0], end = table.m_windowEnd[DRIVE_PAST][0];
    int last = 0;
    for (int frame = 0; frame < 10; ++frame) {
        const int before = car->getSplineDistance();
        car->updateAnimRig(DT);
        const int f = rigFrame();
        // The expected speed is a straight line from 5.0 at the window's first frame to
        // TO_FAST_SPEED at its last, rounded as integer division does. The product is taken in 64
        // bits so that it cannot overflow an int.
        const int expected = 5 * ONE + static_cast<int>(static_cast<long long>(T::TO_FAST_SPEED - 5 * ONE) *
                                                        (f - start) / (end - start));
        ASSERT_EQ(car->getSpeedF(), expected) << "frame " << f;
        EXPECT_GT(car->getSpeedF(), last);
        last = car->getSpeedF();
        // The rig's own advance, at 0.9 of the speed over the frame.
        EXPECT_EQ(car->getSplineDistance() - before,
                  MathExt::Fmul(DT << 6, MathExt::Fmul(car->getSpeedF(), T::SPLINE_SPEED_FACTOR_F)));
    }
}

// With start and end equal, the interpolation would have a zero length to divide by, so the end
// speed is expected directly. One millisecond is enough, and the window index confirms that the
// rig is still in this window.
TEST_F(TrackObjectRig, AOneFrameWindowGivesItsEndSpeedAtOnce) {
    AnimationManager3D& table = engine().getAnimationManager3D();
    table.m_windowEnd[DRIVE_PAST][0] = table.m_windowStart[DRIVE_PAST][0];
    car->startAnimRig(DRIVE_PAST, 128);
    car->updateAnimRig(1);
    ASSERT_EQ(model->getAnimRig()->getWindowIndex(), 0);
    EXPECT_EQ(car->getSpeedF(), T::TO_FAST_SPEED);
}

}  // namespace

namespace {

TEST_F(TrackObjectRig, ALoweredCarRisesToItsDefaultHeightOverFifteenFrames) {
    const int def = model->getDefaultChassisYF();
    const int low = def - ONE / 10;
    model->setChassisYF(low);
    ASSERT_EQ(model->getChassisYF(), low);
    car->startAnimRig(20, 128);  // a spin-out
    const int first = engine().getAnimationManager3D().m_startFrame[20];
    midp::array<int> ride(3);
    for (int frame = 1; frame <= 16; ++frame) {
        car->updateAnimRig(DT);
        ASSERT_EQ(rigFrame(), first + frame);
        // The weight k grows by a fifteenth per frame. At frame 3 it is about 0.2, so a car that
        // began 0.1 too low is still about 0.08 too low. From frame 15 on k is exactly ONE, and
        // frame 16 checks that the height then stays put.
        const int k = frame < 15 ? MathExt::Fdiv(frame << 16, 15 << 16) : ONE;
        model->getNode(CarModel::SLOT_RIDE)->getTranslationx(ride);
        EXPECT_EQ(ride[1],
                  MathExt::Fmul(MathExt::Fmul(def, k) + MathExt::Fmul(low, ONE - k), CarModel::SCALE_BODY))
            << "frame " << frame;
    }
}

}  // namespace
