// The shared widgets drawn by Mesa into a headless 1024 x 600 picture: the pressed icon's label
// text on its stretched backing, and the carousel's selected card drawn highlighted.
#include <GLES/gl.h>

#include <algorithm>
#include <vector>

#include "m3g/Graphics3D.h"
#include "runtime/lcdui/GraphicsIPhoneGLES.h"
#include "sdk/SDKUtils.h"
#include "tests/engine/WidgetScene.h"
#include "tests/runtime/GLContextFixture.h"

namespace {

constexpr int TEXT_QUIT = 10;
constexpr int BAR_Y = 520;

// Pixels that differ between two pictures, within a rectangle, and their bounding box.
struct Changed {
    int count = 0, left = 1 << 20, right = -1, top = 1 << 20, bottom = -1;
};

class MenuPicture : public enginetest::WidgetFixtureOn<GLContextFixture> {
protected:
    void SetUp() override {
        enginetest::WidgetFixtureOn<GLContextFixture>::SetUp();
        graphics = new midp::GraphicsIPhoneGLES(nullptr);
        graphics->_incRef();
        SDKUtils::setGraphics(graphics);
    }
    void TearDown() override {
        SDKUtils::setGraphics(nullptr);
        if (graphics->_decRef()) delete graphics;
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
        enginetest::WidgetFixtureOn<GLContextFixture>::TearDown();
    }
    // A black frame with the scene (its widgets) drawn, read back whole; with quadsOnly, only the
    // default quad pass (no texts).
    std::vector<unsigned char> picture(bool quadsOnly = false) {
        m3g::Graphics3D* g3d = m3g::Graphics3D::getInstance();
        g3d->bindTarget(graphics);
        clear({0, 0, 0, 255});
        g3d->releaseTarget();
        graphics->bind2D();
        if (quadsOnly) {
            quads().render(graphics, 1);
        } else {
            scene->render(graphics);
        }
        std::vector<unsigned char> out(static_cast<size_t>(kWidth) * kHeight * 4);
        glReadPixels(0, 0, kWidth, kHeight, GL_RGBA, GL_UNSIGNED_BYTE, out.data());
        return out;
    }
    // Pixels of rows top..bottom and columns left..right where a is brighter than b in every
    // colour channel by more than 40.
    static Changed brighter(const std::vector<unsigned char>& a, const std::vector<unsigned char>& b,
                            int left, int top, int right, int bottom) {
        Changed c;
        for (int y = std::max(top, 0); y <= std::min(bottom, kHeight - 1); ++y)
            for (int x = std::max(left, 0); x <= std::min(right, kWidth - 1); ++x) {
                const size_t i = (static_cast<size_t>(kHeight - 1 - y) * kWidth + x) * 4;
                bool lighter = true;
                for (int ch = 0; ch < 3; ++ch) lighter = lighter && a[i + ch] > b[i + ch] + 40;
                if (!lighter) continue;
                ++c.count;
                c.left = std::min(c.left, x), c.right = std::max(c.right, x);
                c.top = std::min(c.top, y), c.bottom = std::max(c.bottom, y);
            }
        return c;
    }

    midp::GraphicsIPhoneGLES* graphics = nullptr;
};

TEST_F(MenuPicture, ThePressedIconShowsItsLabelTextOnTheStretchedBacking) {
    midp::array<short> menu = AppEngine::menuMake(4);
    for (int i = 0; i < 4; ++i) AppEngine::menuAppendItem(menu, TEXT_QUIT);
    midp::array<int> icons{4};
    for (int i = 0; i < 4; ++i) icons[i] = enginetest::ICONS[i];
    ASSERT_TRUE(engine().initIconMenu(menu, icons, BAR_Y));
    settle();
    const std::vector<unsigned char> idle = picture();
    const int x = quads().getMeshX(AppEngine::ICON_MENU_BUTTON_MESHES[1]);
    press(x, BAR_Y);
    frame();
    ASSERT_EQ(engine().m_iconMenuState, AppEngine::ICON_MENU_PRESSED);
    const std::vector<unsigned char> pressed = picture();
    const std::vector<unsigned char> label = picture(true);

    // The label's backing and the highlight appear above and on the button.
    const int top = quads().getMeshTop(408), bottom = quads().getMeshBottom(408);
    EXPECT_GT(brighter(pressed, idle, x - 20, top, x + 20, bottom).count, 100);
    // The text, white over the backing: centred on the label, its baseline 14 pixels above the
    // label's bottom, no wider than the backing was stretched to.
    const Changed text = brighter(pressed, label, 0, 0, kWidth - 1, kHeight - 1);
    const int w = engine().getStringWidth(TEXT_QUIT, 17);
    EXPECT_GT(text.count, 40);
    EXPECT_NEAR((text.left + text.right) / 2, x, 3);
    EXPECT_LE(text.right - text.left + 1, w);
    EXPECT_GE(text.right - text.left + 1, w - 6);
    EXPECT_LE(text.bottom, bottom - 600 * 7 / 300 + 4);  // descenders reach a little below
    EXPECT_GE(text.top, top);
}

TEST_F(MenuPicture, TheSelectedCardIsHighlightedUntilTheSelectButtonHides) {
    midp::array<short> menu = AppEngine::menuMake(3);
    for (int car = 0; car < 3; ++car) AppEngine::menuAppendItem(menu, car);
    engine().initCarMenu(menu, true);
    settle();
    const std::vector<unsigned char> highlighted = picture();
    engine().enableCarSelectButton(false);
    settle(400);
    const std::vector<unsigned char> plain = picture();
    const int y = quads().getMeshY(156);
    // Only the middle card's names turn from the grey font to the white one.
    const Changed middle = brighter(highlighted, plain, 512 - 190, y - 40, 512 + 190, y + 30);
    EXPECT_GT(middle.count, 60);
    EXPECT_NEAR((middle.left + middle.right) / 2, 512, 20);
    for (int side : {512 - 384, 512 + 384}) {
        EXPECT_EQ(brighter(highlighted, plain, side - 150, y - 40, side + 150, y + 30).count, 0) << side;
    }
}

}  // namespace
