// The race cameras, their scripted shots and the 3D drawing of the race.
#include <algorithm>
#include <cstdlib>

#include "engine/loop/AppEngine.h"
#include "framework/AnimPlayer3D.h"
#include "framework/AnimationManager3D.h"
#include "framework/MathExt.h"
#include "framework/SignalFilter.h"
#include "m3g/Camera.h"
#include "m3g/Graphics3D.h"
#include "m3g/Node.h"
#include "m3g/Transform.h"
#include "m3g/World.h"
#include "media/Manager.h"
#include "media/MediaManager.h"
#include "race/SceneGame.h"
#include "race/SceneNodes.h"
#include "runtime/device/EAGLView.h"
#include "runtime/lang/Math.h"
#include "runtime/lcdui/Graphics.h"
#include "track/CarModel.h"
#include "track/NonUniformSpline.h"
#include "track/TrackObject.h"

namespace {

// The chase camera: turns toward the track's direction faster the further it lags, never past
// it; 0.72 behind and 0.32 above the player at 52 degrees, closer as the view widens.
constexpr int CAMERA_ROTATION_SPEED = 45875;          // 0.7
constexpr int DEFAULT_CAMERA_DIST_BEHIND = 47185;     // 0.72
constexpr int DEFAULT_CAMERA_DIST_ABOVE = 20971;      // 0.32
constexpr int DEFAULT_CAMERA_LOOKAHEAD_DIST = 65536;  // 1.0
// Field of view (16.16 degrees): 52 standing to 77 at top speed, 12 on a focused car; times
// 0.7 in the Chronoslip, times 1.1 (at most 77) while the nitro sounds.
constexpr int FOV_NORMAL_MIN_F = 52 << 16;
constexpr int FOV_NORMAL_MAX_F = 77 << 16;
constexpr int FOV_ZOOM_FOCUS_F = 12 << 16;
constexpr int FOV_SPEED_RANGE = 25;           // degrees added at top speed
constexpr int FOV_CHRONOSLIP_MULT_F = 45875;  // 0.7
constexpr int FOV_BOOST_MULT_F = 72089;       // 1.1
constexpr int TRACKCAM_NEARCLIP = 3276;       // 0.05
constexpr int TRACKCAM_FARCLIP = 75 << 16;
// The camera rig's points are authored ten times the world (and a little more): x 0.0128.
constexpr int CAMERA_RIG_SCALE = 838;
// Blend back to the chase camera after a shot (ms).
constexpr int SHOT_BLEND_TIME = 250;
constexpr int CRASH_SHOT_BLEND_TIME = 750;
// The camera shots (3D animations of the camera rig) the race starts by number.
constexpr int SHOT_INTRO_LAUNCH = 14;
constexpr int SHOT_WON = 23;
constexpr int SHOT_LOST = 25;
constexpr int SHOT_DRIVE_PAST = 27;
constexpr int SHOT_BUSTED = 31;
constexpr int SHOT_POLICE_WON = 33;
constexpr int SHOT_TUTORIAL_INTRO = 48;
constexpr int CHOPPER_SHOW_ANIM = 49;
constexpr int RAIN_ANIM = 50;
// Sounds of the dramatic crash (collision group) and the volume of the other groups under it.
constexpr int SOUND_DRAMATIC_CRASH_A = 119;
constexpr int SOUND_DRAMATIC_CRASH_B = 118;
constexpr float DRAMATIC_CRASH_GROUP_VOLUME = 0.7f;
// Per-car drawing: scales grow with the distance ahead up to 35.0 (1872 = 1/35); level of
// detail 0 closer than 8.0 ahead, 2 below 13.0, 3 beyond, 4 more than 2.0 behind.
constexpr int MAX_VISIBLE_CAR_DISTANCE_INV = 1872;
constexpr int MAX_VISIBLE_BEHIND_DISTANCE = 2 << 16;
constexpr int LOD_FULL_DISTANCE = 8 << 16;
constexpr int LOD_MEDIUM_DISTANCE = 13 << 16;
constexpr int LIGHT_SCALE_GROWTH = 5 << 16;
constexpr int MARKER_SCALE_GROWTH = 17 << 16;

}  // namespace

using racenodes::isPlaying;
using racenodes::showNode;

