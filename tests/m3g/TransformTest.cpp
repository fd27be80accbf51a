/*
 * Checks the 4x4 matrix class against results worked out by hand. Matrices are stored row by row,
 * so element (r, c) sits at 4 * r + c and the translation at 3, 7 and 11. Each post operation
 * multiplies on the right, which means that the operation added last reaches a point first. Exact
 * comparison is used where the numbers have no rounding, such as small integers and powers of two,
 * or where nothing may change; rotations get a tolerance. The fixed-point variants take 16.16
 * values, where 65536 is 1.0.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "m3g/Transform.h"

namespace {

using m3g::Transform;

std::vector<float> elements(const Transform& t) {
    return std::vector<float>(t.matrix, t.matrix + 16);
}

// Needs 16 values, given row by row: set receives only a pointer and cannot check the length.
Transform fromRows(std::initializer_list<float> values) {
    Transform t;
    t.set(values.begin());
    return t;
}

void expectNear(const Transform& actual, const Transform& expected, float tolerance) {
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(actual.matrix[i], expected.matrix[i], tolerance) << "element " << i;
}

// A matrix with a rotation, a scale and a translation.
Transform affineSample() {
    // A point is scaled first, then rotated, then moved. The three scale factors differ and the
    // axis lies along no coordinate axis, so swapped rows, columns or factors show up.
    Transform t;
    t.postTranslate(1, -2, 3);
    t.postRotate(30, 1, 2, 3);
    t.postScale(2, 0.5f, 3);
    return t;
}

TEST(Transform, IdentityCopyAndElementAccess) {
    Transform t;
    EXPECT_EQ(elements(t), std::vector<float>(Transform::s_identity, Transform::s_identity + 16));
    Transform sample = affineSample();
    Transform copy(&sample);
    EXPECT_EQ(elements(copy), elements(sample));
    midp::array<float> out(16);
    sample.get(out);
    t.set(out);
    EXPECT_EQ(elements(t), elements(sample));

    int fixed[16];
    // Steps of 0.5 from -4.0: i = 0 gives -262144, which is -4.0, and i = 9 gives 32768, which is
    // 0.5.
    for (int i = 0; i < 16; ++i) fixed[i] = (i - 8) * 32768;
    t.setx(fixed);
    EXPECT_EQ(t.matrix[0], -4.0f);
    EXPECT_EQ(t.matrix[9], 0.5f);
    int back[16];
    t.getx(back);
    // The conversion back adds a half and cuts toward zero. So -262144 becomes -262143.5 and then
    // -262143, one too high, while zero and positive values come back unchanged.
    for (int i = 0; i < 16; ++i) EXPECT_EQ(back[i], fixed[i] < 0 ? fixed[i] + 1 : fixed[i]) << i;
}

TEST(Transform, ProductsKeepThisMatrixOnTheLeft) {
    Transform a = affineSample();
    Transform b;
    b.postRotate(90, 0, 0, 1);
    b.postTranslate(5, 0, 0);
    Transform product = a;
    product.postMultiply(&b);
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) {
            float sum = 0;
            // The textbook row by column sum, with a on the left, serves as the reference.
            for (int k = 0; k < 4; ++k) sum += a.matrix[4 * r + k] * b.matrix[4 * k + c];
            EXPECT_NEAR(product.matrix[4 * r + c], sum, 1e-5f);
        }
    }

    // A matrix multiplied by itself gives its square.
    Transform square = a;
    Transform copy = a;
    // Operand and target are the same object, so the product must not read elements it has already
    // overwritten. The copy multiplied by the separate a gives the expected square.
    square.postMultiply(&square);
    copy.postMultiply(&a);
    EXPECT_EQ(elements(square), elements(copy));
}

TEST(Transform, TranslateScaleAndBottomRow) {
    // The bottom row 1, 2, 3, 4 is not that of an affine matrix. A full product with the
    // translation would make the last element 1 + 2 + 3 + 4 = 10, but postTranslate updates only
    // the upper three rows.
    Transform t = fromRows({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 1, 2, 3, 4});
    t.postTranslate(1, 1, 1);
    EXPECT_EQ(t.matrix[3], 1.0f);
    EXPECT_EQ(t.matrix[15], 4.0f) << "the bottom row is not touched";

    // Scaling does reach the bottom row: its first three elements become 1 * 2, 2 * 3 and 3 * 4,
    // and the last column stays.
    t.postScale(2, 3, 4);
    EXPECT_EQ(t.matrix[12], 2.0f);
    EXPECT_EQ(t.matrix[13], 6.0f);
    EXPECT_EQ(t.matrix[14], 12.0f);
    EXPECT_EQ(t.matrix[15], 4.0f);

    Transform x;
    x.postTranslatex(65536, -131072, 32768);
    x.postScalex(131072, 65536, 65536);
    // The scale by 2 comes after the translation and multiplies only the x column, so the shift in
    // x stays 1.
    EXPECT_EQ(elements(x), elements(fromRows({2, 0, 0, 1, 0, 1, 0, -2, 0, 0, 1, 0.5f, 0, 0, 0, 1})));
}

TEST(Transform, RotationsByAngleAndQuaternion) {
    Transform t;
    t.postRotate(90, 0, 0, 1);
    // Two vectors of four lie one behind the other, and a single call maps both in place. The
    // quarter turn takes x to y and y to -x: (1, 0, 0) becomes (0, 1, 0) and (0, 2, 0) becomes
    // (-2, 0, 0).
    midp::array<float> v(8);
    v[0] = 1;  // (1, 0, 0, 1)
    v[3] = 1;
    v[5] = 2;  // (0, 2, 0, 0)
    t.transform(v);
    EXPECT_NEAR(v[0], 0.0f, 1e-3f);
    EXPECT_NEAR(v[1], 1.0f, 1e-3f);
    EXPECT_NEAR(v[4], -2.0f, 1e-3f);
    EXPECT_NEAR(v[5], 0.0f, 1e-3f);

    // An unnormalised quaternion is normalised first: a half turn about x.
    Transform q;
    q.postRotateQuat(3, 0, 0, 0);
    expectNear(q, fromRows({1, 0, 0, 0, 0, -1, 0, 0, 0, 0, -1, 0, 0, 0, 0, 1}), 1e-6f);
    Transform qx;
    // 46341 / 65536 is about 0.7071, the sine and cosine of 45 degrees, so this is a quarter turn
    // about z.
    qx.postRotateQuatx(0, 0, 46341, 46341);
    Transform byAngle;
    byAngle.postRotate(90, 0, 0, 1);
    expectNear(qx, byAngle, 2e-3f);
}

TEST(Transform, RotationsWithoutDirectionLeaveTheMatrixUnchanged) {
    // Being constexpr, these can be used in the lambdas below without a capture, and only lambdas
    // without captures convert to the function pointer in Case.
    constexpr float nan = std::numeric_limits<float>::quiet_NaN();
    constexpr float inf = std::numeric_limits<float>::infinity();
    const Transform sample = affineSample();
    struct Case {
        const char* name;
        void (*apply)(Transform&);
    };
    const Case cases[] = {
        {"angle 0", [](Transform& t) { t.postRotate(0, 1, 0, 0); }},
        {"zero axis", [](Transform& t) { t.postRotate(30, 0, 0, 0); }},
        {"x angle 0", [](Transform& t) { t.postRotatex(0, 65536, 0, 0); }},
        {"x zero axis", [](Transform& t) { t.postRotatex(30 << 16, 0, 0, 0); }},
        {"zero quaternion", [](Transform& t) { t.postRotateQuat(0, 0, 0, 0); }},
        {"x zero quaternion", [](Transform& t) { t.postRotateQuatx(0, 0, 0, 0); }},
        {"NaN quaternion", [](Transform& t) { t.postRotateQuat(nan, 0, 0, 1); }},
        {"infinite quaternion", [](Transform& t) { t.postRotateQuat(inf, 0, 0, 1); }},
    };
    for (const Case& c : cases) {
        // A fresh copy for each case, so one failure does not carry over into the next.
        Transform t = sample;
        c.apply(t);
        EXPECT_EQ(elements(t), elements(sample)) << c.name;
    }
}

TEST(Transform, AngleAxisToQuaternion) {
    float q[4];
    // The axis has length 2 and is normalised. The result is in the order x, y, z, w, with sin 45
    // degrees in y and cos 45 degrees in w.
    Transform::angleAxisToQuat(90, 0, 2, 0, q);
    EXPECT_NEAR(q[0], 0.0f, 1e-6f);
    EXPECT_NEAR(q[1], 0.70710677f, 2e-4f);
    EXPECT_NEAR(q[3], 0.70710677f, 2e-4f);
    Transform::angleAxisToQuat(0, 0, 1, 0, q);
    EXPECT_EQ(std::vector<float>(q, q + 4), (std::vector<float>{0, 0, 0, 1}));

    // The axis length does not matter.
    for (int axis : {65536, 131072}) {
        int qx[4];
        // The angle is in degrees, in 16.16 like the axis.
        Transform::angleAxisToQuatx(90 << 16, 0, axis, 0, qx);
        EXPECT_EQ(qx[0], 0);
        EXPECT_NEAR(qx[1], 46341, 4) << axis;
        EXPECT_EQ(qx[2], 0);
        EXPECT_NEAR(qx[3], 46341, 4) << axis;
    }
    int identity[4];
    Transform::angleAxisToQuatx(0, 65536, 0, 0, identity);
    EXPECT_EQ(std::vector<int>(identity, identity + 4), (std::vector<int>{0, 0, 0, 65536}));
    Transform::angleAxisToQuatx(45 << 16, 0, 0, 0, identity);
    EXPECT_EQ(std::vector<int>(identity, identity + 4), (std::vector<int>{0, 0, 0, 65536}));
}

TEST(Transform, AffineInverse) {
    Transform translation;
    translation.postTranslate(1, 2, 3);
    translation.invert();
    Transform expected;
    expected.postTranslate(-1, -2, -3);
    EXPECT_EQ(elements(translation), elements(expected));

    Transform scale;
    scale.postScale(2, 2, 2);
    scale.invert();
    // Clears the translation left from the case above before the matrix is used again.
    expected.setIdentity();
    expected.postScale(0.5f, 0.5f, 0.5f);
    EXPECT_EQ(elements(scale), elements(expected));

    Transform sample = affineSample();
    Transform inverse = sample;
    inverse.invert();
    Transform product = sample;
    product.postMultiply(&inverse);
    expectNear(product, Transform(), 1e-5f);
    // The rotation has determinant 1 and the translation lies outside the 3x3 block, which leaves
    // the product of the scale factors, 3.
    EXPECT_NEAR(sample.determinant3x3(), 2.0f * 0.5f * 3.0f, 1e-4f);

    // A projective bottom row is discarded.
    Transform projective = fromRows({1, 0, 0, 4, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, -1, 0});
    // The inverse is computed as for an affine matrix, so the result gets the bottom row 0, 0, 0,
    // 1 and the shift 4 turns into -4.
    projective.invert();
    EXPECT_EQ(elements(projective), elements(fromRows({1, 0, 0, -4, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1})));

    // invert3x3 leaves the translation and the bottom row alone.
    Transform block = fromRows({2, 0, 0, 7, 0, 4, 0, 8, 0, 0, 8, 9, 1, 2, 3, 4});
    // Only the diagonal 2, 4, 8 is inverted, to 0.5, 0.25 and 0.125, so the result is not the
    // inverse of the whole matrix.
    block.invert3x3();
    EXPECT_EQ(elements(block),
              elements(fromRows({0.5f, 0, 0, 7, 0, 0.25f, 0, 8, 0, 0, 0.125f, 9, 1, 2, 3, 4})));
}

TEST(Transform, VectorTransforms) {
    Transform translation;
    translation.postTranslate(1, 2, 3);
    // Ten values make two whole vectors and a rest of two, 8 and 9, which must stay as they are.
    midp::array<float> v(10);
    for (int i = 0; i < 10; ++i) v[i] = static_cast<float>(i);
    v[3] = 1;  // a point
    v[7] = 0;  // a direction
    Transform().transform(v);
    EXPECT_EQ(v[1], 1.0f);
    translation.transform(v);
    EXPECT_EQ(std::vector<float>(v.elements(), v.elements() + 10),
              (std::vector<float>{1, 3, 5, 1, 4, 5, 6, 0, 8, 9}))
        << "points move, directions do not, a partial vector is left alone";

    float raw[8] = {0, 0, 0, 1, 1, 1, 1, 1};
    // The last argument is the index of the vector's first element, so the second vector is mapped
    // here.
    Transform::transform4(translation.matrix, raw, 4);
    EXPECT_EQ(std::vector<float>(raw + 4, raw + 8), (std::vector<float>{2, 3, 4, 1}));

    midp::array<int> fixed(4);
    fixed[0] = -32768;  // -0.5
    fixed[3] = 65536;
    Transform half;
    half.postTranslate(-0.5f, 0.25f, 0);
    // In x, -0.5 - 0.5 is -1.0 or -65536; adding a half and cutting toward zero gives -65535. In
    // y, 0.25 is 16384 and stays exact.
    half.transformx(fixed);
    EXPECT_EQ(fixed[0], -65535) << "-1.0 rounds toward zero by the added half";
    EXPECT_EQ(fixed[1], 16384);
    EXPECT_EQ(fixed[3], 65536);
}

}  // namespace
