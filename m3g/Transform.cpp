/*
 * Does the arithmetic of 4 x 4 matrices in place: products, translations, scalings, rotations,
 * inverses and the transforming of vectors. The post operations put their factor on the right, so
 * the one applied last acts first on a point. Rotations share one path: angle and axis become a
 * quaternion, which is normalised, turned into a matrix and multiplied in. The fixed-point forms
 * convert at their edges and compute in float.
 */
#include "m3g/Transform.h"

#include <cmath>
#include <cstring>

#include "m3g/FixedPoint.h"
#include "runtime/lang/Math.h"
#include "runtime/lang/String.h"

namespace m3g {

MIDP_DEFINE_CLASS_DESCRIPTOR(Transform, "javax.microedition.m3g.Transform", new Transform())

const float Transform::s_identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

Transform::Transform() {
    setIdentity();
}

Transform::Transform(const Transform* other) {
    set(other);
}

Transform::Transform(const Transform& other) : midp::Object(other) {
    set(&other);
}

Transform& Transform::operator=(const Transform& other) {
    set(&other);
    return *this;
}

midp::Class* Transform::getClass() {
    return new TransformClass();
}

void Transform::setIdentity() {
    std::memcpy(matrix, s_identity, sizeof matrix);
}

void Transform::set(const Transform* other) {
    // memcpy must not get overlapping regions, so setting a transform from itself is skipped.
    if (other != this) std::memcpy(matrix, other->matrix, sizeof matrix);
}

void Transform::set(const float* values) {
    // memmove, because the values may lie inside this very matrix.
    std::memmove(matrix, values, sizeof matrix);
}

// The length is not checked: the array must hold at least 16 values.
void Transform::set(const midp::array<float>& values) {
    set(values.elements());
}

void Transform::get(float* out) const {
    std::memmove(out, matrix, sizeof matrix);
}

void Transform::get(midp::array<float>& out) const {
    get(out.elements());
}

void Transform::setx(const int* values) {
    for (int i = 0; i < 16; ++i) matrix[i] = fromFixed(values[i]);
}

void Transform::setx(const midp::array<int>& values) {
    setx(values.elements());
}

void Transform::getx(int* out) const {
    for (int i = 0; i < 16; ++i) out[i] = toFixedRounded(matrix[i]);
}

void Transform::getx(midp::array<int>& out) const {
    getx(out.elements());
}

void Transform::postMultiply(const Transform* other) {
    // Computed into a temporary, so a matrix may be multiplied by itself.
    float result[16];
    const float* o = other->matrix;
    for (int r = 0; r < 4; ++r) {
        const float* row = matrix + 4 * r;
        for (int c = 0; c < 4; ++c) {
            // Row r of this matrix times column c of the other; the steps of 4 in o walk down that
            // column.
            result[4 * r + c] = row[0] * o[c] + row[1] * o[4 + c] + row[2] * o[8 + c] + row[3] * o[12 + c];
        }
    }
    std::memcpy(matrix, result, sizeof matrix);
}

void Transform::postMultiply_34(const Transform* other) {
    float result[12];
    const float* o = other->matrix;
    for (int r = 0; r < 3; ++r) {
        const float* row = matrix + 4 * r;
        for (int c = 0; c < 4; ++c) {
            float sum = row[0] * o[c] + row[1] * o[4 + c] + row[2] * o[8 + c];
            // The other's bottom row counts as (0, 0, 0, 1), so row[3] joins the last column
            // alone. For translations by 2 and then 5 in x, element 3 becomes 1 * 5 + 2 = 7.
            result[4 * r + c] = c == 3 ? sum + row[3] : sum;
        }
    }
    // The size is that of result, not of matrix: copying 16 floats would read past its end.
    std::memcpy(matrix, result, sizeof result);
}

// A translation on the right changes only the last column, so it is updated in place. The offset
// runs along the current axes: after a scale of 2, a translation by 3 in x adds 6 to element 3.
// The bottom row is not updated, which is exact only while its first three elements are 0.
void Transform::postTranslate(float x, float y, float z) {
    for (int r = 0; r < 3; ++r) {
        float* row = matrix + 4 * r;
        row[3] += x * row[0] + y * row[1] + z * row[2];
    }
}

void Transform::postTranslatex(int x, int y, int z) {
    postTranslate(fromFixed(x), fromFixed(y), fromFixed(z));
}

// A diagonal factor on the right scales columns 0 to 2 and leaves the translation column as it is.
// All four rows take part, so the product also holds for a bottom row other than (0, 0, 0, 1).
void Transform::postScale(float x, float y, float z) {
    for (int r = 0; r < 4; ++r) {
        float* row = matrix + 4 * r;
        row[0] *= x;
        row[1] *= y;
        row[2] *= z;
    }
}

void Transform::postScalex(int x, int y, int z) {
    postScale(fromFixed(x), fromFixed(y), fromFixed(z));
}

void Transform::postRotate(float angle, float ax, float ay, float az) {
    float q[4];
    angleAxisToQuat(angle, ax, ay, az, q);
    postRotateQuat(q[0], q[1], q[2], q[3]);
}

void Transform::postRotatex(int angle, int ax, int ay, int az) {
    postRotate(fromFixed(angle), fromFixed(ax), fromFixed(ay), fromFixed(az));
}

void Transform::postRotateQuat(float x, float y, float z, float w) {
    float length = midp::Math::sqrt(x * x + y * y + z * z + w * w);
    // A zero or non-finite length has no direction to rotate about: dividing by it would
    // poison every element.
    if (!(length > 0.0f) || !std::isfinite(length)) return;
    x /= length;
    y /= length;
    z /= length;
    w /= length;
    // Starts as the identity, so only the 3 x 3 block has to be filled and the translation stays
    // 0.
    Transform rotation;
    float* r = rotation.matrix;
    // These formulas hold for unit quaternions only, hence the divisions above. For (0, 0, 0.7071,
    // 0.7071), r[0] and r[5] come to 0, r[1] to -1 and r[4] to 1: a quarter turn that takes the x
    // axis to the y axis.
    r[0] = 1 - (2 * y * y + 2 * z * z);
    r[1] = 2 * x * y - 2 * z * w;
    r[2] = 2 * x * z + 2 * y * w;
    r[4] = 2 * x * y + 2 * z * w;
    r[5] = 1 - (2 * x * x + 2 * z * z);
    r[6] = 2 * y * z - 2 * x * w;
    r[8] = 2 * x * z - 2 * y * w;
    r[9] = 2 * y * z + 2 * x * w;
    r[10] = 1 - (2 * x * x + 2 * y * y);
    postMultiply_34(&rotation);
}

void Transform::postRotateQuatx(int x, int y, int z, int w) {
    postRotateQuat(fromFixed(x), fromFixed(y), fromFixed(z), fromFixed(w));
}

void Transform::invert() {
    // The translation is saved because its inverse needs the inverted block: p' = A p + t gives p
    // = inverse(A) p' - inverse(A) t. With a scale of 2 and t = 6 in x, row[0] becomes 0.5 and
    // row[3] becomes -(6 * 0.5) = -3.
    float tx = matrix[3], ty = matrix[7], tz = matrix[11];
    matrix[3] = matrix[7] = matrix[11] = 0.0f;
    matrix[12] = matrix[13] = matrix[14] = 0.0f;
    matrix[15] = 1.0f;
    invert3x3();
    for (int r = 0; r < 3; ++r) {
        float* row = matrix + 4 * r;
        row[3] = -(tx * row[0] + ty * row[1] + tz * row[2]);
    }
}

float Transform::cofactor2(int a, int b, int c, int d, const float* m) {
    return m[4 * a + c] * m[4 * b + d] - m[4 * a + d] * m[4 * b + c];
}

float Transform::determinant3x3() const {
    const float* m = matrix;
    // Expansion along the top row, with the middle term negative. A diagonal block of 2, 3 and 4
    // gives 2 * (3 * 4) = 24.
    return m[0] * cofactor2(1, 2, 1, 2, m) - m[1] * cofactor2(1, 2, 0, 2, m) +
           m[2] * cofactor2(1, 2, 0, 1, m);
}

void Transform::invert3x3() {
    const float* m = matrix;
    float k = 1.0f / determinant3x3();
    // The adjugate: entry (r, c) is the signed minor without row c and column r, which is why the
    // indices look transposed. All nine are computed before the first write, since m points into
    // the matrix being replaced.
    float inverse[9] = {
        cofactor2(1, 2, 1, 2, m),  -cofactor2(0, 2, 1, 2, m), cofactor2(0, 1, 1, 2, m),
        -cofactor2(1, 2, 0, 2, m), cofactor2(0, 2, 0, 2, m),  -cofactor2(0, 1, 0, 2, m),
        cofactor2(1, 2, 0, 1, m),  -cofactor2(0, 2, 0, 1, m), cofactor2(0, 1, 0, 1, m),
    };
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c) matrix[4 * r + c] = inverse[3 * r + c] * k;
    }
}

