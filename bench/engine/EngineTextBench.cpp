// The engine's text services over the sample folder: fetching texts through the ring, formatting
// numbers and times (with the allocations each call makes), wrapping, and a 40-character line
// drawn on Mesa's llvmpipe against the same glyph rectangles drawn one drawRegion each.
//
// allocations_per_call counts operator new over the timed loop; the GL drawing is timed by wall
// time, since llvmpipe rasterises on threads of its own.
#include <GLES/gl.h>
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <new>
#include <string>
#include <vector>

#include "bench/engine/CountingAllocator.h"
#include "bench/support/HeadlessContext.h"
#include "engine/loop/AppEngine.h"
#include "runtime/io/FileSystemTest.h"
#include "runtime/lcdui/GraphicsIPhoneGLES.h"
#include "sdk/SDKFont.h"
#include "sdk/SDKTextUtils.h"
#include "sdk/SDKUtils.h"
#include "tests/support/TempDir.h"

namespace {

constexpr int TEXT_HELP = 422;  // the help pages, the longest sample text (283 characters)
constexpr int FIRST_TEXT = 2;   // ids below are the header strings
constexpr int TEXT_COUNT = 544;
constexpr int DRAW_FONT = 14;  // the large white font
constexpr char kLine40[] = "Lap 2 of 5 - best lap 01:23.456 - 3rd!!!";
static_assert(sizeof kLine40 == 41, "a line of 40 characters");
constexpr int ANCHOR_TOP_LEFT = 9;  // as the text layer draws its glyph parts

// The engine started as far as its text goes, over a base folder of its own whose resource
// folder is the sample's.
AppEngine& engine() {
    static AppEngine* made = [] {
        static testsupport::TempDir folder("bench");  // removed at exit
        std::string base = folder.made() ? folder.path() : ".";
        std::filesystem::create_directory_symlink(std::string(VOSKET_RESPACK_DIR) + "/folder/app",
                                                  base + "/app");
        std::filesystem::create_directory(base + "/data");
        midp::test::setBaseFolder(base.c_str());
        AppEngine* e = AppEngine::createAppEngine(nullptr);
        e->_incRef();
        e->loadTextSDKStrings();
        e->initWraps();
        e->initTempStringBuffers();
        return e;
    }();
    return *made;
}

// Runs the loop and reports the allocations made per call.
template <class Body>
void measure(benchmark::State& state, Body body) {
    const long long before = benchalloc::allocations.load();
    for (auto _ : state) body();
    state.counters["allocations_per_call"] = static_cast<double>(benchalloc::allocations.load() - before) /
                                             static_cast<double>(state.iterations());
}

void BM_GetString(benchmark::State& state) {
    AppEngine& e = engine();
    for (int id = FIRST_TEXT; id < FIRST_TEXT + AppEngine::STRING_RING_SIZE; ++id)
        e.getString(id);  // warm ring
    int id = FIRST_TEXT;
    measure(state, [&] {
        SDKStringIM s = e.getString(id);
        benchmark::DoNotOptimize(s.m_stringData);
        if (++id == TEXT_COUNT) id = FIRST_TEXT;
    });
}
BENCHMARK(BM_GetString);

void BM_IntToSDKString(benchmark::State& state) {
    AppEngine& e = engine();
    SDKStringIM out = AppEngine::getStringBuffer();
    e.intToSDKString(1, true, out);  // warm the ring
    int value = -1234567;
    measure(state, [&] {
        e.intToSDKString(value, state.range(0) != 0, out);
        value += 7919;
    });
    AppEngine::releaseStringBuffer(out);
}
BENCHMARK(BM_IntToSDKString)->Arg(0)->Arg(1)->ArgName("grouped");

void BM_TimeToSDKString(benchmark::State& state) {
    AppEngine& e = engine();
    SDKStringIM out = AppEngine::getStringBuffer();
    e.timeToSDKString(1, 3, out);  // warm the ring
    int ms = 0;
    measure(state, [&] {
        e.timeToSDKString(ms, 3, out);
        ms += 3724567;
    });
    AppEngine::releaseStringBuffer(out);
}
BENCHMARK(BM_TimeToSDKString);

// The engine's wrap of its longest text, into its line array; items are characters.
void BM_WrapStringHelp(benchmark::State& state) {
    AppEngine& e = engine();
    const int length = e.getStringLength(TEXT_HELP);
    int lines = 0;
    measure(state, [&] { lines = e.wrapString(TEXT_HELP, DRAW_FONT, 600); });
    state.counters["lines"] = lines;
    state.SetItemsProcessed(state.iterations() * length);
}
BENCHMARK(BM_WrapStringHelp);

// A 400-character text wrapped as the engine wraps (break character "|", 255-entry line array),
// in the engine's large font.
void BM_WrapString400(benchmark::State& state) {
    AppEngine& e = engine();
    std::string text;
    for (int k = 0; text.size() < 400; ++k) {
        text.append(static_cast<size_t>(3 + k % 7), static_cast<char>('a' + k % 26));
        text += (k % 20 == 19) ? '|' : ' ';
    }
    text.resize(400);
    SDKStringIM s(text.c_str());
    midp::array<short> lines(255);
    e.getStringWidth(s, DRAW_FONT);  // makes the font current
    int count = 0;
    measure(state, [&] { count = SDKUtils::wrapString(s, lines, 600, AppEngine::WRAP_BREAK_CHAR)[0]; });
    state.counters["lines"] = count;
    state.SetItemsProcessed(state.iterations() * 400);
}
BENCHMARK(BM_WrapString400);

// The glyph rectangles a line's layout places.
struct Part {
    short x, y, w, h, sx, sy;
};
std::vector<Part> g_parts;
void recordPart(void*, short x, short y, short w, short h, short sx, short sy) {
    g_parts.push_back({x, y, w, h, sx, sy});
}

// 15 lines of 40 characters per frame, drawn by the engine, waiting for the rasteriser.
void BM_DrawString40GL(benchmark::State& state) {
    if (!benchsupport::glReady()) {
        state.SkipWithError("no GL context");
        return;
    }
    AppEngine& e = engine();
    auto* graphics = new midp::GraphicsIPhoneGLES(nullptr);
    SDKUtils::setGraphics(graphics);
    graphics->bind2D();
    SDKStringIM line(kLine40);
    for (auto _ : state) {
        for (int y = 0; y < 600; y += 40) e.drawString(nullptr, line, DRAW_FONT, 10, y, 0);
        glFinish();
    }
    SDKUtils::setGraphics(nullptr);
    state.SetItemsProcessed(state.iterations() * 15 * 40);
}
BENCHMARK(BM_DrawString40GL)->UseRealTime();

// The same glyph rectangles drawn straight with drawRegion, one per glyph part: the baseline.
void BM_DrawRegionPerGlyphGL(benchmark::State& state) {
    if (!benchsupport::glReady()) {
        state.SkipWithError("no GL context");
        return;
    }
    AppEngine& e = engine();
    auto* graphics = new midp::GraphicsIPhoneGLES(nullptr);
    midp::INCREF(graphics);
    graphics->bind2D();
    SDKStringIM line(kLine40);
    e.getStringWidth(line, DRAW_FONT);  // makes the font current
    midp::Image* sheet = SDKUtils::getFont()->m_image;
    g_parts.clear();
    for (int y = 0; y < 600; y += 40)
        SDKTextUtils::drawSubString(line.m_stringData->m_string, 0, 40, 10, y, 0, recordPart);
    for (auto _ : state) {
        for (const Part& p : g_parts)
            graphics->drawRegion(sheet, p.sx, p.sy, p.w, p.h, 0, p.x, p.y, ANCHOR_TOP_LEFT);
        glFinish();
    }
    midp::DECREF(graphics);
    state.counters["parts_per_frame"] = static_cast<double>(g_parts.size());
    state.SetItemsProcessed(state.iterations() * 15 * 40);
}
BENCHMARK(BM_DrawRegionPerGlyphGL)->UseRealTime();

}  // namespace
