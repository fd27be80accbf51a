// Quads drawn by Mesa on the headless window: texture regions upright and mirrored, scope passes,
// clipped passes, untextured quads of missing images.
#include <GLES/gl.h>
#include <gtest/gtest.h>

#include <array>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "QuadEngineStubs.h"
#include "QuadFileBuilder.h"
#include "framework/PostEffects.h"
#include "framework/QuadEffectManager.h"
#include "m3g/CompositingMode.h"
#include "m3g/Image2D.h"
#include "m3g/Loader.h"
#include "tests/TestPaths.h"
#include "tests/m3g/RecordingFixture.h"

using frameworktest::QuadFile;
using frameworktest::QuadFileMesh;

namespace {

using Rgba = std::array<int, 4>;
constexpr Rgba kRed{255, 0, 0, 255};
constexpr Rgba kGreen{0, 255, 0, 255};
constexpr Rgba kBlue{0, 0, 255, 255};
constexpr Rgba kWhite{255, 255, 255, 255};
constexpr Rgba kYellow{255, 255, 0, 255};

// A 2 x 2 image: green and blue on its top row, white and yellow below. The quad layer shows an
// image's last stored row at the top (t = 1), so the top row is stored second.
const std::vector<unsigned> kFourColours = {0xFFFFFFFFu, 0xFFFF00FFu, 0x00FF00FFu, 0x0000FFFFu};

class QuadPictureTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m3gtest::headlessView()->isInitialized());
        auto& engine = frameworktest::resetQuadEngine();
        g3d = held(new m3g::Graphics3DIPhone());
        target = held(new midp::GraphicsIPhoneGLES(nullptr));
        engine.graphics3D = g3d;
        engine.addImage(158, 2, 2, kFourColours);
    }
    void TearDown() override { g3d->releaseTarget(); }

    // Meshes 200 x 200 (even, so the edges fall on whole pixels) on region 0 (the whole image),
    // region 1 (the image mirrored left-right) or region 2 (a missing image).
    void load(const std::vector<QuadFileMesh>& meshes) {
        QuadFile f;
        f.images = {{5}, {6}};
        f.regions = {{0, 0, 0, 0, 0, 2, 2}, {0, 0, 0, 0, 0, -2, 2}, {1, 0, 0, 0, 0, 0, 0}};
        f.groups = {{-1, 1, 0, 0, 0, static_cast<int>(meshes.size())}};
        f.meshes = meshes;
        frameworktest::loadQuadBytes(quads, f.bytes());
        ::testing::internal::CaptureStderr();
        quads.loadQuads(0);
        ::testing::internal::GetCapturedStderr();
    }

    static QuadFileMesh mesh(int region, int x, int y, int scope = 1) {
        QuadFileMesh m;
        m.region = region;
        m.x = x;
        m.y = y;
        m.width = m.height = 200;
        m.scope = scope;
        return m;
    }

    // The whole frame in one colour.
    void fill(float r, float g, float b) {
        g3d->bindTarget(target);
        glDisable(GL_SCISSOR_TEST);
        glClearColor(r, g, b, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        g3d->releaseTarget();
    }

    // A red frame, then the quads of the scope over it.
    void draw(int scope) {
        fill(1, 0, 0);
        quads.render(target, scope);
    }

    static Rgba pixel(int x, int y) {
        unsigned char rgba[4] = {};
        glReadPixels(x, 599 - y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
        return {rgba[0], rgba[1], rgba[2], rgba[3]};
    }
    static ::testing::AssertionResult near(Rgba actual, Rgba expected, int tolerance = 8) {
        for (int i = 0; i < 4; ++i) {
            if (std::abs(actual[i] - expected[i]) > tolerance) {
                return ::testing::AssertionFailure() << "(" << actual[0] << ", " << actual[1] << ", "
                                                     << actual[2] << ", " << actual[3] << ")";
            }
        }
        return ::testing::AssertionSuccess();
    }
    // The RGBA bytes of a block of the frame, rows from the bottom of the block up.
    static std::vector<unsigned char> block(int x, int y, int w, int h) {
        std::vector<unsigned char> rgba(static_cast<size_t>(w) * h * 4);
        glReadPixels(x, 600 - y - h, w, h, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
        return rgba;
    }
    // Pixels of the whole frame that are not red.
    static int notRed() {
        std::vector<unsigned char> rgba(1024 * 600 * 4);
        glReadPixels(0, 0, 1024, 600, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
        int count = 0;
        for (size_t i = 0; i < rgba.size(); i += 4) {
            if (rgba[i] != 255 || rgba[i + 1] != 0 || rgba[i + 2] != 0) ++count;
        }
        return count;
    }

    m3gtest::Held held;
    m3g::Graphics3DIPhone* g3d = nullptr;
    midp::GraphicsIPhoneGLES* target = nullptr;
    QuadEffectManager quads;
};

TEST_F(QuadPictureTest, ARegionIsDrawnUprightAndMirroredByANegativeWidth) {
    load({mesh(0, 300, 300), mesh(1, 700, 300)});
    draw(1);
    // The texel centres of each quadrant.
    EXPECT_TRUE(near(pixel(250, 250), kGreen));
    EXPECT_TRUE(near(pixel(350, 250), kBlue));
    EXPECT_TRUE(near(pixel(250, 350), kWhite));
    EXPECT_TRUE(near(pixel(350, 350), kYellow));
    EXPECT_TRUE(near(pixel(650, 250), kBlue));
    EXPECT_TRUE(near(pixel(750, 250), kGreen));
    EXPECT_TRUE(near(pixel(650, 350), kYellow));
    EXPECT_TRUE(near(pixel(750, 350), kWhite));
    EXPECT_TRUE(near(pixel(100, 100), kRed));
    EXPECT_EQ(notRed(), 2 * 200 * 200) << "the quads cover exactly their rectangles";
}

// A texture of the sample folder (a track's map: clear above, the course drawn in its lower part)
// drawn whole, at its own size, comes out upright: the generator stores texture rows bottom first.
TEST_F(QuadPictureTest, ASampleTextureIsDrawnUpright) {
    std::ifstream file(std::string(VOSKET_RESPACK_DIR) +
                           "/folder/app/native/res/texture_QuickRace_palm_harbor_01_sprint.m3g",
                       std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    midp::array<signed char> data(static_cast<int>(bytes.size()));
    for (size_t i = 0; i < bytes.size(); ++i) data[static_cast<int>(i)] = static_cast<signed char>(bytes[i]);
    midp::array<m3g::Object3D*> roots = m3g::Loader::load(data, 0);
    ASSERT_GT(roots.length, 0);
    auto* image = dynamic_cast<m3g::Image2D*>(roots[0]);
    ASSERT_NE(image, nullptr);
    const int width = image->getWidth(),
              height = image->getHeight();  // the loader's reference goes to the engine
    auto& engine = frameworktest::quadEngine();
    midp::DECREF(engine.images[158]);
    engine.images[158] = image;

    QuadFile f;
    f.images = {{5}};
    f.regions = {{0, 0, 0, 0, 0, width, height}};
    f.groups = {{-1, 1, 0, 0, 0, 1}};
    QuadFileMesh quad = mesh(0, 512, 300);
    quad.width = width;
    quad.height = height;
    f.meshes = {quad};
    frameworktest::loadQuadBytes(quads, f.bytes());
    quads.loadQuads(0);
    draw(1);
    const int left = 512 - width / 2, top = 300 - height / 2;
    // The red frame shows through the clear upper quarter; the course covers it lower down.
    int above = 0, below = 0;
    for (int y = top; y < top + height; ++y) {
        for (int x = left; x < left + width; ++x) {
            if (near(pixel(x, y), kRed)) continue;
            (y < top + height / 4 ? above : below) += 1;
        }
    }
    EXPECT_EQ(above, 0);
    EXPECT_GT(below, width * 2);
}

TEST_F(QuadPictureTest, AScopePassDrawsOnlyItsMeshes) {
    load({mesh(0, 200, 200, 0x40), mesh(0, 500, 200, 1), mesh(0, 800, 400, -1)});
    draw(0x40);
    EXPECT_TRUE(near(pixel(150, 150), kGreen));
    EXPECT_TRUE(near(pixel(500, 200), kRed));
    EXPECT_TRUE(near(pixel(750, 350), kGreen));
    EXPECT_EQ(notRed(), 2 * 200 * 200) << "nothing but the in-scope quads changes";
}

TEST_F(QuadPictureTest, AMissingImageDrawsAWhiteQuad) {
    load({mesh(2, 300, 300)});
    draw(1);
    EXPECT_TRUE(near(pixel(300, 300), kWhite));
    EXPECT_TRUE(near(pixel(210, 210), kWhite));
}

// A clip reveals the part of the picture inside it, at the picture's own scale: the left half of
// the quad shows exactly what the whole quad shows there, not the whole image squeezed.
TEST_F(QuadPictureTest, AClipShowsThePartOfThePictureInsideItUnscaled) {
    load({mesh(0, 300, 300)});
    draw(1);
    const std::vector<unsigned char> whole = block(200, 200, 200, 200);
    fill(1, 0, 0);
    quads.renderClipped(target, 1, 150, 150, 150, 400);
    const std::vector<unsigned char> clipped = block(200, 200, 200, 200);
    int differing = 0;
    for (int y = 0; y < 200; ++y) {
        for (int x = 0; x < 100; ++x) {
            const size_t at = 4 * (static_cast<size_t>(y) * 200 + x);
            for (int c = 0; c < 3; ++c) differing += std::abs(clipped[at + c] - whole[at + c]) > 2;
        }
    }
    EXPECT_EQ(differing, 0);
    EXPECT_TRUE(near(pixel(250, 250), kGreen));
    EXPECT_TRUE(near(pixel(250, 350), kWhite));
    EXPECT_EQ(notRed(), 100 * 200) << "the quad's pixels inside the clip, none outside";
    // The layer draws whole again after the clipped pass.
    draw(1);
    EXPECT_EQ(notRed(), 200 * 200);
}

// Every mesh of the scope that shows now is cut, however many there are: here twenty 40 x 40
// quads in a row, the first stored hidden and shown since; a clip 10 pixels high across them.
TEST_F(QuadPictureTest, AClipCutsEveryMeshThatShowsNow) {
    std::vector<QuadFileMesh> row;
    for (int i = 0; i < 20; ++i) {
        QuadFileMesh m = mesh(0, 30 + 50 * i, 100);
        m.width = m.height = 40;
        m.visible = i == 0 ? 0 : 1;
        row.push_back(m);
    }
    row.push_back(mesh(0, 500, 400, 2));  // another scope
    load(row);
    quads.setMeshVisible(0, true);
    quads.setMeshVisible(19, false);
    fill(1, 0, 0);
    quads.renderClipped(target, 1, 0, 90, 1024, 10);
    EXPECT_EQ(notRed(), 19 * 40 * 10);
    EXPECT_TRUE(near(pixel(20, 90), kGreen, 16)) << "the quad's upper half: the image's top row";
    EXPECT_TRUE(near(pixel(40, 90), kBlue, 16));
    EXPECT_TRUE(near(pixel(20, 100), kRed));
    EXPECT_TRUE(near(pixel(980, 95), kRed)) << "the mesh hidden since";
}

// The effect over a frame of (200, 100, 50).
struct Effect {
    int blending;
    unsigned colour;
    Rgba expected;
};

TEST_F(QuadPictureTest, PostEffectsBlendTheWholeFrame) {
    PostEffects effect;
    const Effect effects[] = {
        {m3g::CompositingMode::MODULATE, 0xFFFFFFFFu, {200, 100, 50, 255}},
        {m3g::CompositingMode::MODULATE, 0xFF000000u, {0, 0, 0, 255}},
        {m3g::CompositingMode::ALPHA, 0x80000000u, {100, 50, 25, 191}}};  // alpha blends as well
    for (const Effect& e : effects) {
        fill(200 / 255.0f, 100 / 255.0f, 50 / 255.0f);
        effect.m_compositingMode->setBlending(e.blending);
        effect.setColor(static_cast<int>(e.colour));
        effect.apply(target);
        for (auto [x, y] : {std::pair{0, 0}, {1023, 599}, {512, 300}, {0, 599}}) {
            EXPECT_TRUE(near(pixel(x, y), e.expected, 3))
                << "blending " << e.blending << " at " << x << ", " << y;
        }
    }
}

}  // namespace
