// The main menu drawn by Mesa on a headless 1024 x 600 picture, after the front end's own loading
// on a return from a race: the icon menu's five buttons along its bar at the bottom, each with its
// icon, and the title bar. The picture is written to the build folder for a look.
#include <GLES/gl.h>
#include <gtest/gtest.h>

#include <string>

#include "m3g/Graphics3D.h"
#include "platform/screen/Capture.h"
#include "runtime/lcdui/GraphicsIPhoneGLES.h"
#include "sdk/SDKUtils.h"
#include "tests/frontend/MenuFixture.h"
#include "tests/runtime/GLContextFixture.h"

namespace {

constexpr int BAR_MESH = 402;
constexpr int ITEMS = 5;  // a new career: no bonus events

class MainMenuPicture : public MenuFixtureOn<GLContextFixture> {
protected:
    void SetUp() override {
        MenuFixtureOn<GLContextFixture>::SetUp();
        if (HasFatalFailure()) return;
        graphics = new midp::GraphicsIPhoneGLES(nullptr);
        graphics->_incRef();
        SDKUtils::setGraphics(graphics);
    }
    void TearDown() override {
        closeMenu();
        SDKUtils::setGraphics(nullptr);
        if (graphics->_decRef()) delete graphics;
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
        MenuFixtureOn<GLContextFixture>::TearDown();
    }
    // A black frame with the scene drawn over it.
    void drawFrame() {
        m3g::Graphics3D* g3d = m3g::Graphics3D::getInstance();
        g3d->bindTarget(graphics);
        clear({0, 0, 0, 255});
        g3d->releaseTarget();
        graphics->bind2D();
        menu().render(graphics);
    }
    static int brightness(Rgba c) { return c[0] + c[1] + c[2]; }

    midp::GraphicsIPhoneGLES* graphics = nullptr;
};

TEST_F(MainMenuPicture, FiveIconButtonsAlongTheBarWithTheTitleBar) {
    startMenu(SceneMenu::STATE_MAIN_MENU);
    ASSERT_TRUE(loadHere());
    ASSERT_EQ(menu().getState(), SceneMenu::STATE_MAIN_MENU);
    ASSERT_TRUE(framesUntil([&] { return engine().m_iconMenuState == AppEngine::ICON_MENU_IDLE; }, 200));
    drawFrame();
    platform::screen::captureCurrentFrame(std::string(VOSKET_PICTURE_DIR) + "/main_menu.png");

    const QuadEffectManager& quads = engine().m_quads;
    const int barY = quads.getMeshY(BAR_MESH);
    EXPECT_EQ(barY, kHeight - kHeight * 40 / 320);
    int right = 0;
    for (int i = 0; i < ITEMS; ++i) {
        SCOPED_TRACE(i);
        const int button = AppEngine::ICON_MENU_BUTTON_MESHES[i];
        const int icon = AppEngine::ICON_MENU_ICON_MESHES[i];
        EXPECT_EQ(quads.getMeshY(button), barY);
        EXPECT_GT(quads.getMeshLeft(button), right);
        right = quads.getMeshRight(button);
        // The icon's picture shows on its button: its middle is lit and not one flat colour.
        const int x = quads.getMeshX(icon), y = quads.getMeshY(icon);
        int lit = 0, lightest = 0, darkest = 765;
        for (int dy = -12; dy <= 12; dy += 4) {
            for (int dx = -12; dx <= 12; dx += 4) {
                const int b = brightness(pixel(x + dx, y + dy));
                lit += b > 90 ? 1 : 0;
                lightest = std::max(lightest, b);
                darkest = std::min(darkest, b);
            }
        }
        EXPECT_GT(lit, 10) << "of 49 probes";
        EXPECT_GT(lightest - darkest, 60);
    }
    EXPECT_LT(right, kWidth);
    EXPECT_FALSE(quads.getGroupVisible(AppEngine::ICON_MENU_BUTTON_GROUPS[ITEMS]));
    // The title bar is up (its layout without texts).
    EXPECT_TRUE(quads.getGroupVisible(59));
}

}  // namespace
