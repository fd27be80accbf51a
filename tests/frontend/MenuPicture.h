#pragma once

// The front end drawn on Mesa's headless GL: a fixture built on MenuFixtureOn<GLContextFixture>
// (or one built on it) with the 2D graphics the scene draws through, a frame drawn over a chosen
// colour, and the measures of pixels the tests share.

#include <GLES/gl.h>

#include <cstdlib>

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
    // A pixel's channels summed; the channels' differences of two pixels summed.
    static int brightness(GLContextFixture::Rgba c) { return c[0] + c[1] + c[2]; }
    static int difference(GLContextFixture::Rgba a, GLContextFixture::Rgba b) {
        return std::abs(a[0] - b[0]) + std::abs(a[1] - b[1]) + std::abs(a[2] - b[2]);
    }

    midp::GraphicsIPhoneGLES* graphics = nullptr;
};
