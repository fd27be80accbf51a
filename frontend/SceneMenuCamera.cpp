// The garage camera: the orbit around the car, the fixed poses and the three shapes of a move
// between poses (straight, around the car, over it), free look driven by the player's fingers,
// and the display filter and view transform the car window is drawn with. All 16.16.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "engine/loop/AppEngine.h"
#include "framework/MathExt.h"
#include "frontend/SceneMenu.h"
#include "track/CarModel.h"

namespace {

constexpr int ONE = 0x10000;
constexpr int PI = 205887;
constexpr int TWO_PI = 411774;
// The orbit turns 6/65536 radian per ms: a full turn takes exactly this long.
constexpr int ORBIT_RATE = 6;
constexpr int ORBIT_TURN_MS = TWO_PI / ORBIT_RATE;
// An eye this close to the vertical axis (both x and z) was never placed: orbit from pi.
constexpr int AXIS_REACH = 16;
// The displayed pose follows the computed one by this rate per ms.
constexpr int DISPLAY_FILTER_RATE = 983;
// Camera units to the garage scene's (shift left 3: times 8).
constexpr int WORLD_SHIFT = 3;
// isCameraInterpolating: the displayed pose has arrived within this.
constexpr int DISPLAY_ARRIVED = 32;

// Move choice: an eye beyond these on one side of the car (|x| > 0.25, |z| > 0.5).
constexpr int SIDE_X = 16384;
constexpr int SIDE_Z = 32768;
// Move durations (ms per unit of eye travel or of turn angle, at least the linear minimum).
constexpr int LINEAR_MS_PER_UNIT = 200;
constexpr int LINEAR_MIN_MS = 200;
constexpr int OVER_MS_PER_UNIT = 500;
constexpr int AROUND_MS = 750;
// The over move's height arc: k1 = (40 a + 24 c - 19.2) / 15.
constexpr int OVER_ARC_BIAS = 1258240;
constexpr int OVER_ARC_DIVISOR = 983040;
// The around move bulges out to this radius when both eyes are closer.
constexpr int AROUND_MIN_RADIUS = 32768;

// The wheel pose: locator of the front wheels scaled to camera units (x 0.128), its height raised
// by 5.2 x 0.1 first; without the locator a point near the front left wheel.
constexpr int WHEEL_SCALE = 8388;
constexpr int WHEEL_RAISE = 340787;
constexpr int WHEEL_RAISE_SCALE = 6553;
constexpr int WHEEL_FALLBACK[3] = {-9830, 3276, 17039};

// Free look.
constexpr int FREE_LOOK_LOOK_AT[3] = {0, 9830, 0};
constexpr int DOUBLE_TAP_NEAR_ABOVE = 50789;  // a double tap above this goes near, else far
constexpr int YAW_SPEED_RATE = 163;
constexpr int PITCH_RATE = 9830;
constexpr int DISTANCE_RATE = 98;
constexpr int LOOK_AT_RATE = 98;
constexpr int YAW_PER_PIXEL = 24;
constexpr int PITCH_PER_PIXEL = 4;
constexpr float PINCH_PER_PIXEL = 32768.0f;

// A value between start and target: a weights the target, b the start.
int blend(int target, int start, int a, int b) {
    return MathExt::Fmul(target, a) + MathExt::Fmul(start, b);
}

}  // namespace

// ---- the frame

void SceneMenu::updateCamera(int dt) {
    // A camera left fixed for weeks stops counting rather than wrapping.
    m_cameraTime = MathExt::saturate(static_cast<int64_t>(m_cameraTime) + dt);
    switch (m_cameraMode) {
        case CAMERA_ROTATING:
            updateCameraRotating();
            break;
        case CAMERA_FREE_LOOK:
            if (dt != 0) updateCameraFreeLookInput(dt);
            updateCameraFreeLook(dt);
            break;
        case CAMERA_MOVE_LINEAR:
        case CAMERA_MOVE_AROUND:
        case CAMERA_MOVE_OVER:
            updateCameraInterpolating();
            break;
        default:
            break;
    }
    for (int i = 0; i < 6; ++i)
        m_cameraDisplayed[i] =
            MathExt::interpFilter(m_cameraDisplayed[i], m_cameraCurrent[i], dt, DISPLAY_FILTER_RATE);
    const midp::array<int>& d = m_cameraDisplayed;
    AppEngine::helperCreateLookAtTransform(&m_carCameraTransform, d[0] << WORLD_SHIFT, d[1] << WORLD_SHIFT,
                                           d[2] << WORLD_SHIFT, d[3] << WORLD_SHIFT, d[4] << WORLD_SHIFT,
                                           d[5] << WORLD_SHIFT);
    m_hemisphereTransform.set(&m_carCameraTransform);
}