void Transform::transform4(const float* m, float* v, int offset) {
    float* p = v + offset;
    // Copied out first, because each row's result overwrites an input that the later rows still
    // need.
    float x = p[0], y = p[1], z = p[2], w = p[3];
    for (int r = 0; r < 4; ++r) p[r] = m[4 * r] * x + m[4 * r + 1] * y + m[4 * r + 2] * z + m[4 * r + 3] * w;
}

void Transform::transform(float* vectors, int count) const {
    // The count is in floats, not vectors: 10 transforms two vectors and leaves the last two
    // floats.
    for (int i = 0; i + 4 <= count; i += 4) transform4(matrix, vectors, i);
}

void Transform::transform(midp::array<float>& vectors) const {
    transform(vectors.elements(), vectors.length);
}

void Transform::transformx(midp::array<int>& vectors) const {
    int* values = vectors.elements();
    for (int i = 0; i + 4 <= vectors.length; i += 4) {
        float v[4];
        // The arithmetic runs on a float copy, so a w of 65536 acts as 1.0 and takes up the whole
        // translation.
        for (int k = 0; k < 4; ++k) v[k] = fromFixed(values[i + k]);
        transform4(matrix, v, 0);
        for (int k = 0; k < 4; ++k) values[i + k] = toFixedRounded(v[k]);
    }
}