namespace {

// Positions, angles and ratios below are 16.16 fixed point, so this is 1.0.
constexpr int ONE = 1 << 16;
constexpr int HALF_PI = static_cast<int>(midp::Math::PI * 0.5f * ONE);
// The chase yaw's catch-up gain: 8 per quarter turn of lag.
constexpr int YAW_GAIN = static_cast<int>(8.0f / (midp::Math::PI * 0.5f) * ONE);
// The listener's velocity is scaled as the road objects scale their sounds' (2.5 x units per second).
constexpr float SOUND_REFERENCE_DISTANCE = 2.5f;
// The tablet's roll reaches the camera in about 1.46 s (45 / 65536 a millisecond).
constexpr int ROLL_RAMP_PER_MS = 45;
// Screen fades of the shots and the flash.
constexpr int FADE_OPAQUE = 65;
constexpr int FADE_CLEAR = 66;
constexpr int ALPHA = static_cast<int>(0xFF000000u);
// A fade-out window ends this many frames before its last.
constexpr int FADE_OUT_END_FRAMES = 3;
// The shot's rig animation on the player's car, by camera shot.
struct ShotRig {
    // A shot without a row in SHOT_RIGS starts no rig on the car and leaves the other cars alone.
    int shot, rigAnim, speed;
    bool clearsRoad;
};
constexpr ShotRig SHOT_RIGS[] = {
    {SHOT_INTRO_LAUNCH, 15, 128, false}, {SHOT_WON, 22, 128, true},   {SHOT_LOST, 24, 128, true},
    {SHOT_DRIVE_PAST, 28, 128, false},   {SHOT_BUSTED, 30, 77, true}, {SHOT_POLICE_WON, 32, 77, true},
};
// The player's dramatic crash by camera shot.
constexpr int CRASH_LEFT_KIND = 16;
constexpr int CRASH_RIGHT_KIND = 17;

// Width over height with 18 rows taken off the height; a height of 18 or less gives 1.0 instead of
// dividing by zero or less.
int aspectRatio(const AppEngine& engine) {
    const int height = engine.getHeight() - 18;
    return height > 0 ? MathExt::Fdiv(engine.getWidth(), height) : ONE;
}

}  // namespace

// ---- the chase camera

void SceneGame::updateCamera(int dt) {
    // Milliseconds to 16.16 seconds, with 64 standing in for 65.536: a 16 ms frame gives 1024, or
    // 1/64 s.
    const int t = dt * 64;
    updateFlash(dt);
    // Must run before the look-at transform below, which adds this frame's shake offsets to the
    // eye.
    updateCollisionShake(dt);
    int p[3] = {0, 0, 0};
    if (m_playerCar) {
        p[0] = m_playerCar->getWorldXF();
        p[1] = m_playerCar->getWorldYF();
        p[2] = m_playerCar->getWorldZF();
    }

    // Yaw: the step grows with the lag; it never carries the camera past the track's direction.
    m_chaseTargetYawF = m_trackYawF;
    const int d = MathExt::getDiffBetweenAnglesF(m_cameraYawF, m_chaseTargetYawF);
    // A lag of a quarter turn gives 0.7 * 8 = 5.6 radians a second, and a tenth of that lag gives
    // 0.56, so the camera eases in as it closes on the track's direction.
    const int step =
        MathExt::Fmul(MathExt::Fmul(CAMERA_ROTATION_SPEED, MathExt::Fmul(std::abs(d), YAW_GAIN)), t);
    int yaw = m_cameraYawF;
    // With the two yaws in opposite rear quadrants the short way runs through the half turn. From
    // 3.0 to a target of -3.0 the camera adds its step and crosses pi, a turn of about 0.28
    // instead of 6.0.
    if (m_chaseTargetYawF < -HALF_PI && m_cameraYawF > HALF_PI) {
        yaw += step;
    } else if (m_chaseTargetYawF > HALF_PI && m_cameraYawF < -HALF_PI) {
        yaw -= step;
    } else {
        yaw += d > 0 ? step : -step;
    }
    // The step may have crossed the half turn, so the yaw is brought back into range before the
    // remaining lag is measured.
    yaw = MathExt::normaliseAngleRadiansF(yaw);
    // A changed sign means that the step went past the target, so the yaw is set on it. With these
    // constants that takes a frame of roughly 287 ms or more, when 0.7 * 5.09 * t exceeds 1.
    const int left = MathExt::getDiffBetweenAnglesF(yaw, m_chaseTargetYawF);
    if (MathExt::sign(left) != MathExt::sign(d)) yaw = m_chaseTargetYawF;
    m_cameraYawF = yaw;

    // These are references to members, and their meaning changes on the way down: offsets from the
    // player at first, world positions once the base point has been added.
    midp::array<int>& eye = m_eyeOffset;
    midp::array<int>& target = m_targetOffset;
    // Runs even during a shot, because the shot's blend and the focus both start from the chase
    // offsets. The field of view it reads is still the previous frame's, as updateCameraFOV comes
    // last.
    chaseOffsets(eye, target);
    // A shot, or one held on its last frame, takes precedence over the focus, and updateFocus is
    // not called from here meanwhile.
    if (m_cameraAnimPlaying || m_cameraAnimFinished) {
        updateCameraGetAnimation(eye, target);
    } else if (m_focusActive) {
        // The flag is tested again afterwards, so a focus that ends in this call no longer bends
        // the target.
        updateFocus(dt);
        if (m_focusActive) updateCameraGetZoom(eye, target);
    }
    // A distance of -1 means no override. Otherwise the base point is the one on the track's
    // spline, which replaces the player's position and is not added to it.
    if (m_cameraOverrideDistance != -1 && m_trackSpline) {
        updateCameraGetSplineOffset(eye, target);
    } else {
        for (int i = 0; i < 3; ++i) {
            eye[i] += p[i];
            target[i] += p[i];
        }
    }

    m3g::Transform* camera = m_placementTransforms[PLACEMENT_CAMERA];
    // The shake moves the eye but not the target, so the view swings around a steady point. The
    // listener and m_lastEye below use the eye without the shake, which keeps it out of the
    // sound's velocity.
    AppEngine::helperCreateLookAtTransform(camera, eye[0] + m_cameraShakeF[0], eye[1] + m_cameraShakeF[1],
                                           eye[2] + m_cameraShakeF[2], target[0], target[1], target[2]);

    // The listener at the eye; at dt 0 (the start) there is no velocity to tell.
    const float toFloat = MathExt::FIXED_TO_FLOAT;
    midp::Manager::setListenerPosition(eye[0] * toFloat, eye[1] * toFloat, eye[2] * toFloat);
    midp::Manager::setListenerOrientation((target[0] - eye[0]) * toFloat, (target[1] - eye[1]) * toFloat,
                                          (target[2] - eye[2]) * toFloat, 0.0f, 1.0f, 0.0f);
    if (dt > 0) {
        // Turns a 16.16 movement over dt milliseconds into units per second, times 2.5. Moving 0.1
        // in 20 ms is 5 units a second and gives 12.5.
        const float scale = 1000.0f * SOUND_REFERENCE_DISTANCE / (static_cast<float>(dt) * 65536.0f);
        midp::Manager::setListenerVelocity(static_cast<float>(eye[0] - m_lastEye[0]) * scale,
                                           static_cast<float>(eye[1] - m_lastEye[1]) * scale,
                                           static_cast<float>(eye[2] - m_lastEye[2]) * scale);
    }
    // Stored even when dt is 0, so that the first real frame measures its velocity from a valid
    // eye position.
    for (int i = 0; i < 3; ++i) m_lastEye[i] = eye[i];

    // Copied before the roll is applied, so the tablet's roll does not enter the transform that
    // renderAICar hands to the hemisphere maps.
    if (camera && m_placementTransforms[PLACEMENT_ENVIRONMENT])
        m_placementTransforms[PLACEMENT_ENVIRONMENT]->set(camera);

    // Roll with the tablet while racing; never with an external display attached.
    m_lastExternalDisplay = externalDisplayAttached();
    if (m_state == STATE_MAIN) {
        if (m_lastExternalDisplay) {
            // Starting again from 0 lets the roll fade in after the display is detached instead of
            // jumping to the tablet's current angle.
            m_rollRampF = 0;
        } else {
            m_rollRampF = std::min(m_rollRampF + ROLL_RAMP_PER_MS * std::max(dt, 0), ONE);
        }
        const float roll = getFilteredRoll() * (static_cast<float>(m_rollRampF) * toFloat);
        // Applied after the look-at transform, so it turns the view about the camera's own z axis
        // and leaves the eye in place.
        if (camera && roll != 0.0f) camera->postRotate(roll, 0.0f, 0.0f, 1.0f);
    } else {
        m_rollRampF = 0;
    }

    // The sky is centred on the eye, so driving never brings the camera closer to it.
    if (m_sky) AppEngine::setTranslationx(m_sky, eye[0], eye[1], eye[2]);
    updateCameraFOV(dt);
}

