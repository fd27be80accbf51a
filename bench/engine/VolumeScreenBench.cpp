// One steady frame of the volume screen (a finger resting on a slider: update, then render into
// a headless 1024 x 600 picture on Mesa's llvmpipe), with the allocations it makes.
//
// allocations_per_frame counts operator new over the timed loop (0 expected: a resting finger
// neither saves nor builds anything); the frame is timed by wall time, since llvmpipe rasterises
// on threads of its own.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "bench/engine/CountingAllocator.h"
#include "bench/support/HeadlessContext.h"
#include "engine/loop/AppEngine.h"
#include "framework/Scene.h"
#include "runtime/io/FileSystemTest.h"
#include "runtime/lcdui/GraphicsIPhoneGLES.h"
#include "sdk/SDKUtils.h"
#include "tests/support/TempDir.h"

namespace {

// A scene that shows the volume screen and nothing else.
class VolumeScene : public Scene {
public:
    explicit VolumeScene(AppEngine* engine) : Scene(engine) {}
    void start(int) override {}
    void pause() override {}
    void resume() override {}
    void end() override {}
    void render(midp::Graphics* g) override { renderVolumes(g); }
    void processKeys(int, int) override {}
    void pointerDragged(int x, int y, int id) override { processPointerVolumes(1, x, y, id); }
    void pointerPressed(int x, int y, int id, int) override { processPointerVolumes(0, x, y, id); }
    void pointerReleased(int x, int y, int id) override { processPointerVolumes(2, x, y, id); }
    void update(int dt) override { updateVolumes(dt); }
};

void BM_VolumeScreenSteadyFrame(benchmark::State& state) {
    if (!benchsupport::glReady()) {
        state.SkipWithError("no OpenGL ES context");
        return;
    }
    testsupport::TempDir folder("bench");
    const std::string base = folder.made() ? folder.path() : ".";
    std::filesystem::create_directory_symlink(std::string(VOSKET_RESPACK_DIR) + "/folder/app", base + "/app");
    std::filesystem::create_directory(base + "/data");
    midp::test::setBaseFolder(base.c_str());
    AppEngine* engine = AppEngine::createAppEngine(nullptr);
    engine->_incRef();
    engine->loadTextSDKStrings();
    engine->initWraps();
    engine->initTempStringBuffers();
    engine->sizeChanged(1024, 600);
    ResourceManager resources;
    engine->m_quads.loadQuadData(resources.loadBinaryFile(63));
    engine->m_quads.loadQuads(58);
    engine->m_quads.loadQuads(59);
    auto* graphics = new midp::GraphicsIPhoneGLES(nullptr);
    graphics->_incRef();
    SDKUtils::setGraphics(graphics);
    auto* scene = new VolumeScene(engine);
    scene->_incRef();

    scene->initVolumesState();
    scene->pointerPressed(600, 450, 1, 0);
    for (int i = 0; i < 20; ++i) {  // opened, and the held volume set and saved once
        scene->update(33);
        scene->render(graphics);
    }
    const long long before = benchalloc::allocations.load();
    for (auto _ : state) {
        scene->update(33);
        scene->render(graphics);
    }
    state.counters["allocations_per_frame"] = static_cast<double>(benchalloc::allocations.load() - before) /
                                              static_cast<double>(state.iterations());

    if (scene->_decRef()) delete scene;
    SDKUtils::setGraphics(nullptr);
    if (graphics->_decRef()) delete graphics;
    if (engine->_decRef()) delete engine;
    midp::test::setBaseFolder(nullptr);
    folder.remove();
}
BENCHMARK(BM_VolumeScreenSteadyFrame)->UseRealTime();

}  // namespace
