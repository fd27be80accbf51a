// The garage camera over a real front end: the move shape chosen by the two poses and its
// duration and path, immediate requests, the orbit and its phase, the display filter and the view
// it builds, fixed-point requests, and free look (entry, taps, drags, pinches, the way back and
// where a second finger may open it).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "m3g/Transform.h"
#include "tests/frontend/MenuFixture.h"
#include "tests/frontend/SceneMenuCameraProbe.h"
#include "track/CarModel.h"

namespace {

using Probe = SceneMenuTestAccess::Camera;

constexpr float UNIT = 65536.0f;
constexpr int FRAME = 33;

float f(int v) {
    return static_cast<float>(v) / UNIT;
}
float length3(float x, float y, float z) {
    return std::sqrt(x * x + y * y + z * z);
}
// The unit viewing direction of a pose.
void viewDirection(const int* pose, float* out) {
    const float d[3] = {f(pose[3] - pose[0]), f(pose[4] - pose[1]), f(pose[5] - pose[2])};
    const float n = length3(d[0], d[1], d[2]);
    for (int i = 0; i < 3; ++i) out[i] = d[i] / n;
}
bool isMove(int mode) {
    return mode == SceneMenu::CAMERA_MOVE_LINEAR || mode == SceneMenu::CAMERA_MOVE_AROUND ||
           mode == SceneMenu::CAMERA_MOVE_OVER;
}

class Camera : public MenuFixture {
protected:
    void SetUp() override {
        MenuFixture::SetUp();
        if (HasFatalFailure()) return;
        m = &startMenu(SceneMenu::STATE_MAIN_MENU);
    }
    const int* row(int point) { return SceneMenu::CARCAMERA_ANIMS[point]; }
    void copyCurrent(int* out) {
        for (int i = 0; i < 6; ++i) out[i] = Probe::current(*m)[i];
    }
    // Frames until the move is over (at most 200); the heights the eye passed through.
    void finishMove(float* minY = nullptr, float* maxY = nullptr, float* minAxis = nullptr) {
        for (int i = 0; i < 200 && isMove(Probe::mode(*m)); ++i) {
            m->updateCamera(FRAME);
            const midp::array<int>& c = Probe::current(*m);
            if (minY) *minY = std::min(*minY, f(c[1]));
            if (maxY) *maxY = std::max(*maxY, f(c[1]));
            if (minAxis) *minAxis = std::min(*minAxis, std::hypot(f(c[0]), f(c[2])));
        }
        ASSERT_FALSE(isMove(Probe::mode(*m)));
    }
    // A free-look frame after touches given straight to the scene (tap count as the press's extra).
    void press(int x, int y, int id, int taps = 1) { m->pointerPressed(x, y, id, taps); }
    void drag(int x, int y, int id) { m->pointerDragged(x, y, id); }
    void release(int x, int y, int id) { m->pointerReleased(x, y, id); }
    void enterFreeLookFrom(const int* pose) {
        Probe::place(*m, pose);
        Probe::enter(*m, SceneMenu::STATE_FREE_LOOK);
        m->cameraFreeLook();
    }