// Gives the eye and the target relative to the player. Yaw 0 looks along +z: the eye lies at -z
// behind the car and the target 1.0 ahead at the car's own height.
void SceneGame::chaseOffsets(midp::array<int>& eye, midp::array<int>& target) const {
    const float fov =
        m_fovFilter ? m_fovFilter->getFilteredValue() : FOV_NORMAL_MIN_F * MathExt::FIXED_TO_FLOAT;
    // Each degree above 52 takes about 0.002 off the distance, and each degree below adds as much:
    // 0.67 at 77 degrees, 0.72 at 52 and 0.80 at 12.
    const int r = static_cast<int>((52.0f * 65536.0f - fov * 65536.0f) * 0.002f) + DEFAULT_CAMERA_DIST_BEHIND;
    const int sinYaw = MathExt::Fsin(m_cameraYawF);
    const int cosYaw = MathExt::Fcos(m_cameraYawF);
    eye[0] = -MathExt::Fmul(sinYaw, r);
    eye[1] = DEFAULT_CAMERA_DIST_ABOVE;
    eye[2] = -MathExt::Fmul(cosYaw, r);
    target[0] = MathExt::Fmul(sinYaw, DEFAULT_CAMERA_LOOKAHEAD_DIST);
    target[1] = 0;
    target[2] = MathExt::Fmul(cosYaw, DEFAULT_CAMERA_LOOKAHEAD_DIST);
}

bool SceneGame::externalDisplayAttached() const {
    const midp::EAGLView* view = midp::EAGLView::getStaticEAGLViewIfMade();
    // Without a view there is no external display to report, so the roll stays enabled.
    return view && view->isHDMIAttached();
}

