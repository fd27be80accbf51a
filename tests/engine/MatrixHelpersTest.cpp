// The matrix routines: 16.16 transforms, world-to-screen projection and look-at cameras; they
// allocate nothing and run on two threads at once.

#include <cmath>
#include <thread>

#include <gtest/gtest.h>

#include "engine/loop/AppEngine.h"
#include "m3g/Camera.h"
#include "m3g/Group.h"
#include "m3g/Texture2D.h"
#include "m3g/Transform.h"
#include "tests/support/AllocationCount.h"

namespace {

using m3g::Transform;

// Checks the matrix helpers with inputs whose results can be worked out by hand, in 16.16 integers
// on the outside and float matrices within. A look-at matrix goes from camera to world; the prep
// step joins it with the camera's projection into a world-to-clip matrix, which the projection to
// pixels then uses, so the calls must come in that order. The last tests drive the same routines
// together, once while counting allocations and once on two threads with separate scenes.
constexpr int ONE = 65536;
constexpr int OFF = AppEngine::OFF_SCREEN;

midp::array<int> ints(std::initializer_list<int> values) {
    midp::array<int> out(static_cast<int>(values.size()));
    int i = 0;
    for (int v : values) out[i++] = v;
    return out;
}

// A world-to-clip matrix that keeps x, y, z and takes w = -z: a point at z = -1 has w = 1.
Transform perspectiveW() {
    // A new Transform is the identity, stored row by row, so elements 12 to 15 make w. Clearing 15
    // and setting 14 to -1 leaves w = -z.
    Transform t;
    t.matrix[15] = 0.0f;
    t.matrix[14] = -1.0f;
    return t;
}

TEST(MatrixHelpers, WorldToScreen) {
    struct Case {
        const char* what;
        int x, y, z;  // 16.16, world = clip with w = -z
        int sx, sy;
    };
    // Offsets from the centre (512, 300) scale with x/w and y/w: 1.5 reaches the right edge and
    // 0.75 the top. With z = -2, w is 2, so x/w is 0.75 and gives 512 + 256 = 768, and y/w is
    // 0.375 and gives 300 - 150 = 150. With a raw z of -1, w is 1/65536 and the result no longer
    // fits an int. Screen y grows downward, so a positive x and a negative y both saturate at the
    // maximum.
    const Case cases[] = {
        {"centre", 0, 0, -ONE, 512, 300},
        {"the corner example (1.5, 0.75)", 3 * ONE / 2, 3 * ONE / 4, -ONE, 1024, 0},
        {"w halves the offsets", 3 * ONE / 2, 3 * ONE / 4, -2 * ONE, 768, 150},
        {"on the camera plane (w = 0)", ONE, ONE, 0, OFF, OFF},
        {"behind the camera (w < 0)", ONE, ONE, 5 * ONE, OFF, OFF},
        {"w near 0 saturates", 30000 * ONE, -30000 * ONE, -1, 2147483647, 2147483647},
        {"w near 0, the other way", -30000 * ONE, 30000 * ONE, -1, -2147483647 - 1, -2147483647 - 1},
    };
    Transform worldToClip = perspectiveW();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        midp::array<int> screen(2);
        midp::array<int> point = ints({c.x, c.y, c.z});
        AppEngine::helperWorldToScreen(screen, point, 1024, 600, &worldToClip);
        EXPECT_EQ(screen[0], c.sx);
        EXPECT_EQ(screen[1], c.sy);
    }
    // A matrix that makes no number is off screen too.
    Transform broken = perspectiveW();
    // Only the clip x becomes NaN; w is still 1, so a test of w alone would let this point
    // through. Both coordinates must be OFF even though y is a good number.
    broken.matrix[0] = NAN;
    midp::array<int> screen(2);
    midp::array<int> point = ints({ONE, 0, -ONE});
    AppEngine::helperWorldToScreen(screen, point, 1024, 600, &broken);
    EXPECT_EQ(screen[0], OFF);
    EXPECT_EQ(screen[1], OFF);
}