bool SceneMenu::isCameraInterpolating() const {
    if (isCameraMoveMode(m_cameraMode)) return true;
    if (m_cameraMode != CAMERA_FIXED) return false;
    for (int i = 0; i < 6; ++i) {
        if (std::abs(static_cast<int64_t>(m_cameraDisplayed[i]) - m_cameraCurrent[i]) > DISPLAY_ARRIVED)
            return true;
    }
    return false;
}

// ---- orbit

void SceneMenu::cameraRotate(bool instant, int fromHeight, int atHeight, int radius) {
    if (m_cameraMode == CAMERA_ROTATING && fromHeight == m_rotateFromHeight && atHeight == m_rotateAtHeight &&
        radius == m_cameraRadius)
        return;
    m_rotateFromHeight = fromHeight;
    m_rotateAtHeight = atHeight;
    m_cameraRadius = radius;
    const bool onAxis =
        std::abs(m_cameraCurrent[0]) <= AXIS_REACH && std::abs(m_cameraCurrent[2]) <= AXIS_REACH;
    m_cameraAzimuth = instant || onAxis ? PI : MathExt::Fatan2(m_cameraCurrent[2], m_cameraCurrent[0]);
    midp::array<int>& pose = instant ? m_cameraCurrent : m_cameraTarget;
    if (!instant) {
        for (int i = 0; i < 6; ++i) m_cameraStart[i] = m_cameraCurrent[i];
    }
    calculateRotationPositionFromAzimuth(pose, m_cameraAzimuth, radius);
    pose[1] = fromHeight;
    pose[3] = 0;
    pose[4] = atHeight;
    pose[5] = 0;
    if (instant) {
        for (int i = 0; i < 6; ++i) m_cameraDisplayed[i] = m_cameraCurrent[i];
        m_cameraMode = CAMERA_ROTATING;
        m_cameraTime = 0;
        updateCamera(0);
    } else {
        m_cameraNextMode = CAMERA_ROTATING;
        initInterpolation();
    }
}

void SceneMenu::updateCameraRotating() {
    // A full turn is a whole number of ms: folding it away keeps the angle and the clock bounded.
    if (m_cameraTime >= ORBIT_TURN_MS) m_cameraTime %= ORBIT_TURN_MS;
    calculateRotationPositionFromAzimuth(m_cameraCurrent, m_cameraAzimuth + ORBIT_RATE * m_cameraTime,
                                         m_cameraRadius);
    // The heights and the look-at point are the request's, also after a move that ended here.
    m_cameraCurrent[1] = m_rotateFromHeight;
    m_cameraCurrent[3] = 0;
    m_cameraCurrent[4] = m_rotateAtHeight;
    m_cameraCurrent[5] = 0;
}

void SceneMenu::calculateRotationPositionFromAzimuth(midp::array<int>& pose, int azimuth, int radius) {
    pose[0] = MathExt::Fmul(radius, MathExt::Fcos(azimuth));
    pose[2] = MathExt::Fmul(radius, MathExt::Fsin(azimuth));
}

// ---- fixed points

void SceneMenu::fixedPointPose(int point, int* out) const {
    const int* row = CARCAMERA_ANIMS[point];
    if (point != CARCAMERA_POINT_WHEEL) {
        std::copy(row, row + 6, out);
        return;
    }
    int wheel[3] = {WHEEL_FALLBACK[0], WHEEL_FALLBACK[1], WHEEL_FALLBACK[2]};
    if (CarModel* car = m_garage.getCarModel()) {
        midp::array<int> locator(3);
        if (car->getLocatorTranslation(locator, CarModel::ID_LOCATOR_FRONT_WHEELS)) {
            wheel[0] = MathExt::Fmul(locator[0], WHEEL_SCALE);
            wheel[1] = MathExt::Fmul(locator[1] + MathExt::Fmul(WHEEL_RAISE, WHEEL_RAISE_SCALE), WHEEL_SCALE);
            wheel[2] = MathExt::Fmul(locator[2], WHEEL_SCALE);
        }
    }
    for (int i = 0; i < 3; ++i) {
        out[i] = wheel[i] + row[i];
        out[3 + i] = wheel[i];
    }
}

