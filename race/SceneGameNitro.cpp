// Nitro, the Chronoslip slow motion and slipstreaming: their gauges and timers, sounds and effect
// nodes, and the resets of every driving effect at a start or a crash.
#include <algorithm>
#include <cstdlib>

#include "engine/loop/AppEngine.h"
#include "framework/AnimPlayer3D.h"
#include "framework/MathExt.h"
#include "framework/QuadEffectManager.h"
#include "framework/SignalFilter.h"
#include "m3g/Node.h"
#include "m3g/Transform.h"
#include "media/MediaManager.h"
#include "race/SceneGame.h"
#include "race/SceneNodes.h"
#include "track/CarModel.h"
#include "track/TrackObject.h"

namespace {

constexpr int BOOST_RESTORE_RATE_F = 36044;      // 0.55 per second
constexpr int BOOST_DEPLETE_RATE_F = 1091829;    // 16.66 per second
constexpr int NITRO_READY_TIME = 3000;           // ms the gauge flashes once usable
constexpr int CHRONOSLIP_DEPLETE_RATE_F = 1835;  // per ms: 28 per second
constexpr int CHRONOSLIP_RESTORE_RATE_F = 327;   // per ms: 5 per second
constexpr int CHRONOSLIP_REFILL_WAIT = 1000;     // ms after an end before refilling
constexpr int SLIPSTREAM_WAKE_TIME = 3500;       // ms in the wake before the boost

}  // namespace

using racenodes::isPlaying;
using racenodes::showNode;

namespace {

// Sounds: the nitro's on, off and loop in the player car's group; the Chronoslip's start and end
// and the wake's wind in the race group; the helicopter's two rotors.
constexpr int SOUND_CHRONOSLIP_START = 34;
constexpr int SOUND_CHRONOSLIP_END = 35;
constexpr int SOUND_NITRO_ON = 36;
constexpr int SOUND_NITRO_OFF = 37;
constexpr int SOUND_SLIPSTREAM = 140;
constexpr int SOUND_ROTOR_MAIN = 120;
constexpr int SOUND_ROTOR_TAIL = 121;
constexpr int NITRO_VOLUME = 70;

// 3D animations of the speed lines, the wake and the slipstream boost.
constexpr int ANIM_SPEED_EFFECT = 9;
constexpr int ANIM_WAKE = 10;
constexpr int ANIM_SLIPSTREAM_BOOST = 12;

// Speed factors above which the first and the second speed effect show.
constexpr int SPEED_EFFECT_FIRST_F = 39321;   // 0.6
constexpr int SPEED_EFFECT_SECOND_F = 58982;  // 0.9
// The boost time (16.16 seconds, x 64) over which the camera jitter grows to its full range.
constexpr int CAMERASHAKE_BOOST_TIME_F = 192 << 16;

// The quad layer's message strip.
constexpr int QUAD_MESH_MESSAGE_STRIP = 97;

void stopPlayer(AnimPlayer3D* player) {
    if (player) player->setAnimating(false);
}

}  // namespace

// ---- nitro

int SceneGame::getMaxNitroAmount() {
    if (m_eventType == Event::TYPE_HOT_CAR || m_eventType == Event::TYPE_TUTORIAL ||
        m_engine->getCarNowRacingNitroLevel() != 0)
        return BOOST_GAUGE_MAX_F;
    return BOOST_GAUGE_MAX_F / 2;
}

void SceneGame::addAmountToNitroGauge(int amountF) {
    const int before = m_nitroGaugeF;
    m_nitroGaugeF = static_cast<int>(std::min(static_cast<long long>(m_nitroGaugeF) + amountF,
                                              static_cast<long long>(getMaxNitroAmount())));
    if (before < BOOST_MIN_USABLE_AMOUNT_F && m_nitroGaugeF >= BOOST_MIN_USABLE_AMOUNT_F)
        m_nitroReadyTimer = NITRO_READY_TIME;
}

// The flames' nodes are animated to this, so it is the time on their timeline.
int SceneGame::getBoostAnimTime() {
    return m_boostAnimPlayer ? m_boostAnimPlayer->m_animTime : 0;
}

