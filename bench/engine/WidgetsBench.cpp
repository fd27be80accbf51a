// One frame of the engine's shared widgets on Mesa's llvmpipe: the update and drawing of the icon
// menu (idle with its title, and pressed with its label) and of the car carousel, each alone and
// with the soft keys, against an empty frame (the clear alone). Every frame ends with glFinish
// and is timed by wall time, since llvmpipe rasterises on threads of its own.
//
// allocations_per_frame counts operator new over the timed loop: a steady widget frame allocates
// nothing.
#include <GLES/gl.h>
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "bench/engine/CountingAllocator.h"
#include "bench/support/HeadlessContext.h"
#include "engine/loop/AppEngine.h"
#include "m3g/Graphics3D.h"
#include "runtime/io/FileSystemTest.h"
#include "runtime/lcdui/GraphicsIPhoneGLES.h"
#include "sdk/SDKUtils.h"
#include "tests/framework/QuadEngineStubs.h"
#include "tests/support/TempDir.h"

namespace {

constexpr int FRAME_MS = 33;
constexpr int TEXT_GARAGE = 30;
constexpr int TEXT_QUIT = 10;
constexpr int BAR_Y = 520;
constexpr int ENGINE_QUAD_SCOPE = 2;  // the soft keys' pass

struct Widgets {
    AppEngine* engine = nullptr;
    midp::GraphicsIPhoneGLES* graphics = nullptr;
    midp::array<short> iconMenu;
    midp::array<short> carMenu;
    midp::array<int> icons{4};
};

// The engine over a base folder of its own whose resource folder is the sample's, with the
// tables the carousel names, the text, and the quads of the soft keys and the widgets with their
// pictures.
Widgets& widgets() {
    static Widgets made = [] {
        Widgets w;
        static testsupport::TempDir folder("bench");  // removed at exit
        std::string base = folder.made() ? folder.path() : ".";
        std::filesystem::create_directory_symlink(std::string(VOSKET_RESPACK_DIR) + "/folder/app",
                                                  base + "/app");
        std::filesystem::create_directory(base + "/data");
        midp::test::setBaseFolder(base.c_str());
        benchsupport::glReady();
        AppEngine* e = AppEngine::createAppEngine(nullptr);
        e->_incRef();
        e->sizeChanged(1024, 600);
        e->loadTrackData();
        e->loadSplineData();
        e->loadCarData();
        e->loadTextSDKStrings();
        e->initWraps();
        e->initTempStringBuffers();
        ResourceManager resources;
        QuadEffectManager& quads = e->m_quads;
        quads.loadQuadData(resources.loadBinaryFile(63));
        frameworktest::QuadEngine& pictures = frameworktest::resetQuadEngine();
        for (int texture = 0; texture < quads.m_textures.length; ++texture) {
            const int id = quads.images()[quads.m_textures[texture].m_imageIndex].m_resourceId;
            if (!pictures.images.count(id)) pictures.images[id] = resources.loadM3GImage2D(id);
        }
        for (int group : {17, 20, 55, 59}) quads.loadQuads(group);
        w.engine = e;
        w.graphics = new midp::GraphicsIPhoneGLES(nullptr);
        w.graphics->_incRef();
        SDKUtils::setGraphics(w.graphics);
        w.iconMenu = AppEngine::menuMake(4);
        const int icons[] = {168, 169, 171, 172};
        for (int i = 0; i < 4; ++i) {
            AppEngine::menuAppendItem(w.iconMenu, TEXT_QUIT);
            w.icons[i] = icons[i];
        }
        w.carMenu = AppEngine::menuMake(5);
        for (int car = 0; car < 5; ++car) AppEngine::menuAppendItem(w.carMenu, car);
        e->setSoftKeys(AppEngine::COMMAND_BACK, AppEngine::COMMAND_ACCEPT);
        return w;
    }();
    return made;
}

// Frames until the widgets and soft keys rest.
void settle(AppEngine& e) {
    for (int t = 0; t < 1500; t += FRAME_MS) {
        e.updateIconMenu(FRAME_MS);
        e.updateCarMenu(FRAME_MS);
        e.updateSoftKeys(FRAME_MS);
        for (int anim : {102, 104, 106, 108, 110}) e.m_quads.updateAnim(anim, FRAME_MS);
    }
}

void clearFrame(midp::Graphics* g) {
    m3g::Graphics3D* g3d = m3g::Graphics3D::getInstance();
    g3d->bindTarget(g);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    g3d->releaseTarget();
}

// Runs the frames and reports the allocations made per frame.
template <class Body>
void frames(benchmark::State& state, Body body) {
    const long long before = benchalloc::allocations.load();
    for (auto _ : state) {
        body();
        glFinish();
    }
    state.counters["allocations_per_frame"] = static_cast<double>(benchalloc::allocations.load() - before) /
                                              static_cast<double>(state.iterations());
}

// One widget shown: kind 0 the icon menu with the title, 1 the same pressed on a button, 2 the
// carousel.
void show(Widgets& w, int kind) {
    AppEngine& e = *w.engine;
    e.clearIconMenu(true);
    e.clearCarMenu();
    settle(e);
    if (kind == 2) {
        e.initTitle(TEXT_GARAGE, 2);
        e.initCarMenu(w.carMenu, true);
    } else {
        e.initTitle(TEXT_GARAGE, 2);
        e.initIconMenu(w.iconMenu, w.icons, BAR_Y);
    }
    settle(e);
    if (kind == 1) e.iconMenuPressed(e.m_quads.getMeshX(AppEngine::ICON_MENU_BUTTON_MESHES[1]), BAR_Y, 0);
}

void BM_EmptyFrame(benchmark::State& state) {
    if (!benchsupport::glReady()) return state.SkipWithError("no GL context");
    Widgets& w = widgets();
    frames(state, [&] { clearFrame(w.graphics); });
}
BENCHMARK(BM_EmptyFrame)->UseRealTime();

// range(0): the widget (as show); range(1): 1 with the soft keys.
void BM_WidgetFrame(benchmark::State& state) {
    if (!benchsupport::glReady()) return state.SkipWithError("no GL context");
    Widgets& w = widgets();
    AppEngine& e = *w.engine;
    const int kind = static_cast<int>(state.range(0));
    const bool softKeys = state.range(1) != 0;
    show(w, kind);
    frames(state, [&] {
        clearFrame(w.graphics);
        if (softKeys) e.updateSoftKeys(FRAME_MS);
        if (kind == 2) {
            benchmark::DoNotOptimize(e.updateCarMenu(FRAME_MS));
            e.renderCarMenu(w.graphics);
        } else {
            benchmark::DoNotOptimize(e.updateIconMenu(FRAME_MS));
            e.renderIconMenu(w.graphics);
        }
        if (softKeys) e.m_quads.render(w.graphics, ENGINE_QUAD_SCOPE);
    });
    e.iconMenuReleased(0, 0, 0);
}
BENCHMARK(BM_WidgetFrame)->ArgsProduct({{0, 1, 2}, {0, 1}})->ArgNames({"widget", "softkeys"})->UseRealTime();

}  // namespace
