/*
 * Feeds hand-made configuration descriptions to the chooser and compares the index it returns, so
 * no EGL display is needed. Two small helpers build the descriptions, and the chooser gets them as
 * a pointer and a count, with the surface bit wanted. The second test checks in the same
 * table-driven way how buffer and alpha sizes map to a format number.
 */
#include <EGL/egl.h>

#include <vector>

#include <gtest/gtest.h>

#include "runtime/device/EGLConfigChooser.h"

namespace {

using midp::EGLConfigAttributes;

// A window-capable OpenGL ES configuration of the given channel sizes.
EGLConfigAttributes config(int r, int g, int b, int a, int surface = EGL_WINDOW_BIT | EGL_PBUFFER_BIT,
                           int renderable = EGL_OPENGL_ES_BIT | EGL_OPENGL_ES2_BIT) {
    EGLConfigAttributes c;
    c.surfaceType = surface;
    c.renderableType = renderable;
    c.redSize = r;
    c.greenSize = g;
    c.blueSize = b;
    c.alphaSize = a;
    c.bufferSize = r + g + b + a;
    return c;
}

// Takes its argument by value, so it can wrap a temporary inside a case list.
EGLConfigAttributes withDepth(EGLConfigAttributes c, int depth) {
    c.depthSize = depth;
    return c;
}

TEST(EGLConfigChooser, TakesTheFirstConfigurationThatMeetsEveryRule) {
    struct Case {
        const char* what;
        std::vector<EGLConfigAttributes> list;
        int surfaceBit;
        int expected;
    };
    // An expected -1 means that no entry fits. In the depth preference case entry 0 fits without a
    // depth buffer, entry 1 has depth but no alpha, and entry 2 wins with depth 16: the deeper
    // entry 3 comes too late.
    const Case cases[] = {
        {"first matches", {config(8, 8, 8, 8), config(8, 8, 8, 8)}, EGL_WINDOW_BIT, 0},
        {"a later one matches",
         {config(5, 6, 5, 0), config(8, 8, 8, 0), config(8, 8, 8, 8), config(8, 8, 8, 8)},
         EGL_WINDOW_BIT,
         2},
        {"no window bit", {config(8, 8, 8, 8, EGL_PBUFFER_BIT), config(8, 8, 8, 8)}, EGL_WINDOW_BIT, 1},
        {"headless takes a pbuffer one",
         {config(8, 8, 8, 8, EGL_WINDOW_BIT), config(8, 8, 8, 8, EGL_PBUFFER_BIT)},
         EGL_PBUFFER_BIT,
         1},
        {"no OpenGL ES 1", {config(8, 8, 8, 8, EGL_WINDOW_BIT, EGL_OPENGL_ES2_BIT)}, EGL_WINDOW_BIT, -1},
        {"sizes must be exactly 8",
         {config(10, 10, 10, 2), config(8, 8, 8, 16), config(16, 8, 8, 8), config(8, 8, 8, 0)},
         EGL_WINDOW_BIT,
         -1},
        {"empty list", {}, EGL_WINDOW_BIT, -1},
        {"one with a depth buffer is preferred",
         {config(8, 8, 8, 8), withDepth(config(8, 8, 8, 0), 24), withDepth(config(8, 8, 8, 8), 16),
          withDepth(config(8, 8, 8, 8), 24)},
         EGL_WINDOW_BIT,
         2},
        {"depth does not excuse another rule",
         {withDepth(config(8, 8, 8, 8, EGL_PBUFFER_BIT), 24), config(8, 8, 8, 8)},
         EGL_WINDOW_BIT,
         1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(midp::chooseEGLConfigIndex(c.list.data(), static_cast<int>(c.list.size()), c.surfaceBit),
                  c.expected)
            << c.what;
    }
}

TEST(EGLConfigChooser, ScreenFormatFollowsBufferAndAlphaSize) {
    struct Case {
        int buffer, alpha, format;
    };
    // Alpha matters only at 16 bits, where 1 gives 4, 4 gives 2, and both 0 and 8 fall back to 6.
    const Case cases[] = {{32, 8, 8}, {32, 0, 8}, {24, 0, 7}, {24, 8, 7}, {16, 1, 4},
                          {16, 4, 2}, {16, 0, 6}, {16, 8, 6}, {8, 0, 1},  {0, 0, 1}};
    for (const Case& c : cases) {
        EXPECT_EQ(midp::chooseScreenFormat(c.buffer, c.alpha), c.format) << c.buffer << "/" << c.alpha;
    }
}

}  // namespace
