// The car model's per-frame operations: placement of its nodes, paint and tint, the reflection
// map, the animation rig and the tyre-smoke emitters.
#include <cmath>

#include "engine/loop/AppEngine.h"
#include "framework/AnimPlayer3D.h"
#include "framework/MathExt.h"
#include "m3g/AnimationTrack.h"
#include "m3g/Group.h"
#include "m3g/Texture2D.h"
#include "m3g/Transform.h"
#include "track/CarModel.h"

namespace {

// One in 16.16 fixed point, the format of the angles, heights and scales passed to the methods
// below.
constexpr int ONE = 65536;
constexpr int HALF_TURN = 180 * ONE;
constexpr int DRIFT_PIVOT = 98304;  // 1.5: the drift turns the car about a point ahead of it
constexpr int PROPERTY_ORIENTATION = 268;
constexpr float UNDO_CAR_SCALES = 78.125f;  // 1 / (0.1 x 0.128)

}  // namespace

void CarModel::setCarYawx(int yaw) {
    AppEngine::setOrientationx(getNode(SLOT_CAR), yaw, 0, ONE, 0);
}

void CarModel::setCarTranslationx(int x, int y, int z) {
    AppEngine::setTranslationx(getNode(SLOT_CAR), x, y, z);
}

// Rotates about the point 1.5 ahead on z: the matrix shifts that point to the origin, turns, and
// shifts back. At 90 degrees the point (0, 0, 1.5) stays put while the car's origin swings to
// (-1.5, 0, 1.5). It uses the node's general matrix, which M3G keeps apart from translation and
// orientation, so setCarYawx and setCarTranslationx do not undo it.
void CarModel::setCarDriftYawx(int yaw) {
    m3g::Node* car = getNode(SLOT_CAR);
    if (!car) return;
    m3g::Transform t;
    t.postTranslatex(0, 0, DRIFT_PIVOT);
    t.postRotatex(yaw, 0, ONE, 0);
    t.postTranslatex(0, 0, -DRIFT_PIVOT);
    car->setTransform(&t);
}

// Acts on the body group, not on SLOT_CAR. The shadow stays where it is, and so do the wheels when
// they hang beside the ride node.
void CarModel::setCarTransform(m3g::Transform* transform) {
    if (m3g::Node* body = getNode(SLOT_BODY)) body->setTransform(transform);
}

// The chassis lies below the body, so this transform adds to the one from setCarTransform.
void CarModel::setCarChassisTransform(m3g::Transform* transform) {
    if (m3g::Node* chassis = getNode(SLOT_CHASSIS)) chassis->setTransform(transform);
}

void CarModel::setWheelRotation(int angle) {
    // The wheels on the turned carriers roll the other way round.
    AppEngine::setOrientationx(getNode(SLOT_WHEEL_FL), -angle, ONE, 0, 0);
    AppEngine::setOrientationx(getNode(SLOT_WHEEL_RL), -angle, ONE, 0, 0);
    AppEngine::setOrientationx(getNode(SLOT_WHEEL_FR), angle, ONE, 0, 0);
    AppEngine::setOrientationx(getNode(SLOT_WHEEL_RR), angle, ONE, 0, 0);
}

// Sets the angle outright. The left carrier keeps the half turn from prepareNodes: a steer of 20
// degrees gives 200 on the left and 20 on the right. The rear carriers are left alone.
void CarModel::setWheelSteeringAngle(int angle) {
    AppEngine::setOrientationx(getNode(SLOT_CARRIER_FL), angle + HALF_TURN, 0, ONE, 0);
    AppEngine::setOrientationx(getNode(SLOT_CARRIER_FR), angle, 0, ONE, 0);
}

// One matrix serves all four wheels, because the half-turned left carriers reverse the z axis and
// so mirror the lean. It goes into the general matrix and leaves the orientation that
// setWheelRotation writes untouched.
void CarModel::setWheelCamber(int angle) {
    if (m_nodes.length == 0) return;
    m3g::Transform t;
    t.postRotatex(-angle, 0, 0, ONE);
    const int wheels[] = {SLOT_WHEEL_FR, SLOT_WHEEL_RR, SLOT_WHEEL_FL, SLOT_WHEEL_RL};
    for (int slot : wheels) {
        if (m3g::Node* wheel = getNode(slot)) wheel->setTransform(&t);
    }
}

