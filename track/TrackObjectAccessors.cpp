// Road objects: the queries and small setters that compute something.
#include <algorithm>
#include <climits>
#include <cstdlib>

#include "engine/loop/AppEngine.h"
#include "framework/MathExt.h"
#include "track/CarModel.h"
#include "track/NonUniformSpline.h"
#include "track/TrackObject.h"

namespace {

// Angles are radians in 16.16 fixed point: 205887 / 65536 is about 3.1416.
constexpr int PI_F = 205887;
constexpr int HALF_PI_F = 102944;
constexpr int THREE_HALF_PI_F = 308831;
constexpr int SWERVE_MARGIN_F = 26214;  // 0.4 beside the obstacle

}  // namespace

bool TrackObject::isAnimatingRearSpinOutOrSlide() const {
    return isAnimatingCollision() && m_collisionAnim >= 2 && m_collisionAnim <= 4;
}

// Only a forward and a reverse car count as opposite; crossing and fixed-yaw objects do not.
// updateAvoidance relies on this to turn the target's speed negative, so 10.0 against 8.0 closes
// at 18.0.
bool TrackObject::isOppositeDirection(const TrackObject* a, const TrackObject* b) {
    return (a->m_direction == DIRECTION_FORWARD && b->m_direction == DIRECTION_REVERSE) ||
           (a->m_direction == DIRECTION_REVERSE && b->m_direction == DIRECTION_FORWARD);
}

int TrackObject::getRandomCivilianAppearance() {
    return CIVILIAN_CARS[AppEngine::getCanvas()->rand(0, 3)];
}

void TrackObject::setColliding(bool colliding) {
    if (colliding) {
        // Marks the start of a contact only: while m_wasColliding is set, a continuing contact
        // drops the flag but keeps FLAG_COLLIDING. This method reads m_wasColliding and does not
        // update it.
        m_wasColliding ? unsetFlags(FLAG_JUST_COLLIDED) : setFlags(FLAG_JUST_COLLIDED);
        setFlags(FLAG_COLLIDING);
    } else {
        unsetFlags(FLAG_COLLIDING | FLAG_JUST_COLLIDED);
    }
}

void TrackObject::startRecentering() {
    setFlags(FLAG_RECENTERING);
    m_collisionAnimTimeF = 0;
}

void TrackObject::resetWalls() {
    m_leftWallF = -DEFAULT_WALL_F;
    m_rightWallF = DEFAULT_WALL_F;
}

// The ragdoll yaw counts only while its flag is set, so a leftover value has no effect afterwards.
int TrackObject::getCollisionYawF() const {
    return getFlags(FLAG_RAGDOLL) ? m_collisionYawF + m_ragdollYawF : m_collisionYawF;
}

int TrackObject::getSteeringYawF() const {
    return m_objectType == TYPE_CIVILIAN_ONCOMING ? -m_steeringYawF : m_steeringYawF;
}

int TrackObject::getFacingRotation() const {
    switch (m_direction) {
        case DIRECTION_REVERSE:
            return PI_F;
        case DIRECTION_CROSS_90:
            return HALF_PI_F;
        case DIRECTION_CROSS_270:
            return THREE_HALF_PI_F;
        case DIRECTION_FIXED_YAW:
            return m_objectYaw;
        default:
            return 0;
    }
}

// A gear outside the array yields 0, so callers need no range check of their own.
int TrackObject::getGearMaxSpeed(int gear) const {
    return gear >= 0 && gear < m_gearMaxSpeeds.length ? m_gearMaxSpeeds[gear] : 0;
}

int TrackObject::getSpeedFactor(int speed) const {
    return MathExt::Fmul(speed, m_invTopSpeedF);
}

void TrackObject::resetPrevWorldPosF() {
    for (int i = 0; i < 3; ++i) m_prevWorldPosF[i] = m_worldPosF[i];
}

