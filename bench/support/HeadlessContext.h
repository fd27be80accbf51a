/*
 * Sets up EGL for drawing without a window or display server. The setup runs on the first call to
 * glReady() and its result is kept, so a failure is not retried. The context becomes current only
 * on the thread that made that first call; on another thread, a true result does not mean a
 * context is current there.
 */
#pragma once

// What the benchmark programs that draw share: a current OpenGL ES 1 context on Mesa's
// surfaceless platform.

#include <EGL/egl.h>
#include <EGL/eglext.h>

namespace benchsupport {

// A current ES 1 context on a 1024 x 600 pbuffer, made once.
inline bool glReady() {
    static const bool ready = [] {
        EGLDisplay display =
            eglGetPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
        if (display == EGL_NO_DISPLAY || !eglInitialize(display, nullptr, nullptr)) return false;
        const EGLint configAttributes[] = {EGL_SURFACE_TYPE,
                                           EGL_PBUFFER_BIT,
                                           EGL_RENDERABLE_TYPE,
                                           EGL_OPENGL_ES_BIT,
                                           EGL_RED_SIZE,
                                           8,
                                           EGL_ALPHA_SIZE,
                                           8,
                                           EGL_NONE};
        EGLConfig config = nullptr;
        EGLint count = 0;
        // eglChooseConfig can succeed with no match, so the count is checked as well.
        if (!eglChooseConfig(display, configAttributes, &config, 1, &count) || count != 1) return false;
        const EGLint surfaceAttributes[] = {EGL_WIDTH, 1024, EGL_HEIGHT, 600, EGL_NONE};
        EGLSurface surface = eglCreatePbufferSurface(display, config, surfaceAttributes);
        // eglCreateContext makes a context for the API bound at that moment, so this has to come
        // first.
        eglBindAPI(EGL_OPENGL_ES_API);
        const EGLint contextAttributes[] = {EGL_CONTEXT_CLIENT_VERSION, 1, EGL_NONE};
        EGLContext context = eglCreateContext(display, config, EGL_NO_CONTEXT, contextAttributes);
        // Failures of the two create calls are caught here, before eglMakeCurrent can be given a
        // missing handle.
        return surface != EGL_NO_SURFACE && context != EGL_NO_CONTEXT &&
               eglMakeCurrent(display, surface, surface, context);
    }();
    return ready;
}

}  // namespace benchsupport
