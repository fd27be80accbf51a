// End to end: a generated scene file (respack's textured quad: a world with a perspective camera, a
// textured quad mesh and a translation track) loaded, animated at two times and drawn by
// Graphics3D on Mesa's OpenGL ES 1.1 into the game's headless window at 1024 x 600, then read back
// and checked at probe pixels.
#include <GLES/gl.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

#include "LoaderTestSupport.h"
#include "RecordingFixture.h"
#include "m3g/Graphics3DIPhone.h"
#include "m3g/Mesh.h"
#include "m3g/World.h"
#include "runtime/lcdui/GraphicsIPhoneGLES.h"
#include "tests/TestPaths.h"

namespace {

using namespace m3g;
using Rgba = std::array<int, 4>;

constexpr Rgba kBlack{0, 0, 0, 255};
constexpr Rgba kRed{255, 0, 0, 255};
constexpr Rgba kGreen{0, 255, 0, 255};
constexpr Rgba kBlue{0, 0, 255, 255};
constexpr Rgba kWhite{255, 255, 255, 255};

Rgba pixel(int x, int y) {
    unsigned char rgba[4] = {};
    glReadPixels(x, 599 - y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    return {rgba[0], rgba[1], rgba[2], rgba[3]};
}

::testing::AssertionResult near(Rgba actual, Rgba expected) {
    for (int i = 0; i < 4; ++i) {
        if (std::abs(actual[i] - expected[i]) > 2) {
            return ::testing::AssertionFailure()
                   << "(" << actual[0] << ", " << actual[1] << ", " << actual[2] << ", " << actual[3] << ")";
        }
    }
    return ::testing::AssertionSuccess();
}

#define EXPECT_PIXEL(x, y, expected) \
    EXPECT_TRUE(near(pixel((x), (y)), (expected))) << "at " << (x) << ", " << (y)

TEST(LoaderPicture, ALoadedSceneAnimatedAtTwoTimes) {
    ASSERT_TRUE(m3gtest::headlessView()->isInitialized());
    loadertest::Loaded roots = loadertest::loadRoots(
        loadertest::readFile(std::string(VOSKET_LOADER_FIXTURES) + "/textured_quad.m3g"));
    ASSERT_EQ(roots.size(), 1);
    World* world = m3g_cast<World>(roots[0]);
    ASSERT_NE(world, nullptr);
    ASSERT_NE(m3g_cast<Mesh>(world->find(10)), nullptr);

    auto* g3d = new Graphics3DIPhone();
    g3d->_incRef();
    auto* target = new midp::GraphicsIPhoneGLES(nullptr);
    target->_incRef();

    // The camera sits 5 units before the quad with a 60 degree field of view: 300 / (5 tan 30)
    // pixels per unit. The quad is 2 units wide, its texture red, green over blue, white.
    const float perUnit = 300.0f / (5.0f * std::tan(3.14159265f / 6.0f));
    auto screenX = [perUnit](float x) { return 512 + static_cast<int>(std::lround(x * perUnit)); };
    auto screenY = [perUnit](float y) { return 300 - static_cast<int>(std::lround(y * perUnit)); };
    for (int time : {0, 1000}) {
        SCOPED_TRACE("world time " + std::to_string(time));
        world->animate(time);
        g3d->bindTarget(target);
        g3d->setViewport(0, 0, 1024, 600);
        g3d->render(world);
        g3d->releaseTarget();

        // The track moves the quad's centre from x = -1.5 at time 0 to x = 1.5 at time 1000.
        const float centre = time == 0 ? -1.5f : 1.5f;
        EXPECT_PIXEL(screenX(centre - 0.5f), screenY(0.5f), kRed);
        EXPECT_PIXEL(screenX(centre + 0.5f), screenY(0.5f), kGreen);
        EXPECT_PIXEL(screenX(centre - 0.5f), screenY(-0.5f), kBlue);
        EXPECT_PIXEL(screenX(centre + 0.5f), screenY(-0.5f), kWhite);
        EXPECT_PIXEL(screenX(-centre), screenY(0.5f), kBlack) << "where the quad is at the other time";
        EXPECT_PIXEL(512, 300, kBlack);
        EXPECT_PIXEL(10, 10, kBlack);
    }
    midp::DECREF(target);
    midp::DECREF(g3d);
}

}  // namespace