int TrackObject::getSplineDistance() const {
    return m_spline->getTrackingDistance(m_tracker);
}

void TrackObject::setSplineDistance(int distance) {
    m_spline->setTrackingDistance(m_tracker, distance);
}

// Position and target are set together; otherwise the lateral spring would pull the car back
// towards its old target.
void TrackObject::setLocation(int distance, int lateral) {
    setSplineDistance(distance);
    m_lateralPosF = m_lateralTargetF = lateral;
}

// updateAvoidance reads a positive result as the other object being ahead.
int TrackObject::getSplineDistanceTo(const TrackObject* other) const {
    return m_spline->getTrackingRelativeDistance(m_tracker, other->m_tracker);
}

int TrackObject::getSplineNode() const {
    return m_spline->getTrackingNode(m_tracker);
}

// Returns a signed corner rating, not a radius: 0 is a straight, and the sign picks the side of a
// rival's corner line.
int TrackObject::getSplineCurvature() const {
    return m_spline->getNodeCornerRating(getSplineNode());
}

int TrackObject::getSplineSection() const {
    return m_spline->getSectionAtNode(getSplineNode());
}

int TrackObject::getSplineNodeFlags() const {
    return m_spline->getNodeFlags(getSplineNode());
}

// One flag serves both slots, so it says only that at least one is filled. clearAllProximity
// empties both with it to keep them in step.
void TrackObject::setRacerProximity(TrackObject* other) {
    setFlags(FLAG_PROXIMITY);
    m_racerProximity = other;
}

void TrackObject::setCivilainProximity(TrackObject* other) {
    setFlags(FLAG_PROXIMITY);
    m_civilianProximity = other;
}

void TrackObject::clearAllProximity() {
    unsetFlags(FLAG_PROXIMITY);
    m_racerProximity = nullptr;
    m_civilianProximity = nullptr;
}

// With both slots filled the nearer object wins and a tie goes to the racer; with both empty the
// result is null, which callers must test.
TrackObject* TrackObject::getClosestProxTarget() const {
    if (m_racerProximity && m_civilianProximity)
        return worldDistTo(m_civilianProximity) < worldDistTo(m_racerProximity) ? m_civilianProximity
                                                                                : m_racerProximity;
    return m_racerProximity ? m_racerProximity : m_civilianProximity;
}

int TrackObject::worldDistTo(const TrackObject* other) const {
    // The squares in 64 bits: in 32 they overflow from about 181 units apart.
    const int dx = other->m_worldPosF[0] - m_worldPosF[0];
    const int dz = other->m_worldPosF[2] - m_worldPosF[2];
    return MathExt::Fmag2(dx, dz);
}

// The base radii are about 33.83, 17.83 and 9.83, tighter as the rating grows, then shifted by the
// car's lateral position. At lateral 1.0, rating 3 gives 8.83 and rating -3 gives 10.83. A
// straight or an unknown rating returns -1, which is a marker and not a radius.
int TrackObject::getRadiusFromCurvature(int rating) const {
    static constexpr int RADII[3] = {2217082, 1168507, 644218};
    const int r = std::abs(rating);
    if (r < 1 || r > 3) return -1;
    return RADII[r - 1] + (rating >= 0 ? -m_lateralPosF : m_lateralPosF);
}

int TrackObject::getAppearanceWidth() const {
    if (!m_carModel) return 0;
    // The comparison depends on the enum order: directions from DIRECTION_CROSS_90 upwards swap
    // the model's two sides.
    return m_direction >= DIRECTION_CROSS_90 ? m_carModel->getBoundingHeight()
                                             : m_carModel->getBoundingWidth();
}

int TrackObject::getAppearanceLength() const {
    if (!m_carModel) return 0;
    return m_direction >= DIRECTION_CROSS_90 ? m_carModel->getBoundingWidth()
                                             : m_carModel->getBoundingHeight();
}