void SceneGame::updateCameraFOV(int dt) {
    if (!m_fovFilter) return;
    // The filter moves on before the new target is set, so this step still heads for the target of
    // the previous call.
    m_fovFilter->update(dt);
    TrackObject* focus = m_focusTarget;
    int targetF;
    // The narrow view needs a target that is still initialised and has health left. Phases 3 and 4
    // go back to the speed-based view, so the zoom opens while updateCameraGetZoom turns the
    // camera back.
    if (m_focusActive && focus && focus->isInitialised() && focus->getHealthPercentageF() > 0 &&
        m_focusPhase != 3 && m_focusPhase != 4) {
        targetF = FOV_ZOOM_FOCUS_F;
    } else {
        int speedShare = 0;
        if (m_state == STATE_MAIN && m_playerCar)
            speedShare = MathExt::Fdiv(m_playerCar->getSpeedF(), m_playerCar->getTopGearMaxSpeed());
        // The share is 16.16 and the range a plain integer, so their product is in 16.16 degrees:
        // half the top speed adds 12.5 and gives 64.5. The cap holds the view at 77 if the speed
        // exceeds the top gear's maximum.
        targetF = std::min(FOV_NORMAL_MIN_F + speedShare * FOV_SPEED_RANGE, FOV_NORMAL_MAX_F);
        // The Chronoslip wins over the nitro when both are on: 52 degrees become 36.4. With the
        // nitro alone 52 become 57.2, while 72 would become 79.2 and are held at 77.
        if (m_chronoslip) {
            targetF = MathExt::Fmul(targetF, FOV_CHRONOSLIP_MULT_F);
        } else if (m_nitroSoundOn) {
            targetF = std::min(MathExt::Fmul(targetF, FOV_BOOST_MULT_F), FOV_NORMAL_MAX_F);
        }
    }
    m_fovFilter->setTargetValue(static_cast<float>(targetF) * MathExt::FIXED_TO_FLOAT);
    const int fovF = static_cast<int>(m_fovFilter->getFilteredValue() * 65536.0f);
    AppEngine::setPerspectivex(m_camera, fovF, aspectRatio(*m_engine), TRACKCAM_NEARCLIP, TRACKCAM_FARCLIP);
}

void SceneGame::updateCameraGetZoom(midp::array<int>& eye, midp::array<int>& target) {
    (void)eye;  // the eye stays where the chase put it
    if (!m_focusTarget || !m_playerCar) return;
    const int u = m_focusWait;
    int h = 0;
    // h is the focused car's share of the view. In phase 1 it is 0 when m_focusWait equals the
    // full turn-in time and 1.0 when it reaches 0; phase 3 runs the other way. In other phases it
    // stays 0, which leaves the chase target as it was.
    if (m_focusPhase == 1) {
        h = MathExt::Fdiv(FOCUS_TURN_IN_TIME - u, FOCUS_TURN_IN_TIME);
    } else if (m_focusPhase == 2) {
        h = ONE;
    } else if (m_focusPhase == 3) {
        h = ONE - MathExt::Fdiv(FOCUS_TURN_BACK_TIME - u, FOCUS_TURN_BACK_TIME);
    }
    const int g = ONE - h;
    // Measured from the player, because updateCamera adds the player's position to the target
    // afterwards.
    const int toFocus[3] = {m_focusTarget->getWorldXF() - m_playerCar->getWorldXF(),
                            m_focusTarget->getWorldYF() - m_playerCar->getWorldYF() + m_focusHeightF,
                            m_focusTarget->getWorldZF() - m_playerCar->getWorldZF()};
    for (int i = 0; i < 3; ++i) target[i] = MathExt::Fmul(g, target[i]) + MathExt::Fmul(h, toFocus[i]);
}

// ---- scripted shots

void SceneGame::getCameraRigPositions(midp::array<int>& eye, midp::array<int>& target) {
    // The eye comes from reference 1 and the target from reference 0; swapping them would make the
    // camera look backwards along the shot.
    m3g::Node* rigNodes[2] = {m_cameraRigRefs[1], m_cameraRigRefs[0]};  // eye (11), target (10)
    midp::array<int>* points[2] = {&eye, &target};
    for (int k = 0; k < 2; ++k) {
        midp::array<int>& v = *points[k];
        v[0] = v[1] = v[2] = 0;
        // The point (0, 0, 0, 1) is the node's own origin, so transforming it yields the node's
        // position within the rig. The arrays therefore need four elements, though the last is not
        // used afterwards.
        v[3] = ONE;
        AppEngine::getTransformedPointx(rigNodes[k], m_cameraRig, v);
        for (int i = 0; i < 3; ++i) v[i] = MathExt::Fmul(v[i], CAMERA_RIG_SCALE);
    }
}

