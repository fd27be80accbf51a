#pragma once

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GLES/gl.h>

#include <array>
#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

#include "tests/support/GLDriverEnd.h"

// An OpenGL ES 1 context on a 1024 x 600 pbuffer of Mesa's surfaceless platform, with a depth
// buffer as the game's window has, current on the test thread, for picture tests that read pixels
// back with glReadPixels. One context serves a whole test suite.
class GLContextFixture : public ::testing::Test {
public:
    static constexpr int kWidth = 1024;
    static constexpr int kHeight = 600;
    using Rgba = std::array<int, 4>;

    static void SetUpTestSuite() {
        if (s_context != EGL_NO_CONTEXT) {
            if (eglMakeCurrent(s_display, s_surface, s_surface, s_context) == EGL_TRUE) return;
            // A run of the program path ends the process's EGL display (it is one per platform),
            // and with it this context and surface: start them again.
            s_context = EGL_NO_CONTEXT;
            s_surface = EGL_NO_SURFACE;
            s_display = EGL_NO_DISPLAY;
        }
        s_display = eglGetPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
        ASSERT_NE(s_display, EGL_NO_DISPLAY);
        ASSERT_TRUE(eglInitialize(s_display, nullptr, nullptr));
        testsupport::keepGLDriversLoaded();
        const EGLint configAttributes[] = {EGL_SURFACE_TYPE,
                                           EGL_PBUFFER_BIT,
                                           EGL_RENDERABLE_TYPE,
                                           EGL_OPENGL_ES_BIT,
                                           EGL_RED_SIZE,
                                           8,
                                           EGL_GREEN_SIZE,
                                           8,
                                           EGL_BLUE_SIZE,
                                           8,
                                           EGL_ALPHA_SIZE,
                                           8,
                                           EGL_DEPTH_SIZE,
                                           16,
                                           EGL_NONE};
        EGLConfig config = nullptr;
        EGLint count = 0;
        ASSERT_TRUE(eglChooseConfig(s_display, configAttributes, &config, 1, &count));
        ASSERT_EQ(count, 1);
        const EGLint surfaceAttributes[] = {EGL_WIDTH, kWidth, EGL_HEIGHT, kHeight, EGL_NONE};
        s_surface = eglCreatePbufferSurface(s_display, config, surfaceAttributes);
        ASSERT_NE(s_surface, EGL_NO_SURFACE);
        ASSERT_TRUE(eglBindAPI(EGL_OPENGL_ES_API));
        const EGLint contextAttributes[] = {EGL_CONTEXT_CLIENT_VERSION, 1, EGL_NONE};
        s_context = eglCreateContext(s_display, config, EGL_NO_CONTEXT, contextAttributes);
        ASSERT_NE(s_context, EGL_NO_CONTEXT);
    }

    // The context stays from suite to suite, since every suite shares the display; it ends when
    // the last test has run (ContextEnd below).
    static void TearDownTestSuite() {
        eglMakeCurrent(s_display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    }

    // Ends the context and the display after the last test (see GLDriverEnd.h).
    static void endContext() {
        if (s_display == EGL_NO_DISPLAY) return;
        eglMakeCurrent(s_display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
        if (s_context != EGL_NO_CONTEXT) eglDestroyContext(s_display, s_context);
        if (s_surface != EGL_NO_SURFACE) eglDestroySurface(s_display, s_surface);
        eglTerminate(s_display);
        eglReleaseThread();
        s_context = EGL_NO_CONTEXT;
        s_surface = EGL_NO_SURFACE;
        s_display = EGL_NO_DISPLAY;
    }

protected:
    void SetUp() override {
        ASSERT_NE(s_context, EGL_NO_CONTEXT);
        ASSERT_TRUE(eglMakeCurrent(s_display, s_surface, s_surface, s_context));
    }

    // Clears the whole surface (scissor off) to a colour given as 0..255 components.
    static void clear(Rgba colour) {
        glDisable(GL_SCISSOR_TEST);
        glClearColor(colour[0] / 255.0f, colour[1] / 255.0f, colour[2] / 255.0f, colour[3] / 255.0f);
        glClear(GL_COLOR_BUFFER_BIT);
    }

    // The pixel at (x, y) counted from the top-left corner of the screen.
    static Rgba pixel(int x, int y) {
        unsigned char rgba[4] = {};
        glReadPixels(x, kHeight - 1 - y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
        return {rgba[0], rgba[1], rgba[2], rgba[3]};
    }

    static std::string text(Rgba c) {
        return "(" + std::to_string(c[0]) + ", " + std::to_string(c[1]) + ", " + std::to_string(c[2]) + ", " +
               std::to_string(c[3]) + ")";
    }

    // Each component within the tolerance.
    static ::testing::AssertionResult near(Rgba actual, Rgba expected, int tolerance = 2) {
        for (int i = 0; i < 4; ++i) {
            if (std::abs(actual[i] - expected[i]) > tolerance) {
                return ::testing::AssertionFailure() << text(actual) << " is not " << text(expected);
            }
        }
        return ::testing::AssertionSuccess();
    }

    static inline EGLDisplay s_display = EGL_NO_DISPLAY;
    static inline EGLSurface s_surface = EGL_NO_SURFACE;
    static inline EGLContext s_context = EGL_NO_CONTEXT;

private:
    struct ContextEnd : ::testing::Environment {
        void TearDown() override { endContext(); }
    };
    static inline ::testing::Environment* const s_contextEnd =
        ::testing::AddGlobalTestEnvironment(new ContextEnd);
};

// Expects the pixel at screen position (x, y) to be `expected` within the tolerance.
#define EXPECT_PIXEL(x, y, ...) EXPECT_TRUE(near(pixel((x), (y)), __VA_ARGS__)) << "at " << (x) << ", " << (y)
