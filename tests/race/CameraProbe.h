/*
 * Static accessors give the camera tests a SceneGame's own fields. Those returning plain
 * references let a test set a state, run an update and read the result; the ones returning values
 * or const references only observe.
 */
#pragma once

// The race cameras' state, for the camera tests and the chase view's picture.

#include <atomic>

#include "m3g/Transform.h"
#include "race/SceneGame.h"
#include "tests/race/SceneGameTestAccess.h"

// The camera's state for the tests.
struct SceneGameTestAccess::Camera {
    // Radians in 16.16 fixed point: 180 degrees is 205887.
    static int& cameraYaw(SceneGame& s) { return s.m_cameraYawF; }
    static int& trackYaw(SceneGame& s) { return s.m_trackYawF; }
    static m3g::World* world(SceneGame& s) { return s.m_world; }
    // Counts down by 64 per millisecond, so a 100 ms update takes off 6400.
    static int& shakeTimer(SceneGame& s) { return s.m_collisionShakeTimerF; }
    static int& shakeAmplitude(SceneGame& s) { return s.m_collisionShakeAmplitudeF; }
    static int* shake(SceneGame& s) { return s.m_cameraShakeF; }
    // Gains 45 per millisecond up to 65536: ten 16 ms frames give 7200.
    static int& rollRamp(SceneGame& s) { return s.m_rollRampF; }
    static std::atomic<float>& filteredRoll(SceneGame& s) { return s.m_filteredRoll; }
    static bool& chronoslip(SceneGame& s) { return s.m_chronoslip; }
    static bool& nitroSound(SceneGame& s) { return s.m_nitroSoundOn; }
    static TrackObject*& focusTarget(SceneGame& s) { return s.m_focusTarget; }
    static int& focusPhase(SceneGame& s) { return s.m_focusPhase; }
    // Milliseconds left in the phase: 200 of the 800 turning back leaves a quarter of the turn.
    static int& focusWait(SceneGame& s) { return s.m_focusWait; }
    static int& focusHeight(SceneGame& s) { return s.m_focusHeightF; }
    static SignalFilter& fov(SceneGame& s) { return *s.m_fovFilter; }
    static AnimPlayer3D& shot(SceneGame& s) { return *s.m_cameraAnimPlayer; }
    static bool& playing(SceneGame& s) { return s.m_cameraAnimPlaying; }
    static bool held(SceneGame& s) { return s.m_cameraAnimFinished; }
    static int blendTimer(SceneGame& s) { return s.m_blendTimer; }
    // A spline distance, or -1 while the camera follows the player.
    static int& overrideDistance(SceneGame& s) { return s.m_cameraOverrideDistance; }
    static const midp::array<int>& eye(SceneGame& s) { return s.m_lastEye; }
    static m3g::Transform& camera(SceneGame& s) {
        return *s.m_placementTransforms[SceneGame::PLACEMENT_CAMERA];
    }
};
