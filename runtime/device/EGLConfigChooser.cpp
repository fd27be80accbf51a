/*
 * Picks a drawing configuration from a list of attributes and maps buffer and alpha sizes to a
 * screen pixel format. Both functions work only from their arguments and keep no state.
 */
#include "runtime/device/EGLConfigChooser.h"

#include <EGL/egl.h>

#include "platform/screen/Screen.h"

namespace midp {

namespace screen = platform::screen;

int chooseEGLConfigIndex(const EGLConfigAttributes* configs, int count, int surfaceBit) {
    int first = -1;
    for (int i = 0; i < count; ++i) {
        const EGLConfigAttributes& c = configs[i];
        if ((c.surfaceType & surfaceBit) != 0 && (c.renderableType & EGL_OPENGL_ES_BIT) != 0 &&
            c.redSize == 8 && c.greenSize == 8 && c.blueSize == 8 && c.alphaSize == 8) {
            if (c.depthSize > 0) return i;
            // Kept only as a fallback: with matches at 2 (no depth) and 5 (depth 24) the result is
            // 5.
            if (first < 0) first = i;
        }
    }
    return first;
}

int chooseScreenFormat(int bufferSize, int alphaSize) {
    switch (bufferSize) {
        case 32:
            return screen::SCREEN_FORMAT_RGBA8888;
        case 24:
            return screen::SCREEN_FORMAT_RGB888;
        case 16:
            // Three layouts share 16 bits, so alpha tells them apart; an alpha of 0 ends in
            // RGB565.
            if (alphaSize == 1) return screen::SCREEN_FORMAT_RGBA5551;
            if (alphaSize == 4) return screen::SCREEN_FORMAT_RGBA4444;
            return screen::SCREEN_FORMAT_RGB565;
        default:
            return screen::SCREEN_FORMAT_BYTE;
    }
}

}  // namespace midp
