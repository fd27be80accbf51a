// The logo and an intro frame drawn by Mesa into the headless 1024 x 600 picture, written to the
// picture folder for a look.
#include <GLES/gl.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "framework/AnimationManager.h"
#include "platform/screen/Capture.h"
#include "runtime/lcdui/GraphicsIPhoneGLES.h"
#include "tests/TestPaths.h"
#include "tests/frontend/MenuPicture.h"
#include "tests/frontend/SceneMenuStartupProbe.h"
#include "tests/runtime/GLContextFixture.h"

namespace {

// What the scene does not draw over stays one of these colours.
constexpr GLContextFixture::Rgba UNDRAWN = {0, 200, 0, 255};
constexpr GLContextFixture::Rgba UNDRAWN_OTHER = {200, 0, 200, 255};

struct Box {
    int left = 1 << 20, top = 1 << 20, right = -1, bottom = -1, count = 0;
};

class StartupPicture : public MenuPictureOn<StartupFixtureOn<GLContextFixture>> {
protected:
    // The scene's picture over an undrawn colour, read back whole; written as name when named.
    std::vector<unsigned char> draw(Rgba under, const char* name = nullptr) {
        drawOver(under);
        if (name != nullptr) {
            EXPECT_TRUE(platform::screen::captureCurrentFrame(std::string(VOSKET_PICTURE_DIR) + "/" + name));
        }
        std::vector<unsigned char> out(static_cast<size_t>(kWidth) * kHeight * 4);
        glReadPixels(0, 0, kWidth, kHeight, GL_RGBA, GL_UNSIGNED_BYTE, out.data());
        return out;
    }
    // The picture, written as name, after checking that it covers the whole screen opaquely: drawn
    // over two different colours it comes out the same.
    std::vector<unsigned char> drawCovering(const char* name) {
        const std::vector<unsigned char> other = draw(UNDRAWN_OTHER);
        const std::vector<unsigned char> f = draw(UNDRAWN, name);
        int differing = 0;
        for (size_t i = 0; i < f.size(); ++i) differing += f[i] != other[i] ? 1 : 0;
        EXPECT_EQ(differing, 0) << "the screen shows through in places";
        return f;
    }
    static const unsigned char* at(const std::vector<unsigned char>& f, int x, int y) {
        return &f[(static_cast<size_t>(kHeight - 1 - y) * kWidth + x) * 4];
    }
    // The pixels brighter than dark grey (any channel above 48), and their bounding box.
    static Box lit(const std::vector<unsigned char>& f) {
        Box b;
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x) {
                const unsigned char* p = at(f, x, y);
                if (std::max({p[0], p[1], p[2]}) <= 48) continue;
                ++b.count;
                b.left = std::min(b.left, x), b.right = std::max(b.right, x);
                b.top = std::min(b.top, y), b.bottom = std::max(b.bottom, y);
            }
        return b;
    }
};

// The logo: the screen in the palette's first colour (black) with the logo's frame centred on it.
TEST_F(StartupPicture, LogoCentredOnBlack) {
    SceneMenu& m = startMenu(-1);
    frame();
    ASSERT_EQ(m.getState(), SceneMenu::STATE_SPLASH_LOGO);
    const std::vector<unsigned char> f = drawCovering("startup-logo.png");
    // The frame's rectangle where the screen's centre is its origin.
    const int anim = SceneMenu::LOGO_ANIM;
    const int left = kWidth / 2 + AnimationManager::getAnimFrameX(anim, 0);
    const int top = kHeight / 2 + AnimationManager::getAnimFrameY(anim, 0);
    const int width = AnimationManager::getAnimFrameWidth(anim, 0);
    const int height = AnimationManager::getAnimFrameHeight(anim, 0);
    ASSERT_GT(width, 0);
    for (auto [x, y] : {std::pair{0, 0}, {kWidth - 1, 0}, {0, kHeight - 1}, {kWidth - 1, kHeight - 1}}) {
        const bool outside = x < left || x >= left + width || y < top || y >= top + height;
        if (outside) {
            EXPECT_PIXEL(x, y, {0, 0, 0, 255});
        }
    }
    const Box logo = lit(f);
    ASSERT_GT(logo.count, 2000) << "the logo is drawn";
    // Drawn inside its rectangle and across most of it.
    EXPECT_GE(logo.left, left - 1);
    EXPECT_LE(logo.right, left + width);
    EXPECT_GE(logo.top, top - 1);
    EXPECT_LE(logo.bottom, top + height);
    EXPECT_GT(logo.right - logo.left, width / 2);
    EXPECT_GT(logo.bottom - logo.top, height / 2);
}

// An intro frame once the title shows: the splash covers the screen and the title stands over it.
TEST_F(StartupPicture, IntroFrameWithTheTitle) {
    SceneMenu& m = startMenu(-1);
    ASSERT_TRUE(logoUntilLeft());
    ASSERT_EQ(m.getState(), SceneMenu::STATE_INTRO);
    QuadEffectManager& quads = engine().m_quads;
    ASSERT_TRUE(framesUntil([&] { return quads.getGroupVisible(SceneMenu::INTRO_TITLE_GROUP); }, 100));
    const std::vector<unsigned char> f = drawCovering("startup-intro.png");
    EXPECT_GT(lit(f).count, kWidth * kHeight / 20) << "the splash and title are drawn";
    // The title's picture: most of its rectangle is lit.
    const QuadGroup& title = quads.groups()[SceneMenu::INTRO_TITLE_GROUP];
    ASSERT_GT(title.m_meshCount, 0);
    const int mesh = title.m_firstMesh;
    int inside = 0;
    int lit = 0;
    for (int y = quads.getMeshTop(mesh); y < quads.getMeshBottom(mesh); y += 2)
        for (int x = quads.getMeshLeft(mesh); x < quads.getMeshRight(mesh); x += 2) {
            if (x < 0 || y < 0 || x >= kWidth || y >= kHeight) continue;
            const unsigned char* p = at(f, x, y);
            ++inside;
            lit += std::max({p[0], p[1], p[2]}) > 96 ? 1 : 0;
        }
    ASSERT_GT(inside, 0);
    EXPECT_GT(lit * 10, inside) << "the title is drawn in its place";
}

}  // namespace