void SceneGame::updateCameraGetAnimation(midp::array<int>& eye, midp::array<int>& target) {
    getCameraRigPositions(m_rigEye, m_rigTarget);
    // The shot turns with the track's yaw itself, not with the lagging m_cameraYawF, so it stays
    // aligned with the road in bends.
    const int cosA = MathExt::Fcos(m_trackYawF);
    const int sinA = MathExt::Fsin(m_trackYawF);
    // Blending back once the shot has stopped: c of the rig, the rest of the chase.
    const bool blending = m_blendTimer > 0 && m_blendDuration > 0 && !isPlaying(m_cameraAnimPlayer);
    // With 100 ms left of a 250 ms blend c is 0.4: 40 percent rig and 60 percent chase. While the
    // shot plays or is held on its last frame c is 1.0 and the chase offsets drop out.
    const int c = blending ? MathExt::Fdiv(m_blendTimer, m_blendDuration) : ONE;
    midp::array<int>* rig[2] = {&m_rigEye, &m_rigTarget};
    midp::array<int>* out[2] = {&eye, &target};
    for (int k = 0; k < 2; ++k) {
        const midp::array<int>& r = *rig[k];
        midp::array<int>& o = *out[k];
        // A turn about the vertical axis: heights stay, and at a quarter turn the rig's z becomes
        // x, matching the sine and cosine use in chaseOffsets.
        const int turned[3] = {MathExt::Fmul(r[0], cosA) + MathExt::Fmul(r[2], sinA), r[1],
                               MathExt::Fmul(r[2], cosA) - MathExt::Fmul(r[0], sinA)};
        for (int i = 0; i < 3; ++i) o[i] = MathExt::Fmul(c, turned[i]) + MathExt::Fmul(ONE - c, o[i]);
    }
}

void SceneGame::updateCameraGetSplineOffset(midp::array<int>& eye, midp::array<int>& target) {
    m_trackSpline->getPositionAndTangent(m_cameraOverrideDistance, m_splinePosition, m_splineTangent,
                                         m_splineSpare);
    // Height is left out before normalising, so the sideways shift below is horizontal and has the
    // full lateral length on slopes too.
    int tangent[2] = {m_splineTangent[0], m_splineTangent[2]};
    MathExt::normalise2(tangent);
    const int lateral = m_playerCar ? m_playerCar->getLateralPosF() : 0;
    // The track point is moved sideways by the player's lateral position. Where the track runs
    // along +z, a positive lateral position moves the point toward -x.
    const int point[3] = {m_splinePosition[0] + MathExt::Fmul(lateral, -tangent[1]), m_splinePosition[1],
                          m_splinePosition[2] + MathExt::Fmul(lateral, tangent[0])};
    for (int i = 0; i < 3; ++i) {
        eye[i] += point[i];
        target[i] += point[i];
    }
}

void SceneGame::startCameraAnim(int anim) {
    bool clearsRoad = false;
    if (m_playerCar) {
        // The crash shots need the car's own crash started with them; they have no row in
        // SHOT_RIGS.
        if (anim == SHOT_DRAMATIC_CRASH_LEFT) m_playerCar->startDramaticCrash(CRASH_LEFT_KIND);
        if (anim == SHOT_DRAMATIC_CRASH_RIGHT) m_playerCar->startDramaticCrash(CRASH_RIGHT_KIND);
        for (const ShotRig& rig : SHOT_RIGS) {
            if (rig.shot != anim) continue;
            m_playerCar->startAnimRig(rig.rigAnim, rig.speed);
            clearsRoad = rig.clearsRoad;
        }
    }
    if (anim == SHOT_BUSTED) {
        // The busted scene is set up once; starting it again keeps its police cars.
        if (!m_wantedFailureCarsSet) {
            // The road is cleared first; done after the setup, it would destroy the police cars
            // just placed.
            removeOtherCars();
            setupWantedFailureCars();
            m_wantedFailureCarsSet = true;
        }
    } else {
        // Another shot in between lets the next busted shot build its scene again.
        m_wantedFailureCarsSet = false;
        if (clearsRoad) removeOtherCars();
    }
    // Called for every shot, so starting any other one also switches off the helicopter and the
    // rain left from the tutorial's intro.
    setChopperShow(anim == SHOT_TUTORIAL_INTRO);
    setRainModel(anim == SHOT_TUTORIAL_INTRO);

    m_cameraAnimPlaying = true;
    m_cameraAnimFinished = false;
    m_cameraShotEnded = false;
    // Drops a blend still running from the previous shot, which would otherwise carry its
    // remaining time over.
    m_blendTimer = -1;
    if (m_cameraAnimPlayer) m_cameraAnimPlayer->startAnim(anim, true, false);
    // Forgets the previous shot's anchor, so an along-track window in this shot takes the player's
    // current distance afresh.
    m_cameraOverrideDistance = -1;
}

void SceneGame::removeOtherCars() {
    for (int i = 0; i < m_allObjects.length; ++i) {
        TrackObject* object = m_allObjects[i];
        // The player's car, free slots and objects without a car model are left as they are.
        if (object != m_playerCar && object->isInitialised() && object->getCarModel()) object->destroy();
    }
}

void SceneGame::setChopperShow(bool on) {
    if (on) {
        m_helicopterPlayer->startAnim(CHOPPER_SHOW_ANIM, true, false);
        showNode(m_helicopterNode, true);
    } else {
        m_helicopterPlayer->setAnimating(false);
        showNode(m_helicopterNode, false);
    }
    // While set, updateCameraAnim advances the helicopter; once its animation stops, that method
    // clears the flag and sends the police filter back to 0.
    m_helicopterAnimRunning = on;
    if (m_policeFilter) m_policeFilter->setTargetValue(on ? 100.0f : 0.0f);
}