void Transform::angleAxisToQuat(float angle, float ax, float ay, float az, float* quat) {
    // Leaving here also keeps a zero axis away from the division by its length below.
    if (angle == 0.0f || (ax == 0.0f && ay == 0.0f && az == 0.0f)) {
        quat[0] = quat[1] = quat[2] = 0.0f;
        quat[3] = 1.0f;
        return;
    }
    // Half the angle in radians, hence 360 and not 180. For 90 degrees about z it is PI / 4, which
    // gives (0, 0, 0.7071, 0.7071). The axis need not be of unit length.
    float half = angle * midp::Math::PI / 360.0f;
    float s = midp::Math::sin(half);
    float c = midp::Math::cos(half);
    float inverseLength = 1.0f / midp::Math::sqrt(ax * ax + ay * ay + az * az);
    quat[0] = ax * s * inverseLength;
    quat[1] = ay * s * inverseLength;
    quat[2] = az * s * inverseLength;
    quat[3] = c;
}

void Transform::angleAxisToQuatx(int angle, int ax, int ay, int az, int* quat) {
    if (angle == 0 || (ax == 0 && ay == 0 && az == 0)) {
        quat[0] = quat[1] = quat[2] = 0;
        quat[3] = 65536;
        return;
    }
    // 23592960 is 360 * 65536, so one division removes the fixed-point scale and halves the angle.
    float half = static_cast<float>(angle) * midp::Math::PI / 23592960.0f;
    float s = midp::Math::sin(half);
    float c = midp::Math::cos(half);
    float x = fromFixed(ax), y = fromFixed(ay), z = fromFixed(az);
    float inverseLength = 1.0f / midp::Math::sqrt(x * x + y * y + z * z);
    // The raw axis value still carries its factor of 65536 while the length comes from converted
    // values, so the product is already in 16.16. For 90 degrees about (0, 0, 65536), z is 0.70711
    // * 65536 + 0.5, stored as 46341.
    quat[0] = saturatingTruncate<int>(s * static_cast<float>(ax) * inverseLength + 0.5f);
    quat[1] = saturatingTruncate<int>(s * static_cast<float>(ay) * inverseLength + 0.5f);
    quat[2] = saturatingTruncate<int>(s * static_cast<float>(az) * inverseLength + 0.5f);
    quat[3] = toFixedRounded(c);
}

}  // namespace m3g
