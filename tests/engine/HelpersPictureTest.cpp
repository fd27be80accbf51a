// A tree dressed by the texture and fog helpers, drawn by Mesa on the headless window and read
// back at probe pixels: every mesh shows the texture, the opaque ones half in fog, the additive one
// unfogged.

#include <GLES/gl.h>
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>

#include "engine/loop/AppEngine.h"
#include "tests/m3g/WorldPicture.h"

namespace {

using namespace m3g;
using m3gtest::Rgba;

class HelpersPicture : public m3gtest::WorldPicture {
protected:
    // The pixel at (x, y) of the parallel camera's view plane.
    static Rgba pixelAt(float x, float y) { return pixel(m3gtest::screenX(x), m3gtest::screenY(y)); }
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
            EXPECT_TRUE(near(pixelAt(centre + p.dx, p.dy), i == 1 ? p.texel : p.fogged, 3))
                << "quad " << i << " at " << p.dx << ", " << p.dy;
        }
    }
    EXPECT_TRUE(near(pixelAt(0.0f, 0.8f), {0, 0, 0, 255}, 3));
}

}  // namespace