void SceneGame::setRainModel(bool on) {
    if (on) {
        m_rainPlayer->startAnim(RAIN_ANIM, true, false);
    } else {
        m_rainPlayer->setAnimating(false);
    }
    showNode(m_rainNode, on);
}

void SceneGame::updateCameraAnim(int dt) {
    const int w = dt;
    // A crashing car is not moved by its rig here; the camera's own animation below still
    // advances.
    if (m_playerCar && !m_playerCar->isCrashing()) {
        m_playerCar->updateAnimRig(w);
        updatePlayerCarRotationAndPosition(w);
        updateTrackVisibility();
    }
    if (m_helicopterAnimRunning) {
        m_helicopterPlayer->updateAnim(w);
        // Tested after the update, so the filter's target is lowered once, in the frame in which
        // the animation stops.
        if (!isPlaying(m_helicopterPlayer)) {
            if (m_policeFilter) m_policeFilter->setTargetValue(0.0f);
            m_helicopterAnimRunning = false;
        }
    }
    if (isPlaying(m_rainPlayer)) {
        m_rainPlayer->updateAnim(w);
        showNode(m_rainNode, true);
    } else {
        showNode(m_rainNode, false);
    }

    if (isPlaying(m_cameraAnimPlayer)) {
        m_cameraAnimPlayer->updateAnim(w);
        // Asked again because the update may have stopped the shot. Still playing leads to the
        // return below; just stopped goes on to choose how the shot ends.
        if (isPlaying(m_cameraAnimPlayer)) {
            // Inside an along-track window the shot is anchored to a point that moves on at the
            // slow rig speed from where the player was when the window opened.
            const int flags = m_cameraAnimPlayer->getWindowFlags();
            // The sign is tested first because a negative value such as -1 has every bit set and
            // would pass the mask as an along-track window.
            if (flags <= 0 || (flags & SHOT_WINDOW_ALONG_TRACK) == 0) {
                m_cameraOverrideDistance = -1;
            } else if (m_cameraOverrideDistance == -1) {
                // The window's first frame just records the anchor; the following frames move it
                // on.
                m_cameraOverrideDistance = m_playerCar ? m_playerCar->getSplineDistance() : 0;
            } else if (m_trackSpline) {
                m_cameraOverrideDistance = m_trackSpline->normaliseDistance(
                    m_cameraOverrideDistance + MathExt::Fmul(w * 64, TrackObject::FROM_SLOW_SPEED));
            }
            return;
        }
        // The shot has just stopped.
        m_blendDuration = 0;
        switch (m_cameraAnimPlayer->m_range) {
            case SHOT_INTRO_LAUNCH:
            case 26:
            case SHOT_DRIVE_PAST:
            case 29:
            case 36:
                // m_cameraAnimPlaying stays true for a shot that blends, so updateCamera keeps
                // calling updateCameraGetAnimation until the timer has run out.
                m_blendDuration = SHOT_BLEND_TIME;
                break;
            case SHOT_DRAMATIC_CRASH_LEFT:
                m_blendDuration = CRASH_SHOT_BLEND_TIME;
                break;
            case SHOT_WON:
            case SHOT_LOST:
            case SHOT_POLICE_WON:
                // Must be set before endCameraShot, which keeps the track anchor when it finds
                // this flag; in the other order the held view would jump to the player.
                m_cameraAnimFinished = true;
                endCameraShot();
                break;
            case SHOT_BUSTED:
                // Held on its last frame until the race leaves the scene.
                m_cameraAnimFinished = true;
                // Unlike the other held shots this one does not go through endCameraShot, so
                // cameraAnimFinished does not report it as ended.
                m_cameraAnimPlaying = false;
                break;
            default:
                // Shots not listed above cut straight to the chase camera without a blend.
                endCameraShot();
                break;
        }
        // Stays 0 for shots without a blend, and a held shot then keeps its full rig share in
        // updateCameraGetAnimation.
        m_blendTimer = m_blendDuration;
        return;
    }
    // Reached on the frames after the shot has stopped. At 16 ms a frame a 250 ms blend has 10 ms
    // left after 15 frames and ends on the 16th.
    m_blendTimer -= w;
    if (m_blendTimer <= 0) {
        m_blendTimer = -1;
        endCameraShot();
    }
}

void SceneGame::endCameraShot() {
    m_cameraAnimPlaying = false;
    // The chase camera follows the player again, unless the shot holds on its last frame.
    if (!m_cameraAnimFinished) m_cameraOverrideDistance = -1;
    // While racing, the end of a shot is not reported; in the other states the flag waits for
    // cameraAnimFinished to collect it.
    if (m_state != STATE_MAIN) m_cameraShotEnded = true;
    m_chopperShowOn = false;
}

// Reading clears the flag, so each reported end is seen once; a second caller in the same frame
// would get false.
bool SceneGame::cameraAnimFinished() {
    const bool ended = m_cameraShotEnded;
    m_cameraShotEnded = false;
    return ended;
}

