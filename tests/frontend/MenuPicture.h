#pragma once

// The front end drawn on Mesa's headless GL: a fixture built on MenuFixtureOn<GLContextFixture>
// (or one built on it) with the 2D graphics the scene draws through, and a frame drawn over a
// chosen colour.

#include <EGL/egl.h>
#include <GLES/gl.h>
#include <GLES/glext.h>

#include "m3g/Graphics3D.h"
#include "runtime/lcdui/GraphicsIPhoneGLES.h"
#include "sdk/SDKUtils.h"
#include "tests/frontend/MenuFixture.h"
#include "tests/runtime/GLContextFixture.h"

// A 1024 x 600 colour and depth framebuffer (OES_framebuffer_object), bound while it lives: the
// shared surface has no depth buffer, which the 3D garage needs as the game's window has one.
class DepthFramebuffer {
public:
    DepthFramebuffer(int width, int height) {
        if (!gen || !bind || !del || !genRb || !bindRb || !delRb || !storage || !attach || !status) return;
        gen(1, &m_framebuffer);
        genRb(2, m_renderbuffers);
        bind(GL_FRAMEBUFFER_OES, m_framebuffer);
        bindRb(GL_RENDERBUFFER_OES, m_renderbuffers[0]);
        storage(GL_RENDERBUFFER_OES, GL_RGBA8_OES, width, height);
        attach(GL_FRAMEBUFFER_OES, GL_COLOR_ATTACHMENT0_OES, GL_RENDERBUFFER_OES, m_renderbuffers[0]);
        bindRb(GL_RENDERBUFFER_OES, m_renderbuffers[1]);
        storage(GL_RENDERBUFFER_OES, GL_DEPTH_COMPONENT16_OES, width, height);
        attach(GL_FRAMEBUFFER_OES, GL_DEPTH_ATTACHMENT_OES, GL_RENDERBUFFER_OES, m_renderbuffers[1]);
        m_complete = status(GL_FRAMEBUFFER_OES) == GL_FRAMEBUFFER_COMPLETE_OES;
    }
    ~DepthFramebuffer() {
        if (m_framebuffer == 0) return;
        bind(GL_FRAMEBUFFER_OES, 0);
        del(1, &m_framebuffer);
        delRb(2, m_renderbuffers);
    }
    DepthFramebuffer(const DepthFramebuffer&) = delete;
    DepthFramebuffer& operator=(const DepthFramebuffer&) = delete;
    bool complete() const { return m_complete; }

private:
    template <class F>
    static F get(const char* name) {
        return reinterpret_cast<F>(eglGetProcAddress(name));
    }
    PFNGLGENFRAMEBUFFERSOESPROC gen = get<PFNGLGENFRAMEBUFFERSOESPROC>("glGenFramebuffersOES");
    PFNGLBINDFRAMEBUFFEROESPROC bind = get<PFNGLBINDFRAMEBUFFEROESPROC>("glBindFramebufferOES");
    PFNGLDELETEFRAMEBUFFERSOESPROC del = get<PFNGLDELETEFRAMEBUFFERSOESPROC>("glDeleteFramebuffersOES");
    PFNGLGENRENDERBUFFERSOESPROC genRb = get<PFNGLGENRENDERBUFFERSOESPROC>("glGenRenderbuffersOES");
    PFNGLBINDRENDERBUFFEROESPROC bindRb = get<PFNGLBINDRENDERBUFFEROESPROC>("glBindRenderbufferOES");
    PFNGLDELETERENDERBUFFERSOESPROC delRb = get<PFNGLDELETERENDERBUFFERSOESPROC>("glDeleteRenderbuffersOES");
    PFNGLRENDERBUFFERSTORAGEOESPROC storage =
        get<PFNGLRENDERBUFFERSTORAGEOESPROC>("glRenderbufferStorageOES");
    PFNGLFRAMEBUFFERRENDERBUFFEROESPROC attach =
        get<PFNGLFRAMEBUFFERRENDERBUFFEROESPROC>("glFramebufferRenderbufferOES");
    PFNGLCHECKFRAMEBUFFERSTATUSOESPROC status =
        get<PFNGLCHECKFRAMEBUFFERSTATUSOESPROC>("glCheckFramebufferStatusOES");
    GLuint m_framebuffer = 0;
    GLuint m_renderbuffers[2] = {};
    bool m_complete = false;
};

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