    SceneMenu* m = nullptr;
};

// The shape follows the two eyes: one side of the car -> straight; both eyes farther out than
// what they look at -> around; otherwise over. Each move ends on the target's eye looking the
// target's way, in the requested mode, and its path has the shape's character.
TEST_F(Camera, MoveShapeDurationAndPathFollowTheTwoPoses) {
    const int orbitFromPoint1[6] = {-74711, SceneMenu::ROTATE_FROM_HEIGHT_STANDARD, 0,
                                    0,      SceneMenu::ROTATE_AT_HEIGHT_STANDARD,   0};
    struct Case {
        const char* name;
        int from;  // fixed point placed at once
        int to;    // fixed point requested, or -1: the standard orbit
        int shape;
        int endMode;
        bool rises;  // over: the arc rises above both ends
    } cases[] = {
        {"both eyes left of the car", 9, 6, SceneMenu::CAMERA_MOVE_LINEAR, SceneMenu::CAMERA_FIXED, false},
        {"left eye to an orbit on the left", 1, -1, SceneMenu::CAMERA_MOVE_LINEAR, SceneMenu::CAMERA_ROTATING,
         false},
        {"left to the front, both out", 1, 3, SceneMenu::CAMERA_MOVE_AROUND, SceneMenu::CAMERA_FIXED, false},
        {"left to the right, looking out", 1, 2, SceneMenu::CAMERA_MOVE_OVER, SceneMenu::CAMERA_FIXED, true},
        {"right, looking out, to the left", 2, 1, SceneMenu::CAMERA_MOVE_OVER, SceneMenu::CAMERA_FIXED,
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m->cameraMoveToFixedPoint(c.from, true);
        const int* target = c.to >= 0 ? row(c.to) : orbitFromPoint1;
        if (c.to >= 0) {
            m->cameraMoveToFixedPoint(c.to, false);
        } else {
            m->cameraRotate(false, SceneMenu::ROTATE_FROM_HEIGHT_STANDARD,
                            SceneMenu::ROTATE_AT_HEIGHT_STANDARD, SceneMenu::CAMERA_RADIUS_DEFAULT);
        }
        ASSERT_EQ(Probe::mode(*m), c.shape);
        EXPECT_EQ(Probe::time(*m), 0);
        const int* s = row(c.from);
        const float travel = length3(f(target[0] - s[0]), f(target[1] - s[1]), f(target[2] - s[2]));
        const int duration = Probe::duration(*m);
        if (c.shape == SceneMenu::CAMERA_MOVE_LINEAR) {
            // At least 200 ms and the eye's travel; the turn adds at most half a turn's worth.
            EXPECT_GE(duration, std::max(200, static_cast<int>(travel * 200.0f)));
            EXPECT_LE(duration, static_cast<int>(3.1416f * 200.0f) + 1);
        } else if (c.shape == SceneMenu::CAMERA_MOVE_AROUND) {
            EXPECT_EQ(duration, 750);
        } else {
            EXPECT_NEAR(duration, travel * 500.0f, 2.0f);
        }

        float minY = 10.0f, maxY = -10.0f, minAxis = 10.0f;
        finishMove(&minY, &maxY, &minAxis);
        EXPECT_EQ(Probe::mode(*m), c.endMode);
        int end[6];
        copyCurrent(end);
        for (int i = 0; i < 3; ++i) EXPECT_NEAR(f(end[i]), f(target[i]), 0.005f) << "eye " << i;
        float want[3], got[3];
        viewDirection(target, want);
        viewDirection(end, got);
        for (int i = 0; i < 3; ++i) EXPECT_NEAR(got[i], want[i], 0.01f) << "view " << i;
        if (c.endMode == SceneMenu::CAMERA_ROTATING) {
            // The orbit then circles the car's axis at the requested heights.
            m->updateCamera(FRAME);
            EXPECT_EQ(Probe::current(*m)[1], target[1]);
            for (int i = 3; i < 6; ++i) EXPECT_EQ(Probe::current(*m)[i], target[i]) << "look-at " << i;
        }
        if (c.shape == SceneMenu::CAMERA_MOVE_AROUND) {
            // Around the car, never through it.
            EXPECT_GT(minAxis,
                      0.8f * std::min(std::hypot(f(s[0]), f(s[2])), std::hypot(f(target[0]), f(target[2]))));
        } else if (c.rises) {
            // Up and over: the arc rises above both ends.
            EXPECT_GT(maxY, std::max(f(s[1]), f(target[1])));
        }
    }
}

// A request with instant set places both poses at once; a request from an eye never placed (on
// the vertical axis) starts the orbit at azimuth pi, and the orbit turns 6/65536 rad per ms.
TEST_F(Camera, ImmediateRequestsPlaceAtOnceAndTheOrbitStartsAtPi) {
    m->cameraMoveToFixedPoint(4, true);
    EXPECT_EQ(Probe::mode(*m), SceneMenu::CAMERA_FIXED);
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(Probe::current(*m)[i], row(4)[i]);
        EXPECT_EQ(Probe::displayed(*m)[i], row(4)[i]);
    }
    EXPECT_FALSE(m->isCameraInterpolating());

    const int from = SceneMenu::ROTATE_FROM_HEIGHT_TUNERSHOP;
    const int at = SceneMenu::ROTATE_AT_HEIGHT_TUNERSHOP;
    m->cameraRotate(true, from, at, 0x10000);
    EXPECT_EQ(Probe::mode(*m), SceneMenu::CAMERA_ROTATING);
    const float placed[6] = {-1.0f, f(from), 0.0f, 0.0f, f(at), 0.0f};
    for (int i = 0; i < 6; ++i) {
        EXPECT_NEAR(f(Probe::current(*m)[i]), placed[i], 0.001f) << i;
        EXPECT_EQ(Probe::displayed(*m)[i], Probe::current(*m)[i]) << i;
    }
    m->updateCamera(5000);
    const float azimuth = 3.14159f + 6.0f * 5000.0f / UNIT;
    EXPECT_NEAR(f(Probe::current(*m)[0]), std::cos(azimuth), 0.002f);
    EXPECT_NEAR(f(Probe::current(*m)[2]), std::sin(azimuth), 0.002f);
    EXPECT_EQ(Probe::current(*m)[1], from);
    EXPECT_EQ(Probe::current(*m)[4], at);
    // Ten thousand full turns later (a full turn is 411774 / 6 ms) the orbit is where it was.
    int before[6];
    copyCurrent(before);
    m->updateCamera(68629 * 10000);
    m->updateCamera(68629 * 10000);
    for (int i = 0; i < 6; ++i) EXPECT_EQ(Probe::current(*m)[i], before[i]) << i;

    // A fresh camera (all zero) asked to orbit without instant moves to azimuth pi, then orbits.
    const int zero[6] = {0, 0, 0, 0, 0, 0};
    Probe::place(*m, zero);
    m->cameraRotate(false, SceneMenu::ROTATE_FROM_HEIGHT_STANDARD, SceneMenu::ROTATE_AT_HEIGHT_STANDARD,
                    0x10000);
    ASSERT_TRUE(isMove(Probe::mode(*m)));
    finishMove();
    EXPECT_EQ(Probe::mode(*m), SceneMenu::CAMERA_ROTATING);
    EXPECT_NEAR(f(Probe::current(*m)[0]), -1.0f, 0.005f);
    EXPECT_NEAR(f(Probe::current(*m)[2]), 0.0f, 0.005f);
}

// The same orbit asked for again while orbiting changes nothing, so the orbit keeps its phase;
// any other value starts a move.
TEST_F(Camera, RepeatedOrbitRequestKeepsItsPhase) {
    const int from = SceneMenu::ROTATE_FROM_HEIGHT_STANDARD;
    const int at = SceneMenu::ROTATE_AT_HEIGHT_STANDARD;
    const int radius = SceneMenu::CAMERA_RADIUS_DEFAULT;
    struct Case {
        const char* name;
        int from, at, radius;
        bool keeps;
    } cases[] = {
        {"same request", from, at, radius, true},
        {"other eye height", from + 1, at, radius, false},
        {"other look-at height", from, at + 1, radius, false},
        {"other radius", from, at, 0x10000, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m->cameraRotate(true, from, at, radius);
        for (int i = 0; i < 10; ++i) m->updateCamera(FRAME);
        int before[6];
        copyCurrent(before);
        m->cameraRotate(false, c.from, c.at, c.radius);
        if (!c.keeps) {
            EXPECT_TRUE(isMove(Probe::mode(*m)));
            continue;
        }
        EXPECT_EQ(Probe::mode(*m), SceneMenu::CAMERA_ROTATING);
        EXPECT_EQ(Probe::time(*m), 10 * FRAME);
        for (int i = 0; i < 6; ++i) EXPECT_EQ(Probe::current(*m)[i], before[i]);
        m->updateCamera(FRAME);
        const float azimuth = 3.14159f + 6.0f * 11.0f * FRAME / UNIT;
        EXPECT_NEAR(f(Probe::current(*m)[0]), f(radius) * std::cos(azimuth), 0.002f);
    }
}

// A fixed-point request toward the point a move already heads for does not restart the move; the
// same point asked for while the camera heads for an orbit does.
TEST_F(Camera, FixedPointRequestRestartsOnlyWhenHeadingElsewhere) {
    m->cameraMoveToFixedPoint(1, true);
    m->cameraMoveToFixedPoint(3, false);
    for (int i = 0; i < 5; ++i) m->updateCamera(FRAME);
    const int mode = Probe::mode(*m);
    m->cameraMoveToFixedPoint(3, false);
    EXPECT_EQ(Probe::mode(*m), mode);
    EXPECT_EQ(Probe::time(*m), 5 * FRAME);

    // Toward an orbit, point 3 still remembered: the request turns the camera back to point 3.
    m->cameraRotate(false, SceneMenu::ROTATE_FROM_HEIGHT_STANDARD, SceneMenu::ROTATE_AT_HEIGHT_STANDARD,
                    SceneMenu::CAMERA_RADIUS_DEFAULT);
    m->updateCamera(FRAME);
    ASSERT_EQ(Probe::nextMode(*m), SceneMenu::CAMERA_ROTATING);
    m->cameraMoveToFixedPoint(3, false);
    EXPECT_EQ(Probe::nextMode(*m), SceneMenu::CAMERA_FIXED);
    finishMove();
    EXPECT_EQ(Probe::mode(*m), SceneMenu::CAMERA_FIXED);
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(f(Probe::current(*m)[i]), f(row(3)[i]), 0.005f);

    // Out-of-table points are ignored.
    m->cameraMoveToFixedPoint(SceneMenu::CARCAMERA_POINT_COUNT, false);
    m->cameraMoveToFixedPoint(-1, true);
    EXPECT_EQ(Probe::fixedPoint(*m), 3);
}

// isCameraInterpolating: the move modes, and fixed mode until the display has caught up within
// 32; never while orbiting or in free look.
TEST_F(Camera, InterpolatingInEachMode) {
    m->cameraMoveToFixedPoint(1, true);
    EXPECT_FALSE(m->isCameraInterpolating()) << "fixed, arrived";
    m->cameraMoveToFixedPoint(3, false);
    EXPECT_TRUE(m->isCameraInterpolating()) << "moving";
    finishMove();
    for (int i = 0; i < 6; ++i) Probe::displayed(*m)[i] = Probe::current(*m)[i] + ((i & 1) ? 32 : -32);
    EXPECT_FALSE(m->isCameraInterpolating()) << "fixed, within 32";
    Probe::displayed(*m)[5] = Probe::current(*m)[5] + 33;
    EXPECT_TRUE(m->isCameraInterpolating()) << "fixed, 33 off";

    m->cameraRotate(true, SceneMenu::ROTATE_FROM_HEIGHT_STANDARD, SceneMenu::ROTATE_AT_HEIGHT_STANDARD,
                    0x10000);
    Probe::displayed(*m)[0] += 5000;
    EXPECT_FALSE(m->isCameraInterpolating()) << "orbit";
    Probe::enter(*m, SceneMenu::STATE_FREE_LOOK);
    m->cameraFreeLook();
    EXPECT_FALSE(m->isCameraInterpolating()) << "free look";
}

// The displayed pose closes on the computed one every frame, never passing it, and arrives; the
// view transform puts the camera at the displayed eye times 8 looking at its look-at point, and
// the reflection's copy matches.
TEST_F(Camera, DisplayFilterConvergesAndBuildsTheView) {
    m->cameraMoveToFixedPoint(1, true);
    for (int i = 0; i < 6; ++i) Probe::current(*m)[i] = row(9)[i];
    int frames = 0;
    for (; frames < 300 && m->isCameraInterpolating(); ++frames) {
        int before[6];
        for (int i = 0; i < 6; ++i) before[i] = Probe::displayed(*m)[i];
        m->updateCamera(FRAME);
        for (int i = 0; i < 6; ++i) {
            const long long gapBefore = static_cast<long long>(row(9)[i]) - before[i];
            const long long gapAfter = static_cast<long long>(row(9)[i]) - Probe::displayed(*m)[i];
            EXPECT_TRUE(gapAfter == 0 || (gapAfter > 0) == (gapBefore > 0)) << "passed the target, " << i;
            EXPECT_LE(std::llabs(gapAfter), std::llabs(gapBefore)) << i;
        }
    }
    EXPECT_LT(frames, 300);
    for (int i = 0; i < 100; ++i) m->updateCamera(FRAME);
    for (int i = 0; i < 6; ++i) EXPECT_EQ(Probe::displayed(*m)[i], row(9)[i]) << i;

    float origin[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    float forward[4] = {0.0f, 0.0f, -1.0f, 0.0f};
    Probe::view(*m).transform(origin, 4);
    Probe::view(*m).transform(forward, 4);
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(origin[i], 8.0f * f(row(9)[i]), 0.001f) << i;
    float want[3];
    viewDirection(row(9), want);
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(forward[i], want[i], 0.001f) << i;
    float view[16], hemisphere[16];
    Probe::view(*m).get(view);
    Probe::hemisphere(*m).get(hemisphere);
    for (int i = 0; i < 16; ++i) EXPECT_EQ(view[i], hemisphere[i]) << i;
}

// Fixed point 10 looks at the front wheel from an eye offset by the table's row: without a car in
// the garage at a point near the front left wheel; with one at its front-wheel locator (x 0.128,
// raised by 0.52 first).
TEST_F(Camera, WheelPointWithoutACarLooksNearTheFrontWheel) {
    const int* offset = row(SceneMenu::CARCAMERA_POINT_WHEEL);
    m->cameraMoveToFixedPoint(SceneMenu::CARCAMERA_POINT_WHEEL, true);
    const int fallback[3] = {-9830, 3276, 17039};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(Probe::current(*m)[3 + i], fallback[i]) << i;
        EXPECT_EQ(Probe::current(*m)[i], fallback[i] + offset[i]) << i;
    }
}

TEST_F(Camera, WheelPointFollowsTheCarsFrontWheel) {
    const int* offset = row(SceneMenu::CARCAMERA_POINT_WHEEL);
    SceneMenuGarage& garage = m->getGarage();
    garage.load();
    garage.loadCar(0);
    CarModel* car = garage.getCarModel();
    // The sample folder gives every car a model.
    ASSERT_NE(car, nullptr) << "the garage builds no car model";
    midp::array<int> wheel(3);
    ASSERT_TRUE(car->getLocatorTranslation(wheel, CarModel::ID_LOCATOR_FRONT_WHEELS));
    m->cameraMoveToFixedPoint(SceneMenu::CARCAMERA_POINT_WHEEL, true);
    const float lookAt[3] = {f(wheel[0]) * 0.128f, (f(wheel[1]) + 0.52f) * 0.128f, f(wheel[2]) * 0.128f};
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(f(Probe::current(*m)[3 + i]), lookAt[i], 0.0005f) << i;
        EXPECT_EQ(Probe::current(*m)[i], Probe::current(*m)[3 + i] + offset[i]) << i;
    }
}

// Free look starts from the current eye (yaw and pitch in degrees, distance; the distance target
// clamped to 0.6-0.95) and back returns to an equivalent request: the fixed point, or the last
// orbit's heights at radius 1.14. A move cut short returns to where it was going.
TEST_F(Camera, FreeLookStartsFromTheEyeAndBackReturns) {
    struct Case {
        const char* name;
        int point;  // fixed point placed at once, or -1: the tuner-shop orbit
        bool moving;
        int backTo;  // mode the move back ends in
    } cases[] = {
        {"from a fixed point", 7, false, SceneMenu::CAMERA_FIXED},
        {"from an orbit", -1, false, SceneMenu::CAMERA_ROTATING},
        {"from a move to a fixed point", 3, true, SceneMenu::CAMERA_FIXED},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.point < 0) {
            m->cameraRotate(true, SceneMenu::ROTATE_FROM_HEIGHT_TUNERSHOP,
                            SceneMenu::ROTATE_AT_HEIGHT_TUNERSHOP, 0x10000);
        } else if (c.moving) {
            m->cameraMoveToFixedPoint(1, true);
            m->cameraMoveToFixedPoint(c.point, false);
            m->updateCamera(FRAME);
        } else {
            m->cameraMoveToFixedPoint(c.point, true);
        }
        int eye[6];
        copyCurrent(eye);
        Probe::enter(*m, SceneMenu::STATE_CAREER_GARAGE, SceneMenu::PHASE_LEAVING, -1,
                     SceneMenu::STATE_FREE_LOOK);
        m->stateTransitionIn();  // the entry of free look
        ASSERT_EQ(m->getState(), SceneMenu::STATE_FREE_LOOK);
        EXPECT_EQ(Probe::mode(*m), SceneMenu::CAMERA_FREE_LOOK);
        const float x = f(eye[0]), y = f(eye[1]), z = f(eye[2]);
        // Fatan2 goes through an arc cosine, coarse close to an axis: within a degree.
        EXPECT_NEAR(f(Probe::start(*m)[0]), std::atan2(z, x) * 57.2958f, 1.0f);
        EXPECT_NEAR(f(Probe::start(*m)[1]), std::atan2(y, std::hypot(x, z)) * 57.2958f, 1.0f);
        EXPECT_NEAR(f(Probe::start(*m)[2]), length3(x, y, z), 0.001f);
        EXPECT_EQ(Probe::target(*m)[2],
                  std::clamp(Probe::start(*m)[2], SceneMenu::MIN_ZOOM, SceneMenu::MAX_ZOOM));
        m->updateFreeLook(FRAME);
        EXPECT_EQ(m->getPhase(), SceneMenu::PHASE_ACTIVE);
        for (int i = 0; i < 10; ++i) m->updateCamera(FRAME);

        m->processMenuBack();
        EXPECT_EQ(m->getNextState(), SceneMenu::STATE_CAREER_GARAGE);
        EXPECT_EQ(Probe::nextMode(*m), c.backTo);
        finishMove();
        EXPECT_EQ(Probe::mode(*m), c.backTo);
        if (c.backTo == SceneMenu::CAMERA_FIXED) {
            for (int i = 0; i < 3; ++i) EXPECT_NEAR(f(Probe::current(*m)[i]), f(row(c.point)[i]), 0.005f);
        } else {
            EXPECT_EQ(Probe::radius(*m), 0x123D7);
            EXPECT_EQ(Probe::fromHeight(*m), SceneMenu::ROTATE_FROM_HEIGHT_TUNERSHOP);
            EXPECT_EQ(Probe::atHeight(*m), SceneMenu::ROTATE_AT_HEIGHT_TUNERSHOP);
            EXPECT_NEAR(f(Probe::current(*m)[1]), f(SceneMenu::ROTATE_FROM_HEIGHT_TUNERSHOP), 0.001f);
        }
    }
}

