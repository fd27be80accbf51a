/*
 * Connects EGL to whichever backend is in force: real X window surfaces, or offscreen pbuffers
 * when headless. The display, the configuration's surface bit and the surface must come from the
 * same backend, so each function reads the settings under the state's lock.
 */
#include "platform/screen/ScreenEGL.h"

#include <EGL/eglext.h>

#include <cerrno>

#include "platform/screen/ScreenState.h"

namespace platform::screen {

EGLDisplay eglDisplayFor(EGLNativeDisplayType native) {
    State& s = state();
    std::lock_guard<std::recursive_mutex> lock(s.mutex);
    if (enter(s, "eglGetDisplay")) return EGL_NO_DISPLAY;
    // Only the default display is mapped to a backend.
    if (native != EGL_DEFAULT_DISPLAY) return eglGetDisplay(native);
    const Settings& settings = currentSettings(s);
    if (settings.backend == Backend::X11) {
        void* connection = x11::connection(settings.x11Display);
        if (connection == nullptr) return EGL_NO_DISPLAY;
        return eglGetPlatformDisplay(EGL_PLATFORM_X11_KHR, connection, nullptr);
    }
    return eglGetPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
}

EGLint eglWindowSurfaceBit() {
    State& s = state();
    std::lock_guard<std::recursive_mutex> lock(s.mutex);
    return currentSettings(s).backend == Backend::X11 ? EGL_WINDOW_BIT : EGL_PBUFFER_BIT;
}

EGLSurface eglWindowSurfaceFor(EGLDisplay display, EGLConfig config, screen_window_t window,
                               const EGLint* attributes) {
    State& s = state();
    std::lock_guard<std::recursive_mutex> lock(s.mutex);
    if (enter(s, "eglCreateWindowSurface")) return EGL_NO_SURFACE;
    bool live = false;
    // A null or destroyed handle matches nothing, so it is refused before `window` is dereferenced
    // below.
    for (const auto& w : s.windows) live = live || w.get() == window;
    if (!live) return EGL_NO_SURFACE;
    if (window->xWindow != 0) {
        return eglCreateWindowSurface(display, config, static_cast<EGLNativeWindowType>(window->xWindow),
                                      attributes);
    }
    int width = 0;
    int height = 0;
    windowSize(window, &width, &height);
    // A pbuffer's size is fixed when it is made, so the window's size properties must be set
    // before this call to have effect.
    const EGLint size[] = {EGL_WIDTH, width, EGL_HEIGHT, height, EGL_NONE};
    return eglCreatePbufferSurface(display, config, size);
}

}  // namespace platform::screen
