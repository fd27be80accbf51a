// Road objects: the driving AI of rivals, the tutorial rival and traffic, and the obstacle
// avoidance that rivals, the tutorial rival and hostiles share. These steps set only the
// target speed, the braking flag and the lateral target; the speed model and the lateral
// spring then move the car.
#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include "engine/loop/AppEngine.h"
#include "engine/tables/Event.h"
#include "framework/MathExt.h"
#include "media/MediaManager.h"
#include "track/CarModel.h"
#include "track/RaceScene.h"
#include "track/TrackObject.h"

namespace {

// The AI parameters run from their easy value (difficulty 0) to their hard value (1.0).
// Near the player a rival holds its top speed; further behind it speeds up (panic), further
// ahead it eases off (relax), each over a distance range.
constexpr int RELAX_DIST_MIN_EASY = 1 << 16;
constexpr int RELAX_DIST_MIN_HARD = 294912;  // 4.5
constexpr int RELAX_DIST_MAX_EASY = 20 << 16;
constexpr int RELAX_DIST_MAX_HARD = 29 << 16;
constexpr int RELAX_SPEED_MIN_EASY = 58982;  // 0.9
constexpr int RELAX_SPEED_MIN_HARD = 63569;  // 0.97
constexpr int RELAX_SPEED_MAX_EASY = 55705;  // 0.85
constexpr int RELAX_SPEED_MAX_HARD = 57671;  // 0.88
constexpr int PANIC_DIST_MIN_EASY = 6 << 16;
constexpr int PANIC_DIST_MIN_HARD = 498073;  // 7.6
constexpr int PANIC_DIST_MAX_EASY = 30 << 16;
constexpr int PANIC_DIST_MAX_HARD = 10 << 16;
constexpr int PANIC_SPEED_MIN_EASY = 66191;   // 1.01
constexpr int PANIC_SPEED_MIN_HARD = 131727;  // 2.01
constexpr int PANIC_SPEED_MAX_EASY = 77987;   // 1.19
constexpr int PANIC_SPEED_MAX_HARD = 143523;  // 2.19
constexpr int BOOST_FACTOR_EASY = 104857;     // 1.6, acceleration of the initial speed-up
constexpr int BOOST_FACTOR_HARD = 99614;      // 1.52
constexpr int PASS_FACTOR_EASY = 1 << 16;
constexpr int PASS_FACTOR_HARD = 68812;              // 1.05
constexpr int TRACKSIDE_MARGIN_GOOD_EASY = 52428;    // 0.8
constexpr int TRACKSIDE_MARGIN_GOOD_HARD = 6553;     // 0.1
constexpr int TRACKSIDE_MARGIN_SLOPPY_EASY = 91750;  // 1.4
constexpr int TRACKSIDE_MARGIN_SLOPPY_HARD = 26214;  // 0.4
constexpr int AI_INITIAL_SPEEDUP_DURATION_EASY = 17000;
constexpr int AI_INITIAL_SPEEDUP_DURATION_HARD = 20000;
constexpr int AI_TOPSPEED_EASY = 409600;   // 6.25
constexpr int AI_TOPSPEED_HARD = 1024000;  // 15.625
// A rival near the player passes it (x pass factor) above difficulty 0.1 when it is more
// than 0.5 beside it.
constexpr int MIN_PASS_DIFFICULTY = 6552;
constexpr int PASS_DISTANCE = 32768;
// A chasedown target slows by up to 0.4 of its speed from 0.5 to 9.0 ahead, and crawls at
// 1.875 beyond 45.0.
constexpr int CHASEDOWN_SLOW_DIST_F = 32768;
constexpr int CHASEDOWN_SLOW_RANGE_F = 557056;  // 8.5
constexpr int CHASEDOWN_SLOW_MAX_F = 26214;     // 0.4
constexpr int CHASEDOWN_CRAWL_DIST_F = 45 << 16;
constexpr int CHASEDOWN_CRAWL_SPEED_F = 122880;  // 1.875
// Rival nitro (ms; its times in TrackObject.h): rolls once 5 s into the race, only behind the
// player or less than 4.0 ahead of it.
constexpr int AI_BOOST_MIN_LIFE_TIME = 5000;
constexpr int AI_BOOST_MAX_AHEAD_F = 4 << 16;
// The tutorial rival paces the player: 3.75 ahead it drives 3.125 slower than the player,
// behind that up to 2.5 faster; never above 1.3 times the player's top speed. Once dying it
// drives 1.25 slower and is freed when the player is 3.0 past it.
constexpr int TUTORIAL_ENEMY_PACE_DIST_F = 245760;     // 3.75
constexpr int TUTORIAL_ENEMY_AHEAD_SLOWER_F = 204800;  // 3.125
constexpr int TUTORIAL_ENEMY_CATCHUP_F = 163840;       // 2.5
constexpr int TUTORIAL_ENEMY_CATCHUP_DIST_F = 2 << 16;
constexpr float TUTORIAL_ENEMY_TOPSPEED_FACTOR = 1.3f;
constexpr int TUTORIAL_ENEMY_DYING_SLOWER_F = 81920;  // 1.25
constexpr int TUTORIAL_ENEMY_LEAVE_DIST_F = 3 << 16;
// Traffic stops on nodes with this flag bit (intersections): braking from 5.0 growing by 8.0
// a second with the track, from 3.0 growing by 2.0 otherwise.
constexpr int CIV_STOP_NODE_FLAG = 2;
constexpr int CIV_INT_BRAKE_INIT = 5 << 16;
constexpr int CIV_INT_BRAKE_INC = 8 << 16;
constexpr int CIV_REV_FAST_INT_BRAKE_INIT = 3 << 16;
constexpr int CIV_REV_FAST_INT_BRAKE_INC = 2 << 16;
// Traffic's lane changes: 0.12..0.92 from the centre on its own side; a wrecked crossing car
// drifts to 0.8.
constexpr int CIV_LANE_OUTER_F = 60293;   // 0.92
constexpr int CIV_LANE_SPREAD_F = 52428;  // 0.8
constexpr int CIV_OTHER_LANE_F = 52428;   // 0.8
// A civilian sounds the pass-by whoosh for a player car coming up less than 0.5 behind it,
// within 1.5 beside it and more than 5.0 faster.
constexpr int CIV_HORN_DIST_F = 32768;
constexpr int CIV_HORN_LAT_F = 98304;  // 1.5
constexpr int CIV_HORN_SPEED_DIFF_F = 5 << 16;
constexpr int SOUND_GROUP_WHOOSH = 11;
constexpr int SOUND_WHOOSH_VOLUME = 50;
// Cross traffic is freed 10.0 from the centre line or once the player is 2.0 past it.
constexpr int LAT_CIV_MAX_LATERAL_F = 10 << 16;
constexpr int LAT_CIV_PASSED_DIST_F = 2 << 16;
// Avoidance: no swerve for a car with the track, as fast and more than 3.0 ahead; a gap of
// 0.3 decides the side; swerve positions beyond 0.8 from the centre have no room; with no
// room a car 2.0 ahead makes the swerve change sides, a nearer one is followed at 0.7 of
// its speed; above 3.125 a contact less than 0.5 s away brakes.
constexpr int SWERVE_NO_NEED_DIST_F = 3 << 16;
constexpr int SWERVE_LAT_GAP_F = 19660;  // 0.3
constexpr int SWERVE_ROOM_F = 52428;     // 0.8
constexpr int SWERVE_SWAP_DIST_F = 2 << 16;
constexpr int SWERVE_SLOW_FACTOR_F = 45875;   // 0.7
constexpr int SWERVE_MIN_SPEED_F = 204800;    // 3.125
constexpr int SWERVE_CONTACT_TIME_F = 32768;  // 0.5 s
// How quickly each behaviour wants to change lanes. Kept for tuning; the lateral spring uses
// fixed constants for every car and reads none of these.
constexpr int CORNER_SPEED_EASY = 26214;  // 0.4
constexpr int CORNER_SPEED_HARD = 1 << 16;
constexpr int SWERVE_SPEED_EASY = 78643;  // 1.2
constexpr int SWERVE_SPEED_HARD = 98304;  // 1.5
constexpr int CIV_LAT_SPEED = 13107;      // 0.2

constexpr int ONE = 1 << 16;

int Fmul(int a, int b) {
    return MathExt::Fmul(a, b);
}

}  // namespace

