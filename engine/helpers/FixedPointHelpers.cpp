/*
 * Forwards fixed-point calls to 3D engine objects and tolerates null: with no camera,
 * transformable or transform the call does nothing. Every scale call for a transformable ends in
 * the three-axis setScalex, which makes the null test for all of them.
 */
#include "engine/loop/AppEngine.h"
#include "m3g/Camera.h"
#include "m3g/Transform.h"
#include "m3g/Transformable.h"

namespace {

// The uniform scale of a car's parts in 16.16 (just under 0.1).
constexpr int JSR184_CAR_SCALE = 6553;

}  // namespace

// Each passes its 16.16 arguments on to the 3D engine's method of the same name.

void AppEngine::setPerspectivex(m3g::Camera* camera, int fovy, int aspect, int nearDistance,
                                int farDistance) {
    if (camera) camera->setPerspectivex(fovy, aspect, nearDistance, farDistance);
}

void AppEngine::getTranslationx(m3g::Transformable* object, midp::array<int>& out) {
    // The result needs three elements, x, y and z; a shorter array is left as it was, so the
    // caller then reads its old contents.
    if (object && out.length >= 3) object->getTranslationx(out);
}

void AppEngine::setTranslationx(m3g::Transformable* object, int x, int y, int z) {
    if (object) object->setTranslationx(x, y, z);
}

void AppEngine::setOrientationx(m3g::Transformable* object, int angle, int ax, int ay, int az) {
    if (object) object->setOrientationx(angle, ax, ay, az);
}

void AppEngine::setScalex(m3g::Transformable* object, int sx, int sy, int sz) {
    if (object) object->setScalex(sx, sy, sz);
}

void AppEngine::setScalex(m3g::Transformable* object, int s) {
    setScalex(object, s, s, s);
}

void AppEngine::setScaleSafex(m3g::Transformable* object, int s) {
    setScalex(object, s, s, s);
}

// At 6553/65536 a length of 10.0 comes out as 65530/65536, slightly under 1.0.
void AppEngine::setScaleSafeByJSR184_CAR_SCALE(m3g::Transformable* object) {
    setScaleSafex(object, JSR184_CAR_SCALE);
}

// Post-multiplied, so the scale acts on a point before whatever the transform already holds.
void AppEngine::postScalex(m3g::Transform* transform, int sx, int sy, int sz) {
    if (transform) transform->postScalex(sx, sy, sz);
}

void AppEngine::postTranslatex(m3g::Transform* transform, int x, int y, int z) {
    if (transform) transform->postTranslatex(x, y, z);
}

void AppEngine::postRotatex(m3g::Transform* transform, int angle, int ax, int ay, int az) {
    if (transform) transform->postRotatex(angle, ax, ay, az);
}