// Free-look fingers through the scene's own touch handling: double taps alternate the nearest and
// farthest distance, fingers apart come closer and together go farther (within 0.6-0.95) without
// turning, drags set the yaw speed (within +-40) and the pitch (within 5-45 once dragged).
TEST_F(Camera, FreeLookTapsDragsAndPinches) {
    const int far[6] = {-60000, 10000, 0, 0, 9830, 0};  // pitch about 9.5 degrees, distance 0.92
    enterFreeLookFrom(far);
    midp::array<int>& t = Probe::target(*m);

    // Taps: a single tap changes nothing, double taps alternate.
    const int distance = t[2];
    press(300, 300, 0, 1);
    m->updateCamera(FRAME);
    release(300, 300, 0);
    m->updateCamera(FRAME);
    EXPECT_EQ(t[2], distance);
    const int expected[] = {SceneMenu::MIN_ZOOM, SceneMenu::MAX_ZOOM, SceneMenu::MIN_ZOOM};
    for (int want : expected) {
        press(300, 300, 0, 2);
        m->updateCamera(FRAME);
        EXPECT_EQ(t[2], want);
        release(300, 300, 0);
        m->updateCamera(FRAME);
    }

    // Pinch: fingers 10 px closer together in one 33 ms frame move the target 10 x 0.5 / 33
    // farther; further together up to the limit, apart down to the other; the first finger
    // moving with a pinch does not turn the camera.
    press(400, 300, 0);
    press(500, 300, 1);
    m->updateCamera(FRAME);
    const int near = t[2];
    ASSERT_EQ(near, SceneMenu::MIN_ZOOM);
    drag(490, 300, 1);
    m->updateCamera(FRAME);
    EXPECT_EQ(t[2], near + static_cast<int>(10.0f * 32768.0f / FRAME));
    EXPECT_EQ(Probe::yawSpeedTarget(*m), 0);
    drag(430, 300, 1);
    drag(410, 310, 0);
    m->updateCamera(FRAME);
    EXPECT_EQ(t[2], SceneMenu::MAX_ZOOM);
    EXPECT_EQ(Probe::yawSpeedTarget(*m), 0);
    drag(900, 310, 1);
    m->updateCamera(FRAME);
    EXPECT_EQ(t[2], SceneMenu::MIN_ZOOM);
    release(900, 310, 1);
    m->updateCamera(FRAME);

    // Drags of the first finger: yaw speed from x, pitch from y.
    const int pitch = t[1];
    drag(420, 310, 0);
    m->updateCamera(FRAME);
    EXPECT_EQ(Probe::yawSpeedTarget(*m), (10 << 16) * 24 / FRAME);
    EXPECT_EQ(t[1], pitch);
    drag(620, 310, 0);
    m->updateCamera(FRAME);
    EXPECT_EQ(Probe::yawSpeedTarget(*m), SceneMenu::MAX_VELOCITY);
    drag(620, 320, 0);
    m->updateCamera(FRAME);
    EXPECT_EQ(Probe::yawSpeedTarget(*m), 0);
    EXPECT_EQ(t[1], pitch + (10 << 16) * 4 / FRAME);
    drag(620, 2000, 0);
    m->updateCamera(FRAME);
    EXPECT_EQ(t[1], SceneMenu::MAX_PITCH);
    drag(620, -2000, 0);
    m->updateCamera(FRAME);
    EXPECT_EQ(t[1], SceneMenu::MIN_PITCH);
    release(620, -2000, 0);
    m->updateCamera(FRAME);
    EXPECT_EQ(Probe::yawSpeedTarget(*m), 0);

    // The camera follows: after a while the eye sits at the target distance and pitch.
    for (int i = 0; i < 300; ++i) m->updateCamera(FRAME);
    const midp::array<int>& c = Probe::current(*m);
    EXPECT_NEAR(length3(f(c[0]), f(c[1]), f(c[2])), f(SceneMenu::MIN_ZOOM), 0.002f);
    EXPECT_NEAR(std::atan2(f(c[1]), std::hypot(f(c[0]), f(c[2]))) * 57.2958f, 5.0f, 0.1f);
    EXPECT_NEAR(f(c[4]), 0.15f, 0.001f);
}

