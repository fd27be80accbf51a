#pragma once

// Picture tests of what the engine draws: the engine's text loaded, a Graphics on the picture
// fixture's context made the text layer's, and every test ending without a GL error.

#include <GLES/gl.h>

#include "m3g/Graphics3D.h"
#include "runtime/lcdui/GraphicsIPhoneGLES.h"
#include "sdk/SDKUtils.h"
#include "tests/engine/EngineFixture.h"
#include "tests/runtime/GLContextFixture.h"

class EnginePicture : public EngineFixtureOn<GLContextFixture> {
protected:
    void SetUp() override {
        EngineFixtureOn<GLContextFixture>::SetUp();
        loadTexts();
        graphics = new midp::GraphicsIPhoneGLES(nullptr);
        graphics->_incRef();
        SDKUtils::setGraphics(graphics);
    }
    void TearDown() override {
        SDKUtils::setGraphics(nullptr);
        EngineTestAccess::setScene(engine(), nullptr);
        if (graphics->_decRef()) delete graphics;
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
        EngineFixtureOn<GLContextFixture>::TearDown();
    }
    // A black frame, as a scene clears it, then what draw draws.
    template <class Draw>
    void blackFrame(Draw draw) {
        m3g::Graphics3D* g3d = m3g::Graphics3D::getInstance();
        g3d->bindTarget(graphics);
        clear({0, 0, 0, 255});
        g3d->releaseTarget();
        draw();
    }

    midp::GraphicsIPhoneGLES* graphics = nullptr;
};