// Remembers the height as well as applying it, so resetChassisYF can return to it after
// setTempChassisYF. Nothing is remembered before the node table exists.
void CarModel::setChassisYF(int h) {
    if (m_nodes.length == 0) return;
    m_chassisYF = h;
    setTempChassisYF(h);
}

// The ride node is above the scaled body group, so the height is multiplied by SCALE_BODY here.
// The translation is replaced whole, with x and z at zero.
void CarModel::setTempChassisYF(int h) {
    AppEngine::setTranslationx(getNode(SLOT_RIDE), 0, MathExt::Fmul(h, SCALE_BODY), 0);
}

// Goes back to the last height given to setChassisYF, which need not be the default from loading.
void CarModel::resetChassisYF() {
    setTempChassisYF(m_chassisYF);
}

void CarModel::setMarkerScales(int s) {
    const int k = MathExt::Fmul(s, SCALE_PART);
    // The lift grows a fifth as fast as the scale: s of 1.0 gives 2.5, and s of 2.0 gives 2.5 x
    // 1.2, about 3.0.
    const int lift = MathExt::Fmul(163840, MathExt::Fmul(s - ONE, 13107) + ONE);  // 2.5 x (0.2 (s - 1) + 1)
    m3g::Node* bar = getNode(SLOT_HEALTHBAR);
    AppEngine::setScaleSafex(bar, k);
    AppEngine::setTranslationx(bar, 0, lift, 0);
    m3g::Node* marker = getNode(SLOT_MARKER);
    AppEngine::setScaleSafex(marker, k);
    AppEngine::setTranslationx(marker, 0, lift, -32768);
}

// Each kind of light takes two neighbouring slots, so the slot after the first must stay reserved
// for its twin.
void CarModel::setLightScales(int head, int brake) {
    const int h = MathExt::Fmul(head, SCALE_PART);
    const int b = MathExt::Fmul(brake, SCALE_PART);
    AppEngine::setScaleSafex(getNode(SLOT_HEADLIGHT), h);
    AppEngine::setScaleSafex(getNode(SLOT_HEADLIGHT + 1), h);
    AppEngine::setScaleSafex(getNode(SLOT_BRAKE_LIGHT), b);
    AppEngine::setScaleSafex(getNode(SLOT_BRAKE_LIGHT + 1), b);
}

// The bar's animation runs backwards against health: 100 percent is time 0, 50 is 1000 and 0 is
// 2000. The percentage is not clamped.
void CarModel::setHealthLevel(int percent) {
    if (m3g::Node* bar = getNode(SLOT_HEALTHBAR)) bar->animate(2000 - 20 * percent);
}

void CarModel::setHealthbarAlpha(int alpha) {
    AppEngine::helperApplyAlphax(getNode(SLOT_HEALTHBAR), alpha);
}

// Multiplies channel by channel and drops the low 8 bits. 255 x 255 is 65025, which shifts to 254,
// so a result never spills into the next channel, and a factor of 255 lowers any nonzero channel
// by one. Unsigned values keep a high alpha bit from being shifted in as a sign.
int CarModel::modulate(int a, int b) {
    const auto ua = static_cast<unsigned>(a);
    const auto ub = static_cast<unsigned>(b);
    unsigned out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        out |= ((((ua >> shift) & 0xFFu) * ((ub >> shift) & 0xFFu)) >> 8) << shift;
    }
    return static_cast<int>(out);
}

void CarModel::setCarColor(int argb) {
    if (m_nodes.length == 0) return;
    // The paint is kept without the tint, so setModulationColor can combine it afresh instead of
    // tinting an already tinted colour.
    m_carColor = argb;
    const int c = modulate(isLocked() ? -1 : argb, m_modulationColor);
    const int painted[] = {SLOT_BODY_HIGH, SLOT_BODYKIT, SLOT_SPOILER, SLOT_BODY_LOW, SLOT_BODYKIT_LOW};
    for (int slot : painted) AppEngine::helperApplyColor(getNode(slot), c);
}

// Painted parts are redone through setCarColor, which mixes paint and tint. The slots listed here
// carry no paint and take the tint as it is.
void CarModel::setModulationColor(int argb) {
    if (m_nodes.length == 0) return;
    m_modulationColor = argb;
    setCarColor(m_carColor);
    const int tinted[] = {SLOT_WHEEL_RL,     SLOT_WHEEL_RR, SLOT_WHEEL_FL,   SLOT_WHEEL_FR,  SLOT_VINYL,
                          SLOT_PART_KITLESS, SLOT_PART_KIT, SLOT_PART2_LOD0, SLOT_PART_LOD1, SLOT_PART2_LOD1};
    for (int slot : tinted) AppEngine::helperApplyColor(getNode(slot), argb);
}