void SceneMenu::cameraMoveToFixedPoint(int point, bool instant) {
    if (point < 0 || point >= CARCAMERA_POINT_COUNT) return;
    int pose[6];
    fixedPointPose(point, pose);
    if (instant) {
        for (int i = 0; i < 6; ++i) m_cameraCurrent[i] = m_cameraDisplayed[i] = pose[i];
        m_cameraMode = CAMERA_FIXED;
        m_cameraTime = 0;
    } else {
        // Already heading for this point: a move that ends there, or the display catching up.
        const bool headingThere = point == m_cameraFixedPoint && isCameraInterpolating() &&
                                  (m_cameraMode == CAMERA_FIXED || m_cameraNextMode == CAMERA_FIXED);
        if (!headingThere) {
            for (int i = 0; i < 6; ++i) {
                m_cameraStart[i] = m_cameraCurrent[i];
                m_cameraTarget[i] = pose[i];
            }
            m_cameraNextMode = CAMERA_FIXED;
            initInterpolation();
        }
    }
    m_cameraFixedPoint = point;
}

// ---- moves

void SceneMenu::initInterpolation() {
    const midp::array<int>& s = m_cameraStart;
    const midp::array<int>& t = m_cameraTarget;
    const bool sameSide = (s[0] < -SIDE_X && t[0] < -SIDE_X) || (s[0] > SIDE_X && t[0] > SIDE_X) ||
                          (s[2] < -SIDE_Z && t[2] < -SIDE_Z) || (s[2] > SIDE_Z && t[2] > SIDE_Z);
    if (sameSide) {
        initInterpolationLinear();
    } else if (MathExt::Fmag3(s[0], s[1], s[2]) > MathExt::Fmag3(s[3], s[4], s[5]) &&
               MathExt::Fmag3(t[0], t[1], t[2]) > MathExt::Fmag3(t[3], t[4], t[5])) {
        initInterpolationAround();
    } else {
        initInterpolationOver();
    }
    m_cameraTime = 0;
}

void SceneMenu::convertLookAtToAngles(midp::array<int>& pose) {
    const int dx = pose[3] - pose[0];
    const int dy = pose[4] - pose[1];
    const int dz = pose[5] - pose[2];
    pose[3] = MathExt::Fatan2(dz, dx);
    pose[4] = MathExt::Fatan2(dy, MathExt::Fmag2(dx, dz));
}

void SceneMenu::convertLookFromToAngles(midp::array<int>& pose) {
    const int x = pose[0];
    const int y = pose[1];
    const int z = pose[2];
    pose[0] = MathExt::Fatan2(z, x);
    pose[1] = MathExt::Fatan2(y, MathExt::Fmag2(x, z));
}

void SceneMenu::fixupRadAngles(int& a, int& b) {
    if (b > a + PI) {
        a += TWO_PI;
    } else if (a > b + PI) {
        b += TWO_PI;
    }
}

namespace {

int eyeDistance(const midp::array<int>& s, const midp::array<int>& t) {
    return MathExt::Fmag3(t[0] - s[0], t[1] - s[1], t[2] - s[2]);
}

// value (16.16) times a whole number, in whole units.
int scaledMs(int value, int perUnit) {
    return MathExt::saturate((static_cast<int64_t>(value) * perUnit) >> 16);
}

}  // namespace

void SceneMenu::initInterpolationLinear() {
    midp::array<int>& s = m_cameraStart;
    midp::array<int>& t = m_cameraTarget;
    const int viewS[3] = {s[3] - s[0], s[4] - s[1], s[5] - s[2]};
    const int viewT[3] = {t[3] - t[0], t[4] - t[1], t[5] - t[2]};
    convertLookAtToAngles(s);
    convertLookAtToAngles(t);
    fixupRadAngles(s[3], t[3]);
    const int travel = scaledMs(eyeDistance(s, t), LINEAR_MS_PER_UNIT);
    const int turn = scaledMs(MathExt::angleBetweenVectors3D(viewS, viewT), LINEAR_MS_PER_UNIT);
    m_cameraDuration = std::max({travel, turn, LINEAR_MIN_MS});
    m_cameraMode = CAMERA_MOVE_LINEAR;
    m_cameraTime = 0;
}

