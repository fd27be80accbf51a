#pragma once

#include <EGL/egl.h>

#include "platform/screen/Screen.h"

// How EGL reaches the screen service's windows. On the tablet EGL takes a screen window
// directly; here the backend decides: headless uses Mesa's surfaceless platform with a pbuffer
// of the window's buffer size, X11 an EGL window surface on the window's X window.
namespace platform::screen {

// The EGL display of the backend for EGL_DEFAULT_DISPLAY (any other native display goes to
// eglGetDisplay as it is); EGL_NO_DISPLAY when the backend has no display (no X server).
EGLDisplay eglDisplayFor(EGLNativeDisplayType native);
// The EGL_SURFACE_TYPE bit a configuration needs to draw into a window of this backend.
EGLint eglWindowSurfaceBit();
// The surface of `window` (EGL_NO_SURFACE for no window or on failure). The attribute list is
// given to window surfaces; a headless pbuffer takes only the window's size.
EGLSurface eglWindowSurfaceFor(EGLDisplay display, EGLConfig config, screen_window_t window,
                               const EGLint* attributes);

}  // namespace platform::screen
