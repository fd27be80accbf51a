// Scenes built in code drawn by Graphics3D on Mesa's OpenGL ES 1.1 into the game's headless window,
// read back with glReadPixels and checked at probe pixels.

#include <GLES/gl.h>

#include <array>
#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

#include "m3g/AnimationController.h"
#include "m3g/AnimationTrack.h"
#include "m3g/KeyframeSequence.h"
#include "tests/m3g/WorldPicture.h"

namespace {

using namespace m3g;
using m3gtest::Rgba;

constexpr Rgba kBlue{0, 0, 255, 255};
constexpr Rgba kRed{255, 0, 0, 255};
constexpr Rgba kGreen{0, 255, 0, 255};
constexpr Rgba kWhite{255, 255, 255, 255};

using m3gtest::screenX;
using m3gtest::screenY;

// Adds one helper to the WorldPicture fixture, which supplies the held world, the 2D target, draw
// and the pixel probes used below.
class RenderPicture : public m3gtest::WorldPicture {
protected:
    // A world over a blue background with one quad mesh (-0.5, -0.5)-(0.5, 0.5) at depth -10.
    Mesh* quadIn(World* world, Appearance* appearance, int defaultColour, bool texcoords = false) {
        // The camera shows 2 units over 600 pixels, so 300 pixels to the unit: the quad covers x
        // 362 to 662 and y 150 to 450, and a probe at (512, 300) hits its middle. The mesh is not
        // put in held, so the returned pointer relies on the world staying alive.
        VertexBuffer* buffer = m3gtest::quadBuffer(-0.5f, -0.5f, 0.5f, 0.5f, -10.0f, texcoords);
        buffer->setDefaultColor(defaultColour);
        auto* mesh = new Mesh(buffer, m3gtest::quadStrip(), appearance);
        world->addChild(mesh);
        return mesh;
    }
};

// The colour is passed as a braced list, whose commas the preprocessor splits into separate macro
// arguments; __VA_ARGS__ joins them again and lets a tolerance follow, as in {128, 64, 0, 255}, 3.
// The macro ends in a stream expression, so a caller can append more text with <<.
#define EXPECT_PIXEL(x, y, ...) EXPECT_TRUE(near(pixel((x), (y)), __VA_ARGS__)) << "at " << (x) << ", " << (y)

TEST_F(RenderPicture, RedAlphaBlendedQuadOverBlueClear) {
    World* world = held(m3gtest::worldWithCamera(static_cast<int>(0xFF0000FFu)));
    quadIn(world, m3gtest::appearanceWith(m3gtest::blendingMode(CompositingMode::ALPHA)),
           static_cast<int>(0x80FF0000u));
    draw(world);
    // Source alpha 0x80 is 128/255, about 0.502. Red gives 255 x 0.502 = 128, the blue behind
    // keeps 255 x 0.498 = 127, and alpha is blended the same way: 128 x 0.502 + 255 x 0.498 = 191.
    EXPECT_PIXEL(512, 300, {128, 0, 127, 191});
    // This probe and the next lie 0.05 units (15 pixels) either side of the quad's left edge at
    // -0.5, so they catch a wrong scale as well as a wrong colour.
    EXPECT_PIXEL(screenX(-0.45f), screenY(0.45f), {128, 0, 127, 191});
    EXPECT_PIXEL(screenX(-0.55f), 300, kBlue);
    EXPECT_PIXEL(10, 10, kBlue);
}

TEST_F(RenderPicture, TexturedQuadIsTheRightWayUp) {
    World* world = held(m3gtest::worldWithCamera(static_cast<int>(0xFF000000u)));
    // The first stored row is the top of the picture: red, green; then blue, white.
    Image2D* image = m3gtest::rgbaImage(2, 2, {0xFF0000FFu, 0x00FF00FFu, 0x0000FFFFu, 0xFFFFFFFFu});
    auto* texture = new Texture2D(image);
    // REPLACE takes the texel as it is, so the probes see the image's own colours whatever the
    // default colour of the mesh.
    texture->setBlending(Texture2D::FUNC_REPLACE);
    Appearance* appearance = m3gtest::appearanceWith();
    appearance->setTexture(0, texture);
    quadIn(world, appearance, -1, true);
    draw(world);
    // Each texel covers a quarter of the quad, and 0.25 units from the middle is the centre of
    // one: x = -0.25 gives u = 0.25, the middle of the left texel. There, nearest and linear
    // filtering give the same colour.
    EXPECT_PIXEL(screenX(-0.25f), screenY(0.25f), kRed);
    EXPECT_PIXEL(screenX(0.25f), screenY(0.25f), kGreen);
    EXPECT_PIXEL(screenX(-0.25f), screenY(-0.25f), kBlue);
    EXPECT_PIXEL(screenX(0.25f), screenY(-0.25f), kWhite);
    // Uploaded and handed to GL: the image let its pixels go.
    EXPECT_EQ(image->getLevelBufferCount(), 0);
}

TEST_F(RenderPicture, CullingAndWinding) {
    struct Case {
        int culling;
        int winding;
        // Whether the quad's red is expected at the centre; otherwise the blue background shows
        // through.
        bool drawn;
    };
    // The quad's triangles turn counter-clockwise on the screen.
    const Case cases[] = {
        {PolygonMode::CULL_BACK, PolygonMode::WINDING_CCW, true},
        {PolygonMode::CULL_FRONT, PolygonMode::WINDING_CCW, false},
        {PolygonMode::CULL_BACK, PolygonMode::WINDING_CW, false},
        {PolygonMode::CULL_FRONT, PolygonMode::WINDING_CW, true},
        {PolygonMode::CULL_NONE, PolygonMode::WINDING_CW, true},
    };
    for (const Case& c : cases) {
        // A new world for each case, so no quad from an earlier case is in the picture. All of
        // them stay held until the test ends.
        World* world = held(m3gtest::worldWithCamera(static_cast<int>(0xFF0000FFu)));
        auto* mode = new PolygonMode();
        mode->setCulling(c.culling);
        mode->setWinding(c.winding);
        Appearance* appearance = m3gtest::appearanceWith();
        appearance->setPolygonMode(mode);
        quadIn(world, appearance, static_cast<int>(0xFFFF0000u));
        draw(world);
        EXPECT_PIXEL(512, 300, c.drawn ? kRed : kBlue) << c.culling << " " << c.winding;
    }
}

TEST_F(RenderPicture, LinearFogMixesTheFogColourByDistance) {
    World* world = held(m3gtest::worldWithCamera(static_cast<int>(0xFF000000u)));
    auto* fog = new Fog();
    // The share of the object's own colour falls from 1 at distance 0 to 0 at distance 20.
    fog->setLinear(0.0f, 20.0f);
    fog->setColor(0xFFFFFF);
    Appearance* appearance = m3gtest::appearanceWith();
    appearance->setFog(fog);
    quadIn(world, appearance, static_cast<int>(0xFF000000u));  // black at distance 10 of 20
    Mesh* plain = quadIn(world, m3gtest::appearanceWith(), static_cast<int>(0xFF000000u));
    plain->setTranslation(1.0f, 0.0f, 0.0f);  // the same without fog, to the right
    Appearance* farAppearance = m3gtest::appearanceWith();
    farAppearance->setFog(fog);
    Mesh* far = quadIn(world, farAppearance, static_cast<int>(0xFF000000u));
    // The quad ends at depth -10 - 15 = -25, beyond 20. The parallel projection keeps its size and
    // place on the screen, so it is still probed at x = -1.
    far->setTranslation(-1.0f, 0.0f, -15.0f);  // past the far distance: all fog
    draw(world);
    // At distance 10 the share is (20 - 10) / 20 = 0.5, so black and white fog mix to 127.5; the
    // tolerance of 3 takes up rounding.
    EXPECT_PIXEL(512, 300, {128, 128, 128, 255}, 3);
    EXPECT_PIXEL(screenX(1.0f), 300, {0, 0, 0, 255});
    EXPECT_PIXEL(screenX(-1.0f), 300, kWhite);
}

TEST_F(RenderPicture, TwoTextureUnitsCombine) {
    World* world = held(m3gtest::worldWithCamera(static_cast<int>(0xFF000000u)));
    auto* base = new Texture2D(m3gtest::rgbaImage(1, 1, {0xFF8000FFu}));
    base->setBlending(Texture2D::FUNC_REPLACE);
    auto* shade = new Texture2D(m3gtest::rgbaImage(1, 1, {0x808080FFu}));
    shade->setBlending(Texture2D::FUNC_MODULATE);
    Appearance* appearance = m3gtest::appearanceWith();
    appearance->setTexture(0, base);
    appearance->setTexture(1, shade);
    Mesh* mesh = quadIn(world, appearance, -1, true);
    // quadBuffer fills only unit 0, so the second unit needs coordinates of its own. With 1 x 1
    // images their values do not affect the colour.
    mesh->getVertexBuffer()->setTexCoords(1, m3gtest::floatArray(4, 2, {0, 0, 1, 0, 0, 1, 1, 1}), 1.0f,
                                          nullptr);
    draw(world);
    // Unit 0 replaces the white default colour with (255, 128, 0), then unit 1 multiplies by
    // 128/255: 255 becomes 128, 128 becomes 64, and 0 stays 0.
    EXPECT_PIXEL(512, 300, {128, 64, 0, 255}, 3);
}

TEST_F(RenderPicture, HalfFloatShortAndThreeComponentArraysDraw) {
    World* world = held(m3gtest::worldWithCamera(static_cast<int>(0xFF000000u)));
    // Half-float positions, default colour green, left.
    auto* halfBuffer = new VertexBuffer();
    auto* halfPositions = new VertexArray(4, 3, VertexArray::HALF);
    std::vector<short> halves;
    // The three quads stand apart, x from -1.5 to -0.9, -0.3 to 0.3 and 0.9 to 1.5, so each probe
    // at a quad's centre tests one array format alone.
    for (float v : {-1.5f, -0.3f, -10.0f, -0.9f, -0.3f, -10.0f, -1.5f, 0.3f, -10.0f, -0.9f, 0.3f, -10.0f})
        halves.push_back(static_cast<short>(floatToHalf(v)));
    halfPositions->set(0, 4, halves.data());
    halfBuffer->setPositions(halfPositions, 1.0f, nullptr);
    halfBuffer->setDefaultColor(static_cast<int>(0xFF00FF00u));
    world->addChild(new Mesh(halfBuffer, m3gtest::quadStrip(), m3gtest::appearanceWith()));
    // Three-component byte colours, red, in the middle.
    VertexBuffer* rgbBuffer = m3gtest::quadBuffer(-0.3f, -0.3f, 0.3f, 0.3f, -10.0f);
    auto* rgb = new VertexArray(4, 3, VertexArray::BYTE);
    // A signed -1 has the bits 0xFF, which count as full intensity when read unsigned. No alpha is
    // stored, yet the pixel is expected to be opaque.
    const signed char red[12] = {-1, 0, 0, -1, 0, 0, -1, 0, 0, -1, 0, 0};
    rgb->set(0, 4, red);
    rgbBuffer->setColors(rgb);
    world->addChild(new Mesh(rgbBuffer, m3gtest::quadStrip(), m3gtest::appearanceWith()));
    // SHORT colours, blue, right; committed, so drawn from the interleaved block.
    VertexBuffer* shortBuffer = m3gtest::quadBuffer(0.9f, -0.3f, 1.5f, 0.3f, -10.0f);
    auto* shorts = new VertexArray(4, 4, VertexArray::SHORT);
    // The same at 16 bits: -1 is 0xFFFF, full blue and full alpha.
    const short blue[16] = {0, 0, -1, -1, 0, 0, -1, -1, 0, 0, -1, -1, 0, 0, -1, -1};
    shorts->set(0, 4, blue);
    shortBuffer->setColors(shorts);
    auto* shortMesh = new Mesh(shortBuffer, m3gtest::quadStrip(), m3gtest::appearanceWith());
    shortMesh->commit();
    world->addChild(shortMesh);
    draw(world);
    EXPECT_PIXEL(screenX(-1.2f), 300, kGreen);
    EXPECT_PIXEL(512, 300, kRed);
    EXPECT_PIXEL(screenX(1.2f), 300, kBlue);
}

TEST_F(RenderPicture, AMeshAnimatedByAKeyframeTrackMovesBetweenFrames) {
    World* world = held(m3gtest::worldWithCamera(static_cast<int>(0xFF000000u)));
    Mesh* mesh = quadIn(world, m3gtest::appearanceWith(), static_cast<int>(0xFFFFFFFFu));
    auto* sequence = new KeyframeSequence();
    sequence->setInterpolation(KeyframeSequence::LINEAR);
    sequence->setDuration(1000);
    sequence->setKeyframeSize(2, 3);
    sequence->setValidRange(0, 1);
    midp::array<float> left(3);
    left[0] = -1.0f;
    midp::array<float> right(3);
    right[0] = 1.0f;
    sequence->setKeyframe(0, 0, left);
    sequence->setKeyframe(1, 1000, right);
    auto* track = new AnimationTrack(sequence, AnimationTrack::TRANSLATION);
    track->setController(new AnimationController());
    mesh->addAnimationTrack(track);

    // animate writes the track's value into the mesh, so it has to come before draw. Times 0 and
    // 1000 fall exactly on the two keyframes, which put the quad's centre at x = -1 and then at x
    // = 1.
    world->animate(0);
    draw(world);
    EXPECT_PIXEL(screenX(-1.0f), 300, kWhite);
    EXPECT_PIXEL(screenX(1.0f), 300, {0, 0, 0, 255});
    world->animate(1000);
    draw(world);
    EXPECT_PIXEL(screenX(-1.0f), 300, {0, 0, 0, 255});
    EXPECT_PIXEL(screenX(1.0f), 300, kWhite);
}

TEST_F(RenderPicture, TwoDAndThreeDDrawingAlternateWithinAFrame) {
    World* world = held(m3gtest::worldWithCamera(0));
    // Without this the 3D pass would clear the colour buffer and wipe out the blue filled before
    // it.
    world->getBackground()->setColorClearEnable(false);
    CompositingMode* mode = m3gtest::blendingMode(CompositingMode::REPLACE);
    quadIn(world, m3gtest::appearanceWith(mode), static_cast<int>(0xFF00FF00u));

    target->bind2D();
    target->setColor(0x0000FF);
    target->fillRect(0, 0, 1024, 600);
    draw(world);  // releasing marks the 2D state for binding again
    target->setColor(0xFF0000);
    target->fillRect(0, 0, 100, 100);
    EXPECT_PIXEL(50, 50, kRed);
    EXPECT_PIXEL(512, 300, kGreen);
    // Outside both the red square and the green quad (x from 362, y from 150), so the first 2D
    // fill must have survived the 3D pass.
    EXPECT_PIXEL(200, 50, kBlue);
}

TEST_F(RenderPicture, AThreeDPassStartsFromItsOwnStateAfterTwoDDrawing) {
    // The 2D layer leaves its last clip as the scissor box. The 3D pass that follows clears the
    // whole window and draws a quad across the middle, outside that clip.
    World* world = held(m3gtest::worldWithCamera(static_cast<int>(0xFFFF0000u)));
    quadIn(world, m3gtest::appearanceWith(m3gtest::blendingMode(CompositingMode::REPLACE)),
           static_cast<int>(0xFF00FF00u));

    target->bind2D();
    // The clip limits the blue fill to the top-left 100 x 100 pixels, although the rectangle spans
    // the window.
    target->setClip(0, 0, 100, 100);
    target->setColor(0x0000FF);
    target->fillRect(0, 0, 1024, 600);
    draw(world);
    // Inside the old clip the clear must have covered the blue. The two probes after it would miss
    // their colours if the clear or the quad were still cut to that box.
    EXPECT_PIXEL(50, 50, kRed);
    EXPECT_PIXEL(800, 500, kRed) << "outside the last 2D clip";
    EXPECT_PIXEL(512, 300, kGreen) << "outside the last 2D clip";
}

}  // namespace