void SceneMenu::initInterpolationOver() {
    midp::array<int>& s = m_cameraStart;
    midp::array<int>& t = m_cameraTarget;
    convertLookAtToAngles(s);
    convertLookAtToAngles(t);
    fixupRadAngles(s[3], t[3]);
    const int64_t a = s[1];
    const int64_t c = t[1];
    m_cameraCurveA = MathExt::Fdiv(MathExt::saturate(40 * a + 24 * c - OVER_ARC_BIAS), OVER_ARC_DIVISOR);
    m_cameraCurveB = MathExt::saturate(c - m_cameraCurveA - a);
    m_cameraDuration = scaledMs(eyeDistance(s, t), OVER_MS_PER_UNIT);
    m_cameraMode = CAMERA_MOVE_OVER;
    m_cameraTime = 0;
}

void SceneMenu::initInterpolationAround() {
    midp::array<int>& s = m_cameraStart;
    midp::array<int>& t = m_cameraTarget;
    const int ra = MathExt::Fmag3(s[0], s[1], s[2]);
    const int rb = MathExt::Fmag3(t[0], t[1], t[2]);
    convertLookFromToAngles(s);
    convertLookFromToAngles(t);
    fixupRadAngles(s[0], t[0]);
    if (ra < AROUND_MIN_RADIUS && rb < AROUND_MIN_RADIUS) {
        // Both eyes close to the car: the radius bulges out to about 0.5 on the way.
        const int g = MathExt::Fdiv(AROUND_MIN_RADIUS - ra, ONE - ra - rb);
        m_cameraCurveA =
            MathExt::Fdiv(AROUND_MIN_RADIUS - MathExt::Fmul(rb, g) - ra, MathExt::Fmul(g, g - ONE));
        m_cameraCurveB = rb - m_cameraCurveA - ra;
    } else {
        m_cameraCurveA = 0;
        m_cameraCurveB = rb - ra;
    }
    s[2] = ra;
    t[2] = rb;
    m_cameraDuration = AROUND_MS;
    m_cameraMode = CAMERA_MOVE_AROUND;
    m_cameraTime = 0;
}

void SceneMenu::updateCameraInterpolating() {
    const bool done = m_cameraTime >= m_cameraDuration;
    const int a = done ? ONE : MathExt::smoothstepF(0, m_cameraDuration, m_cameraTime);
    const int b = ONE - a;
    switch (m_cameraMode) {
        case CAMERA_MOVE_LINEAR:
            updateCameraInterpolatingLinear(a, b);
            break;
        case CAMERA_MOVE_AROUND:
            updateCameraInterpolatingAround(a, b);
            break;
        default:
            updateCameraInterpolatingOver(a, b);
            break;
    }
    if (done) {
        m_cameraMode = m_cameraNextMode;
        m_cameraTime = 0;
    }
}

namespace {

// look-at = eye + length x (cos pitch cos yaw, sin pitch, cos pitch sin yaw).
void lookAlong(midp::array<int>& pose, int yaw, int pitch, int length) {
    const int cp = MathExt::Fcos(pitch);
    pose[3] = pose[0] + MathExt::Fmul(length, MathExt::Fmul(cp, MathExt::Fcos(yaw)));
    pose[4] = pose[1] + MathExt::Fmul(length, MathExt::Fsin(pitch));
    pose[5] = pose[2] + MathExt::Fmul(length, MathExt::Fmul(cp, MathExt::Fsin(yaw)));
}

}  // namespace

void SceneMenu::updateCameraInterpolatingLinear(int a, int b) {
    const midp::array<int>& s = m_cameraStart;
    const midp::array<int>& t = m_cameraTarget;
    for (int i = 0; i < 3; ++i) m_cameraCurrent[i] = blend(t[i], s[i], a, b);
    lookAlong(m_cameraCurrent, blend(t[3], s[3], a, b), blend(t[4], s[4], a, b), m_cameraRadius);
}

void SceneMenu::updateCameraInterpolatingOver(int a, int b) {
    const midp::array<int>& s = m_cameraStart;
    const midp::array<int>& t = m_cameraTarget;
    m_cameraCurrent[0] = blend(t[0], s[0], a, b);
    m_cameraCurrent[2] = blend(t[2], s[2], a, b);
    m_cameraCurrent[1] = MathExt::Fmul(MathExt::Fmul(m_cameraCurveA, a) + m_cameraCurveB, a) + s[1];
    lookAlong(m_cameraCurrent, blend(t[3], s[3], a, b), blend(t[4], s[4], a, b), ONE);
}

