// The front end's menus drawn by Mesa on a headless 1024 x 600 picture, after the scene's own
// loading on a return from a race: the main menu's five icon buttons along its bar at the bottom
// with the title bar, and the about menu's labelled buttons. The pictures are written to the build
// folder for a look.
#include <GLES/gl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/screen/Capture.h"
#include "runtime/lcdui/GraphicsIPhoneGLES.h"
#include "tests/TestPaths.h"
#include "tests/frontend/MenuPicture.h"
#include "tests/frontend/SceneMenuMenusProbe.h"
#include "tests/runtime/GLContextFixture.h"

namespace {

constexpr int BAR_MESH = 402;
constexpr int ITEMS = 5;  // a new career: no bonus events

class MainMenuPicture : public MenuPictureOn<MenuFixtureOn<GLContextFixture>> {
protected:
    // A black frame with the scene drawn over it.
    void drawFrame() { drawOver({0, 0, 0, 255}); }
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

// The about menu's four buttons carry their labels, each centred on its button and no wider than
// it; the labels are drawn only once the menu is active.
TEST_F(MainMenuPicture, AboutMenuButtonsCarryTheirLabelsOnceActive) {
    startMenu(SceneMenu::STATE_ABOUT_MENU);
    ASSERT_TRUE(loadHere());
    ASSERT_EQ(menu().getState(), SceneMenu::STATE_ABOUT_MENU);
    ASSERT_TRUE(framesUntil([&] { return menu().getPhase() == SceneMenu::PHASE_ACTIVE; }, 200));
    frames(30);  // the buttons' animation has ended
    drawFrame();
    platform::screen::captureCurrentFrame(std::string(VOSKET_PICTURE_DIR) + "/about_menu.png");
    std::vector<Rgba> active(static_cast<size_t>(kWidth) * kHeight);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) active[static_cast<size_t>(y) * kWidth + x] = pixel(x, y);
    SceneMenuTestAccess::Menus::enter(menu(), SceneMenu::STATE_ABOUT_MENU, SceneMenu::PHASE_ENTERING);
    drawFrame();

    const QuadEffectManager& quads = engine().m_quads;
    for (int mesh : {25, 30, 35, 40}) {
        SCOPED_TRACE(mesh);
        int count = 0, left = kWidth, right = -1, top = kHeight, bottom = -1;
        for (int y = quads.getMeshTop(mesh) - 20; y <= quads.getMeshBottom(mesh) + 20; ++y) {
            for (int x = quads.getMeshLeft(mesh) - 40; x <= quads.getMeshRight(mesh) + 40; ++x) {
                if (difference(active[static_cast<size_t>(y) * kWidth + x], pixel(x, y)) < 60) continue;
                ++count;
                left = std::min(left, x), right = std::max(right, x);
                top = std::min(top, y), bottom = std::max(bottom, y);
            }
        }
        EXPECT_GT(count, 100);
        EXPECT_NEAR((left + right) / 2, quads.getMeshX(mesh), 4);
        EXPECT_NEAR((top + bottom) / 2, quads.getMeshY(mesh), 6);
        EXPECT_LE(right - left + 1, quads.getMeshWidth(mesh));
    }
}

}  // namespace