int SceneGame::shotFadeGrey(int frame, int start, int end) {
    // A window too short to fade over shows no fade.
    if (end <= start) return 0;
    // Falls from 255 at the start to 0 at the end and stays 0 after it: in a window from 10 to 20,
    // frame 15 gives 255 - 127 = 128. A frame before the start would exceed 255, so callers must
    // be inside the window.
    return std::max(255 - (frame - start) * 255 / (end - start), 0);
}

void SceneGame::renderCameraAnim(midp::Graphics* g) {
    // A negative range has no entry in the tables, and the frame time is a divisor below, so both
    // are checked before use.
    if (!m_cameraAnimPlayer || m_cameraAnimPlayer->m_range < 0 || m_cameraAnimPlayer->m_frameMs <= 0) return;
    const AnimationManager3D& table = *m_cameraAnimPlayer->m_animManager3D;
    const int anim = m_cameraAnimPlayer->m_range;
    if (anim >= table.animationCount()) return;
    const int frame = m_cameraAnimPlayer->m_animTime / m_cameraAnimPlayer->m_frameMs;
    const int windows = table.m_windowStart[anim].length;
    for (int i = 0; i < windows; ++i) {
        const int flags = table.m_windowFlags[anim][i];
        if ((flags & (SHOT_WINDOW_FADE_IN | SHOT_WINDOW_FADE_OUT)) == 0 ||
            !m_cameraAnimPlayer->isWithinWindow(i))
            continue;
        const int start = table.m_windowStart[anim][i];
        int end = table.m_windowEnd[anim][i];
        // A fade-out over frames 0 to 20 reaches 0 at frame 17. A window of three frames or fewer
        // ends up with no length, and shotFadeGrey returns 0 for it.
        if ((flags & SHOT_WINDOW_FADE_OUT) != 0) end -= FADE_OUT_END_FRAMES;
        const int v = shotFadeGrey(frame, start, end);
        const int grey = (v << 16) | (v << 8) | v;
        // A window with both flags is drawn as a fade-in, though its end has been shortened.
        if ((flags & SHOT_WINDOW_FADE_IN) != 0) {
            m_engine->renderFade(g, FADE_OPAQUE, ALPHA | grey, 0, 0, m_engine->getWidth(),
                                 m_engine->getHeight());
        } else {
            m_engine->renderFade(g, FADE_CLEAR, grey, 0, 0, m_engine->getWidth(), m_engine->getHeight());
        }
        // The first active fade window wins; overlapping ones later in the table are not drawn on
        // top.
        return;
    }
}

// ---- shake, flash and the dramatic crash

void SceneGame::startCollisionShake(int strengthF) {
    // A shake in progress is neither restarted nor strengthened by further hits, so constant
    // contact cannot keep it at full strength.
    if (m_collisionShakeTimerF > 0) return;
    m_collisionShakeTimerF = COLLISION_SHAKE_TIME;
    m_collisionShakeAmplitudeF = MathExt::Fmul(COLLISION_SHAKE_MAXRANGE, MathExt::clip(strengthF, 0, ONE));
}

void SceneGame::updateCollisionShake(int dt) {
    if (m_collisionShakeTimerF <= 0) return;
    // Held at 0 so that the last update has an amplitude of 0 and sets the offsets to zero. The
    // early return above then leaves them there, and the camera does not stay displaced.
    m_collisionShakeTimerF = std::max(m_collisionShakeTimerF - dt * 64, 0);
    const int a = MathExt::Fmul(MathExt::smoothstepF(0, COLLISION_SHAKE_TIME, m_collisionShakeTimerF),
                                m_collisionShakeAmplitudeF);
    // Each axis draws its own random offset every frame, within a range that shrinks smoothly as
    // the timer runs down.
    for (int& offset : m_cameraShakeF) offset = m_engine->rand(-a, a);
}

void SceneGame::renderFlash(midp::Graphics* g) {
    // Nothing to draw once the flash has run out (its timer goes below 0).
    if (m_flashTimer <= 0) return;
    const int b = std::min(MathExt::Fmul(255, MathExt::Fdiv(m_flashTimer, FLASH_TIME)), 255);
    // Blue is kept 80 above the other channels, up to 255: halfway through, the colour is 127,
    // 127, 207, and near the end it approaches a dark blue, not black.
    const int colour = ALPHA | (b << 16) | (b << 8) | std::min(b + 80, 255);
    m_engine->renderFade(g, FADE_OPAQUE, colour, 0, 0, m_engine->getWidth(), m_engine->getHeight() - 18);
}

void SceneGame::startDramaticCrash() {
    resetEffectsForCrash();
    // One draw decides both the sound and the shot, so the two belong together.
    const bool left = m_engine->randPercent() < 50;
    if (MediaManager* sounds = media()) {
        sounds->playMedia(MEDIA_GROUP_COLLISION, left ? SOUND_DRAMATIC_CRASH_A : SOUND_DRAMATIC_CRASH_B, 100);
        for (int group = 0; group < RACE_SOUND_GROUPS; ++group) {
            // The collision group is left out so that the crash itself stays at its volume while
            // the rest are lowered.
            if (group != MEDIA_GROUP_COLLISION) sounds->setGroupVolume(group, DRAMATIC_CRASH_GROUP_VOLUME);
        }
    }
    startCameraAnim(left ? SHOT_DRAMATIC_CRASH_LEFT : SHOT_DRAMATIC_CRASH_RIGHT);
}

