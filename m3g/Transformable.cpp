/*
 * Stores a translation, an orientation, a scale and an optional matrix apart, and multiplies them
 * into one cached composite when it is asked for. The float and the angle forms of the orientation
 * end in setOrientationQuatx, while fixed-point translations and scales end in the float setters.
 * A change clears the valid flag, and the next composite read rebuilds the product. Animation
 * samples and duplication use the same setters, so they follow the cache rule as well.
 */
#include "m3g/Transformable.h"

#include <cstdint>

#include "m3g/AnimationTrack.h"
#include "m3g/FixedPoint.h"
#include "runtime/lang/Math.h"

namespace m3g {

Transformable::~Transformable() {
    midp::releaseRef(transform);
}

void Transformable::updateAnimationProperty(int property, const midp::array<float>& values) {
    Object3D::updateAnimationProperty(property, values);
    // A sample shorter than its target needs is ignored.
    switch (property) {
        case AnimationTrack::SCALE:
            if (values.length >= 3) setScale(values[0], values[1], values[2]);
            break;
        case AnimationTrack::TRANSLATION:
            if (values.length >= 3) setTranslation(values[0], values[1], values[2]);
            break;
        case AnimationTrack::ORIENTATION:
            if (values.length >= 4) setOrientationQuat(values[0], values[1], values[2], values[3]);
            break;
        default:
            break;
    }
}

// The length rule is that of the float form. Translation and scale are converted before they are
// stored, so a raw scale of 98304 becomes 1.5.
void Transformable::updateAnimationProperty(int property, const midp::array<int>& values) {
    Object3D::updateAnimationProperty(property, values);
    switch (property) {
        case AnimationTrack::SCALE:
            if (values.length >= 3) setScalex(values[0], values[1], values[2]);
            break;
        case AnimationTrack::TRANSLATION:
            if (values.length >= 3) setTranslationx(values[0], values[1], values[2]);
            break;
        case AnimationTrack::ORIENTATION:
            if (values.length >= 4) setOrientationQuatx(values[0], values[1], values[2], values[3]);
            break;
        default:
            break;
    }
}

void Transformable::duplicateTo(Object3D* target) {
    Object3D::duplicateTo(target);
    if (!target) return;
    // The cast is unchecked: the target must really be a Transformable.
    auto* copy = static_cast<Transformable*>(target);
    copy->setTranslation(translation[0], translation[1], translation[2]);
    copy->setScale(scale[0], scale[1], scale[2]);
    copy->setOrientationQuatx(orientation[0], orientation[1], orientation[2], orientation[3]);
    // Copies the elements, so the two objects never share one matrix; a null here removes a matrix
    // the target already had.
    copy->setTransform(transform);
}

void Transformable::setTranslation(float x, float y, float z) {
    if (translation[0] == x && translation[1] == y && translation[2] == z) return;
    translation[0] = x;
    translation[1] = y;
    translation[2] = z;
    invalidateTransform();
}

void Transformable::setTranslationx(int x, int y, int z) {
    setTranslation(fromFixed(x), fromFixed(y), fromFixed(z));
}

// The offset is added unrotated and unscaled, because the translation is the leftmost factor of
// the composite.
void Transformable::translate(float dx, float dy, float dz) {
    if (dx == 0.0f && dy == 0.0f && dz == 0.0f) return;
    translation[0] += dx;
    translation[1] += dy;
    translation[2] += dz;
    invalidateTransform();
}

void Transformable::translatex(int dx, int dy, int dz) {
    translate(fromFixed(dx), fromFixed(dy), fromFixed(dz));
}

void Transformable::setScale(float x, float y, float z) {
    if (scale[0] == x && scale[1] == y && scale[2] == z) return;
    scale[0] = x;
    scale[1] = y;
    scale[2] = z;
    invalidateTransform();
}

void Transformable::setScalex(int x, int y, int z) {
    setScale(fromFixed(x), fromFixed(y), fromFixed(z));
}

void Transformable::setOrientationQuatx(int x, int y, int z, int w) {
    // The floats serve the length only; the stored values are computed from the integers.
    float fx = fromFixed(x), fy = fromFixed(y), fz = fromFixed(z), fw = fromFixed(w);
    float length = midp::Math::sqrt(fy * fy + fx * fx + fz * fz + fw * fw);
    // A zero quaternion (a weight-0 orientation track, a blend through zero) has no direction.
    if (!(length > 0.0f)) return;
    // The reciprocal length in 16.16. The products need 64 bits: for (0, 0, 131072, 0) the length
    // is 2 and k is 32768, and k * z is 2^32, which the shift brings back to 65536.
    int64_t k = saturatingTruncate<int64_t>(65536.0f / length);
    int normalised[4] = {
        static_cast<int>((k * x) >> 16),
        static_cast<int>((k * y) >> 16),
        static_cast<int>((k * z) >> 16),
        static_cast<int>((k * w) >> 16),
    };
    // Compared after normalising, so a multiple of the stored quaternion counts as unchanged: (0,
    // 0, 0, 131072) matches the identity and keeps the cache.
    if (normalised[0] == orientation[0] && normalised[1] == orientation[1] &&
        normalised[2] == orientation[2] && normalised[3] == orientation[3]) {
        return;
    }
    for (int i = 0; i < 4; ++i) orientation[i] = normalised[i];
    invalidateTransform();
}

// Rounding comes before normalising, so a very short quaternion can vanish: with 0.000005 in each
// component all four become 0, and the stored orientation stays.
void Transformable::setOrientationQuat(float x, float y, float z, float w) {
    setOrientationQuatx(toFixedRounded(x), toFixedRounded(y), toFixedRounded(z), toFixedRounded(w));
}

// Angle 0 or a zero axis yields (0, 0, 0, 65536), so it resets the orientation to the identity,
// unlike a zero quaternion passed to setOrientationQuatx, which changes nothing.
void Transformable::setOrientationx(int angle, int ax, int ay, int az) {
    int q[4];
    Transform::angleAxisToQuatx(angle, ax, ay, az, q);
    setOrientationQuatx(q[0], q[1], q[2], q[3]);
}

void Transformable::setOrientation(float angle, float ax, float ay, float az) {
    setOrientationx(toFixedRounded(angle), toFixedRounded(ax), toFixedRounded(ay), toFixedRounded(az));
}

void Transformable::setTransform(const Transform* matrix) {
    if (matrix) {
        // An existing matrix object is reused, so repeated calls allocate once at most until null
        // releases it.
        if (!transform) midp::assignRef(transform, new Transform());
        transform->set(matrix);
    } else {
        midp::releaseRef(transform);
    }
    // The elements are not compared with the old ones, so each call costs a rebuild of the
    // composite.
    invalidateTransform();
}

void Transformable::reserveTransform() {
    if (transform) return;
    midp::assignRef(transform, new Transform());
    invalidateTransform();
}

void Transformable::getTranslation(float* out) const {
    for (int i = 0; i < 3; ++i) out[i] = translation[i];
}

void Transformable::getTranslation(midp::array<float>& out) const {
    getTranslation(out.elements());
}

void Transformable::getTranslationx(int* out) const {
    // Truncates where getScalex rounds: 0.00001 * 65536 is about 0.66, which reads as 0 here and
    // would read as 1 there.
    for (int i = 0; i < 3; ++i) out[i] = toFixed(translation[i]);
}

void Transformable::getTranslationx(midp::array<int>& out) const {
    getTranslationx(out.elements());
}

void Transformable::getScale(float* out) const {
    for (int i = 0; i < 3; ++i) out[i] = scale[i];
}

void Transformable::getScale(midp::array<float>& out) const {
    getScale(out.elements());
}

void Transformable::getScalex(int* out) const {
    for (int i = 0; i < 3; ++i) out[i] = toFixedRounded(scale[i]);
}

void Transformable::getScalex(midp::array<int>& out) const {
    getScalex(out.elements());
}

void Transformable::getOrientationQuat(float* out) const {
    for (int i = 0; i < 4; ++i) out[i] = fromFixed(orientation[i]);
}

void Transformable::getOrientationQuat(midp::array<float>& out) const {
    getOrientationQuat(out.elements());
}

void Transformable::getOrientationQuatx(int* out) const {
    for (int i = 0; i < 4; ++i) out[i] = orientation[i];
}

void Transformable::getOrientationQuatx(midp::array<int>& out) const {
    getOrientationQuatx(out.elements());
}

// The caller cannot tell a missing matrix from one that is set to the identity.
void Transformable::getTransform(Transform* out) const {
    if (transform) {
        out->set(transform);
    } else {
        out->setIdentity();
    }
}

// Const readers come through here and write the mutable composite and its flag, so reading one
// object from several threads counts as writing it.
void Transformable::updateCachedTransform() const {
    if (compositeValid) return;
    // Each factor goes on the right, so a point meets the matrix first, then scale, rotation and
    // translation. With a scale of 2 and a translation of 10, x = 1 gives 2 * 1 + 10 = 12; the
    // opposite order would give 22. The tests only skip factors that equal the identity.
    composite.setIdentity();
    if (translation[0] != 0.0f || translation[1] != 0.0f || translation[2] != 0.0f) {
        composite.postTranslate(translation[0], translation[1], translation[2]);
    }
    if (orientation[0] != 0 || orientation[1] != 0 || orientation[2] != 0 || orientation[3] != 65536) {
        composite.postRotateQuatx(orientation[0], orientation[1], orientation[2], orientation[3]);
    }
    if (scale[0] != 1.0f || scale[1] != 1.0f || scale[2] != 1.0f)
        composite.postScale(scale[0], scale[1], scale[2]);
    // The full product is used here, since a matrix given by the caller may have any bottom row.
    if (transform) composite.postMultiply(transform);
    compositeValid = true;
}

void Transformable::getCompositeTransform(Transform* out) const {
    updateCachedTransform();
    out->set(&composite);
}

// For a chain of nested objects, start with the outermost and work inwards: each call puts its
// composite to the right of what out already holds, so out must be set before the first call.
void Transformable::getCompositeTransformCumulative(Transform* out) const {
    updateCachedTransform();
    out->postMultiply(&composite);
}

}  // namespace m3g
