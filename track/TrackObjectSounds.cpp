// Road objects: the player car's engine sound (three engine samples mixed and pitched by gear and
// revs, and the turbo loop), the listener's pose, and the police sirens, each police car cycling
// through the six siren sounds in a media group of its own.
#include <algorithm>
#include <climits>

#include "engine/loop/AppEngine.h"
#include "media/MediaManager.h"
#include "track/RaceScene.h"
#include "track/TrackObject.h"

namespace {

// The engine's pitch runs from 0.95 - gear/24 at the gear's minimum speed to 2.2 - gear/10
// at its maximum, within 0.95..2.2.
constexpr float PITCH_LOW_FACTOR = 24.0f;
// The engine's loudness, 90 at the gear's minimum to 100 at its maximum; the turbo's 10 to 40.
constexpr int ENGINEVOL_LOW_LIMIT = 90;
constexpr int ENGINEVOL_RANGE = 10;
// Nitro raises the pitch by 0.6 a second up to 0.2; it falls back by 0.3 a second.
constexpr float BOOST_PITCH_RISE = 0.6f;
constexpr float BOOST_PITCH_FALL = 0.3f;
// The siren sounds 123 to 128 (124 is loaded but never chosen).
constexpr int SOUND_SIREN_LONG = 123;
constexpr int SOUND_SIREN_MANUAL_1 = 125;
constexpr int SOUND_SIREN_MANUAL_2 = 126;
constexpr int SOUND_POLICE_HORN = 127;
constexpr int SOUND_SIREN_MERGED = 128;

constexpr int TURBO_FADE_MS = 800;
constexpr float TURBO_FADE_VOLUME = 10.0f;
constexpr int ENGINEVOL_LOW = 90;  // the low sample's weight
constexpr int ENGINEVOL_HIGH_MIN = 85;
constexpr float ENGINEVOL_HIGH_SHARE = 0.75f;
constexpr int ENGINEVOL_MEDIUM_MIN = 65;
// The listener's velocity is 2.5 x the car's in units per second.
constexpr float VELOCITY_SCALE = 2500.0f;

// The engine samples of a car: high, medium and low; false for a car outside the car table.
bool engineSamples(AppEngine& engine, int car, int (&ids)[3]) {
    if (car < 0 || car >= engine.getNumCars()) return false;
    ids[0] = engine.getCarEngineSoundHi(car);
    ids[1] = engine.getCarEngineSoundMed(car);
    ids[2] = engine.getCarEngineSoundLo(car);
    return true;
}

}  // namespace

void TrackObject::fadeInEngineSound() {
    AppEngine& engine = *AppEngine::getCanvas();
    MediaManager* media = engine.getMediaManager();
    if (!media) return;
    int ids[3];
    if (engineSamples(engine, m_appearance, ids)) {
        for (int id : ids) {
            media->playMedia(SOUND_GROUP_CAR, id, 0);
            media->setLoopCount(SOUND_GROUP_CAR, id, -1);
        }
    }
    media->playMedia(SOUND_GROUP_CAR, SOUND_TURBO_LOOP, 0);
    media->setLoopCount(SOUND_GROUP_CAR, SOUND_TURBO_LOOP, -1);
    media->fadeMediaVolumeTo(SOUND_GROUP_CAR, SOUND_TURBO_LOOP, TURBO_FADE_VOLUME, TURBO_FADE_MS, nullptr);
}