void SceneGame::playerStoppedBoost() {
    if (m_eventType == Event::TYPE_TUTORIAL && m_tutorialStep.load() == TUTORIAL_STEP_NITRO &&
        (m_tutorialGoalBits.load() & TUTORIAL_GOAL_NITRO) != 0)
        tutorialGoalReached();
}

void SceneGame::updateBoost(int dt) {
    TrackObject* player = m_playerCar;
    if (!player) return;
    MediaManager* sounds = media();
    const int t = dt * 64;  // ms as 16.16 seconds

    if (m_nitroReadyTimer > 0) m_nitroReadyTimer -= dt;
    if (m_boostAnimPlayer) m_boostAnimPlayer->updateAnim(dt);

    const bool boosting = player->isBoosting();
    if (boosting && !m_nitroSoundOn) {
        m_nitroSoundOn = true;
        if (sounds) {
            sounds->playMedia(MEDIA_GROUP_PLAYER_CAR, SOUND_NITRO_ON, NITRO_VOLUME);
            sounds->setLoopCount(MEDIA_GROUP_PLAYER_CAR, SOUND_NITRO_LOOP, -1);
            sounds->playMedia(MEDIA_GROUP_PLAYER_CAR, SOUND_NITRO_LOOP, NITRO_VOLUME);
            sounds->setLoopCount(MEDIA_GROUP_PLAYER_CAR, SOUND_NITRO_LOOP, -1);
        }
    }
    if (!boosting) {
        m_driftBoosting = false;
        if (m_nitroSoundOn) {
            m_nitroSoundOn = false;
            for (int& offset : m_cameraShakeF) offset = 0;
            if (sounds) {
                sounds->stopMedia(MEDIA_GROUP_PLAYER_CAR, SOUND_NITRO_ON);
                sounds->stopMedia(MEDIA_GROUP_PLAYER_CAR, SOUND_NITRO_LOOP);
                sounds->playMedia(MEDIA_GROUP_PLAYER_CAR, SOUND_NITRO_OFF, NITRO_VOLUME);
            }
            if (m_eventType == Event::TYPE_TUTORIAL && m_tutorialStep.load() == TUTORIAL_STEP_NITRO)
                m_tutorialGoalBits.fetch_or(TUTORIAL_GOAL_NITRO);
        }
        addAmountToNitroGauge(MathExt::Fmul(BOOST_RESTORE_RATE_F, t));
    } else if (!m_driftBoosting) {
        // A gauge drained below empty ends the boost; one that lands on 0 ends it the next step.
        m_nitroGaugeF -= MathExt::Fmul(BOOST_DEPLETE_RATE_F, t);
        if (m_nitroGaugeF < 0) {
            m_nitroGaugeF = 0;
            player->setBoosting(false);
        }
    }

    // Flames and speed effects show for a nitro boost, not for the drift mini-game's boost.
    const bool flames = player->isBoosting() && !m_driftBoosting;
    CarModel* model = player->getCarModel();
    if (model) model->setVisibilityNitro(flames);
    const int speedFactor = player->getSpeedFactor();
    if (flames && speedFactor > SPEED_EFFECT_FIRST_F) {
        if (m_speedEffectPlayer) {
            if (isPlaying(m_speedEffectPlayer)) {
                m_speedEffectPlayer->updateAnim(dt);
            } else {
                m_speedEffectPlayer->startAnim(ANIM_SPEED_EFFECT, true, true);
            }
        }
        showNode(m_boostNodes[0], true);
        showNode(m_boostNodes[1], speedFactor > SPEED_EFFECT_SECOND_F);
    } else {
        showNode(m_boostNodes[0], false);
        showNode(m_boostNodes[1], false);
        stopPlayer(m_speedEffectPlayer);
    }

    if (flames) {
        const int rangeF = MathExt::Fmul(
            MathExt::smoothstepF(0, CAMERASHAKE_BOOST_TIME_F, player->getBoostTimeRemaining() * 64),
            CAMERASHAKE_MAX_RANGE_F);
        for (int& offset : m_cameraShakeF) offset = m_engine->rand(-rangeF, rangeF);
    }

    if (model && isPlaying(m_boostAnimPlayer)) model->animateNitro(getBoostAnimTime());
    if (isPlaying(m_speedEffectPlayer)) {
        for (m3g::Node* node : m_boostNodes)
            if (node) node->animate(m_speedEffectPlayer->m_animTime);
    }
}

