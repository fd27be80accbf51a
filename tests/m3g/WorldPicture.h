#pragma once

// Picture tests of whole worlds: Graphics3D draws into the game's headless window on Mesa's
// OpenGL ES 1.1 and the test reads probe pixels back with glReadPixels.

#include <GLES/gl.h>

#include <array>
#include <cstdlib>
#include <vector>

#include <gtest/gtest.h>

#include "tests/m3g/RecordingFixture.h"

namespace m3gtest {

using Rgba = std::array<int, 4>;

// Screen pixel of a point of the parallel camera's view plane (300 pixels per unit, y up).
inline int screenX(float x) {
    return 512 + static_cast<int>(x * 300.0f);
}
inline int screenY(float y) {
    return 300 - static_cast<int>(y * 300.0f);
}

class WorldPicture : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(headlessView()->isInitialized());
        g3d = held(new m3g::Graphics3DIPhone());
        target = held(new midp::GraphicsIPhoneGLES(nullptr));
    }
    void TearDown() override { g3d->releaseTarget(); }

    // One 3D pass over the whole window; the picture stays in the back buffer for reading.
    void draw(m3g::World* world) {
        g3d->bindTarget(target);
        g3d->setViewport(0, 0, 1024, 600);
        g3d->render(world);
        g3d->releaseTarget();
    }

    // The whole window read back (RGBA rows, bottom row first) and one pixel of it counted from
    // the top-left corner.
    using Frame = std::vector<unsigned char>;
    static Frame frame() {
        Frame pixels(1024 * 600 * 4);
        glReadPixels(0, 0, 1024, 600, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        return pixels;
    }
    static const unsigned char* at(const Frame& f, int x, int y) {
        return &f[(static_cast<size_t>(599 - y) * 1024 + x) * 4];
    }

    // The pixel at (x, y) counted from the top-left corner of the window.
    static Rgba pixel(int x, int y) {
        unsigned char rgba[4] = {};
        glReadPixels(x, 599 - y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
        return {rgba[0], rgba[1], rgba[2], rgba[3]};
    }
    static ::testing::AssertionResult near(Rgba actual, Rgba expected, int tolerance = 2) {
        for (int i = 0; i < 4; ++i) {
            if (std::abs(actual[i] - expected[i]) > tolerance) {
                return ::testing::AssertionFailure()
                       << "(" << actual[0] << ", " << actual[1] << ", " << actual[2] << ", " << actual[3]
                       << ") is not (" << expected[0] << ", " << expected[1] << ", " << expected[2] << ", "
                       << expected[3] << ")";
            }
        }
        return ::testing::AssertionSuccess();
    }

    Held held;
    m3g::Graphics3DIPhone* g3d = nullptr;
    midp::GraphicsIPhoneGLES* target = nullptr;
};

}  // namespace m3gtest
