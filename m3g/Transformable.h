#pragma once

#include "m3g/Object3D.h"
#include "m3g/Transform.h"

namespace m3g {

// An object with a local transform built from a translation, an orientation, a scale and an
// optional generic matrix. Their product C = T R S M is cached and rebuilt after a change;
// setters compare before they invalidate, so values set again unchanged keep the cache.
class Transformable : public Object3D {
public:
    Transformable() = default;
    ~Transformable() override;

    // Float form: SCALE, TRANSLATION and ORIENTATION samples set the components.
    void updateAnimationProperty(int property, const midp::array<float>& values) override;
    // 16.16 form of the same.
    void updateAnimationProperty(int property, const midp::array<int>& values) override;
    void duplicateTo(Object3D* target) override;

    void setTranslation(float x, float y, float z);
    void setTranslationx(int x, int y, int z);
    void translate(float dx, float dy, float dz);
    void translatex(int dx, int dy, int dz);
    void setScale(float x, float y, float z);
    void setScalex(int x, int y, int z);
    // Normalises the quaternion (16.16) and stores it. A zero quaternion has no orientation
    // and leaves the stored one unchanged.
    void setOrientationQuatx(int x, int y, int z, int w);
    // Each value times 65536, plus 0.5, truncated toward zero, then setOrientationQuatx.
    void setOrientationQuat(float x, float y, float z, float w);
    // Angle in degrees about the axis, in 16.16.
    void setOrientationx(int angle, int ax, int ay, int az);
    void setOrientation(float angle, float ax, float ay, float az);
    // Copies the matrix into the generic matrix; null removes it.
    void setTransform(const Transform* transform);
    // Gives an object without a general transform its transform object now, the identity (which
    // composes as none), so that a later setTransform only copies into it. Loading code calls it
    // for what frames move; an object that has one keeps it.
    void reserveTransform();

    void getTranslation(float* out) const;
    void getTranslation(midp::array<float>& out) const;
    // Each value times 65536, truncated toward zero.
    void getTranslationx(int* out) const;
    void getTranslationx(midp::array<int>& out) const;
    void getScale(float* out) const;
    void getScale(midp::array<float>& out) const;
    // Each value times 65536, plus 0.5, truncated toward zero.
    void getScalex(int* out) const;
    void getScalex(midp::array<int>& out) const;
    // The stored quaternion (x, y, z, w) divided by 65536, or as stored.
    void getOrientationQuat(float* out) const;
    void getOrientationQuat(midp::array<float>& out) const;
    void getOrientationQuatx(int* out) const;
    void getOrientationQuatx(midp::array<int>& out) const;
    // Angle and axis are not kept: these write nothing.
    void getOrientation(float*) const {}
    void getOrientation(midp::array<float>&) const {}
    void getOrientationx(int*) const {}
    void getOrientationx(midp::array<int>&) const {}
    // A copy of the generic matrix, or the identity.
    void getTransform(Transform* out) const;
    // The composite T R S M.
    void getCompositeTransform(Transform* out) const;
    // out = out x composite.
    void getCompositeTransformCumulative(Transform* out) const;
    void updateCachedTransform() const;

    // Kept for the shape of the interface; they check nothing.
    void verifyValues(const int*) const {}
    void verifyValues(const float*) const {}
    void verifyValues(const midp::array<int>&) const {}
    void verifyValues(const midp::array<float>&) const {}

protected:
    // Clears the composite cache.
    void invalidateTransform() { compositeValid = false; }

private:
    float translation[3] = {0.0f, 0.0f, 0.0f};
    float scale[3] = {1.0f, 1.0f, 1.0f};
    // Unit quaternion (x, y, z, w) in 16.16.
    int orientation[4] = {0, 0, 0, 65536};
    // Owned with one reference; null until setTransform gives one.
    Transform* transform = nullptr;
    mutable Transform composite;
    mutable bool compositeValid = false;
};

}  // namespace m3g