TEST(MatrixHelpers, PreparedCameraProjectsItsTarget) {
    auto* camera = new m3g::Camera();
    camera->_incRef();
    camera->setPerspective(60.0f, 1024.0f / 600.0f, 1.0f, 1000.0f);
    Transform cameraToWorld;
    // The eye is at (0, 5, 20) and the target at (0, 5, 0), a level view along -z from 20 units
    // away.
    AppEngine::helperCreateLookAtTransform(&cameraToWorld, 0, 5 * ONE, 20 * ONE, 0, 5 * ONE, 0);
    Transform worldToClip;
    AppEngine::helperWorldToScreenPrepTrans(camera, &cameraToWorld, &worldToClip);
    midp::array<int> screen(2);
    midp::array<int> ahead = ints({0, 5 * ONE, 0});
    AppEngine::helperWorldToScreen(screen, ahead, 1024, 600, &worldToClip);
    EXPECT_NEAR(screen[0], 512, 1);
    EXPECT_NEAR(screen[1], 300, 1);
    // Three units above the line of sight: x stays in the middle and y gets smaller.
    midp::array<int> above = ints({0, 8 * ONE, 0});
    AppEngine::helperWorldToScreen(screen, above, 1024, 600, &worldToClip);
    EXPECT_NEAR(screen[0], 512, 1);
    EXPECT_LT(screen[1], 290);
    // z = 40 lies 20 units behind the eye at z = 20, so w is negative.
    midp::array<int> behind = ints({0, 5 * ONE, 40 * ONE});
    AppEngine::helperWorldToScreen(screen, behind, 1024, 600, &worldToClip);
    EXPECT_EQ(screen[0], OFF);
    midp::DECREF(camera);
}

TEST(MatrixHelpers, TransformxTruncatesAndSaturates) {
    Transform m;
    m.postTranslate(1.5f, -2.0f, 0.25f);
    // The fourth value is w. At ONE the translation applies in full, so x becomes 1 + 1.5 = 2.5, y
    // 1 - 2 = -1 and z 1 + 0.25 = 1.25. The results replace the input in the same array.
    midp::array<int> v = ints({ONE, ONE, ONE, ONE});
    AppEngine::transformx(&m, v);
    EXPECT_EQ(v[0], 5 * ONE / 2);
    EXPECT_EQ(v[1], -ONE);
    EXPECT_EQ(v[2], 5 * ONE / 4);
    EXPECT_EQ(v[3], ONE);

    Transform huge;
    huge.postScale(1e6f, -1e6f, 1.0f);
    // 30000 times a million is far beyond the 16.16 range of about 32768, so x and y must clamp
    // with their signs kept instead of wrapping. The raw -1 in z, the smallest step, must come
    // through unchanged.
    midp::array<int> w = ints({30000 * ONE, 30000 * ONE, -1, 0});
    AppEngine::transformx(&huge, w);
    EXPECT_EQ(w[0], 2147483647);
    EXPECT_EQ(w[1], -2147483647 - 1);
    EXPECT_EQ(w[2], -1);
}

TEST(MatrixHelpers, TransformedPointBetweenNodes) {
    auto* root = new m3g::Group();
    root->_incRef();
    auto* child = new m3g::Group();
    // The root holds the child from here on, so the child needs no DECREF of its own at the end.
    root->addChild(child);
    child->setTranslation(1.0f, 2.0f, 3.0f);
    midp::array<int> v = ints({ONE, 0, 0, ONE});
    // The point (1, 0, 0) in the child's space moves by the child's translation (1, 2, 3) to (2,
    // 2, 3) in the root's.
    AppEngine::getTransformedPointx(child, root, v);
    EXPECT_EQ(v[0], 2 * ONE);
    EXPECT_EQ(v[1], 2 * ONE);
    EXPECT_EQ(v[2], 3 * ONE);

    // Nodes of different trees: the point is left as it is.
    auto* stranger = new m3g::Group();
    stranger->_incRef();
    midp::array<int> u = ints({ONE, 0, 0, ONE});
    AppEngine::getTransformedPointx(child, stranger, u);
    EXPECT_EQ(u[0], ONE);
    EXPECT_EQ(u[2], 0);
    midp::DECREF(stranger);
    midp::DECREF(root);
}

