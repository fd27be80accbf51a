#pragma once

// The front end drawn on Mesa's headless GL: a fixture built on MenuFixtureOn<GLContextFixture>
// (or one built on it) with the 2D graphics the scene draws through, and a frame drawn over a
// chosen colour.

#include <GLES/gl.h>

#include "m3g/Graphics3D.h"
#include "runtime/lcdui/GraphicsIPhoneGLES.h"
#include "sdk/SDKUtils.h"
#include "tests/frontend/MenuFixture.h"
#include "tests/runtime/GLContextFixture.h"

template <class Fixture>
class MenuPictureOn : public Fixture {
protected:
    void SetUp() override {
        Fixture::SetUp();
        if (this->HasFatalFailure()) return;
        graphics = new midp::GraphicsIPhoneGLES(nullptr);
        graphics->_incRef();
        SDKUtils::setGraphics(graphics);
    }
    void TearDown() override {
        this->closeMenu();
        SDKUtils::setGraphics(nullptr);
        if (graphics != nullptr && graphics->_decRef()) delete graphics;
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
        Fixture::TearDown();
    }
    // The frame filled with under, then the scene drawn over it.
    void drawOver(GLContextFixture::Rgba under) {
        m3g::Graphics3D* g3d = m3g::Graphics3D::getInstance();
        g3d->bindTarget(graphics);
        this->clear(under);
        g3d->releaseTarget();
        graphics->bind2D();
        this->menu().render(graphics);
    }

    midp::GraphicsIPhoneGLES* graphics = nullptr;
};
