// A tree dressed by the texture and fog helpers, drawn by Mesa on the headless window and read
// back at probe pixels: every mesh shows the texture, the opaque ones half in fog, the additive one
// unfogged.

#include <GLES/gl.h>
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>

#include "engine/AppEngine.h"
#include "tests/m3g/RecordingFixture.h"

namespace {

using namespace m3g;
using Rgba = std::array<int, 4>;

class HelpersPicture : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m3gtest::headlessView()->isInitialized());
        g3d = held(new Graphics3DIPhone());
        target = held(new midp::GraphicsIPhoneGLES(nullptr));
    }
    void TearDown() override { g3d->releaseTarget(); }

    void draw(World* world) {
        g3d->bindTarget(target);
        g3d->setViewport(0, 0, 1024, 600);
        g3d->render(world);
        g3d->releaseTarget();
    }

    // The pixel at (x, y) of the parallel camera's view plane (300 pixels per unit, y up).
    static Rgba pixelAt(float x, float y) {
        unsigned char rgba[4] = {};
        glReadPixels(512 + static_cast<int>(x * 300.0f), 299 + static_cast<int>(y * 300.0f), 1, 1, GL_RGBA,
                     GL_UNSIGNED_BYTE, rgba);
        return {rgba[0], rgba[1], rgba[2], rgba[3]};
    }
    static ::testing::AssertionResult near(Rgba actual, Rgba expected) {
        for (int i = 0; i < 4; ++i) {
            if (std::abs(actual[i] - expected[i]) > 3) {
                return ::testing::AssertionFailure() << "(" << actual[0] << ", " << actual[1] << ", "
                                                     << actual[2] << ", " << actual[3] << ")";
            }
        }
        return ::testing::AssertionSuccess();
    }

    m3gtest::Held held;
    Graphics3DIPhone* g3d = nullptr;
    midp::GraphicsIPhoneGLES* target = nullptr;
};

TEST_F(HelpersPicture, TexturedAndFoggedExceptTheAdditivePart) {
    World* world = held(m3gtest::worldWithCamera(static_cast<int>(0xFF000000u)));
    auto* car = new Group();
    world->addChild(car);
    // Three quads 0.8 wide at distance 10, white: an opaque body with its own appearance, an
    // additive light, and a part without an appearance.
    const float left[3] = {-1.3f, -0.4f, 0.5f};
    Appearance* appearances[3] = {m3gtest::appearanceWith(),
                                  m3gtest::appearanceWith(m3gtest::blendingMode(CompositingMode::ALPHA_ADD)),
                                  nullptr};
    for (int i = 0; i < 3; ++i) {
        VertexBuffer* buffer = m3gtest::quadBuffer(left[i], -0.4f, left[i] + 0.8f, 0.4f, -10.0f, true);
        car->addChild(new Mesh(buffer, m3gtest::quadStrip(), appearances[i]));
    }
    // Red and green on the top row, blue and white below (the first stored row is the top).
    Image2D* image = m3gtest::rgbaImage(2, 2, {0xFF0000FFu, 0x00FF00FFu, 0x0000FFFFu, 0xFFFFFFFFu});
    AppEngine::helperApplyTexture(car, image);
    auto* fog = held(new Fog());
    fog->setLinear(0.0f, 20.0f);  // half way at distance 10
    fog->setColor(0xFFFFFF);
    AppEngine::helperApplyFog(car, fog);
    draw(world);

    struct Probe {
        float dx, dy;  // from a quad's centre: its texels' centres
        Rgba texel, fogged;
    };
    const Probe probes[] = {
        {-0.2f, 0.2f, {255, 0, 0, 255}, {255, 128, 128, 255}},
        {0.2f, 0.2f, {0, 255, 0, 255}, {128, 255, 128, 255}},
        {-0.2f, -0.2f, {0, 0, 255, 255}, {128, 128, 255, 255}},
        {0.2f, -0.2f, {255, 255, 255, 255}, {255, 255, 255, 255}},
    };
    for (int i = 0; i < 3; ++i) {
        float centre = left[i] + 0.4f;
        for (const Probe& p : probes) {
            EXPECT_TRUE(near(pixelAt(centre + p.dx, p.dy), i == 1 ? p.texel : p.fogged))
                << "quad " << i << " at " << p.dx << ", " << p.dy;
        }
    }
    EXPECT_TRUE(near(pixelAt(0.0f, 0.8f), {0, 0, 0, 255}));
}

}  // namespace
