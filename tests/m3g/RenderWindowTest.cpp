// A scene drawn by Graphics3D into a real window on an X server of the test's own. It runs in a
// fresh process (the window is made once per process), which reports what it read back.

#include <GLES/gl.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

#include "RenderFixtures.h"
#include "platform/screen/Screen.h"
#include "runtime/device/EAGLView.h"
#include "tests/runtime/XServer.h"

namespace {

using namespace m3g;

// The result becomes the exit status of the child process: 20 when the X server does not start, 21
// when the view is not initialized, otherwise 0. Wrong colours do not change it; they show only in
// the printed lines, which the parent matches.
int drawInWindow() {
    // Declared first, so it is destroyed last, after held has released the scene.
    XServer server;
    const std::string displayName = server.start();
    if (displayName.empty()) return 20;
    platform::screen::Settings settings;
    settings.backend = platform::screen::Backend::X11;
    settings.x11Display = displayName;
    // Must come before getStaticEAGLView, which makes the window from these settings.
    platform::screen::configure(settings);
    midp::EAGLView* view = midp::EAGLView::getStaticEAGLView();
    if (!view->isInitialized()) return 21;

    m3gtest::Held held;
    World* world = held(m3gtest::worldWithCamera(static_cast<int>(0xFF0000FFu)));
    VertexBuffer* buffer = m3gtest::quadBuffer(-0.5f, -0.5f, 0.5f, 0.5f, -10.0f);
    buffer->setDefaultColor(static_cast<int>(0xFFFF0000u));
    world->addChild(new Mesh(buffer, m3gtest::quadStrip(), m3gtest::appearanceWith()));
    auto* target = held(new midp::GraphicsIPhoneGLES(nullptr));
    Graphics3D* g3d = Graphics3D::getInstance();
    for (int frame = 0; frame < 2; ++frame) {
        g3d->bindTarget(target);
        g3d->setViewport(0, 0, view->getWidth(), view->getHeight());
        g3d->render(world);
        g3d->releaseTarget();
        unsigned char centre[4] = {};
        unsigned char corner[4] = {};
        // Read before swapBuffers, as the back buffer's contents are undefined after a swap.
        glReadPixels(512, 300, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, centre);
        glReadPixels(5, 5, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, corner);
        std::fprintf(stderr, "frame %d centre %d %d %d corner %d %d %d\n", frame, centre[0], centre[1],
                     centre[2], corner[0], corner[1], corner[2]);
        view->swapBuffers();
    }
    std::fflush(stderr);
    return 0;
}

TEST(RenderWindowDeathTest, DrawsASceneInARealWindow) {
    if (std::system("command -v Xvfb >/dev/null 2>&1") != 0) GTEST_SKIP() << "no Xvfb";
    // This style runs the test binary anew for the child instead of continuing from a fork, so the
    // child inherits no window or driver threads.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // _Exit skips static destructors and exit handlers.
    EXPECT_EXIT(std::_Exit(drawInWindow()), ::testing::ExitedWithCode(0),
                "frame 0 centre 255 0 0 corner 0 0 255\n"
                "frame 1 centre 255 0 0 corner 0 0 255");
}

}  // namespace
