// Traffic spawning, police pursuit and the race's ambience: the lane and cross traffic spawners,
// the pursuer slots, the focus phases, the rotor sounds, the storm's lightning and the horn.
#include <algorithm>

#include "engine/loop/AppEngine.h"
#include "framework/MathExt.h"
#include "framework/SignalFilter.h"
#include "m3g/Node.h"
#include "media/MediaManager.h"
#include "race/SceneGame.h"
#include "race/SceneNodes.h"
#include "track/CarModel.h"
#include "track/NonUniformSpline.h"
#include "track/TrackObject.h"

namespace {

// The rotor sounds of the police ambience (race group) and their loudest volume.
constexpr int SOUND_MAIN_ROTOR = 120;
constexpr int SOUND_TAIL_ROTOR = 121;
constexpr int ROTOR_MAX_VOLUME = 70;
constexpr int TAIL_ROTOR_VOLUME_OFFSET = 30;
// Lightning: the frames of its start, the dark time in the intro and at most otherwise (ms),
// and the bolts.
constexpr int LIGHTNING_START_FRAMES = 2;
constexpr int LIGHTNING_INTRO_DARK_TIME = 500;
constexpr int LIGHTNING_DARK_MAX_TIME = 3000;
constexpr int LIGHTNING_BOLTS = 4;

}  // namespace

using racenodes::showNode;

namespace {

constexpr int ONE = 1 << 16;
// Lane traffic takes a lateral place 0.2 to 1.0 from the centre line (oncoming on the left).
constexpr int CIV_LATERAL_RANGE_F = 52428;  // 0.8

}  // namespace

// ---- lane and cross traffic

int SceneGame::setTrafficTimer(int minMs, int maxMs) {
    return MathExt::Fmul(m_engine->rand(minMs, maxMs), m_trafficDensity);
}

int SceneGame::setTrafficDistance(int minF, int maxF) {
    return MathExt::Fmul(m_engine->rand(minF, maxF), m_trafficDensity);
}

bool SceneGame::isIntersectionAt(int distance) const {
    if (!m_trackSpline || m_trackSpline->getNodeCount() == 0) return false;
    const int node = m_trackSpline->getNodeAtDistance(distance);
    return (m_trackSpline->getNodeFlags(node) & SPLINE_FLAG_INTERSECTION) != 0;
}

void SceneGame::restartLaneSpawner(int lane) {
    m_laneTrafficTimers[lane] = setTrafficTimer(TRAFFIC_TIMER_MIN, TRAFFIC_TIMER_MAX);
    m_laneTrafficDistances[lane] = setTrafficDistance(TRAFFIC_SPAWN_MIN_DISTANCE, TRAFFIC_SPAWN_MAX_DISTANCE);
}

bool SceneGame::laneSpawnerDue(int lane, int speedF, int w, int movedF) {
    if (speedF < TRAFFIC_TIME_PACED_SPEED_F) {
        m_laneTrafficTimers[lane] -= w;
    } else {
        m_laneTrafficDistances[lane] -= movedF;
    }
    return m_laneTrafficTimers[lane] <= 0 || m_laneTrafficDistances[lane] <= 0;
}

void SceneGame::updateTrafficSpawners(int w) {
    if (!m_playerCar || !m_trackSpline) return;
    const int d = m_playerCar->getSplineDistance();
    const int speedF = m_playerCar->getSpeedF();
    const int movedF = MathExt::Fmul(speedF, w * 64);
    const int ahead = m_trackSpline->normaliseDistance(d + TRAFFIC_AHEAD_DIST);
    const int behind = m_trackSpline->normaliseDistance(d - TRAFFIC_BEHIND_DIST);
    const int crossing = m_trackSpline->normaliseDistance(d + LAT_TRAFFIC_AHEAD_DIST);

    // A car standing at a spawn point, or an intersection there, holds that point's spawners.
    const bool aheadAllowed = !m_carNearSpawnAhead && !isIntersectionAt(ahead);
    const bool behindAllowed = !m_carNearSpawnBehind && !isIntersectionAt(behind);
    const bool crossAllowed = m_latCivCount <= 1 && isIntersectionAt(crossing);

    if ((m_trafficSuppression & 1) == 0) {
        if (aheadAllowed) {
            if (laneSpawnerDue(LANE_ONCOMING, speedF, w, movedF)) {
                createObject(TrackObject::TYPE_CIVILIAN_ONCOMING, -1, ahead,
                             m_engine->rand(0, CIV_LATERAL_RANGE_F) - ONE);
                restartLaneSpawner(LANE_ONCOMING);
            }
            // Same-direction traffic appears ahead only of a player faster than the traffic.
            if (speedF > TrackObject::CIV_MAX_SPEED_LEFT_F && laneSpawnerDue(LANE_AHEAD, speedF, w, movedF)) {
                createObject(TrackObject::TYPE_CIVILIAN, -1, ahead,
                             ONE - m_engine->rand(0, CIV_LATERAL_RANGE_F));
                restartLaneSpawner(LANE_AHEAD);
            }
        }
        // ... and behind only a slower one, to catch up with the player.
        if (behindAllowed && speedF < TrackObject::CIV_MAX_SPEED_LEFT_F &&
            laneSpawnerDue(LANE_BEHIND, speedF, w, movedF)) {
            createObject(TrackObject::TYPE_CIVILIAN, -1, behind,
                         ONE - m_engine->rand(0, CIV_LATERAL_RANGE_F));
            restartLaneSpawner(LANE_BEHIND);
        }
    }

    if (crossAllowed) {
        m_crossTrafficSection = m_trackSpline->getSectionAtNode(m_trackSpline->getNodeAtDistance(crossing));
        for (int& timer : m_crossTrafficTimers) timer -= w;
    }
    if ((m_trafficSuppression & 2) == 0 && m_crossTrafficSection != -1 && crossAllowed) {
        const int sectionStart = m_trackSpline->getDistanceAtSection(m_crossTrafficSection);
        updateCrossSpawner(CROSS_LEFT, sectionStart);
        updateCrossSpawner(CROSS_RIGHT, sectionStart);
    }
}