void TrackObject::updateEngineSound(int dt) {
    if (dt <= 0) return;
    AppEngine& engine = *AppEngine::getCanvas();
    MediaManager* media = engine.getMediaManager();
    if (media && m_currentGear >= 0) {
        // How far the revs are through the gear (16.16, truncated): negative below its minimum,
        // at most 1. Car data may give a gear no range at all (it then counts as 0) or limits
        // whose difference leaves the int range, so the quotient is taken in 64 bits.
        const long long range = static_cast<long long>(m_gearMaxSpeedF) - m_gearMinSpeedF;
        const long long revs = static_cast<long long>(m_speedF) - m_gearMinSpeedF;
        float f = range == 0
                      ? 0.0f
                      : static_cast<float>(std::clamp<long long>(revs * 65536 / range, INT_MIN, INT_MAX)) /
                            65536.0f;
        f = std::min(f, 1.0f);
        const float g = static_cast<float>(m_currentGear);
        float pitch = (PITCH_HIGH_LIMIT - g / PITCH_HIGH_FACTOR) * f +
                      (1.0f - f) * (PITCH_LOW_LIMIT - g / PITCH_LOW_FACTOR);
        pitch = std::clamp(pitch, PITCH_LOW_LIMIT, PITCH_HIGH_LIMIT);

        // The three samples' weights: the high one comes in above half revs, the medium one
        // peaks at half revs, the low one stays.
        const int m = static_cast<int>(static_cast<float>(ENGINEVOL_LOW_LIMIT) +
                                       static_cast<float>(ENGINEVOL_RANGE) * f);
        const float mf = static_cast<float>(m);
        int high = static_cast<int>(mf * std::max(0.0f, f - 0.5f) / 0.4f);
        high =
            static_cast<int>(static_cast<float>(std::max(high, ENGINEVOL_HIGH_MIN)) * ENGINEVOL_HIGH_SHARE);
        int medium = f < 0.5f ? static_cast<int>(mf * std::max(0.0f, f) / 0.5f)
                              : static_cast<int>(mf - mf * std::max(0.0f, f - 0.6f) / 0.4f);
        medium = std::max(medium, ENGINEVOL_MEDIUM_MIN);
        const int total = medium + ENGINEVOL_LOW + high;  // at least 65 + 90 + 63

        if (isBoosting()) {
            m_boostPitch =
                std::min(m_boostPitch + static_cast<float>(dt) / 1000.0f * BOOST_PITCH_RISE, BOOST_PITCH_MAX);
        } else if (m_boostPitch > 0.0f) {
            m_boostPitch = std::max(m_boostPitch - static_cast<float>(dt) / 1000.0f * BOOST_PITCH_FALL, 0.0f);
        }
        const float factor =
            pitch + static_cast<float>(engine.rand(-ENGINE_PITCH_JITTER, ENGINE_PITCH_JITTER)) / 65536.0f +
            m_boostPitch;

        int ids[3];
        if (engineSamples(engine, m_appearance, ids)) {
            media->setMediaVolume(SOUND_GROUP_CAR, ids[0], high * 100 / total + 1);
            media->setMediaVolume(SOUND_GROUP_CAR, ids[1], medium * 100 / total + 1);
            media->setMediaVolume(SOUND_GROUP_CAR, ids[2], ENGINEVOL_LOW * 100 / total + 1);
            for (int id : ids) media->setMediaPitchFactor(SOUND_GROUP_CAR, id, factor);
        }
        media->setMediaVolume(SOUND_GROUP_CAR, SOUND_TURBO_LOOP,
                              static_cast<int>(static_cast<float>(TURBOVOL_LOW_LIMIT) +
                                               static_cast<float>(TURBOVOL_RANGE) * f));
    }
    float pose[6];
    soundPose(dt, pose);
    m_scene->setStaticSoundPositions(pose[0], pose[1], pose[2], pose[3], pose[4], pose[5]);
}

void TrackObject::soundPose(int dt, float pose[6]) const {
    for (int axis = 0; axis < 3; ++axis) {
        pose[axis] = static_cast<float>(m_worldPosF[axis]) / 65536.0f;
        const float moved = static_cast<float>(m_worldPosF[axis]) - static_cast<float>(m_prevWorldPosF[axis]);
        pose[3 + axis] = dt > 0 ? moved * VELOCITY_SCALE / (static_cast<float>(dt) * 65536.0f) : 0.0f;
    }
}

void TrackObject::loadPoliceSounds() {
    const int group = m_scene->getFreePoliceGroup();
    MediaManager* media = AppEngine::getCanvas()->getMediaManager();
    if (group != -1 && media) {
        for (int id = SOUND_SIREN_LONG; id <= SOUND_SIREN_MERGED; ++id) media->loadMedia(group, id, 1);
        // The new players take the current volumes.
        media->setVolume(media->getVolume());
    }
    m_policeSoundGroup = group;  // -1: all groups taken, this car stays silent
}