void CarModel::addReflections(m3g::Image2D* image) {
    if (m_nodes.length == 0) return;
    // The old map goes first, so a null image serves to remove the reflections.
    releaseReflections();
    if (isLocked() || !image) return;
    m_hemisphereMap = new m3g::Texture2D(image);
    m_hemisphereMap->_incRef();
    m_hemisphereMap->setBlending(m3g::Texture2D::FUNC_ADD);
    m_hemisphereMap->setFiltering(m3g::Texture2D::FILTER_NEAREST, m3g::Texture2D::FILTER_LINEAR);
    // The frames that turn the map only set its transform.
    m_hemisphereMap->reserveTransform();
    applyReflections(m_hemisphereMap);
}

// A null texture takes the map off. Setting and clearing share one list, so every slot that was
// given the map is also cleared.
void CarModel::applyReflections(m3g::Texture2D* texture) {
    if (isLocked() || m_nodes.length == 0) return;
    const int shiny[] = {SLOT_BODY_HIGH, SLOT_PART_LOD1, SLOT_PART2_LOD1, SLOT_BODYKIT, SLOT_SPOILER};
    for (int slot : shiny) AppEngine::helperApplyHemisphereMappedTexture(getNode(slot), texture);
}

void CarModel::releaseReflections() {
    // The map is taken off the nodes before the model gives up its own reference.
    applyReflections(nullptr);
    midp::releaseRef(m_hemisphereMap);
}

// In the menu the camera alone turns the map. Elsewhere the body's transform to the root comes in
// too, so the reflection also shifts as the car turns.
void CarModel::updateHemisphereMap(m3g::Transform* camera) {
    if (!m_hemisphereMap) return;
    if (m_stateFlags & STATE_MENU) {
        AppEngine::helperTransformHemisphereMap(m_hemisphereMap, camera);
        return;
    }
    m3g::Node* body = getNode(SLOT_BODY_HIGH);
    if (!body) return;
    m3g::Transform t;
    body->getTransformTo(getNode(SLOT_ROOT), &t);
    // The body's transform carries the car's scales, 0.1 x 0.128 = 0.0128; multiplying by 78.125
    // brings that back to 1.
    t.postScale(UNDO_CAR_SCALES, UNDO_CAR_SCALES, UNDO_CAR_SCALES);
    if (camera) t.postMultiply(camera);
    AppEngine::helperTransformHemisphereMap(m_hemisphereMap, &t);
}

void CarModel::animRigStart(int anim, int speed) {
    if (!m_animRig) return;
    m_animRig->m_speed = speed;
    m_animRig->startAnim(anim, true, false);
}

void CarModel::animRigUpdate(int dt) {
    if (m_animRig) m_animRig->updateAnim(dt);
}

void CarModel::animRigReset() {
    if (!m_animRig) return;
    m_animRig->setAnimating(false);
    m_animRig->setAnimWorldTime(0);
}

bool CarModel::isAnimRigAnimating() const {
    return m_animRig && (m_animRig->m_flags & AnimPlayer3D::ANIM3D_PLAYING) != 0;
}

// Carries the point one unit along z from body space to car space and reads the yaw of where it
// lands. With p[3] at one the body's offset is included, not just its rotation.
int CarModel::getAnimRigYaw() {
    if (m_nodes.length == 0) return 0;
    midp::array<int> p(4);
    p[2] = ONE;
    p[3] = ONE;
    AppEngine::getTransformedPointx(getNode(SLOT_BODY), getNode(SLOT_CAR), p);
    return MathExt::getVectorYawDeg(p[0], p[1], p[2]);
}