void TrackObject::setDifficulty(int difficulty) {
    m_difficulty = std::clamp(difficulty, 0, ONE);
    initEnemyVars();
}

void TrackObject::initEnemyVars() {
    struct EasyHard {
        int TrackObject::*field;
        int easy;
        int hard;
    };
    static constexpr EasyHard AI_PARAMETERS[] = {
        {&TrackObject::m_relaxDistMinF, RELAX_DIST_MIN_EASY, RELAX_DIST_MIN_HARD},
        {&TrackObject::m_relaxDistMaxF, RELAX_DIST_MAX_EASY, RELAX_DIST_MAX_HARD},
        {&TrackObject::m_relaxSpeedMinF, RELAX_SPEED_MIN_EASY, RELAX_SPEED_MIN_HARD},
        {&TrackObject::m_relaxSpeedMaxF, RELAX_SPEED_MAX_EASY, RELAX_SPEED_MAX_HARD},
        {&TrackObject::m_panicDistMinF, PANIC_DIST_MIN_EASY, PANIC_DIST_MIN_HARD},
        {&TrackObject::m_panicDistMaxF, PANIC_DIST_MAX_EASY, PANIC_DIST_MAX_HARD},
        {&TrackObject::m_panicSpeedMinF, PANIC_SPEED_MIN_EASY, PANIC_SPEED_MIN_HARD},
        {&TrackObject::m_panicSpeedMaxF, PANIC_SPEED_MAX_EASY, PANIC_SPEED_MAX_HARD},
        {&TrackObject::m_boostFactorF, BOOST_FACTOR_EASY, BOOST_FACTOR_HARD},
        {&TrackObject::m_passFactorF, PASS_FACTOR_EASY, PASS_FACTOR_HARD},
        {&TrackObject::m_tracksideMarginGoodF, TRACKSIDE_MARGIN_GOOD_EASY, TRACKSIDE_MARGIN_GOOD_HARD},
        {&TrackObject::m_tracksideMarginSloppyF, TRACKSIDE_MARGIN_SLOPPY_EASY, TRACKSIDE_MARGIN_SLOPPY_HARD},
        {&TrackObject::m_initialSpeedupDuration, AI_INITIAL_SPEEDUP_DURATION_EASY,
         AI_INITIAL_SPEEDUP_DURATION_HARD},
        {&TrackObject::m_aiTopSpeedF, AI_TOPSPEED_EASY, AI_TOPSPEED_HARD},
    };
    for (const EasyHard& p : AI_PARAMETERS)
        this->*p.field = MathExt::minMaxFactorF(p.easy, p.hard, m_difficulty);
}