void TrackObject::unloadPoliceSounds() {
    if (m_policeSoundGroup != -1) {
        if (MediaManager* media = AppEngine::getCanvas()->getMediaManager())
            media->freeMedia(m_policeSoundGroup, -1);
        m_scene->setFreePoliceGroup(m_policeSoundGroup);
    }
    // The group may go to another police car next: this slot keeps no hold on it.
    m_policeSoundGroup = -1;
    m_sirenSound = -1;
    m_sirenActive = false;
}

void TrackObject::activateSiren(int dt) {
    m_sirenActive = true;
    const int sound = AppEngine::getCanvas()->rand(SOUND_SIREN_MANUAL_1, SOUND_SIREN_MANUAL_2);
    // A police car without a group of its own stays silent.
    if (m_policeSoundGroup != -1) {
        if (MediaManager* media = AppEngine::getCanvas()->getMediaManager())
            media->playMedia(m_policeSoundGroup, sound, SIREN_VOLUME);
    }
    m_sirenSound = sound;
    m_sirenPlays = 0;
    m_sirenPlayLimit = 1;
    updateSiren(dt);
}

void TrackObject::updateSiren(int dt) {
    MediaManager* media = AppEngine::getCanvas()->getMediaManager();
    if (m_policeSoundGroup == -1 || m_sirenSound == -1 || !media) return;
    if (m_sirenActive && !media->isMediaPlaying(m_policeSoundGroup, m_sirenSound)) {
        ++m_sirenPlays;
        if (m_sirenPlays < m_sirenPlayLimit) {
            media->playMedia(m_policeSoundGroup, m_sirenSound, SIREN_VOLUME);
        } else {
            pickNewSirenSound();
        }
    }
    if (m_sirenSound == -1) return;  // -1 would address the whole group
    float pose[6];
    soundPose(dt, pose);
    media->setMediaPositionAndVelocity(m_policeSoundGroup, m_sirenSound, pose[0], pose[1], pose[2], pose[3],
                                       pose[4], pose[5]);
}

void TrackObject::pickNewSirenSound() {
    AppEngine& engine = *AppEngine::getCanvas();
    int next = -1;
    int limit = 0;
    // The long siren and the merged one alternate, with the horn between them now and then.
    auto longSiren = [&] {
        next = SOUND_SIREN_LONG;
        limit = engine.rand(2, 3);
    };
    auto mergedSiren = [&] {
        next = SOUND_SIREN_MERGED;
        limit = engine.rand(7, 12);
    };
    auto horn = [&] {
        next = SOUND_POLICE_HORN;
        limit = 1;
    };
    switch (m_sirenSound) {
        case SOUND_SIREN_LONG:
            engine.rand(0, 1) == 0 ? horn() : mergedSiren();
            break;
        case SOUND_SIREN_MERGED:
            engine.rand(0, 1) == 0 ? horn() : longSiren();
            break;
        case SOUND_SIREN_MANUAL_1:
        case SOUND_SIREN_MANUAL_2:
            longSiren();
            break;
        case SOUND_POLICE_HORN:
            engine.rand(0, 100) <= 50 ? mergedSiren() : longSiren();
            break;
        default:
            break;
    }
    m_sirenPlays = 0;
    m_sirenSound = next;
    m_sirenPlayLimit = limit;
    if (m_sirenActive && next != -1 && m_policeSoundGroup != -1) {
        if (MediaManager* media = engine.getMediaManager())
            media->playMedia(m_policeSoundGroup, next, SIREN_NEXT_VOLUME);
    }
}

void TrackObject::deactivateSiren() {
    if (m_policeSoundGroup != -1 && m_sirenSound != -1 && m_sirenActive) {
        if (MediaManager* media = AppEngine::getCanvas()->getMediaManager())
            media->stopMedia(m_policeSoundGroup, m_sirenSound);
    }
    m_sirenSound = -1;
    m_sirenActive = false;
}