// A pitch outside 5-45 degrees stays until a vertical drag changes it; a horizontal drag keeps it.
TEST_F(Camera, FreeLookPitchOutsideItsLimitsStaysUntilDragged) {
    const int steep[6] = {30000, 60000, 0, 0, 0, 0};  // about 63 degrees
    enterFreeLookFrom(steep);
    const int pitch = Probe::target(*m)[1];
    ASSERT_GT(pitch, SceneMenu::MAX_PITCH);
    press(400, 300, 0);
    m->updateCamera(FRAME);
    drag(450, 300, 0);
    m->updateCamera(FRAME);
    EXPECT_EQ(Probe::target(*m)[1], pitch);
    drag(450, 301, 0);
    m->updateCamera(FRAME);
    EXPECT_EQ(Probe::target(*m)[1], SceneMenu::MAX_PITCH);
}

// A finger that left free look on the back key is never seen lifting; entering free look again
// counts fingers afresh, so the next double tap still zooms.
TEST_F(Camera, FreeLookCountsFingersAfreshOnEachEntry) {
    const int far[6] = {-60000, 10000, 0, 0, 9830, 0};
    enterFreeLookFrom(far);
    press(300, 300, 0, 1);
    m->updateCamera(FRAME);
    // Left without a release of finger 0 reaching the free-look fields.
    enterFreeLookFrom(far);
    ASSERT_GT(Probe::target(*m)[2], 50789);
    press(300, 300, 0, 2);
    m->updateCamera(FRAME);
    EXPECT_EQ(Probe::target(*m)[2], SceneMenu::MIN_ZOOM);
}