// ---- rivals

void TrackObject::updateTypeEnemy(int dt) {
    // 1., 2. rc is positive while the player is ahead. Near the player (or in a highway battle)
    // the rival keeps its top speed; further away t runs from 0 to 1.0 over the panic range
    // (behind) or the relax range (ahead).
    const int rc = distanceToPlayer();
    const int a = std::abs(rc);
    const int s = latDistanceToPlayer();
    const bool near = (rc > 0 && a < m_panicDistMinF) || (rc < 0 && a < m_relaxDistMinF) ||
                      m_scene->getEventType() == Event::TYPE_HWY_BATTLE;
    int t = 0;
    if (!near) {
        t = rc > 0 ? MathExt::linearstepF(m_panicDistMinF, m_panicDistMaxF, a)
                   : MathExt::linearstepF(m_relaxDistMinF, m_relaxDistMaxF, a);
    }
    // 3., 4.
    int target = m_aiTopSpeedF;
    if (m_speedUpTime > 0) m_speedUpTime -= dt;
    if (m_speedUpTime <= 0) unsetFlags(FLAG_AI_SPEEDUP);
    // 5.
    if (!near) {
        if (rc > 0 || m_lifeTime < m_initialSpeedupDuration) {
            target = Fmul(target, MathExt::minMaxFactorF(m_panicSpeedMinF, m_panicSpeedMaxF, t));
        } else {
            target = Fmul(target, MathExt::minMaxFactorF(m_relaxSpeedMinF, m_relaxSpeedMaxF, t));
        }
    } else if (rc > 0 && !(m_playerCar && m_playerCar->isBoosting()) && m_difficulty > MIN_PASS_DIFFICULTY &&
               getNotFlags(FLAG_PROXIMITY) && std::abs(s) > PASS_DISTANCE) {
        target = Fmul(target, m_passFactorF);
    }
    // 6. A chasedown target eases off as it gets away.
    if (m_scene->getEventType() == Event::TYPE_CHASEDOWN) {
        if (rc < -CHASEDOWN_CRAWL_DIST_F) {
            target = CHASEDOWN_CRAWL_SPEED_F;
        } else if (rc < -CHASEDOWN_SLOW_DIST_F) {
            const int away = std::min(ONE, MathExt::Fdiv(a - CHASEDOWN_SLOW_DIST_F, CHASEDOWN_SLOW_RANGE_F));
            target = Fmul(target, ONE - Fmul(CHASEDOWN_SLOW_MAX_F, away));
        }
    }
    m_targetSpeedF = target;
    // 7. After the start or a collision the lateral target is held.
    if (m_laneHoldTime > 0) {
        m_laneHoldTime -= dt;
        return;
    }
    // 8. to 11.
    updateEnemyLane(rc, t);
    unsetFlags(FLAG_BRAKING);
    if (getFlags(FLAG_PROXIMITY) && rc < RaceScene::NOCOLLISION_BEHIND_DIST) {
        m_lateralResponsivenessF = MathExt::minMaxFactorF(SWERVE_SPEED_EASY, SWERVE_SPEED_HARD, m_difficulty);
        applySwerve();
    }
}

