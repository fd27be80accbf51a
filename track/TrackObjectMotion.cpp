// Road objects: motion along the spline.
#include <algorithm>
#include <cstdlib>

#include "framework/MathExt.h"
#include "track/NonUniformSpline.h"
#include "track/RaceScene.h"
#include "track/TrackObject.h"

namespace {

// Moves a road object in track coordinates, a distance along the spline and a lateral offset from
// it, and derives its world position. updateSpline advances the tracker, then refreshes lighting
// and position from it, while updateLateralPosition changes the offset by walls, a spring,
// collision push and corner force. They share m_lateralPosF, which also affects the speed along
// the spline. Values are 16.16, and dt << 6 turns milliseconds into approximate seconds: 1000
// becomes 0.977.
constexpr int FAR_OFF_TRACK_F = 115998;  // the player car's hard limit, 1.77
constexpr int LATERAL_SPRING_F = 2 << 16;
constexpr int LATERAL_DAMPING_F = 85197;           // 1.3
constexpr int SLOWEST_SPEED_LATCHANGE = 40960;     // 0.625
constexpr int FASTEST_SPEED_LAT_PENALTY = 245760;  // 3.75
constexpr int LAT_FORCE_KILL_F = 163840;           // 2.5
constexpr int LAT_FORCE_KILL_RAGDOLL_F = 209715;   // 3.2
constexpr int LAT_FORCE_KILL_CRASH_F = 13107;      // 0.2
// 0.04, 0.08, 0.12, 0.15 by the absolute corner rating.
constexpr int CORNER_SPEED_FACTORS[4] = {2621, 5242, 7864, 9830};

}  // namespace

// Adjusts speed in proportion to the lateral offset. With rating 2, speed 3.0 and offset 1.77 the
// extra is 0.12 x 3.0 = 0.36, giving 3.36, or 2.64 at offset -1.77.
int TrackObject::getCornerSpeedF() const {
    const int rating = getSplineCurvature();
    if (rating == 0) return m_speedF;
    // Ratings come from the track files: anything beyond the sharpest counts as the sharpest.
    const int factor = CORNER_SPEED_FACTORS[std::min(std::abs(rating), 3)];
    const int extra = MathExt::Fmul(
        m_speedF, MathExt::Fmul(factor, MathExt::Fmul(std::abs(m_lateralPosF), 37026)));  // / 1.77
    const bool outside = (rating > 0 && m_lateralPosF > 0) || (rating < 0 && m_lateralPosF < 0);
    return outside ? m_speedF + extra : m_speedF - extra;
}

void TrackObject::updateSpline(int dt) {
    // Both previous values must be taken before the tracker moves.
    m_prevSplineDistanceF = getSplineDistance();
    m_prevLateralPosF = m_lateralPosF;
    int advance = MathExt::Fmul(dt << 6, MathExt::Fmul(getCornerSpeedF(), SPLINE_SPEED_FACTOR_F));
    if (m_direction == DIRECTION_REVERSE) advance = -advance;
    if ((m_objectType == TYPE_LATERAL_CIVILIAN && !isDeadOrDying()) || m_objectType == TYPE_NETWORK_ENEMY)
        advance = 0;
    if (m_scene->getTrackFlags() & 2) {
        // Point to point: the ends stop the object instead of wrapping it round.
        const int distance = getSplineDistance();
        // Runs after the reversal, so a negative advance is stopped at the start too: at distance
        // 950 of 1000, an advance of 80 becomes 50.
        advance = std::clamp(advance, -distance, m_spline->getMaxDistance() - distance);
    }
    m_spline->updateTracking(m_tracker, advance);
    if (getFlags(FLAG_CAR)) updateTrackLighting();
    updateWorldPos();
}

void TrackObject::updateWorldPos() {
    const midp::array<int>& p = m_spline->getTrackingPosition(m_tracker);
    const midp::array<int>& t = m_spline->getTrackingTangent(m_tracker);
    // The sideways direction comes from the tangent's x and z alone, so the offset stays
    // horizontal on slopes and the height is the spline's.
    int ground[2] = {t[0], t[2]};
    MathExt::normalise2(ground);
    int normal[2];
    MathExt::getLineNormal2DCW(ground, normal);
    // Saved before the overwrite, because soundPose derives the velocity from the difference.
    for (int i = 0; i < 3; ++i) m_prevWorldPosF[i] = m_worldPosF[i];
    m_worldPosF[0] = p[0];
    m_worldPosF[1] = p[1];
    m_worldPosF[2] = p[2];
    if (m_lateralPosF != 0) {
        m_worldPosF[0] += MathExt::Fmul(normal[0], m_lateralPosF);
        m_worldPosF[2] += MathExt::Fmul(normal[1], m_lateralPosF);
    }
    for (int i = 0; i < 3; ++i) m_orientationF[i] = t[i];
}