// A second finger may open free look in the menus over the garage while they are active; on the
// buy screens only over a car that is unlocked.
TEST_F(Camera, FreeLookOpensOnlyInTheGarageMenus) {
    const int open[] = {15, 16, 17, 24, 26, 27, 29, 30, 31, 32, 33, 34, 35, 36, 37};
    for (int state = 0; state < SceneMenu::STATE_COUNT; ++state) {
        const bool listed = std::find(std::begin(open), std::end(open), state) != std::end(open);
        for (int phase : {SceneMenu::PHASE_ENTERING, SceneMenu::PHASE_ACTIVE, SceneMenu::PHASE_LEAVING}) {
            Probe::enter(*m, state, phase);
            if (state == SceneMenu::STATE_BUY_CAR || state == SceneMenu::STATE_GARAGE_BUY_CAR) continue;
            EXPECT_EQ(m->isInFreeLookMenu(), listed && phase == SceneMenu::PHASE_ACTIVE)
                << "state " << state << " phase " << phase;
        }
    }
    int unlocked = -1, locked = -1;
    for (int car = 0; car < engine().getNumCars(); ++car) {
        (engine().isCarUnlocked(car) ? unlocked : locked) = car;
    }
    ASSERT_NE(unlocked, -1);
    ASSERT_NE(locked, -1);
    for (int state : {SceneMenu::STATE_BUY_CAR, SceneMenu::STATE_GARAGE_BUY_CAR}) {
        for (int car : {unlocked, locked}) {
            midp::array<short> list = AppEngine::menuMake(2);
            AppEngine::menuAppendItem(list, car);
            AppEngine::menuSetSelection(list, 0);
            Probe::setBuyList(*m, list);
            Probe::enter(*m, state, SceneMenu::PHASE_ACTIVE);
            EXPECT_EQ(m->isInFreeLookMenu(), car == unlocked) << "state " << state << " car " << car;
            Probe::enter(*m, state, SceneMenu::PHASE_ENTERING);
            EXPECT_FALSE(m->isInFreeLookMenu());
        }
        Probe::setBuyList(*m, midp::array<short>());
        Probe::enter(*m, state, SceneMenu::PHASE_ACTIVE);
        EXPECT_FALSE(m->isInFreeLookMenu()) << "empty list";
    }
}

}  // namespace