void TrackObject::updateEnemyLane(int rc, int t) {
    m_lateralResponsivenessF = MathExt::minMaxFactorF(CORNER_SPEED_EASY, CORNER_SPEED_HARD, m_difficulty);
    const int rating = getSplineCurvature();
    if (rating != 0) {
        // A corner line on the side of the rating's sign; the better the margin, the closer to
        // the edge. Ahead of the player the line gets sloppier with the distance.
        const int mid = m_tracksideMarginGoodF + (m_tracksideMarginSloppyF - m_tracksideMarginGoodF) / 2;
        const int edge = rc < 0 ? m_tracksideMarginSloppyF : m_tracksideMarginGoodF;
        const int margin = MathExt::minMaxFactorF(mid, edge, t);
        unsetFlags(FLAG_RANDOM_LANE);
        m_lateralTargetF = rating > 0 ? OFF_TRACK_F - margin : margin - OFF_TRACK_F;
        return;
    }
    if (getNotFlags(FLAG_RANDOM_LANE) || m_decisionTimer < 0) {
        AppEngine& engine = *AppEngine::getCanvas();
        m_randomLaneF = engine.rand(-RANDOM_LANE_F, RANDOM_LANE_F);
        setFlags(FLAG_RANDOM_LANE);
        m_decisionTimer = engine.rand(RANDOM_LANE_TIME_MIN, RANDOM_LANE_TIME_MAX);
    }
    m_lateralTargetF = m_randomLaneF;
}

void TrackObject::applySwerve() {
    const int p = updateAvoidance();
    if (m_swerveSide == 1) {
        m_lateralTargetF = std::min(m_lateralTargetF, p);
    } else if (m_swerveSide == 2) {
        m_lateralTargetF = std::max(m_lateralTargetF, p);
    }
}

void TrackObject::updateAIBoost(int dt) {
    if (isBoosting()) {
        if (m_carModel) m_carModel->animateNitro(m_scene->getBoostAnimTime());
        m_boostTimeRemaining -= dt;
        if (m_boostTimeRemaining <= 0) stopAIBoost();
        return;
    }
    if (m_aiBoostCooldown > 0) {
        m_aiBoostCooldown -= dt;
        return;
    }
    const int rc = distanceToPlayer();
    if (rc <= -AI_BOOST_MAX_AHEAD_F) return;
    if (m_aiBoostCheckTime > 0) {
        m_aiBoostCheckTime -= dt;
        return;
    }
    // Nine rolls in ten fail and wait for the next check; none wins in the first seconds.
    const int roll = AppEngine::getCanvas()->rand(0, 99);
    if (roll > 9 || m_lifeTime <= AI_BOOST_MIN_LIFE_TIME) {
        m_aiBoostCheckTime = AI_BOOST_CHECK_TIME;
        return;
    }
    // A chasedown target ahead of the player keeps rolling until it is not.
    if (m_scene->getEventType() == Event::TYPE_CHASEDOWN && rc < 0) return;
    startAIBoost();
}

void TrackObject::startAIBoost() {
    if (m_carModel) m_carModel->setVisibilityNitro(true);
    setFlags(FLAG_BOOSTING);
    m_boostTimeRemaining = AI_BOOST_TIME;
}

void TrackObject::stopAIBoost() {
    if (m_carModel) m_carModel->setVisibilityNitro(false);
    unsetFlags(FLAG_BOOSTING);
    m_aiBoostCooldown = AI_BOOST_COOLDOWN;
}

// ---- the tutorial rival