void TrackObject::updateLateralPosition(int dt) {
    const int dtS = dt << 6;
    if (!isPlayerCar() && (m_lateralPosF < m_leftWallF || m_lateralPosF > m_rightWallF)) {
        // Needs m_leftWallF <= m_rightWallF, as std::clamp requires ordered bounds.
        m_lateralPosF = std::clamp(m_lateralPosF, m_leftWallF, m_rightWallF);
        resetWalls();
    }
    updateAILateralPosition(dt);
    // The push of a collision, dying away.
    m_lateralPosF += MathExt::Fmul(m_lateralForceF, dtS);
    int kill = LAT_FORCE_KILL_F;
    if (isDeadOrDying()) kill = getFlags(FLAG_RAGDOLL) ? LAT_FORCE_KILL_RAGDOLL_F : LAT_FORCE_KILL_CRASH_F;
    const int decay = MathExt::Fmul(kill, dtS);
    // Shrinks the push toward zero without crossing it. At dt = 16 the normal decay is 2.5 / 64,
    // about 0.039.
    m_lateralForceF =
        m_lateralForceF > 0 ? std::max(m_lateralForceF - decay, 0) : std::min(m_lateralForceF + decay, 0);
    if (isPlayerCar()) {
        int f = MathExt::Fmul(m_lateralCornerForceF, dtS);
        if (m_scene->isDriftMiniGameActive()) {
            f /= 2;
        } else {
            const int steer = m_scene->getPlayerCarSteeringAngleF();
            // Steering against the corner force weakens it: an angle of 0.5 leaves 65 percent, 1.0
            // leaves 30 percent.
            if ((steer > 0 && f < 0) || (steer < 0 && f > 0))
                f = MathExt::Fmul(f, (1 << 16) - MathExt::Fmul(45875, std::abs(steer)));  // 0.7
        }
        m_lateralPosF += f;
    }
    // A crashing object may slide past these limits.
    if (!isCrashing()) {
        const int limit = isPlayerCar() ? FAR_OFF_TRACK_F : DEFAULT_WALL_F;
        m_lateralPosF = std::clamp(m_lateralPosF, -limit, limit);
    }
}

void TrackObject::updateAILateralPosition(int dt) {
    const int dtS = dt << 6;
    // A damped spring pulls toward m_lateralTargetF; the speed is updated before the position that
    // uses it.
    m_lateralSpeedF += MathExt::Fmul(MathExt::Fmul(LATERAL_SPRING_F, m_lateralTargetF - m_lateralPosF), dtS) -
                       MathExt::Fmul(m_lateralSpeedF, MathExt::Fmul(dtS, LATERAL_DAMPING_F));
    // No sideways motion below the slowest speed, all of it from the fastest.
    const int gate = std::clamp(MathExt::Fdiv(std::abs(m_speedF) - SLOWEST_SPEED_LATCHANGE,
                                              FASTEST_SPEED_LAT_PENALTY - SLOWEST_SPEED_LATCHANGE),
                                0, 1 << 16);
    // The gate scales the stored speed, so its effect carries into later frames. At a forward
    // speed of 2.1875 it is 0.5.
    m_lateralSpeedF = MathExt::Fmul(m_lateralSpeedF, gate);
    m_lateralPosF += MathExt::Fmul(m_lateralSpeedF, dtS);
    const int off = std::abs(m_lateralPosF);
    if (off > FAR_OFF_TRACK_F) {
        setFlags(FLAG_FAR_OFF_TRACK);
    } else if (off > OFF_TRACK_F) {
        setFlags(FLAG_OFF_TRACK);
    } else {
        // Both flags stay set until the object is back within OFF_TRACK_F.
        unsetFlags(FLAG_OFF_TRACK | FLAG_FAR_OFF_TRACK);
    }
}
