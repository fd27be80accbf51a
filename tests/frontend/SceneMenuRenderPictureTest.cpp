// What the front end draws by state, by Mesa on a headless 1024 x 600 picture: the loading screen
// over the whole display while it loads, nothing at all in the exit state, and a confirm window
// over the state's own picture.
#include <GLES/gl.h>
#include <gtest/gtest.h>

#include "m3g/Graphics3D.h"
#include "runtime/lcdui/GraphicsIPhoneGLES.h"
#include "sdk/SDKUtils.h"
#include "tests/frontend/MenuFixture.h"
#include "tests/runtime/GLContextFixture.h"

namespace {

class SceneMenuRenderPicture : public MenuFixtureOn<GLContextFixture> {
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
    // A blue frame with the scene drawn over it.
    void drawFrame() {
        m3g::Graphics3D* g3d = m3g::Graphics3D::getInstance();
        g3d->bindTarget(graphics);
        clear(BLUE);
        g3d->releaseTarget();
        graphics->bind2D();
        menu().render(graphics);
    }
    void enter(int state) {
        menu().stateTransitionOut(static_cast<signed char>(state));
        menu().stateTransitionIn();
    }

    static constexpr Rgba BLUE = {0, 0, 255, 255};
    midp::GraphicsIPhoneGLES* graphics = nullptr;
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
