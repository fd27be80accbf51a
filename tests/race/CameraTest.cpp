// The race cameras: the chase yaw, the field of view, the scripted shots with their anchored
// windows, blends and held last frames, the collision shake, the roll, the dramatic crash and the
// per-car level of detail.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "framework/AnimPlayer3D.h"
#include "framework/AnimationManager3D.h"
#include "framework/MathExt.h"
#include "framework/SignalFilter.h"
#include "m3g/Node.h"
#include "m3g/Transform.h"
#include "platform/screen/ScreenTest.h"
#include "runtime/device/EAGLView.h"
#include "tests/m3g/RecordingFixture.h"
#include "tests/race/CameraProbe.h"
#include "tests/race/SceneFixture.h"
#include "tests/track/TrackObjectTestAccess.h"
#include "track/CarModel.h"
#include "track/NonUniformSpline.h"

namespace {

using S = SceneGame;
using Probe = SceneGameTestAccess::Camera;
constexpr int ONE = 1 << 16;

int degrees(double d) {
    return static_cast<int>(std::lround(d * 3.14159265358979 / 180.0 * ONE));
}

bool shotPlaying(SceneGame& s) {
    return (Probe::shot(s).m_flags & AnimPlayer3D::ANIM3D_PLAYING) != 0;
}

class CameraTest : public SceneFixture {
protected:
    void SetUp() override {
        SceneFixture::SetUp();
        if (HasFatalFailure()) return;
        engine().resetRMSGameData();  // a new career, driving the first car
        engine().rmsSetActiveCarIndex(0);
    }
    // A circuit race with three rivals loaded from the sample folder and started (in the intro).
    FadeScene& startedRace() {
        engine().getQuickRaceEvent().m_opponentCars = midp::array<int>(3);
        FadeScene& scene = makeFadeScene(Event::TYPE_CIRCUIT);
        loadHere(scene);
        engine().seedRandom(5);
        scene.stateTransition(S::STATE_START_RACE);
        EXPECT_EQ(scene.getState(), S::STATE_INTRO);
        EXPECT_NE(scene.getPlayerCar(), nullptr);
        return scene;
    }
    // The first car on the road other than the player's, with its model.
    static TrackObject* rival(SceneGame& scene) {
        for (int i = 0; i < scene.getAllObjects().length; ++i) {
            TrackObject* o = scene.getAllObjects()[i];
            if (o != scene.getPlayerCar() && o->isInitialised() && o->getCarModel()) return o;
        }
        return nullptr;
    }
    static int rivalSlot(SceneGame& scene) {
        for (int i = 0; i < scene.getAllObjects().length; ++i)
            if (scene.getAllObjects()[i] == rival(scene)) return i;
        return -1;
    }
    // Runs the shot in 40 ms steps until its animation stops (bounded).
    static void runShotToItsEnd(SceneGame& scene) {
        for (int i = 0; i < 2000 && shotPlaying(scene); ++i) scene.updateCameraAnim(40);
        ASSERT_FALSE(shotPlaying(scene));
    }
};

// The chase camera turns faster the further it lags, and comes to the track's direction without
// passing it, also where the angles wrap at +-180 degrees.
TEST_F(CameraTest, ChaseYawConvergesWithoutOvershootAcrossTheSeam) {
    SceneGame& scene = makeFadeScene(Event::TYPE_CIRCUIT);
    const auto turnInOneFrame = [&](double lag) {
        Probe::cameraYaw(scene) = 0;
        Probe::trackYaw(scene) = degrees(lag);
        scene.updateCamera(16);
        return Probe::cameraYaw(scene);
    };
    const int turn30 = turnInOneFrame(30), turn10 = turnInOneFrame(10);
    EXPECT_GT(turn10, 0);
    EXPECT_GT(turn30, 2 * turn10) << "30 degrees behind turns faster than 10 degrees behind";

    struct Case {
        double camera, track;
        int dt;
    };
    const Case cases[] = {
        {170, -175, 16}, {-170, 175, 16}, {100, -100, 16},  {-100, 100, 16},
        {10, -10, 16},   {-5, 40, 16},    {170, -175, 500}, {-120, 150, 250},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.camera) + " -> " + std::to_string(c.track) + " at " +
                     std::to_string(c.dt));
        Probe::cameraYaw(scene) = degrees(c.camera);
        Probe::trackYaw(scene) = degrees(c.track);
        const int side = MathExt::sign(MathExt::getDiffBetweenAnglesF(degrees(c.camera), degrees(c.track)));
        for (int frame = 0; frame < 400 && Probe::cameraYaw(scene) != Probe::trackYaw(scene); ++frame) {
            scene.updateCamera(c.dt);
            const int yaw = Probe::cameraYaw(scene);
            ASSERT_GE(yaw, -degrees(180) - 1);
            ASSERT_LE(yaw, degrees(180) + 1);
            const int left = MathExt::getDiffBetweenAnglesF(yaw, Probe::trackYaw(scene));
            ASSERT_TRUE(left == 0 || MathExt::sign(left) == side) << "overshot at frame " << frame;
        }
        // The step shrinks with the lag: it rests within a hundredth of a degree.
        EXPECT_LE(std::abs(MathExt::getDiffBetweenAnglesF(Probe::cameraYaw(scene), Probe::trackYaw(scene))),
                  20);
    }
}

