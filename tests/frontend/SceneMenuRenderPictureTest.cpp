// What the front end draws by state, by Mesa on a headless 1024 x 600 picture: the loading screen
// over the whole display while it loads, nothing at all in the exit state, and a confirm window
// over the state's own picture.
#include <GLES/gl.h>
#include <gtest/gtest.h>

#include "runtime/lcdui/GraphicsIPhoneGLES.h"
#include "tests/frontend/MenuPicture.h"
#include "tests/runtime/GLContextFixture.h"

namespace {

class SceneMenuRenderPicture : public MenuPictureOn<MenuFixtureOn<GLContextFixture>> {
protected:
    // A blue frame with the scene drawn over it.
    void drawFrame() { drawOver(BLUE); }
    void enter(int state) {
        menu().stateTransitionOut(static_cast<signed char>(state));
        menu().stateTransitionIn();
    }

    static constexpr Rgba BLUE = {0, 0, 255, 255};
};

TEST_F(SceneMenuRenderPicture, EachStateDrawsItsLayers) {
    const int cx = kWidth / 2, cy = kHeight / 2;
    startMenu(SceneMenu::STATE_MAIN_MENU);
    drawFrame();
    EXPECT_NE(pixel(2, 2), BLUE) << "the loading screen covers the display";
    EXPECT_NE(pixel(kWidth - 3, kHeight - 3), BLUE);

    ASSERT_TRUE(loadHere());
    enter(SceneMenu::STATE_EXIT);
    drawFrame();
    EXPECT_EQ(pixel(2, 2), BLUE) << "the exit state draws nothing";
    EXPECT_EQ(pixel(cx, cy), BLUE);

    enter(SceneMenu::STATE_MAIN_MENU);
    frames(20);
    drawFrame();
    const Rgba without = pixel(cx, cy);
    menu().confirm(SceneMenu::CONFIRM_QUIT);
    ASSERT_TRUE(framesUntil([&] { return engine().getWindowState() == AppEngine::WINDOW_OPEN; }, 200));
    drawFrame();
    EXPECT_NE(pixel(cx, cy), without) << "the window over the main menu";
}

}  // namespace
