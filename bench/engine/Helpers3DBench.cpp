// The 3D helpers: a world-to-screen projection and a 16.16 transform per call, and building the
// appearance library from the sample folder against reading the file's bytes alone.
#include <benchmark/benchmark.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/loop/AppEngine.h"
#include "m3g/Transform.h"
#include "runtime/io/FileSystemTest.h"

namespace {

constexpr const char* kFolder = VOSKET_RESPACK_DIR "/folder";
constexpr int kCars = 21;

// Builds an array exactly as long as the list, in list order.
midp::array<int> ints(std::initializer_list<int> values) {
    midp::array<int> out(static_cast<int>(values.size()));
    int i = 0;
    for (int v : values) out[i++] = v;
    return out;
}

void BM_WorldToScreen(benchmark::State& state) {
    m3g::Transform worldToClip;
    worldToClip.postRotate(30.0f, 0.0f, 1.0f, 0.0f);
    // Taken row by row, elements 12 to 15 are the bottom row, and these two values make w equal to
    // -z. The point below, at z = -5, then gets w = 5, so the projection has a positive, non-zero
    // divisor.
    worldToClip.matrix[14] = -1.0f;
    worldToClip.matrix[15] = 0.0f;
    midp::array<int> screen(2);
    // In 16.16 fixed point 65536 is 1.0, so this is the point (1.0, 0.5, -5.0).
    midp::array<int> point = ints({65536, 32768, -5 * 65536});
    for (auto _ : state) {
        AppEngine::helperWorldToScreen(screen, point, 1024, 600, &worldToClip);
        benchmark::DoNotOptimize(screen[0]);
    }
}
BENCHMARK(BM_WorldToScreen);

void BM_Transformx(benchmark::State& state) {
    m3g::Transform m;
    m.postRotate(30.0f, 0.0f, 1.0f, 0.0f);
    m.postTranslate(10.0f, 0.0f, -3.0f);
    midp::array<int> v = ints({65536, 32768, -5 * 65536, 65536});
    for (auto _ : state) {
        AppEngine::transformx(&m, v);
        // transformx writes its result into v, so the input is restored on every pass. Otherwise
        // each call would transform the previous result, and the translation would keep moving the
        // point. These four stores are part of the measured time.
        v[0] = 65536;
        v[1] = 32768;
        v[2] = -5 * 65536;
        v[3] = 65536;
        benchmark::DoNotOptimize(v[0]);
    }
}
BENCHMARK(BM_Transformx);

// An engine over the sample folder for the run.
struct SampleEngine {
    // The folder must be set first, so that the engine is created over the sample's files.
    SampleEngine() {
        midp::test::setBaseFolder(kFolder);
        engine = AppEngine::createAppEngine(nullptr);
        engine->_incRef();
    }
    ~SampleEngine() {
        if (engine->_decRef()) delete engine;
        midp::test::setBaseFolder(nullptr);
    }
    // The destructor gives back the one reference taken in the constructor; a copy would give it
    // back a second time.
    SampleEngine(const SampleEngine&) = delete;
    SampleEngine& operator=(const SampleEngine&) = delete;
    AppEngine* engine = nullptr;
};

void BM_InitAppearanceLibrary(benchmark::State& state) {
    SampleEngine sample;
    for (auto _ : state) {
        // The call is static and does not use sample directly; sample keeps the engine and the
        // base folder in place while the loop runs.
        if (!AppEngine::initAppearanceLibrary(kCars)) state.SkipWithError("the library was refused");
    }
}
BENCHMARK(BM_InitAppearanceLibrary)->Unit(benchmark::kMicrosecond);

// The file's bytes alone, for the ratio.
void BM_ReadAppearanceLibraryBytes(benchmark::State& state) {
    for (auto _ : state) {
        // Opened anew on each pass, so the baseline includes opening the file as well as reading
        // it.
        std::ifstream in(std::string(kFolder) + "/app/native/res/appearance_library.m3g", std::ios::binary);
        // The extra parentheses around the first argument keep this from being parsed as a
        // function declaration.
        std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        benchmark::DoNotOptimize(bytes.data());
    }
}
BENCHMARK(BM_ReadAppearanceLibraryBytes)->Unit(benchmark::kMicrosecond);

}  // namespace