void TrackObject::updateTypeTutorialEnemy(int) {
    const int rc = distanceToPlayer();
    const int playerSpeed = m_playerCar ? m_playerCar->m_speedF : 0;
    if (m_state == STATE_DYING) {
        m_targetSpeedF = playerSpeed - TUTORIAL_ENEMY_DYING_SLOWER_F;
        if (rc > TUTORIAL_ENEMY_LEAVE_DIST_F) {
            destroy();
            return;
        }
    } else {
        // Its gears are doubled: the first whose maximum is above the speed, else the top one.
        int gear = m_numGears - 1;
        for (int g = 0; g < m_numGears; ++g) {
            if (getGearMaxSpeed(g) > m_speedF) {
                gear = g;
                break;
            }
        }
        setCurrentGear(gear);
        const int x = rc + TUTORIAL_ENEMY_PACE_DIST_F;
        int target;
        if (x <= 0) {
            target = playerSpeed - TUTORIAL_ENEMY_AHEAD_SLOWER_F;
        } else {
            const int k = std::min(x, TUTORIAL_ENEMY_CATCHUP_DIST_F) / 2;
            target = MathExt::minMaxFactorF(playerSpeed, playerSpeed + TUTORIAL_ENEMY_CATCHUP_F, k);
        }
        const int playerTop = m_playerCar ? m_playerCar->getTopGearMaxSpeed() : 0;
        const int cap = static_cast<int>(static_cast<float>(playerTop) * TUTORIAL_ENEMY_TOPSPEED_FACTOR);
        m_targetSpeedF = std::min(target, cap);
    }
    m_lateralTargetF = TUTORIAL_ENEMY_LATERAL_F;
    unsetFlags(FLAG_BRAKING);
    if (getFlags(FLAG_PROXIMITY)) {
        applySwerve();
    } else {
        m_swerveSide = 0;
    }
}

// ---- traffic

void TrackObject::updateTypeCivilian(int dt) {
    // 1., 2.
    if (m_state == STATE_DYING) {
        setFlags(FLAG_BRAKING);
        return;
    }
    if (m_lateralForceF != 0 || isColliding()) return;
    // 3., 4. Intersections: the car stops on the node.
    m_targetSpeedF = CIV_MAX_SPEED_LEFT_F;
    unsetFlags(FLAG_BRAKING);
    if (getSplineNodeFlags() & CIV_STOP_NODE_FLAG) {
        const bool withTrack = m_objectType == TYPE_CIVILIAN;
        m_brakingF = withTrack ? CIV_INT_BRAKE_INIT : CIV_REV_FAST_INT_BRAKE_INIT;
        m_brakingIncF = withTrack ? CIV_INT_BRAKE_INC : CIV_REV_FAST_INT_BRAKE_INC;
        setFlags(FLAG_BRAKING);
        return;
    }
    // 5.
    m_brakingF = CIV_DEFAULT_BRAKING_INIT_F;
    m_brakingIncF = CIV_DEFAULT_BRAKING_INC_F;
    m_actionTimer -= dt;
    // 6. A car close ahead in this car's lane: brake (but not for a player car it outruns).
    if (getFlags(FLAG_PROXIMITY)) {
        if (m_objectType == TYPE_CIVILIAN) {
            const TrackObject* other = getClosestProxTarget();
            if (other && other->m_lateralPosF > 0 && !(other->isPlayerCar() && other->m_speedF < m_speedF))
                setFlags(FLAG_BRAKING);
        } else if (m_racerProximity && m_racerProximity->m_lateralPosF < 0) {
            setFlags(FLAG_BRAKING);
        }
    }
    // 7. A new lane within the car's own side every few seconds.
    if (m_actionTimer <= 0) {
        if (m_objectType == TYPE_CIVILIAN || m_objectType == TYPE_CIVILIAN_ONCOMING) {
            const int r = AppEngine::getCanvas()->rand(0, CIV_LANE_SPREAD_F);
            m_lateralTargetF = m_objectType == TYPE_CIVILIAN ? CIV_LANE_OUTER_F - r : r - CIV_LANE_OUTER_F;
        } else {
            m_lateralTargetF = CIV_OTHER_LANE_F;
        }
        m_lateralResponsivenessF = CIV_LAT_SPEED;
        m_actionTimer = CIV_ACTION_TIME;
    }
    // 8. The pass-by whoosh of a much faster player car, at most once a second.
    if (m_hornTime > 0) {
        m_hornTime -= dt;
        if (m_hornTime > 0) return;
    }
    if (!m_playerCar || m_playerCar == this) return;
    const int behind = distanceToPlayer();  // the player's distance minus this car's
    if (behind >= -CIV_HORN_DIST_F && behind < 0 && std::abs(latDistanceToPlayer()) < CIV_HORN_LAT_F &&
        m_playerCar->m_speedF - m_speedF > CIV_HORN_SPEED_DIFF_F) {
        m_hornTime = CIV_HORN_TIME;
        if (MediaManager* media = AppEngine::getCanvas()->getMediaManager())
            media->playMedia(SOUND_GROUP_WHOOSH, SOUND_WHOOSH, SOUND_WHOOSH_VOLUME);
    }
}

