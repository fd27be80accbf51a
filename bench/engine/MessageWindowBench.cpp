// One frame of the message window on Mesa's llvmpipe over the sample folder: the engine's update
// (the scene advancing the window) and the scene's render (a cleared frame, then the window's
// quads, the page's text and its counter), alone and with the soft keys, against the same frame
// with nothing on it. Timed by wall time, waiting for the rasteriser; allocations_per_frame counts
// operator new over the timed loop (0 expected once the window is open).
#include <GLES/gl.h>
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "bench/engine/CountingAllocator.h"
#include "bench/support/HeadlessContext.h"
#include "engine/loop/AppEngine.h"
#include "framework/Scene.h"
#include "m3g/Graphics3D.h"
#include "runtime/io/FileSystemTest.h"
#include "runtime/lcdui/GraphicsIPhoneGLES.h"
#include "sdk/SDKUtils.h"
#include "tests/framework/QuadEngineStubs.h"
#include "tests/support/TempDir.h"

// Gives the benchmark the engine's current scene, as the engine tests do.
class EngineTestAccess {
public:
    static void setScene(AppEngine& engine, Scene* scene) { midp::assignRef(engine.m_scene, scene); }
};

namespace {

constexpr int TEXT_HELP = 422;
constexpr int FRAME_MS = 33;
constexpr int WINDOW_GROUP = 18;
constexpr int SOFT_KEY_GROUP = 17;
constexpr int SOFT_KEY_SCOPE = 2;

// A scene that clears the frame and, when asked, hosts the message window.
class BenchScene : public Scene {
public:
    explicit BenchScene(AppEngine* engine) : Scene(engine) {}
    bool window = false;
    void start(int) override {}
    void pause() override {}
    void resume() override {}
    void end() override {}
    void render(midp::Graphics* g) override {
        m3g::Graphics3D* g3d = m3g::Graphics3D::getInstance();
        g3d->bindTarget(g);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        g3d->releaseTarget();
        if (window) m_engine->renderWindow(g);
    }
    void processKeys(int, int) override {}
    void pointerDragged(int, int, int) override {}
    void pointerPressed(int, int, int, int) override {}
    void pointerReleased(int x, int y, int) override {
        if (window) m_engine->windowPointerReleased(x, y);
    }
    void update(int dt) override {
        if (window) m_engine->updateWindow(dt);
    }
};

struct World {
    AppEngine* engine = nullptr;
    BenchScene* scene = nullptr;
    midp::GraphicsIPhoneGLES* graphics = nullptr;
};

// The engine with its texts, the window's and the soft keys' quads and the scene, made once.
World& world() {
    static World made = [] {
        World w;
        static testsupport::TempDir folder("bench");  // removed at exit
        std::string base = folder.made() ? folder.path() : ".";
        std::filesystem::create_directory_symlink(std::string(VOSKET_RESPACK_DIR) + "/folder/app",
                                                  base + "/app");
        std::filesystem::create_directory(base + "/data");
        midp::test::setBaseFolder(base.c_str());
        w.engine = AppEngine::createAppEngine(nullptr);
        w.engine->_incRef();
        w.engine->loadTextSDKStrings();
        w.engine->initWraps();
        w.engine->initTempStringBuffers();
        ResourceManager resources;
        QuadEffectManager& quads = w.engine->m_quads;
        quads.loadQuadData(resources.loadBinaryFile(63));
        frameworktest::QuadEngine& pictures = frameworktest::resetQuadEngine();
        for (int group : {WINDOW_GROUP, SOFT_KEY_GROUP}) {
            const QuadGroup& g = quads.groups()[group];
            for (int m = g.m_firstMesh; m < g.m_firstMesh + g.m_meshCount; ++m) {
                const QuadTexture& region = quads.m_textures[quads.meshes()[m].m_textureIndex];
                const int id = quads.images()[region.m_imageIndex].m_resourceId;
                if (!pictures.images.count(id)) pictures.images[id] = resources.loadM3GImage2D(id);
            }
            quads.loadQuads(group);
        }
        w.scene = new BenchScene(w.engine);
        EngineTestAccess::setScene(*w.engine, w.scene);
        w.graphics = new midp::GraphicsIPhoneGLES(nullptr);
        w.graphics->_incRef();
        SDKUtils::setGraphics(w.graphics);
        return w;
    }();
    return made;
}

enum Content { EMPTY, WINDOW, WINDOW_AND_SOFT_KEYS };

void BM_WidgetFrame(benchmark::State& state) {
    if (!benchsupport::glReady()) {
        state.SkipWithError("no GL context");
        return;
    }
    World& w = world();
    const auto content = static_cast<Content>(state.range(0));
    w.scene->window = content != EMPTY;
    w.engine->setSoftKeys(0, 0);
    // A help page of the multi-page window (text, counter) below where the title bar goes.
    if (content != EMPTY)
        w.engine->initWindow(2, 2, TEXT_HELP, midp::array<CutsceneStep>(), 0x7, 0, 60, 1024, 480, 9);
    if (content == WINDOW_AND_SOFT_KEYS)
        w.engine->setSoftKeys(AppEngine::COMMAND_BACK, AppEngine::COMMAND_ACCEPT);
    for (int i = 0; i < 30; ++i) w.engine->update(FRAME_MS);  // opened, the keys slid in
    const long long before = benchalloc::allocations.load();
    for (auto _ : state) {
        w.engine->update(FRAME_MS);
        w.scene->render(w.graphics);
        if (content == WINDOW_AND_SOFT_KEYS) w.engine->m_quads.render(w.graphics, SOFT_KEY_SCOPE);
        glFinish();
    }
    state.counters["allocations_per_frame"] = static_cast<double>(benchalloc::allocations.load() - before) /
                                              static_cast<double>(state.iterations());
    w.engine->clearWindow(true);
}
BENCHMARK(BM_WidgetFrame)->Arg(EMPTY)->Arg(WINDOW)->Arg(WINDOW_AND_SOFT_KEYS)->UseRealTime();

}  // namespace