// The field of view heads for 52 + 25 x the share of top speed (at most 77), 0.7 of that in the
// Chronoslip, 1.1 of it (at most 77) while the nitro sounds, and 12 on a living focused car.
TEST_F(CameraTest, FieldOfViewTargets) {
    FadeScene& scene = startedRace();
    TrackObject* player = scene.getPlayerCar();
    TrackObject* other = rival(scene);
    ASSERT_NE(other, nullptr);
    const int top = player->getTopGearMaxSpeed();
    ASSERT_GT(top, 0);

    struct Case {
        const char* what;
        int state, speedPercent;
        bool chronoslip, nitro;
        int focusPhase;  // -1 none
        int focusHealth;
        float degrees;
    };
    const Case cases[] = {
        {"standing", S::STATE_MAIN, 0, false, false, -1, 0, 52.0f},
        {"top speed", S::STATE_MAIN, 100, false, false, -1, 0, 77.0f},
        {"half speed", S::STATE_MAIN, 50, false, false, -1, 0, 64.5f},
        {"speed is not counted outside the race", S::STATE_INTRO, 100, false, false, -1, 0, 52.0f},
        {"Chronoslip at top speed", S::STATE_MAIN, 100, true, false, -1, 0, 53.9f},
        {"Chronoslip at half speed", S::STATE_MAIN, 50, true, true, -1, 0, 45.15f},
        {"nitro at half speed", S::STATE_MAIN, 50, false, true, -1, 0, 70.95f},
        {"nitro at top speed is capped", S::STATE_MAIN, 100, false, true, -1, 0, 77.0f},
        {"focus on a living car", S::STATE_MAIN, 100, false, true, 2, 100, 12.0f},
        {"focus turning in", S::STATE_MAIN, 100, false, false, 1, 100, 12.0f},
        {"focus turning back", S::STATE_MAIN, 100, false, false, 3, 100, 77.0f},
        {"focus on a wreck", S::STATE_MAIN, 100, false, false, 2, 0, 77.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Access::state(scene) = c.state;
        player->setSpeedF(static_cast<int>(static_cast<long long>(top) * c.speedPercent / 100));
        Probe::chronoslip(scene) = c.chronoslip;
        Probe::nitroSound(scene) = c.nitro;
        Access::focusActive(scene) = c.focusPhase >= 0;
        Probe::focusTarget(scene) = c.focusPhase >= 0 ? other : nullptr;
        Probe::focusPhase(scene) = c.focusPhase;
        other->setHealthPercentageF(c.focusHealth << 16);
        // The target reaches the filter from the next frame on; 3 s rest it on the target.
        scene.updateCameraFOV(16);
        scene.updateCameraFOV(3000);
        EXPECT_NEAR(Probe::fov(scene).getFilteredValue(), c.degrees, 0.01f);
    }
    Access::focusActive(scene) = false;
}

// The focus view turns the look-at point toward the focused car over 500 ms, holds it there and
// turns back over 800 ms; the eye stays where the chase put it.
TEST_F(CameraTest, TheFocusViewTurnsTowardTheFocusedCar) {
    FadeScene& scene = startedRace();
    TrackObject* player = scene.getPlayerCar();
    TrackObject* other = rival(scene);
    ASSERT_NE(other, nullptr);
    Probe::focusTarget(scene) = other;
    Probe::focusHeight(scene) = ONE / 2;
    const int toFocus[3] = {other->getWorldXF() - player->getWorldXF(),
                            other->getWorldYF() - player->getWorldYF() + ONE / 2,
                            other->getWorldZF() - player->getWorldZF()};
    struct Case {
        int phase, wait;
        double share;  // of the way to the focused car
    };
    const Case cases[] = {{0, 200, 0.0}, {1, 500, 0.0},  {1, 250, 0.5}, {1, 0, 1.0}, {2, 400, 1.0},
                          {3, 800, 1.0}, {3, 200, 0.25}, {3, 0, 0.0},   {4, 0, 0.0}};
    for (const Case& c : cases) {
        SCOPED_TRACE("phase " + std::to_string(c.phase) + " at " + std::to_string(c.wait));
        Probe::focusPhase(scene) = c.phase;
        Probe::focusWait(scene) = c.wait;
        midp::array<int> eye(3), target(3);
        eye[0] = 11, eye[1] = 22, eye[2] = 33;
        target[2] = ONE;
        scene.updateCameraGetZoom(eye, target);
        EXPECT_EQ(eye[0], 11);
        EXPECT_EQ(eye[2], 33);
        const double chase[3] = {0, 0, 1};
        for (int i = 0; i < 3; ++i) {
            const double expected = (1 - c.share) * chase[i] + c.share * toFocus[i] / double(ONE);
            EXPECT_NEAR(target[i] / double(ONE), expected, 0.001) << "axis " << i;
        }
    }
}

// Inside the shot's along-track window the camera is anchored where the player was as the window
// opened and moves on at 2.5 units a second; outside it the camera follows the player.
TEST_F(CameraTest, AShotIsAnchoredToTheTrackInsideItsAlongTrackWindow) {
    FadeScene& scene = startedRace();
    const AnimationManager3D& table = engine().getAnimationManager3D();
    constexpr int SHOT = 26;  // the races' intro
    ASSERT_LT(SHOT, table.animationCount());
    int windowStart = -1, windowEnd = -1;
    for (int i = 0; i < table.m_windowStart[SHOT].length; ++i) {
        if (table.m_windowFlags[SHOT][i] & S::SHOT_WINDOW_ALONG_TRACK) {
            windowStart = table.m_windowStart[SHOT][i];
            windowEnd = table.m_windowEnd[SHOT][i];
        }
    }
    ASSERT_GE(windowStart, 0) << "the intro has an along-track window";

    scene.startCameraAnim(SHOT);
    EXPECT_EQ(Probe::overrideDistance(scene), -1);
    const int step = MathExt::Fmul(40 * 64, TrackObject::FROM_SLOW_SPEED);
    int expected = -1, inside = 0;
    while (shotPlaying(scene)) {
        scene.updateCameraAnim(40);
        if (!shotPlaying(scene)) break;
        const int frame = Probe::shot(scene).m_animTime / AnimationManager3D::FRAME_MS;
        if (frame < windowStart || frame > windowEnd) {
            expected = -1;
        } else if (expected == -1) {
            expected = scene.getPlayerCar()->getSplineDistance();
        } else {
            expected = scene.getTrackSpline()->normaliseDistance(expected + step);
        }
        ASSERT_EQ(Probe::overrideDistance(scene), expected) << "frame " << frame;
        inside += expected != -1 ? 1 : 0;
    }
    EXPECT_EQ(inside, windowEnd - windowStart + 1);
    EXPECT_EQ(Probe::overrideDistance(scene), -1) << "the shot ends outside its window";
}

// An anchored camera stands behind the track point it is anchored to, at the player's lateral
// place, wherever the player is.
TEST_F(CameraTest, AnAnchoredCameraStandsAtItsTrackPoint) {
    FadeScene& scene = startedRace();
    TrackObject* player = scene.getPlayerCar();
    Probe::playing(scene) = false;
    NonUniformSpline* spline = scene.getTrackSpline();
    midp::array<int> position(3), tangent(3), spare;
    for (int ahead : {0, 10, 25}) {
        SCOPED_TRACE(ahead);
        const int anchor = spline->normaliseDistance(player->getSplineDistance() + ahead * ONE);
        Probe::overrideDistance(scene) = anchor;
        Probe::cameraYaw(scene) = Probe::trackYaw(scene);
        scene.updateCamera(16);
        spline->getPositionAndTangent(anchor, position, tangent, spare);
        const double length = std::hypot(static_cast<double>(tangent[0]), static_cast<double>(tangent[2]));
        ASSERT_GT(length, 0.0);
        const double lateral = static_cast<double>(player->getLateralPosF()) / ONE;
        const double px = position[0] / double(ONE) - tangent[2] / length * lateral;
        const double pz = position[2] / double(ONE) + tangent[0] / length * lateral;
        const double ex = Probe::eye(scene)[0] / double(ONE), ez = Probe::eye(scene)[2] / double(ONE);
        // 0.72 behind the point at the standing field of view.
        EXPECT_NEAR(std::hypot(ex - px, ez - pz), 0.72, 0.02);
        EXPECT_NEAR(Probe::eye(scene)[1] / double(ONE), position[1] / double(ONE) + 0.32, 0.01);
    }
    Probe::overrideDistance(scene) = -1;
}

// How each shot ends: a blend of 250 or 750 ms back to the chase camera, or its last frame held;
// outside the racing state the state machine hears of the end once.
TEST_F(CameraTest, ShotsBlendBackOrHoldTheirLastFrame) {
    FadeScene& scene = startedRace();
    struct Case {
        int shot, state;
        int blend;  // ms; 0: no blend
        bool held, told;
        bool clearsRoad;
    };
    const Case cases[] = {
        {26, S::STATE_INTRO, 250, false, true, false}, {17, S::STATE_MAIN, 750, false, false, false},
        {27, S::STATE_INTRO, 250, false, true, false}, {23, S::STATE_WON, 0, true, true, true},
        {25, S::STATE_LOST, 0, true, true, true},      {33, S::STATE_WON, 0, true, true, true},
        {31, S::STATE_BUSTED, 0, true, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("shot " + std::to_string(c.shot));
        Access::state(scene) = c.state;
        scene.startCameraAnim(c.shot);
        EXPECT_TRUE(Probe::playing(scene));
        EXPECT_FALSE(scene.cameraAnimFinished()) << "nothing has ended yet";
        if (c.clearsRoad) {
            EXPECT_EQ(rival(scene), nullptr) << "only the player is left on the road";
        }
        runShotToItsEnd(scene);
        if (c.blend > 0) {
            EXPECT_EQ(Probe::blendTimer(scene), c.blend);
            // The blend runs out in 40 ms world-time steps; the shot ends with it.
            int elapsed = 0;
            while (Probe::playing(scene) && elapsed < 2000) {
                EXPECT_FALSE(scene.cameraAnimFinished());
                scene.updateCameraAnim(40);
                elapsed += 40;
            }
            EXPECT_EQ(elapsed, (c.blend + 39) / 40 * 40);
            EXPECT_EQ(Probe::overrideDistance(scene), -1) << "the chase camera follows the player again";
        }
        EXPECT_FALSE(Probe::playing(scene));
        EXPECT_EQ(Probe::held(scene), c.held);
        EXPECT_EQ(scene.cameraAnimFinished(), c.told);
        EXPECT_FALSE(scene.cameraAnimFinished()) << "told once";
    }
}

// A second collision while the camera shakes neither restarts nor strengthens the shake, which
// fades out within 0.5 s; then a new collision shakes again.
TEST_F(CameraTest, ShakeIsNotRestartedByASecondHit) {
    SceneGame& scene = makeFadeScene(Event::TYPE_CIRCUIT);
    engine().seedRandom(3);
    scene.startCollisionShake(ONE / 4);
    const int amplitude = Probe::shakeAmplitude(scene);
    EXPECT_EQ(amplitude, MathExt::Fmul(S::COLLISION_SHAKE_MAXRANGE, ONE / 4));
    EXPECT_EQ(Probe::shakeTimer(scene), S::COLLISION_SHAKE_TIME);
    scene.updateCollisionShake(100);
    const int timer = Probe::shakeTimer(scene);
    EXPECT_EQ(timer, S::COLLISION_SHAKE_TIME - 6400);

    scene.startCollisionShake(ONE);
    EXPECT_EQ(Probe::shakeTimer(scene), timer);
    EXPECT_EQ(Probe::shakeAmplitude(scene), amplitude);

    for (int t = 100; t < 500; t += 50) {
        scene.updateCollisionShake(50);
        for (int i = 0; i < 3; ++i) EXPECT_LE(std::abs(Probe::shake(scene)[i]), amplitude);
    }
    scene.updateCollisionShake(50);
    EXPECT_EQ(Probe::shakeTimer(scene), 0);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(Probe::shake(scene)[i], 0) << "the shake has faded out";

    scene.startCollisionShake(3 * ONE);
    EXPECT_EQ(Probe::shakeTimer(scene), S::COLLISION_SHAKE_TIME);
    EXPECT_EQ(Probe::shakeAmplitude(scene), S::COLLISION_SHAKE_MAXRANGE) << "strength is at most 1";
}

// The camera rolls with the tablet while racing, ramping in over about 1.46 s; with an external
// display attached it never rolls, and outside the race the ramp starts again from 0.
TEST_F(CameraTest, NoRollWithAnExternalDisplay) {
    namespace screen = platform::screen;
    FadeScene& scene = startedRace();
    midp::EAGLView* view = m3gtest::headlessView();
    ASSERT_NE(view, nullptr);
    // The y of the camera's right axis: 0 for an upright camera.
    const auto tilt = [&] {
        float m[16];
        Probe::camera(scene).get(m);
        return m[4];
    };
    scene.updateCamera(0);  // the race's start: no listener velocity at dt 0
    Probe::filteredRoll(scene) = 20.0f;
    Access::state(scene) = S::STATE_MAIN;

    struct Case {
        const char* what;
        bool hdmi;
        int frames;
        int ramp;
        float sinRoll;
    };
    const Case cases[] = {
        {"ramping in", false, 10, 10 * 16 * 45, 0.0f},
        {"ramped in", false, 100, ONE, static_cast<float>(std::sin(20.0 * 3.14159265358979 / 180.0))},
        {"external display", true, 100, 0, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        screen::test::setDisplays({{screen::SCREEN_DISPLAY_TYPE_INTERNAL, true, 1024, 600},
                                   {screen::SCREEN_DISPLAY_TYPE_HDMI, c.hdmi, 1920, 1080}});
        view->OnDisplayEvent();
        ASSERT_EQ(view->isHDMIAttached(), c.hdmi);
        Probe::rollRamp(scene) = 0;
        for (int i = 0; i < c.frames; ++i) scene.updateCamera(16);
        EXPECT_EQ(Probe::rollRamp(scene), c.ramp);
        if (c.ramp == ONE || c.ramp == 0) {
            EXPECT_NEAR(std::abs(tilt()), c.sinRoll, 0.02f);
        }
    }
    screen::test::setDisplays({{screen::SCREEN_DISPLAY_TYPE_INTERNAL, true, 1024, 600}});
    view->OnDisplayEvent();

    Access::state(scene) = S::STATE_WON;
    scene.updateCamera(16);
    EXPECT_EQ(Probe::rollRamp(scene), 0);
    EXPECT_NEAR(tilt(), 0.0f, 0.001f);
}

// The player's flip crash plays one of two crash sounds and its matching shot, and turns every
// race sound group but the collisions' down to 0.7.
TEST_F(CameraTest, DramaticCrashDimsEveryGroupButTheCollisions) {
    FadeScene& scene = startedRace();
    Access::state(scene) = S::STATE_MAIN;
    std::vector<std::string> dimmed;
    for (int g = 0; g < S::RACE_SOUND_GROUPS; ++g)
        if (g != S::MEDIA_GROUP_COLLISION) dimmed.push_back("group " + std::to_string(g) + " 70");
    bool seen[2] = {false, false};
    for (int seed = 1; seed <= 12; ++seed) {
        engine().seedRandom(seed);
        core.calls.clear();
        scene.startDramaticCrash();
        const size_t left = core.take("play 4 119 100").size(), right = core.take("play 4 118 100").size();
        ASSERT_EQ(left + right, 1u) << "one crash sound";
        EXPECT_EQ(Probe::shot(scene).m_range,
                  left ? S::SHOT_DRAMATIC_CRASH_LEFT : S::SHOT_DRAMATIC_CRASH_RIGHT);
        EXPECT_EQ(core.take("group "), dimmed);
        seen[left ? 0 : 1] = true;
    }
    EXPECT_TRUE(seen[0] && seen[1]) << "both crashes occur";
}

// Level of detail by the car's distance from the player: full within 2.0 behind and 8.0 ahead,
// 2 below 13.0, 3 beyond, 4 further behind; a running focus keeps every car in full detail.
TEST_F(CameraTest, LevelOfDetailByDistance) {
    FadeScene& scene = startedRace();
    const int slot = rivalSlot(scene);
    ASSERT_GE(slot, 0);
    TrackObject& car = *scene.getAllObjects()[slot];
    CarModel& model = *car.getCarModel();
    // The level from the parts it shows: the detailed and low bodies and the shadow.
    const auto lod = [&] {
        const bool low = model.getNode(CarModel::SLOT_BODY_LOW)->renderingEnabled;
        const bool high = model.getNode(CarModel::SLOT_BODY_HIGH)->renderingEnabled;
        const bool shadow = model.getNode(CarModel::SLOT_SHADOW)->renderingEnabled;
        if (high) return 0;
        if (!low) return 4;
        return shadow ? 2 : 3;
    };
    ASSERT_NE(model.getNode(CarModel::SLOT_BODY_LOW), nullptr);
    ASSERT_NE(model.getNode(CarModel::SLOT_BODY_HIGH), nullptr);
    ASSERT_NE(model.getNode(CarModel::SLOT_SHADOW), nullptr);

    struct Case {
        int distance;
        bool focus;
        int lod;
    };
    const Case cases[] = {
        {-2 * ONE, false, 0}, {-2 * ONE - 1, false, 4}, {-2 * ONE - 1, true, 0}, {-30 * ONE, false, 4},
        {0, false, 0},        {8 * ONE - 1, false, 0},  {8 * ONE, false, 2},     {13 * ONE - 1, false, 2},
        {13 * ONE, false, 3}, {30 * ONE, false, 3},     {30 * ONE, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.distance) + (c.focus ? " with a focus" : ""));
        TrackObjectTestAccess::distanceFromPlayerF(car) = c.distance;
        Access::focusActive(scene) = c.focus;
        scene.renderAICar(nullptr, slot);
        EXPECT_EQ(lod(), c.lod);
    }
    Access::focusActive(scene) = false;

    // The brake lights grow with the distance ahead: x 6 at 35.0.
    const auto scale = [&](int node) {
        float s[3];
        model.getNode(node)->getScale(s);
        return s[0];
    };
    ASSERT_NE(model.getNode(CarModel::SLOT_BRAKE_LIGHT), nullptr);
    TrackObjectTestAccess::distanceFromPlayerF(car) = 0;
    scene.renderAICar(nullptr, slot);
    const float brakeNear = scale(CarModel::SLOT_BRAKE_LIGHT);
    TrackObjectTestAccess::distanceFromPlayerF(car) = 35 * ONE;
    scene.renderAICar(nullptr, slot);
    EXPECT_NEAR(scale(CarModel::SLOT_BRAKE_LIGHT) / brakeNear, 6.0f, 0.05f);
}

// The fade of a shot's window runs from 255 to 0 over the window; a window that does not end
// after it starts fades nothing (and divides by nothing).
TEST(CameraFade, GreyOverTheWindow) {
    struct Case {
        int frame, start, end, grey;
    };
    const Case cases[] = {
        {10, 10, 20, 255}, {15, 10, 20, 128}, {20, 10, 20, 0},  {25, 10, 20, 0},
        {10, 10, 10, 0},   {12, 12, 9, 0},    {100, 97, 96, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SceneGame::shotFadeGrey(c.frame, c.start, c.end), c.grey)
            << c.frame << " in " << c.start << ".." << c.end;
    }
}

}  // namespace
