// The popup over the dimmed scene in a real window on an X server of the test's own. It runs in a
// fresh process (the window is made once per process), which reports the pixels it read back.
#include <GLES/gl.h>
#include <stdlib.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "engine/loop/AppEngine.h"
#include "framework/ResourceManager.h"
#include "platform/screen/Screen.h"
#include "runtime/device/EAGLView.h"
#include "runtime/io/FileSystemTest.h"
#include "runtime/lcdui/GraphicsIPhoneGLES.h"
#include "sdk/SDKUtils.h"
#include "tests/engine/EngineFixture.h"
#include "tests/engine/TestScenes.h"
#include "tests/framework/QuadEngineStubs.h"
#include "tests/runtime/XServer.h"
#include "tests/support/TempDir.h"

namespace {

// 1 when the pixel at (x, y) from the top-left corner is brighter than mid-grey in every channel.
int bright(int x, int y, int height) {
    unsigned char p[4] = {};
    glReadPixels(x, height - 1 - y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, p);
    return p[0] > 128 && p[1] > 128 && p[2] > 128 ? 1 : 0;
}

int popupInWindow() {
    XServer server;
    const std::string displayName = server.start();
    if (displayName.empty()) return 20;
    platform::screen::Settings settings;
    settings.backend = platform::screen::Backend::X11;
    settings.x11Display = displayName;
    platform::screen::configure(settings);
    midp::EAGLView* view = midp::EAGLView::getStaticEAGLView();
    if (!view->isInitialized()) return 21;

    testsupport::TempDir folder("engine");
    if (!folder.made()) return 22;
    std::filesystem::create_directory_symlink(std::string(EngineFixture::kSampleFolder) + "/app",
                                              folder / "app");
    midp::test::setBaseFolder(folder.c_str());
    AppEngine* engine = AppEngine::createAppEngine(nullptr);
    engine->_incRef();
    engine->loadTextSDKStrings();
    engine->initWraps();
    engine->initTempStringBuffers();
    engine->sizeChanged(view->getWidth(), view->getHeight());
    ResourceManager resources;
    QuadEffectManager& quads = engine->m_quads;
    quads.loadQuadData(resources.loadBinaryFile(63));
    frameworktest::QuadEngine& pictures = frameworktest::resetQuadEngine();
    const QuadGroup& window = quads.groups()[18];
    for (int m = window.m_firstMesh; m < window.m_firstMesh + window.m_meshCount; ++m) {
        const int id =
            quads.images()[quads.m_textures[quads.meshes()[m].m_textureIndex].m_imageIndex].m_resourceId;
        if (!pictures.images.count(id)) pictures.images[id] = resources.loadM3GImage2D(id);
    }
    quads.loadQuads(18);

    auto* scene = new enginetest::TestScene(engine, "menu");  // clears to white
    EngineTestAccess::setScene(*engine, scene);
    scene->showPopup(Scene::POPUP_CHANNELS);
    for (int i = 0; i < 10; ++i) scene->updatePopup(33);
    auto* graphics = new midp::GraphicsIPhoneGLES(nullptr);
    graphics->_incRef();
    SDKUtils::setGraphics(graphics);
    const int height = view->getHeight();
    for (int frame = 0; frame < 2; ++frame) {
        graphics->bind2D();
        scene->render(graphics);
        scene->renderPopup(graphics);
        std::fprintf(stderr, "frame %d rows 0-3 %d%d%d%d box %d\n", frame, bright(20, 0, height),
                     bright(20, 1, height), bright(20, 2, height), bright(20, 3, height),
                     bright(view->getWidth() / 2, height / 2, height));
        view->swapBuffers();
    }
    std::fflush(stderr);
    SDKUtils::setGraphics(nullptr);
    EngineTestAccess::setScene(*engine, nullptr);
    return 0;
}

TEST(PopupWindowDeathTest, ThePopupOverTheDimmedSceneInARealWindow) {
    if (std::system("command -v Xvfb >/dev/null 2>&1") != 0) GTEST_SKIP() << "no Xvfb";
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Even rows black, odd rows the white scene; the box at the centre is no white.
    EXPECT_EXIT(std::_Exit(popupInWindow()), ::testing::ExitedWithCode(0),
                "frame 0 rows 0-3 0101 box 0\n"
                "frame 1 rows 0-3 0101 box 0");
}

}  // namespace