// ---- drawing

void SceneGame::renderViewport(midp::Graphics* g) {
    render3D(g);
}

void SceneGame::render3D(midp::Graphics* g) {
    m3g::Graphics3D* g3d = m_engine->getGraphics3D();
    if (!m_camera || !m_world || !g || !g3d) return;
    m3g::Transform* camera = m_placementTransforms[PLACEMENT_CAMERA];
    AppEngine::helperWorldToScreenPrepTrans(m_camera, camera, m_placementTransforms[PLACEMENT_PROJECTION]);
    const int width = m_engine->getWidth();
    const int height = m_engine->getHeight();
    g->setClip(0, 0, width, height);
    g3d->bindTarget(g);
    g3d->setViewport(0, 0, width, height);
    m_camera->setTransform(camera);
    // This sets visibility, scales and detail on the scene's nodes; the drawing happens in the
    // render call below. After it, the settings would appear a frame late.
    renderTrackObjects(g3d);
    g3d->render(m_world);
    // Every bindTarget needs this release, so an early return added between the two must release
    // the target as well.
    g3d->releaseTarget();
    g->setClip(0, 0, width, height);
}

void SceneGame::renderTrackObjects(m3g::Graphics3D* g3d) {
    // Each object's visibility and scales are its own, so the slots' order does not matter here.
    for (int slot = 0; slot < m_allObjects.length; ++slot) {
        TrackObject* object = m_allObjects[slot];
        const bool shown = object->isInitialised() && object->isVisible();
        if (shown && object != m_playerCar && object->getCarModel()) renderAICar(g3d, slot);
        const midp::array<m3g::Node*>& nodes = object->getNodes();
        // Hidden objects are handled here too: without it, a destroyed or invisible object would
        // keep the visibility of its last drawn frame.
        if (nodes.length > 0) showNode(nodes[0], shown);
        if (CarModel* model = object->getCarModel()) model->setVisibilityAll(shown);
    }
}

void SceneGame::renderAICar(m3g::Graphics3D*, int slot) {
    if (slot < 0 || slot >= m_allObjects.length) return;
    TrackObject* car = m_allObjects[slot];
    CarModel* model = car->getCarModel();
    if (!model) return;
    // Positive ahead of the player, negative behind. Cars level with or behind the player keep
    // both scales at 1.0.
    const int h = car->getDistanceFromPlayerF();
    int lights = ONE;
    int markers = ONE;
    if (h > 0) {
        // At 17.5 ahead the share is about 0.5, so the lights are scaled by 3.5 and the markers by
        // 9.5; distant cars stay readable although they shrink on screen.
        const int share = MathExt::Fmul(h, MAX_VISIBLE_CAR_DISTANCE_INV);
        lights = ONE + MathExt::Fmul(share, LIGHT_SCALE_GROWTH);
        markers = ONE + MathExt::Fmul(share, MARKER_SCALE_GROWTH);
        const int fovF =
            m_fovFilter ? static_cast<int>(m_fovFilter->getFilteredValue() * 65536.0f) : FOV_NORMAL_MIN_F;
        if (fovF < FOV_NORMAL_MIN_F) {
            // A narrow view magnifies already: the scales grow less.
            const int narrow = ONE - MathExt::Fmul(FOV_NORMAL_MIN_F - fovF, ONE / 100);
            // The factor loses 0.01 per degree below 52: at 36.4 degrees it is about 0.84, and at
            // 12 degrees about 0.6.
            lights = MathExt::Fmul(lights, narrow);
            markers = MathExt::Fmul(markers, narrow);
        }
    }
    // Oncoming cars take the distance scale in the first light value, the others in the second;
    // the remaining value stays at 1.0.
    if (car->getObjectType() == TrackObject::TYPE_CIVILIAN_ONCOMING) {
        model->setLightScales(lights, ONE);
    } else {
        model->setLightScales(ONE, lights);
    }
    model->setMarkerScales(markerScaleInView(car, markers));
    int lod;
    // A focus forces full detail at every distance, since the narrow view enlarges the car.
    // Otherwise a car 3.0 behind gets 4, one at 5.0 ahead 0, at 10.0 ahead 2 and at 20.0 ahead 3.
    if (h < -MAX_VISIBLE_BEHIND_DISTANCE && !m_focusActive) {
        lod = 4;
    } else if (h < LOD_FULL_DISTANCE || m_focusActive) {
        lod = 0;
    } else if (h < LOD_MEDIUM_DISTANCE) {
        lod = 2;
    } else {
        lod = 3;
    }
    model->setLOD(lod);
    // Uses the transform that updateCamera copied from the camera, so the camera must be updated
    // before drawing or the maps lag a frame behind the view.
    model->updateHemisphereMap(m_placementTransforms[PLACEMENT_ENVIRONMENT]);
}
