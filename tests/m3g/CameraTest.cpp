/*
 * Checks the camera's projection matrices, then the default and stored state of the camera,
 * background and fog objects. The first test runs a table of perspective and parallel settings
 * through getProjection and compares the sixteen elements with values worked out by hand. The
 * second goes through the other ways in and out of a camera: fixed-point setters, a generic
 * matrix, a float array, and the counted pointer functions. Its steps share one camera, so each
 * expectation depends on the setters called before it. The objects are plain locals and no
 * renderer or GL is involved.
 */
#include <gtest/gtest.h>

#include <vector>

#include "m3g/Background.h"
#include "m3g/Camera.h"
#include "m3g/Fog.h"

namespace {

using namespace m3g;

// Copies the matrix into a vector so that EXPECT_EQ compares and prints all sixteen elements; the
// comparison is exact, with no tolerance.
std::vector<float> elements(const Transform& t) {
    return std::vector<float>(t.matrix, t.matrix + 16);
}

TEST(Camera, ProjectionMatrices) {
    struct Case {
        const char* name;
        int type;
        float a, b, c, d;  // field of view or height, aspect ratio, near, far
        // Expected [0][0], [1][1], [2][2], [2][3], [3][2], [3][3]; all other elements are 0.
        float m00, m11, m22, m23, m32, m33;
        float tolerance;
    };
    // The parallel rows can be checked by hand: height 4 and aspect ratio 2 give width 8, so
    // [0][0] is 2/8 = 0.25 and [1][1] is 2/4 = 0.5. Near 1 and far 5 give [2][2] = -2/4 = -0.5 and
    // [2][3] = -6/4 = -1.5. These rows have tolerance 0 and must match exactly.
    const Case cases[] = {
        // The tangent is the five-term series: close to the cotangent at 60 degrees (1.73205),
        // 1.00083 instead of 1 at 90 degrees, six digits at 30 degrees.
        {"perspective 60", Camera::PERSPECTIVE, 60, 1, 1, 100, 1.73208f, 1.73208f, -101.0f / 99, -200.0f / 99,
         -1, 0, 2e-5f},
        {"perspective 90", Camera::PERSPECTIVE, 90, 2, 1, 3, 1.00083f / 2, 1.00083f, -2, -3, -1, 0, 2e-5f},
        {"perspective 30", Camera::PERSPECTIVE, 30, 1, 0.5f, 10, 3.7320508f, 3.7320508f, -10.5f / 9.5f,
         -10.0f / 9.5f, -1, 0, 4e-5f},
        {"parallel", Camera::PARALLEL, 2, 1, -1, 1, 1, 1, -1, 0, 0, 1, 0},
        {"parallel wide", Camera::PARALLEL, 4, 2, 1, 5, 0.25f, 0.5f, -0.5f, -1.5f, 0, 1, 0},
    };
    for (const Case& c : cases) {
        Camera camera;
        if (c.type == Camera::PERSPECTIVE) {
            camera.setPerspective(c.a, c.b, c.c, c.d);
        } else {
            camera.setParallel(c.a, c.b, c.c, c.d);
        }
        Transform p;
        EXPECT_EQ(camera.getProjection(&p), c.type) << c.name;
        // Row-major order: [2][3] is element 11 and [3][2] is element 14.
        const float expected[16] = {c.m00, 0, 0, 0, 0, c.m11, 0, 0, 0, 0, c.m22, c.m23, 0, 0, c.m32, c.m33};
        for (int i = 0; i < 16; ++i)
            EXPECT_NEAR(p.matrix[i], expected[i], c.tolerance) << c.name << " element " << i;
    }
}

TEST(Camera, FixedPointAndGenericForms) {
    Camera camera;
    Transform p;
    EXPECT_EQ(camera.getProjection(&p), Camera::GENERIC);
    EXPECT_EQ(elements(p), elements(Transform()));
    EXPECT_EQ(camera.getProjection(nullptr), Camera::GENERIC);

    Camera floats, fixed;
    floats.setPerspective(60, 1.5f, 1, 100);
    // The same camera in 16.16 numbers: 98304 is 1.5 x 65536. All four values are exact in both
    // forms, so the two matrices must be equal to the last bit.
    fixed.setPerspectivex(60 << 16, 98304, 65536, 100 << 16);
    Transform a, b;
    floats.getProjection(&a);
    fixed.getProjection(&b);
    EXPECT_EQ(elements(a), elements(b));

    midp::array<float> params(4);
    EXPECT_EQ(fixed.getProjection(params), Camera::PERSPECTIVE);
    EXPECT_EQ(std::vector<float>(params.elements(), params.elements() + 4),
              (std::vector<float>{60, 1.5f, 1, 100}));

    Transform generic;
    generic.postTranslate(1, 2, 3);
    fixed.setGeneric(&generic);
    fixed.setGeneric(nullptr);  // ignored
    EXPECT_EQ(fixed.getProjection(&p), Camera::GENERIC);
    EXPECT_EQ(elements(p), elements(generic));
    // Overwriting the 60 read earlier proves that the next call writes the array again, although
    // the camera is generic by now.
    params[0] = 0;
    fixed.getProjection(params);
    EXPECT_EQ(params[0], 60.0f) << "the generic form keeps the stored values";
    midp::array<float> tooShort(2);
    fixed.getProjection(tooShort);
    EXPECT_EQ(tooShort[0], 0.0f);

    Camera* counted = m3gCamera_new();
    EXPECT_EQ(counted->getRefCount(), 1);
    // The count goes from 1 to 2 here, and the alias gives one reference back. Each DECREF takes
    // the address of the pointer and sets it to null, which is why the last call below meets a
    // null pointer and must accept it.
    m3gCamera_INCREF(counted);
    m3gCamera_INCREF(nullptr);
    Camera* alias = counted;
    m3gCamera_DECREF(&alias);
    EXPECT_EQ(alias, nullptr);
    m3gCamera_DECREF(&counted);
    EXPECT_EQ(counted, nullptr);
    m3gCamera_DECREF(&counted);
}

TEST(Camera, BackgroundAndFogDefaults) {
    Background background;
    EXPECT_EQ(background.getColor(), 0);
    EXPECT_TRUE(background.isColorClearEnabled());
    EXPECT_TRUE(background.isDepthClearEnabled());
    background.setColorClearEnable(false);
    background.setDepthClearEnable(false);
    background.setColor(0x80FF0000);
    EXPECT_FALSE(background.isColorClearEnabled() || background.isDepthClearEnabled());
    EXPECT_EQ(background.getColor(), static_cast<int>(0x80FF0000));

    Fog fog;
    EXPECT_EQ(fog.getMode(), Fog::LINEAR);
    EXPECT_EQ(fog.getDensity(), 1.0f);
    EXPECT_EQ(fog.getNearDistance(), 0.0f);
    EXPECT_EQ(fog.getFarDistance(), 1.0f);
    EXPECT_EQ(fog.getColor(), 0);
    fog.setMode(Fog::EXPONENTIAL);
    // Setting the distances leaves the mode alone: it is still EXPONENTIAL afterwards.
    fog.setLinear(2, 50);
    fog.setColor(0x123456);
    EXPECT_EQ(fog.getMode(), Fog::EXPONENTIAL);
    EXPECT_EQ(fog.getFarDistancex(), 50 << 16);
    EXPECT_EQ(fog.getColor(), 0x123456);
}

}  // namespace