void SceneGame::updateCrossSpawner(int side, int sectionStart) {
    if (m_crossTrafficTimers[side] > 0) return;
    const bool left = side == CROSS_LEFT;
    const int distance = sectionStart + (left ? INTRSECT_LEFT_SPAWN_OFFS : INTRSECT_RIGHT_SPAWN_OFFS);
    TrackObject* car =
        createObject(TrackObject::TYPE_LATERAL_CIVILIAN, -1, m_trackSpline->normaliseDistance(distance),
                     left ? -INTRSECT_SPAWN_LATPOS : INTRSECT_SPAWN_LATPOS);
    // From the left the car crosses toward positive lateral offsets, from the right back.
    if (car) car->setDirection(left ? TrackObject::DIRECTION_CROSS_270 : TrackObject::DIRECTION_CROSS_90);
    // With no slot free the spawner waits a whole new countdown all the same.
    m_crossTrafficTimers[side] = setTrafficTimer(CROSS_TRAFFIC_TIMER_MIN, CROSS_TRAFFIC_TIMER_MAX);
}

// ---- pursuit

int SceneGame::occupiedPursuerSlots() const {
    int count = 0;
    for (int i = 0; i < m_pursuers.length; ++i) count += m_pursuers[i] != nullptr;
    return count;
}

void SceneGame::startPursuit(TrackObject* car) {
    if (!car) return;
    car->setFlags(TrackObject::FLAG_IN_PURSUIT);
    if (car->getFlags(TrackObject::FLAG_HOSTILE)) {
        if (!m_focusActive && !m_firstPursuit) {
            startFocus(car, 0);
            // In a cop takeout only the first pursuer is shown, and it lets the next police car in.
            if (m_eventType == Event::TYPE_COP_TAKEOUT) {
                m_copSpawnAllowed = true;
                m_firstPursuit = true;
            }
        }
        if (CarModel* model = car->getCarModel()) model->setVisibilityHealthbar(true);
        startFlash();
    }
    // A car is registered once; a fifth pursuer chases without a slot.
    int free = -1;
    for (int i = 0; i < m_pursuers.length; ++i) {
        if (m_pursuers[i] == car) return;
        if (!m_pursuers[i] && free < 0) free = i;
    }
    if (free >= 0) m_pursuers[free] = car;
    m_pursuerCount = occupiedPursuerSlots();
}

void SceneGame::stopPursuit(TrackObject* car) {
    if (!car) return;
    car->unsetFlags(TrackObject::FLAG_IN_PURSUIT);
    for (int i = 0; i < m_pursuers.length; ++i) {
        if (m_pursuers[i] == car) m_pursuers[i] = nullptr;
    }
    // The count follows the slots, so a car that never had one changes nothing.
    m_pursuerCount = occupiedPursuerSlots();
}

midp::array<TrackObject*> SceneGame::getPursuers() {
    return m_pursuers;
}

bool SceneGame::isOtherAttackerAttacking(TrackObject* target, TrackObject* self) {
    for (int i = 0; i < m_pursuers.length; ++i) {
        const TrackObject* other = m_pursuers[i];
        if (!other || other == self || other->getTargetCar() != target) continue;
        if (other->getState() == TrackObject::STATE_TAIL || other->getState() == TrackObject::STATE_RAM)
            return true;
    }
    return false;
}

// ---- the focus on a car

void SceneGame::updateFocus(int dt) {
    m_focusWait -= dt;
    if (m_focusTarget) m_focusHeightF = m_focusTarget->getCollisionYTransF() + ZOOM_FOCUS_YOFFSET;
    if (m_focusWait > 0) return;
    switch (m_focusPhase) {
        case 0:  // wait -> turn in
            m_focusPhase = 1;
            m_focusWait = FOCUS_TURN_IN_TIME;
            break;
        case 1:  // turn in -> hold
            m_focusPhase = 2;
            m_focusWait = m_focusHoldTime;
            break;
        case 2:  // hold -> turn back
            m_focusPhase = 3;
            m_focusWait = FOCUS_TURN_BACK_TIME;
            break;
        case 3:  // turn back -> end
            m_focusPhase = 4;
            m_focusWait = 0;
            break;
        default:
            m_focusActive = false;
            m_focusTarget = nullptr;
            break;
    }
}