// ---- Chronoslip

void SceneGame::startChronoslip() {
    if (m_chronoslip) return;
    m_chronoslip = true;
    m_chronoslipRefillDelay = 0;
    m_driftRefillDelay = -1;
    if (MediaManager* sounds = media()) sounds->playMedia(MEDIA_GROUP_RACE, SOUND_CHRONOSLIP_START, 100);
    if (m_eventType == Event::TYPE_TUTORIAL && m_tutorialStep.load() == TUTORIAL_STEP_CHRONOSLIP)
        m_tutorialGoalBits.fetch_or(TUTORIAL_GOAL_CHRONOSLIP);
}

void SceneGame::endChronoslip() {
    if (m_chronoslip) {
        if (MediaManager* sounds = media()) sounds->playMedia(MEDIA_GROUP_RACE, SOUND_CHRONOSLIP_END, 100);
    }
    m_chronoslip = false;
    m_chronoslipRefillDelay = 0;
}

void SceneGame::updateChronoslip(int dt) {
    if (m_chronoslip) {
        const long long left = m_chronoslipGaugeF - static_cast<long long>(CHRONOSLIP_DEPLETE_RATE_F) * dt;
        m_chronoslipGaugeF = static_cast<int>(std::max(left, 0LL));
        if (m_chronoslipGaugeF == 0) endChronoslip();
    } else if (m_chronoslipRefillDelay < 0) {
        const long long filled = m_chronoslipGaugeF + static_cast<long long>(CHRONOSLIP_RESTORE_RATE_F) * dt;
        m_chronoslipGaugeF =
            static_cast<int>(std::min(filled, static_cast<long long>(CHRONOSLIP_GAUGE_MAX_F)));
    } else {
        m_chronoslipRefillDelay += dt;
        if (m_chronoslipRefillDelay >= CHRONOSLIP_REFILL_WAIT) m_chronoslipRefillDelay = -1;
    }
}

// ---- slipstream

void SceneGame::startSlipstreaming(TrackObject* car) {
    if (MediaManager* sounds = media()) {
        sounds->stopMedia(MEDIA_GROUP_RACE, SOUND_SLIPSTREAM);
        sounds->playMedia(MEDIA_GROUP_RACE, SOUND_SLIPSTREAM, 0);
    }
    m_slipstreamTarget = car;
    m_slipstreamState = 1;
    m_slipstreamTimer = SLIPSTREAM_WAKE_TIME;
    m_slipstreamTime = 0;
    showNode(m_slipstreamNodes[0], true);
    if (m_slipstreamPlayers[0]) m_slipstreamPlayers[0]->startAnim(ANIM_WAKE, true, true);
}

void SceneGame::updateSlipstreaming(int dt) {
    if (m_slipstreamTimer <= 0) return;
    m_slipstreamTime += dt;
    m_slipstreamTimer -= dt;
    // The wind swells as the state's time runs down (from 0 in the wake, from 14 in the boost).
    const int volume =
        std::clamp((SLIPSTREAM_WAKE_TIME - m_slipstreamTimer) * 100 / SLIPSTREAM_WAKE_TIME, 0, 100);
    if (MediaManager* sounds = media()) sounds->setMediaVolume(MEDIA_GROUP_RACE, SOUND_SLIPSTREAM, volume);

    if (m_slipstreamState == 1) {
        // The wake holds while its car is initialised, 0 to 4.0 ahead, within 0.4 to the side,
        // and the player is fast enough.
        const TrackObject* target = m_slipstreamTarget;
        const TrackObject* player = m_playerCar;
        bool held = target && player && target->isInitialised();
        if (held) {
            const int ahead = player->getSplineDistanceTo(target);
            held = ahead >= 0 && ahead <= SLIPSTREAM_MAXDIST &&
                   std::abs(player->latDistanceToOther(target)) <= SLIPSTREAM_MAXLATDIST &&
                   player->getSpeedF() >= SLIPSTREAM_MIN_SPEED;
        }
        if (!held) {
            stopSlipstreaming();
            return;
        }
    }

    if (m_slipstreamTimer > 0) {
        if (m_slipstreamPlayers[0]) m_slipstreamPlayers[0]->updateAnim(dt);
        if (m_slipstreamState == 2) {
            if (m_slipstreamPlayers[1]) m_slipstreamPlayers[1]->updateAnim(dt);
            if (!isPlaying(m_slipstreamPlayers[1])) showNode(m_slipstreamNodes[1], false);
        }
    } else if (m_slipstreamState == 1) {
        m_slipstreamState = 2;
        m_slipstreamTimer = SLIPSTREAM_BOOST_TIME;
        showNode(m_slipstreamNodes[1], true);
        if (m_slipstreamPlayers[1]) m_slipstreamPlayers[1]->startAnim(ANIM_SLIPSTREAM_BOOST, true, false);
        if (m_eventType == Event::TYPE_TUTORIAL) m_tutorialGoalBits.fetch_or(TUTORIAL_GOAL_SLIPSTREAM);
        registerStylePoints(STYLE_SLIPSTREAM_BOOST);
    } else {
        stopSlipstreaming();
    }
}