namespace {

// Whether an absolute yaw turns the object across: pi/4..pi/2 or 5 pi/4..3 pi/2.
bool turnedAcross(int yaw) {
    const int a = std::abs(yaw);
    return (a >= 51473 && a <= 102943) || (a >= 257360 && a <= 308830);
}

}  // namespace

// The sides swap whole instead of blending with the angle. A car 1.0 wide and 2.0 long at a yaw of
// 1.0 counts as 2.0 wide; a crossing car, already swapped once, goes back to 1.0.
int TrackObject::getWidth() const {
    return turnedAcross(getCollisionYawF()) ? getAppearanceLength() : getAppearanceWidth();
}

int TrackObject::getLength() const {
    return turnedAcross(getCollisionYawF()) ? getAppearanceWidth() : getAppearanceLength();
}

int TrackObject::getRotatedLength() const {
    const int a = std::abs(getCollisionYawF());
    const int l = MathExt::Fmul(getAppearanceLength() / 2, MathExt::Fcos(a));
    const int w = MathExt::Fmul(getAppearanceWidth() / 2, MathExt::Fsin(a));
    return 2 * std::abs(l - w);
}

int TrackObject::getRotatedWidth() const {
    const int a = std::abs(getCollisionYawF());
    // Up to about 0.1 radians the full width is kept; beyond that the turned outline is cut to
    // 0.85. A 1.0 by 2.0 car at 0.5 radians gives about 1.84, reduced to 1.56.
    const int k = a < 6554 ? 1 << 16 : 55705;
    const int w = MathExt::Fmul(getAppearanceWidth() / 2, MathExt::Fcos(a));
    const int l = MathExt::Fmul(getAppearanceLength() / 2, MathExt::Fsin(a));
    return 2 * std::abs(MathExt::Fmul(w + l, k));
}

// Side 1 passes at the lower lateral position, side 2 at the higher, and any other value keeps the
// car where it is. For an obstacle at 0.2 that is 0.5 wide, side 1 gives -0.7 and side 2 gives
// 1.1, which updateAvoidance rejects as beyond 0.8.
int TrackObject::getLatPosForSwerve(const TrackObject* other, int side) const {
    if (side == 1) return other->m_lateralPosF - other->getWidth() - SWERVE_MARGIN_F;
    if (side == 2) return other->m_lateralPosF + other->getWidth() + SWERVE_MARGIN_F;
    return m_lateralPosF;
}

void TrackObject::inflictDamage(int damage) {
    // Health stops at 0: a wreck hit again neither shows less than nothing nor wraps around. The
    // loss is taken in 64 bits, as a tiny health value in the table scales damage far up.
    const long long loss = static_cast<long long>(damage) * m_healthMultiplierF >> 16;
    m_healthPercentageF = static_cast<int>(std::clamp<long long>(m_healthPercentageF - loss, 0, INT_MAX));
    // The model gets whole percent, capped at 100, while the stored health keeps its fraction and
    // may be higher. With 0.5 left the model already shows 0.
    if (m_carModel) m_carModel->setHealthLevel(std::min(m_healthPercentageF >> 16, 100));
}

void TrackObject::reset() {
    // Ending the blink before showing the object keeps an interrupted blink from leaving it
    // hidden.
    m_blinkTime = 0;
    setVisible(true);
    if (m_carModel) m_carModel->resetChassisYF();
}

void TrackObject::startAnimRig(int anim, int duration) {
    unsetFlags(FLAG_RIG_COLLISION | FLAG_CANNED_COLLISION | FLAG_COLLIDING | FLAG_BOOSTING | FLAG_BRAKING |
               FLAG_ACCELERATING);
    // The rig now plays something else: no collision animation is current any more.
    m_collisionAnim = -1;
    // Without a model the flags and the animation index are still reset; only the rig is not
    // started.
    if (m_carModel) m_carModel->animRigStart(anim, duration);
}
