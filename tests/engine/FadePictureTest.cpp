// The fade quad over a white frame: each 33 ms step of a fade in lightens every byte by 24.
#include <GLES/gl.h>

#include "m3g/Graphics3D.h"
#include "runtime/lcdui/GraphicsIPhoneGLES.h"
#include "tests/engine/EngineFixture.h"
#include "tests/runtime/GLContextFixture.h"

namespace {

class FadePicture : public EngineFixtureOn<GLContextFixture> {
protected:
    void SetUp() override {
        EngineFixtureOn<GLContextFixture>::SetUp();
        graphics = new midp::GraphicsIPhoneGLES(nullptr);
        graphics->_incRef();
    }
    void TearDown() override {
        if (graphics->_decRef()) delete graphics;
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
        EngineFixtureOn<GLContextFixture>::TearDown();
    }
    // A white frame with the fade drawn over it.
    void drawOverWhite() {
        // Cleared with the 3D context bound to the target, as a frame's scene leaves it.
        m3g::Graphics3D* g3d = m3g::Graphics3D::getInstance();
        g3d->bindTarget(graphics);
        clear({255, 255, 255, 255});
        g3d->releaseTarget();
        engine().renderFade(graphics);
    }
    midp::GraphicsIPhoneGLES* graphics = nullptr;
};

TEST_F(FadePicture, AFadeInLightensAWhiteFrameByItsStep) {
    engine().startFadeIn();
    engine().setFadeStep(0x060606);
    for (int frame = 0; frame <= 10; ++frame) {
        drawOverWhite();
        const int v = 24 * frame;
        for (auto [x, y] : {std::pair{0, 0}, {512, 300}, {1023, 599}}) {
            EXPECT_TRUE(near(pixel(x, y), {v, v, v, 255}, 2))
                << "frame " << frame << " at " << x << ", " << y;
        }
        engine().updateFade(33);
    }
}

TEST_F(FadePicture, AFinishedFadeOutLeavesTheFrameBlack) {
    engine().startFadeOut();
    engine().setFadeStep(0x060606);
    for (int frame = 0; frame < 11; ++frame) engine().updateFade(33);
    drawOverWhite();
    EXPECT_TRUE(near(pixel(512, 300), {0, 0, 0, 255}));
}

}  // namespace