TEST(MatrixHelpers, LookAtIsARigidCameraAtTheEyeFacingTheTarget) {
    struct Case {
        const char* what;
        int eye[3];
        int target[3];
        float forward[3];  // where the camera's -Z points
        float right[3];    // where the camera's X points
    };
    // The right vector is forward x up with up = (0, 1, 0): looking along +x gives (0, 0, 1).
    // Straight up or down that product is zero, and so is the direction when the target is at the
    // eye; the camera's X must then fall back to (1, 0, 0). In the last case target minus eye is
    // 4294967295, which overflows a 32-bit int, so the difference has to be taken in a wider type.
    const Case cases[] = {
        {"level, looking down -z", {0, 0, 0}, {0, 0, -10 * ONE}, {0, 0, -1}, {1, 0, 0}},
        {"level, looking along +x",
         {ONE, 2 * ONE, 3 * ONE},
         {11 * ONE, 2 * ONE, 3 * ONE},
         {1, 0, 0},
         {0, 0, 1}},
        {"straight down", {0, 10 * ONE, 0}, {0, 0, 0}, {0, -1, 0}, {1, 0, 0}},
        {"straight up", {5 * ONE, 0, 0}, {5 * ONE, 30 * ONE, 0}, {0, 1, 0}, {1, 0, 0}},
        {"target at the eye", {ONE, ONE, ONE}, {ONE, ONE, ONE}, {0, 0, -1}, {1, 0, 0}},
        {"far apart", {-2147483647 - 1, 0, 0}, {2147483647, 0, 0}, {1, 0, 0}, {0, 0, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Transform t;
        AppEngine::helperCreateLookAtTransform(&t, c.eye[0], c.eye[1], c.eye[2], c.target[0], c.target[1],
                                               c.target[2]);
        for (float e : t.matrix) ASSERT_TRUE(std::isfinite(e));
        // The origin has w = 1 and picks up the translation, which is the eye. The two directions
        // have w = 0 and show the rotation alone.
        float origin[4] = {0, 0, 0, 1};
        float ahead[4] = {0, 0, -1, 0};
        float side[4] = {1, 0, 0, 0};
        t.transform(origin, 4);
        t.transform(ahead, 4);
        t.transform(side, 4);
        for (int i = 0; i < 3; ++i) {
            // The tolerance grows with the coordinate to allow for float rounding: about 0.033 for
            // an eye at -32768, and 0.0001 near zero.
            EXPECT_NEAR(origin[i], c.eye[i] / 65536.0f, std::fabs(c.eye[i] / 65536.0f) * 1e-6 + 1e-4) << i;
            EXPECT_NEAR(ahead[i], c.forward[i], 1e-5) << i;
            EXPECT_NEAR(side[i], c.right[i], 1e-5) << i;
        }
        // A determinant of 1 rules out scaling, and also a mirrored up axis, which would give -1
        // and which the two axis checks would not notice.
        EXPECT_NEAR(t.determinant3x3(), 1.0f, 1e-5);
    }
    // A null output must simply be accepted; returning from the call is the whole check.
    AppEngine::helperCreateLookAtTransform(nullptr, 0, 0, 0, ONE, 0, 0);
}

// Every matrix routine once, checked; used by the allocation and thread tests.
void runMatrixRoutines(m3g::Camera* camera, m3g::Node* from, m3g::Node* to, m3g::Texture2D* texture,
                       int seed) {
    Transform cameraToWorld;
    // Eye and target share the same x, so the view runs along -z and the point (seed, 0, 0) lands
    // in the middle of the screen for each seed.
    AppEngine::helperCreateLookAtTransform(&cameraToWorld, seed * ONE, 0, 10 * ONE, seed * ONE, 0, 0);
    Transform worldToClip;
    AppEngine::helperWorldToScreenPrepTrans(camera, &cameraToWorld, &worldToClip);
    midp::array<int> screen(2);
    midp::array<int> point = ints({seed * ONE, 0, 0});
    for (int i = 0; i < 100; ++i) {
        AppEngine::helperWorldToScreen(screen, point, 1024, 600, &worldToClip);
        // A failed ASSERT leaves only this function, so the caller goes on and still reaches its
        // join.
        ASSERT_NEAR(screen[0], 512, 1);
        ASSERT_NEAR(screen[1], 300, 1);
        // Camera space to world: the camera sits at (seed, 0, 10) with its X along world X.
        midp::array<int> v = ints({seed * ONE, 0, 0, ONE});
        AppEngine::transformx(&cameraToWorld, v);
        // With seed 7 the point (7, 0, 0) plus the eye (7, 0, 10) gives x = 14 and z = 10. The
        // next call takes this result as its input and makes x = 15.
        ASSERT_NEAR(v[0], 2 * seed * ONE, 2);
        ASSERT_NEAR(v[2], 10 * ONE, 2);
        // The branch's child is one unit along x from its root.
        AppEngine::getTransformedPointx(from, to, v);
        ASSERT_NEAR(v[0], (2 * seed + 1) * ONE, 2);
    }
    AppEngine::helperTransformHemisphereMap(texture, &cameraToWorld);
}

// The objects of one thread's run: a camera, a two-node branch and a texture.
struct Scene {
    // The member initializers below run before this body, so the pointers are already set. The
    // child gets no reference here because the root holds it.
    Scene() {
        camera->_incRef();
        root->_incRef();
        texture->_incRef();
        camera->setPerspective(60.0f, 1024.0f / 600.0f, 1.0f, 100.0f);
        root->addChild(child);
        child->setTranslation(1.0f, 0.0f, 0.0f);
    }
    ~Scene() {
        midp::DECREF(camera);
        midp::DECREF(root);
        midp::DECREF(texture);
    }
    // A copy would share the pointers and its destructor would release the same objects a second
    // time.
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    m3g::Camera* camera = new m3g::Camera();
    m3g::Group* root = new m3g::Group();
    m3g::Group* child = new m3g::Group();
    m3g::Texture2D* texture = new m3g::Texture2D();
};

TEST(MatrixHelpers, RoutinesAllocateNothing) {
    Scene scene;
    midp::array<int> screen(2);
    midp::array<int> point(3);
    midp::array<int> v(4);
    Transform cameraToWorld;
    Transform worldToClip;
    // The first calls make this thread's scratch and the texture's matrix.
    AppEngine::helperTransformHemisphereMap(scene.texture, &cameraToWorld);
    AppEngine::getTransformedPointx(scene.child, scene.root, v);

    // The count is taken after the arrays, the transforms and the warm-up calls, so only what the
    // loop allocates can show.
    long long before = testsupport::allocationCount();
    for (int i = 0; i < 50; ++i) {
        AppEngine::helperCreateLookAtTransform(&cameraToWorld, i * ONE, 0, 10 * ONE, 0, ONE, 0);
        AppEngine::helperWorldToScreenPrepTrans(scene.camera, &cameraToWorld, &worldToClip);
        AppEngine::helperWorldToScreen(screen, point, 1024, 600, &worldToClip);
        AppEngine::transformx(&worldToClip, v);
        AppEngine::getTransformedPointx(scene.child, scene.root, v);
        AppEngine::helperTransformHemisphereMap(scene.texture, &cameraToWorld);
    }
    EXPECT_EQ(testsupport::allocationCount() - before, 0);
    // The counter sees allocations.
    before = testsupport::allocationCount();
    m3g::Object3D* copy = scene.root->duplicate();
    EXPECT_GT(testsupport::allocationCount() - before, 0);
    // Takes a reference first so that the DECREF after it can release the copy.
    midp::INCREF(copy);
    midp::DECREF(copy);
}

TEST(MatrixHelpers, TwoThreadsAtOnceKeepTheirOwnScratch) {
    Scene first;
    Scene second;
    // The lambda refers to the second scene on this stack, which stays alive because the join
    // comes before the end of the test. The seeds differ so that mixed-up scratch would show: one
    // thread expects x = 14 where the other expects -6.
    std::thread other(
        [&] { runMatrixRoutines(second.camera, second.child, second.root, second.texture, 7); });
    runMatrixRoutines(first.camera, first.child, first.root, first.texture, -3);
    other.join();
}

}  // namespace