void TrackObject::updateTypeCivLateral(int dt) {
    // A car that was hit no longer slides across; it is still freed once out of the way.
    if (!m_latestCollisionObject) {
        const int step = Fmul(m_lateralSpeedF, dt << 6);
        if (m_direction == DIRECTION_CROSS_270) {
            m_lateralPosF += step;
        } else if (m_direction == DIRECTION_CROSS_90) {
            m_lateralPosF -= step;
        }
    }
    if (std::abs(m_lateralPosF) > LAT_CIV_MAX_LATERAL_F || distanceToPlayer() > LAT_CIV_PASSED_DIST_F)
        destroy();
}

// ---- avoidance

int TrackObject::updateAvoidance() {
    // 1., 2.
    TrackObject* target = getClosestProxTarget();
    if (!target) {
        m_swerveSide = 0;
        return m_lateralPosF;
    }
    const TrackObject* other = target == m_racerProximity ? m_civilianProximity : m_racerProximity;
    if (target != m_avoidTarget) m_swerveSide = 0;
    m_avoidTarget = target;
    // 3.
    const int b = getSplineDistanceTo(target);
    const int l = latDistanceToOther(target);
    const int c = other ? latDistanceToOther(other) : 0;
    const int w = getAppearanceWidth();
    const int width = target->getWidth();
    // 4., 5. The side: away from crossing traffic's path, else away from the obstacle's
    // offset, else at random; never toward the other recorded car.
    const bool needed = !(target->m_direction == DIRECTION_FORWARD && target->m_speedF >= m_speedF &&
                          b > SWERVE_NO_NEED_DIST_F);
    int side = m_swerveSide;
    bool swapped = false;
    if (side == 0 && needed) {
        if (target->m_objectType == TYPE_LATERAL_CIVILIAN) {
            side = target->m_direction == DIRECTION_CROSS_90 ? 2 : 1;
        } else if (std::abs(l) > SWERVE_LAT_GAP_F) {
            side = l < 0 ? 2 : 1;
        } else {
            side = AppEngine::getCanvas()->randPercent() >= 50 ? 2 : 1;
        }
        if ((side == 1 && c < 0) || (side == 2 && c > 0)) {
            side = swapSwerveSides(side);
            swapped = true;
        }
    }
    // 6. No room on that side.
    const bool police = getFlags(FLAG_POLICE_LIGHTS);
    if (target->m_objectType != TYPE_LATERAL_CIVILIAN) {
        const int position = getLatPosForSwerve(target, side);
        if (position < -SWERVE_ROOM_F || position > SWERVE_ROOM_F) {
            if (swapped) {
                if (!police) {
                    m_targetSpeedF = target->m_speedF;
                    setFlags(FLAG_BRAKING);
                }
            } else if (b > SWERVE_SWAP_DIST_F) {
                side = swapSwerveSides(side);
            } else if (!police) {
                m_targetSpeedF = Fmul(SWERVE_SLOW_FACTOR_F, target->m_speedF);
            }
        }
    }
    // 7. Imminent contact: the gap closes in less than half a second. The time is worked out
    // in 64 bits: a wide gap over a tiny closing speed must not wrap to a small or negative
    // time.
    if (m_speedF > SWERVE_MIN_SPEED_F && std::abs(l) < (width + w) / 2) {
        const int targetSpeed = isOppositeDirection(this, target) ? -target->m_speedF : target->m_speedF;
        const int64_t closing = static_cast<int64_t>(m_speedF) - targetSpeed;
        if (closing > 0 && static_cast<int64_t>(b) * ONE / closing < SWERVE_CONTACT_TIME_F && !police)
            setFlags(FLAG_BRAKING);
    }
    // 8.
    m_swerveSide = side;
    return getLatPosForSwerve(target, side);
}
