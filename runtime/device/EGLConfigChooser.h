#pragma once

namespace midp {

// The attributes of one EGL configuration that the window's choice looks at.
struct EGLConfigAttributes {
    int surfaceType = 0;     // EGL_SURFACE_TYPE bits
    int renderableType = 0;  // EGL_RENDERABLE_TYPE bits
    int redSize = 0;
    int greenSize = 0;
    int blueSize = 0;
    int alphaSize = 0;
    int bufferSize = 0;
    int depthSize = 0;  // EGL_DEPTH_SIZE
};

// The index of the first configuration that can draw into the window's surface (it has
// `surfaceBit` among its surface types: the window bit, or the pbuffer bit headless), renders
// OpenGL ES 1 and has exactly 8 bits of red, green, blue and alpha; -1 when none has. Among
// those, the first with a depth buffer is taken when there is one: the 3D scenes need depth
// testing, and drivers list configurations without depth first.
int chooseEGLConfigIndex(const EGLConfigAttributes* configs, int count, int surfaceBit);

// The screen pixel format of a configuration with this buffer and alpha size.
int chooseScreenFormat(int bufferSize, int alphaSize);

}  // namespace midp