void SceneMenu::updateCameraInterpolatingAround(int a, int b) {
    const midp::array<int>& s = m_cameraStart;
    const midp::array<int>& t = m_cameraTarget;
    const int azimuth = blend(t[0], s[0], a, b);
    const int elevation = blend(t[1], s[1], a, b);
    const int radius = MathExt::Fmul(MathExt::Fmul(m_cameraCurveA, a) + m_cameraCurveB, a) + s[2];
    const int ce = MathExt::Fcos(elevation);
    m_cameraCurrent[0] = MathExt::Fmul(radius, MathExt::Fmul(ce, MathExt::Fcos(azimuth)));
    m_cameraCurrent[1] = MathExt::Fmul(radius, MathExt::Fsin(elevation));
    m_cameraCurrent[2] = MathExt::Fmul(radius, MathExt::Fmul(ce, MathExt::Fsin(azimuth)));
    for (int i = 3; i < 6; ++i) m_cameraCurrent[i] = blend(t[i], s[i], a, b);
}

// ---- free look

void SceneMenu::cameraFreeLook() {
    // A move interrupted by free look is remembered by where it was going.
    if (!isCameraMoveMode(m_cameraMode) && m_cameraMode != CAMERA_FREE_LOOK) m_cameraNextMode = m_cameraMode;
    m_cameraMode = CAMERA_FREE_LOOK;
    m_cameraTime = 0;
    m_freeLookYawSpeed = 0;
    m_freeLookYawSpeedTarget = 0;
    // The fingers count from their first press in free look (a finger that left it on the back
    // key was never seen lifting).
    m_freeLookTouch1Down = m_freeLookTouch1WasDown = false;
    m_freeLookTouch2Down = m_freeLookTouch2WasDown = false;
    const int x = m_cameraCurrent[0];
    const int y = m_cameraCurrent[1];
    const int z = m_cameraCurrent[2];
    const int yaw = MathExt::radiansToDegreesF(MathExt::Fatan2(z, x));
    const int pitch = MathExt::radiansToDegreesF(MathExt::Fatan2(y, MathExt::Fmag2(x, z)));
    const int distance = MathExt::Fmag3(x, y, z);
    m_cameraStart[0] = m_cameraTarget[0] = yaw;
    m_cameraStart[1] = m_cameraTarget[1] = pitch;
    m_cameraStart[2] = distance;
    m_cameraTarget[2] = std::clamp(distance, MIN_ZOOM, MAX_ZOOM);
    for (int i = 0; i < 3; ++i) m_cameraTarget[3 + i] = FREE_LOOK_LOOK_AT[i];
}

float SceneMenu::freeLookFingerDistance() const {
    const int64_t dx = static_cast<int64_t>(m_freeLookTouch2X) - m_freeLookTouch1X;
    const int64_t dy = static_cast<int64_t>(m_freeLookTouch2Y) - m_freeLookTouch1Y;
    return static_cast<float>(std::sqrt(static_cast<double>(dx * dx + dy * dy)));
}

void SceneMenu::updateCameraFreeLookInput(int dt) {
    midp::array<int>& t = m_cameraTarget;
    const int pitchBefore = t[1];
    const int distanceBefore = t[2];
    if (m_freeLookTouch1Down != m_freeLookTouch1WasDown) {
        m_freeLookRefX = m_freeLookTouch1X;
        m_freeLookRefY = m_freeLookTouch1Y;
        m_freeLookTouch1WasDown = m_freeLookTouch1Down;
        // A double tap jumps between the nearest and the farthest distance.
        if (m_freeLookTouch1Down && m_freeLookTaps > 1)
            t[2] = t[2] > DOUBLE_TAP_NEAR_ABOVE ? MIN_ZOOM : MAX_ZOOM;
    }
    if (m_freeLookTouch2Down != m_freeLookTouch2WasDown) {
        m_freeLookPinch = freeLookFingerDistance();
        m_freeLookTouch2WasDown = m_freeLookTouch2Down;
    }
    if (m_freeLookTouch1Down) {
        if (m_freeLookTouch2Down) {
            // Fingers apart bring the camera closer; a pinch does not turn it.
            const float pinch = freeLookFingerDistance();
            const float step =
                std::clamp((m_freeLookPinch - pinch) * PINCH_PER_PIXEL / static_cast<float>(dt),
                           -static_cast<float>(MAX_ZOOM), static_cast<float>(MAX_ZOOM));
            t[2] += static_cast<int>(step);
            m_freeLookPinch = pinch;
            m_freeLookRefX = m_freeLookTouch1X;
            m_freeLookRefY = m_freeLookTouch1Y;
        }
        const int64_t dx = static_cast<int64_t>(m_freeLookTouch1X) - m_freeLookRefX;
        const int64_t dy = static_cast<int64_t>(m_freeLookTouch1Y) - m_freeLookRefY;
        m_freeLookYawSpeedTarget = MathExt::saturate(dx * ONE * YAW_PER_PIXEL / dt);
        t[1] = MathExt::saturate(t[1] +
                                 std::clamp<int64_t>(dy * ONE * PITCH_PER_PIXEL / dt, INT32_MIN, INT32_MAX));
        if (!m_freeLookTouch2Down) {
            m_freeLookRefX = m_freeLookTouch1X;
            m_freeLookRefY = m_freeLookTouch1Y;
        }
    } else {
        m_freeLookYawSpeedTarget = 0;
    }
    m_freeLookYawSpeedTarget = std::clamp(m_freeLookYawSpeedTarget, -MAX_VELOCITY, MAX_VELOCITY);
    // Limits hold once the player moves a value: a pitch outside them stays until dragged.
    if (t[1] != pitchBefore) t[1] = std::clamp(t[1], MIN_PITCH, MAX_PITCH);
    if (t[2] != distanceBefore) t[2] = std::clamp(t[2], MIN_ZOOM, MAX_ZOOM);
}

