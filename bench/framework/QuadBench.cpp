// The quad layer's costs: a frame of 1,000 quads in 4 scope passes at 1024 x 600 against the
// recording GL (our own cost, no driver) and drawn by Mesa's llvmpipe, the allocations of a
// steady animated frame, and reading a quads.bin of the game's size.
#include <GLES/gl.h>
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <vector>

#include "bench/support/HeadlessView.h"
#include "framework/QuadEffectManager.h"
#include "framework/QuadEngine.h"
#include "m3g/GLRecorder.h"
#include "m3g/Graphics3DIPhone.h"
#include "m3g/Image2D.h"
#include "runtime/lcdui/GraphicsIPhoneGLES.h"
#include "tests/framework/QuadFileBuilder.h"

namespace {

// Allocations through operator new, counted to show that a steady frame makes none.
std::atomic<long long> g_allocations{0};

// Both objects are made by the first successful ready() and shared by the later benchmarks; the
// references taken there are kept for the rest of the run. Until then they are null.
m3g::Graphics3DIPhone* g_graphics3D = nullptr;
m3g::Image2D* g_image = nullptr;

// 1,000 quads of 24 x 24 on a grid, in four groups of scopes 1, 2, 4 and 8, on 16 regions of
// one 64 x 64 image; 200 animations of two attributes over two keyframes each.
frameworktest::QuadFile gameSizedFile() {
    frameworktest::QuadFile f;
    f.images = {{5}};
    // The regions tile the image in four rows of four 16 x 16 squares: r = 6 starts at (32, 16).
    for (int r = 0; r < 16; ++r) f.regions.push_back({0, r % 2, 0, (r % 4) * 16, (r / 4) * 16, 16, 16});
    // Each group names its first mesh and a count of 250, so this must agree with mesh.group = m /
    // 250 below.
    for (int g = 0; g < 4; ++g) f.groups.push_back({-1, 1, 0, 0, g * 250, 250});
    for (int m = 0; m < 1000; ++m) {
        frameworktest::QuadFileMesh mesh;
        mesh.group = m / 250;
        mesh.region = m % 16;
        // Gives each group one scope bit: mesh 600 is in group 2 and has scope 4. frame() renders
        // these same four scopes.
        mesh.scope = 1 << (m / 250);
        mesh.layer = m % 8;
        // 40 columns 25 apart and 25 rows 24 apart; the last mesh, 999, lands at (987, 588).
        mesh.x = 12 + (m % 40) * 25;
        mesh.y = 12 + (m / 40) * 24;
        mesh.width = mesh.height = 24;
        f.meshes.push_back(mesh);
    }
    for (int a = 0; a < 200; ++a) {
        frameworktest::QuadFileAnimation anim;
        // a * 5 runs from 0 to 995, so it stays below the 1,000 meshes.
        anim.attributes = {{a * 5, 0}, {a * 5, 4}};
        anim.keyframes = {{500, 0, 65536}, {500, 10 << 16, 32768}};
        f.animations.push_back(anim);
    }
    return f;
}

// Needs ready() to have succeeded, because the destructor uses g_graphics3D. The file is read
// before its groups are loaded and its animations started.
struct QuadFrame {
    QuadFrame() {
        frameworktest::loadQuadBytes(quads, gameSizedFile().bytes());
        for (int g = 0; g < 4; ++g) quads.loadQuads(g);
        for (int a = 0; a < 200; ++a) quads.playAnim(a, QuadEffectManager::QUAD_PLAY_LOOP);
        target->_incRef();
    }
    ~QuadFrame() {
        // Lets go of the target before the reference to it is dropped.
        g_graphics3D->releaseTarget();
        midp::DECREF(target);
    }
    void frame() {
        for (int a = 0; a < 200; ++a) quads.updateAnim(a, 16);
        for (int scope : {1, 2, 4, 8}) quads.render(target, scope);
    }

    QuadEffectManager quads;
    midp::GraphicsIPhoneGLES* target = new midp::GraphicsIPhoneGLES(nullptr);
};

bool ready(benchmark::State& state) {
    if (!benchsupport::headlessView()->isInitialized()) {
        state.SkipWithError("no window");
        return false;
    }
    if (!g_graphics3D) {
        g_graphics3D = new m3g::Graphics3DIPhone();
        g_graphics3D->_incRef();
        g_image = new m3g::Image2D(m3g::Image2D::RGBA, 64, 64);
        g_image->_incRef();
        std::vector<unsigned char> pixels(64 * 64 * 4, 0xC0);
        g_image->commit(pixels.data(), static_cast<int>(pixels.size()));
    }
    return true;
}

void BM_QuadFrameRecorded(benchmark::State& state) {
    if (!ready(state)) return;
    // Declared before the QuadFrame, so it is destroyed after it and is still in place during the
    // frame's destructor.
    m3g::gl::Recorder gl(false);
    QuadFrame frame;
    // One untimed frame first, so that allocations made only on first use fall before the counter
    // is read.
    frame.frame();
    const long long before = g_allocations.load();
    long long frames = 0;
    for (auto _ : state) {
        frame.frame();
        ++frames;
    }
    state.counters["allocations_per_frame"] =
        static_cast<double>(g_allocations.load() - before) / static_cast<double>(frames);
    // The recorder also saw the untimed frame, hence frames + 1: 99 timed frames divide by 100.
    state.counters["gl_calls_per_frame"] = static_cast<double>(gl.total()) / static_cast<double>(frames + 1);
}
BENCHMARK(BM_QuadFrameRecorded)->Unit(benchmark::kMicrosecond);

void BM_QuadFrameLlvmpipe(benchmark::State& state) {
    if (!ready(state)) return;
    QuadFrame frame;
    // Draws and finishes one frame so that first-use work stays out of the timing.
    frame.frame();
    glFinish();
    for (auto _ : state) {
        frame.frame();
        glFinish();
    }
}
BENCHMARK(BM_QuadFrameLlvmpipe)->Unit(benchmark::kMicrosecond);

void BM_LoadQuadData(benchmark::State& state) {
    const std::vector<signed char> bytes = gameSizedFile().bytes();
    for (auto _ : state) {
        // A new manager for each pass, so its construction and destruction are timed with the
        // read.
        QuadEffectManager quads;
        frameworktest::loadQuadBytes(quads, bytes);
        benchmark::DoNotOptimize(quads.meshes().length);
    }
    state.counters["bytes"] = static_cast<double>(bytes.size());
}
BENCHMARK(BM_LoadQuadData)->Unit(benchmark::kMicrosecond);

}  // namespace

// The replacements pair malloc with free by design; GCC cannot see that through inlining.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif

void* operator new(std::size_t size) {
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    // malloc(0) may return null, which would be taken for a failure here, so a size of zero asks
    // for one byte.
    if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) {
    // Forwards to the single-object form, which does the counting, so an array counts once.
    return ::operator new(size);
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    // Returns null on failure instead of throwing, as the nothrow form must.
    return std::malloc(size == 0 ? 1 : size);
}
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept {
    return ::operator new(size, tag);
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete[](void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    std::free(p);
}

namespace framework {

m3g::Graphics3D* engineGraphics3D() {
    return g_graphics3D;
}
// Ignores the upper bound and returns min, so each run gets the same values.
int engineRand(int min, int) {
    return min;
}
int engineCanvasWidth() {
    return 1024;
}
int engineCanvasHeight() {
    return 600;
}
m3g::Image2D* engineLoadImage2D(int) {
    // Whatever the id, the caller gets the shared image with a reference added, so releasing that
    // reference leaves the one ready() took.
    g_image->_incRef();
    return g_image;
}

}  // namespace framework