// ---- ambience

void SceneGame::updateAmbient(int w) {
    if (!m_policeAmbience || !m_policeFilter) return;
    const int before = static_cast<int>(m_policeFilter->getFilteredValue());
    m_policeFilter->update(w);
    const int after = static_cast<int>(m_policeFilter->getFilteredValue());
    MediaManager* sounds = media();
    if (!sounds) return;
    const int main = std::clamp(after, 0, ROTOR_MAX_VOLUME);
    const int tail = std::clamp(after - TAIL_ROTOR_VOLUME_OFFSET, 0, ROTOR_MAX_VOLUME);
    if (before == 0 && after != 0) {
        sounds->playMedia(MEDIA_GROUP_RACE, SOUND_MAIN_ROTOR, main);
        sounds->setLoopCount(MEDIA_GROUP_RACE, SOUND_MAIN_ROTOR, -1);
        sounds->playMedia(MEDIA_GROUP_RACE, SOUND_TAIL_ROTOR, tail);
        sounds->setLoopCount(MEDIA_GROUP_RACE, SOUND_TAIL_ROTOR, -1);
    } else if (before != 0 && after == 0) {
        sounds->stopMedia(MEDIA_GROUP_RACE, SOUND_MAIN_ROTOR);
        sounds->stopMedia(MEDIA_GROUP_RACE, SOUND_TAIL_ROTOR);
    } else if (after != 0) {
        sounds->setMediaVolume(MEDIA_GROUP_RACE, SOUND_MAIN_ROTOR, main);
        sounds->setMediaVolume(MEDIA_GROUP_RACE, SOUND_TAIL_ROTOR, tail);
    }
}

void SceneGame::setLightningState(int state) {
    m_lightningState = state;
    m_lightningTime = 0;
    switch (state) {
        case LIGHTNING_BOLT:
            m_lightningDuration = LIGHTNING_FLASH_TIME;
            m_lightningBolt = m_engine->rand(0, LIGHTNING_BOLTS - 1);
            showNode(m_lightningNodes[m_lightningBolt][0], true);
            break;
        case LIGHTNING_AFTER:
            m_lightningDuration = LIGHTNING_FLASH_TIME;
            if (m_lightningBolt >= 0) {
                showNode(m_lightningNodes[m_lightningBolt][0], false);
                showNode(m_lightningNodes[m_lightningBolt][1], true);
            }
            break;
        case LIGHTNING_DARK:
            if (m_lightningBolt >= 0) showNode(m_lightningNodes[m_lightningBolt][1], false);
            m_lightningBolt = -1;
            m_lightningDuration = m_state == STATE_INTRO
                                      ? LIGHTNING_INTRO_DARK_TIME
                                      : m_engine->rand(LIGHTNING_INTRO_DARK_TIME, LIGHTNING_DARK_MAX_TIME);
            break;
        default:
            break;
    }
}

void SceneGame::updateLightning(int w) {
    bool bolts = false;
    for (const auto& bolt : m_lightningNodes) bolts = bolts || bolt[0] || bolt[1];
    if (!bolts) return;
    if (m_lightningState == LIGHTNING_START) {
        // Bolt 0 stands in the sky for the first frames, then the sky goes dark.
        if (++m_lightningTime > LIGHTNING_START_FRAMES) {
            showNode(m_lightningNodes[0][0], false);
            showNode(m_lightningNodes[0][1], false);
            setLightningState(LIGHTNING_WAIT);
        }
        return;
    }
    m_lightningTime += w;
    if (m_lightningTime < m_lightningDuration) return;
    switch (m_lightningState) {
        case LIGHTNING_WAIT:
        case LIGHTNING_AFTER:
            setLightningState(LIGHTNING_DARK);
            break;
        case LIGHTNING_DARK:
            setLightningState(LIGHTNING_BOLT);
            break;
        case LIGHTNING_BOLT:
            setLightningState(LIGHTNING_AFTER);
            break;
        default:
            break;
    }
}

// ---- the horn

void SceneGame::updateHornSound(int w) {
    if (!m_hornCar) return;
    if (!m_hornCar->isInitialised()) {
        m_hornCar = nullptr;
        return;
    }
    MediaManager* sounds = media();
    if (!sounds || m_hornSound == -1) return;  // -1 would address the whole group
    float pose[6];
    m_hornCar->soundPose(w, pose);
    sounds->setMediaPositionAndVelocity(MEDIA_GROUP_HORN, m_hornSound, pose[0], pose[1], pose[2], pose[3],
                                        pose[4], pose[5]);
}
