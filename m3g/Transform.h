#pragma once

#include "runtime/lang/Object.h"
#include "runtime/util/array.h"

namespace m3g {

MIDP_DECLARE_CLASS_DESCRIPTOR(Transform);

// A 4 x 4 float matrix in row-major order: element 4r + c is row r, column c. Points are column
// vectors multiplied on the right (p' = M p), so the translation lies in elements 3, 7 and 11.
// Every product keeps this matrix as its left factor. Angles are in degrees; the x forms take or
// give 16.16 fixed-point values.
class Transform : public midp::Object {
public:
    static const float s_identity[16];

    Transform();
    explicit Transform(const Transform* other);
    Transform(const Transform& other);
    Transform& operator=(const Transform& other);

    midp::Class* getClass() override;

    void setIdentity();
    void set(const Transform* other);
    void set(const float* values);
    void set(const midp::array<float>& values);
    void get(float* out) const;
    void get(midp::array<float>& out) const;
    // Each element is the int divided by 65536.
    void setx(const int* values);
    void setx(const midp::array<int>& values);
    // Each element is the float times 65536, plus 0.5, truncated toward zero.
    void getx(int* out) const;
    void getx(midp::array<int>& out) const;

    // M = M x other (other may be this matrix).
    void postMultiply(const Transform* other);
    // M = M x other as if both bottom rows were (0, 0, 0, 1): writes only the top three rows.
    void postMultiply_34(const Transform* other);
    void postTranslate(float x, float y, float z);
    void postTranslatex(int x, int y, int z);
    void postScale(float x, float y, float z);
    void postScalex(int x, int y, int z);
    void postRotate(float angle, float ax, float ay, float az);
    void postRotatex(int angle, int ax, int ay, int az);
    // Normalises (x, y, z, w) and post-multiplies its rotation. A quaternion of length 0 or of a
    // non-finite length has no rotation: the matrix is left unchanged.
    void postRotateQuat(float x, float y, float z, float w);
    void postRotateQuatx(int x, int y, int z, int w);

    // Affine inverse: the bottom row becomes (0, 0, 0, 1). A singular block gives non-finite
    // elements.
    void invert();
    // Inverts the upper-left 3 x 3 block and leaves the other seven elements alone.
    void invert3x3();
    float determinant3x3() const;
    // The 2 x 2 minor m[a][c] m[b][d] - m[a][d] m[b][c].
    static float cofactor2(int a, int b, int c, int d, const float* m);

    // Replaces each consecutive (x, y, z, w) vector of the floats by M v; a trailing partial
    // vector is left alone.
    void transform(float* vectors, int count) const;
    void transform(midp::array<float>& vectors) const;
    // The same on 16.16 values, each result rounded as in getx.
    void transformx(midp::array<int>& vectors) const;
    // Replaces the four floats at v + offset by m v.
    static void transform4(const float* m, float* v, int offset);

    // Quaternion (x, y, z, w) of a rotation by angle degrees about the axis; the identity
    // (0, 0, 0, 1) for angle 0 or a zero axis.
    static void angleAxisToQuat(float angle, float ax, float ay, float az, float* quat);
    // The same in 16.16 (result in 16.16, 65536 is 1.0).
    static void angleAxisToQuatx(int angle, int ax, int ay, int az, int* quat);

    // The 16 elements, row by row.
    float matrix[16];
};

}  // namespace m3g