// Samples the shadow group's orientation track at the rig player's current time and turns the
// quaternion's w into an angle, 2 x acos(w): w of 0.7071 gives a quarter turn. The axis is not
// looked at, so the direction of the turn is not reported. Without a rig, player or orientation
// track the result is 0.
int CarModel::getAnimatedShadowYawF() {
    m3g::Node* rig = getNode(SLOT_RIG);
    if (!rig || !m_animRig) return 0;
    m3g::Object3D* shadowParent = rig->find(RIG_SHADOW);
    if (!shadowParent) return 0;
    for (int i = 0; i < shadowParent->getAnimationTrackCount(); ++i) {
        m3g::AnimationTrack* track = shadowParent->getAnimationTrack(i);
        if (!track || track->getTargetProperty() != PROPERTY_ORIENTATION) continue;
        midp::array<float> q = track->getSampleValue(m_animRig->m_animTime);
        if (q.length < 4) return 0;
        float w = q[3];
        // The negated test is true for NaN as well. Both limits must come before the cast, which
        // is undefined for NaN, and before Facos, whose input has to lie within -1 to 1.
        if (!(w >= -1.0f)) w = -1.0f;  // NaN too
        if (w > 1.0f) w = 1.0f;
        return 2 * MathExt::Facos(static_cast<int>(w * 65536.0f));
    }
    return 0;
}

void CarModel::animateNitro(int time) {
    if (m3g::Node* flame = getNode(SLOT_FLAME)) flame->animate(time);
    if (m3g::Node* flame = getNode(SLOT_FLAME + 1)) flame->animate(time);
}

void CarModel::animateLights(int dt) {
    if (m_lightsAnim) m_lightsAnim->updateAnim(dt);
}

// Steps each emitter through its start, loop and stop clips. The first smoke slot stands for the
// whole set: when it is empty nothing is updated.
void CarModel::updateSmoke(int dt, bool a, bool b, bool c, bool d) {
    if (!getNode(SLOT_SMOKE)) return;
    bool active[SMOKE_EMITTERS];
    // Extra smoke on a side replaces that side's rear and side smoke.
    active[5] = d;
    // Has to precede the reads of a and b below. With a, b and c set and d clear, emitter 4 runs,
    // 0 and 2 stay off, and 1 and 3 run.
    if (b && d) b = false;
    active[4] = c;
    if (a && c) a = false;
    active[3] = b && getNode(SLOT_SMOKE + 3);
    active[2] = a && getNode(SLOT_SMOKE + 2);
    active[1] = b;
    active[0] = a;
    for (int i = SMOKE_EMITTERS - 1; i >= 0; --i) {
        AnimPlayer3D* player = m_smokeAnims[i];
        m3g::Node* emitter = getNode(SLOT_SMOKE + i);
        if (!player || !emitter) continue;
        const int start = SMOKE_ANIMS[i][0];
        const int loop = SMOKE_ANIMS[i][1];
        const int stop = SMOKE_ANIMS[i][2];
        const bool playing = (player->m_flags & AnimPlayer3D::ANIM3D_PLAYING) != 0;
        if (active[i] && !playing) {
            // An idle player whose last range was the start clip has finished it, so the loop
            // follows. Any other idle player begins with the start clip, including one that has
            // just played its stop clip.
            if (player->m_range == start) {
                player->startAnim(loop, true, true);
            } else {
                player->startAnim(start, true, false);
            }
        } else if (!active[i] && playing && player->m_range != stop) {
            player->startAnim(stop, true, false);
        }
        player->updateAnim(dt);
        // Rendering follows the player, not the request, so smoke stays visible until its stop
        // clip has ended.
        emitter->setRenderingEnable((player->m_flags & AnimPlayer3D::ANIM3D_PLAYING) != 0);
    }
}

// With this order of calls the pitch is applied first, about the emitter's own x axis, and the yaw
// then turns the tilted result.
void CarModel::setSmokeAngles(int yaw, int pitch) {
    if (!getNode(SLOT_SMOKE)) return;
    m3g::Transform t;
    t.postRotatex(yaw, 0, ONE, 0);
    t.postRotatex(pitch, ONE, 0, 0);
    for (int i = 0; i < SMOKE_EMITTERS; ++i) {
        if (m3g::Node* emitter = getNode(SLOT_SMOKE + i)) emitter->setTransform(&t);
    }
}

// Hiding alone would not last, since updateSmoke turns rendering back on for a player that is
// still playing; the players are stopped as well.
void CarModel::hideSmoke() {
    if (!getNode(SLOT_SMOKE)) return;
    for (int i = 0; i < SMOKE_EMITTERS; ++i) {
        setSlotVisible(SLOT_SMOKE + i, false);
        if (m_smokeAnims[i]) m_smokeAnims[i]->setAnimating(false);
    }
}