void SceneGame::stopSlipstreaming() {
    if (MediaManager* sounds = media()) sounds->stopMedia(MEDIA_GROUP_RACE, SOUND_SLIPSTREAM);
    m_slipstreamTarget = nullptr;
    m_slipstreamState = 0;
    m_slipstreamTimer = 0;
    m_slipstreamTime = 0;
    for (int i = 0; i < 2; ++i) {
        showNode(m_slipstreamNodes[i], false);
        stopPlayer(m_slipstreamPlayers[i]);
    }
}

// ---- resets

void SceneGame::resetEffectsForCrash() {
    for (m3g::Node* node : {m_boostNodes[0], m_boostNodes[1], m_slipstreamNodes[0], m_slipstreamNodes[1]})
        showNode(node, false);
    if (m_playerCar) m_playerCar->setBoosting(false);
}

void SceneGame::resetEffects() {
    m_chronoslip = false;
    m_chronoslipRefillDelay = -1;
    m_driftRefillDelay = -1;
    for (int& offset : m_cameraShakeF) offset = 0;
    m_collisionShakeTimerF = 0;
    m_driftMiniGameState = 0;
    quads().setMeshVisible(QUAD_MESH_MESSAGE_STRIP, false);
    clearMessageQueue();

    m_steeringOffsetF = 0;
    m_driftYawF = 0;
    m_wheelSteeringAngleF = 0;
    m_tiltSideBits.store(0);
    m_playerCarYawF = m_trackYawF;
    updatePlayerCarRotationAndPosition(0);
    if (TrackObject* player = m_playerCar) {
        player->reset();
        player->resetCornerRoll();
        player->resetCollisionPitchF();
        player->resetCollisionRollF();
        if (CarModel* model = player->getCarModel()) {
            model->setWheelRotation(0);
            model->setCarYawx(0);
            model->setCarDriftYawx(0);
            // Back to none: the identity, which keeps the nodes' transform objects for the
            // frames that move them again.
            m3g::Transform none;
            model->setCarTransform(&none);
            model->setCarChassisTransform(&none);
            model->setVisibilityBrakes(false);
            model->setVisibilityNitro(false);
            model->setVisibilityHealthbar(false);
            model->hideSmoke();
        }
    }

    // The helicopter show ends with its rotors, whether or not its model loaded.
    showNode(m_helicopterNode, false);
    m_helicopterAnimRunning = false;
    if (m_policeFilter) m_policeFilter->setSteadyState(0);
    if (MediaManager* sounds = media()) {
        sounds->stopMedia(MEDIA_GROUP_RACE, SOUND_ROTOR_MAIN);
        sounds->stopMedia(MEDIA_GROUP_RACE, SOUND_ROTOR_TAIL);
    }
    showNode(m_rainNode, false);
    showNode(m_countdownNode, false);
    for (m3g::Node* node : {m_boostNodes[0], m_boostNodes[1], m_slipstreamNodes[0], m_slipstreamNodes[1]})
        showNode(node, false);
}