void SceneMenu::updateCameraFreeLook(int dt) {
    midp::array<int>& s = m_cameraStart;
    const midp::array<int>& t = m_cameraTarget;
    if (m_freeLookYawSpeed != m_freeLookYawSpeedTarget)
        m_freeLookYawSpeed =
            MathExt::interpFilter(m_freeLookYawSpeed, m_freeLookYawSpeedTarget, dt, YAW_SPEED_RATE);
    if (s[1] != t[1]) s[1] = MathExt::interpFilter(s[1], t[1], dt, PITCH_RATE);
    if (s[2] != t[2]) s[2] = MathExt::interpFilter(s[2], t[2], dt, DISTANCE_RATE);
    // The yaw speed times the frame, scaled by degrees-to-radians, turns the yaw in degrees.
    const int turn =
        MathExt::degreesToRadiansF(MathExt::saturate(static_cast<int64_t>(m_freeLookYawSpeed) * dt));
    s[0] = MathExt::normaliseAngleDegreesF(MathExt::saturate(static_cast<int64_t>(s[0]) + turn));
    for (int i = 3; i < 6; ++i)
        m_cameraCurrent[i] = MathExt::interpFilter(m_cameraCurrent[i], t[i], dt, LOOK_AT_RATE);
    const int yaw = MathExt::degreesToRadiansF(s[0]);
    const int pitch = MathExt::degreesToRadiansF(s[1]);
    const int cp = MathExt::Fcos(pitch);
    m_cameraCurrent[0] = MathExt::Fmul(s[2], MathExt::Fmul(cp, MathExt::Fcos(yaw)));
    m_cameraCurrent[1] = MathExt::Fmul(s[2], MathExt::Fsin(pitch));
    m_cameraCurrent[2] = MathExt::Fmul(s[2], MathExt::Fmul(cp, MathExt::Fsin(yaw)));
}

void SceneMenu::updateFreeLook(int dt) {
    if (m_statePhase == PHASE_ENTERING) {
        stateActive();
    } else if (m_statePhase == PHASE_ACTIVE) {
        if (m_garage.isLoaded()) updateCarSelect(dt);
    } else if (m_statePhase == PHASE_LEAVING) {
        stateTransitionIn();
    }
}

// ---- where free look opens

bool SceneMenu::isInFreeLookMenu() const {
    if (m_statePhase != PHASE_ACTIVE) return false;
    switch (m_state) {
        case STATE_MAIN_MENU:
        case STATE_OPTIONS:
        case STATE_OPTIONS_SOUND:
        case STATE_CAREER_GARAGE:
        case STATE_SELL_CAR:
        case STATE_CAR_SELECT:
            return true;
        case STATE_BUY_CAR:
        case STATE_GARAGE_BUY_CAR: {
            // Only a car the player could buy is looked at closely.
            const int car = selectedItemOf(m_buyCarMenu);
            return car >= 0 && car < m_engine->getNumCars() && m_engine->isCarUnlocked(car);
        }
        default:
            return m_state >= STATE_TUNER_SHOP && m_state <= STATE_WHEELS;
    }
}
