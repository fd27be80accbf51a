// Text in the generated large font: drawing on Mesa's llvmpipe (headless pbuffer) against the
// same layout through a counting callback, wrapping a long text, and measuring.
//
// items_per_second: glyph parts drawn, or characters wrapped or measured; the GL drawing by wall
// time, since llvmpipe rasterises on threads of its own.
#include <GLES/gl.h>
#include <benchmark/benchmark.h>

#include <fstream>
#include <string>
#include <vector>

#include "bench/support/HeadlessContext.h"
#include "runtime/lang/String.h"
#include "runtime/lcdui/GraphicsIPhoneGLES.h"
#include "runtime/lcdui/Image.h"
#include "sdk/SDKFont.h"
#include "sdk/SDKTextUtils.h"
#include "sdk/SDKUtils.h"

namespace {

const char* const kLine = "Lap 2 of 5 - best lap 1:23.456 - position 3rd of 8";

midp::array<signed char> readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), {});
    midp::array<signed char> out(static_cast<int>(bytes.size()));
    for (size_t i = 0; i < bytes.size(); ++i) out[static_cast<int>(i)] = static_cast<signed char>(bytes[i]);
    return out;
}

// The large font made current. Its glyphs are drawn from a sheet of the generated sheet's size
// (512 x 276) holding a pattern: the drawing cost does not depend on the pixels.
SDKFont* largeFont() {
    static SDKFont* font = [] {
        midp::array<signed char> rff = readFile(std::string(VOSKET_TEXT_PACK) + "/../fonts/0font_large.rff");
        return SDKUtils::loadFont(nullptr, rff);
    }();
    SDKUtils::setFont(font);
    return font;
}

midp::Image* glyphSheet() {
    static midp::Image* image = [] {
        midp::array<int> argb(512 * 276);
        for (int i = 0; i < argb.length; ++i) argb[i] = static_cast<int>((i % 7 ? 0xFFFFFFFFu : 0u));
        midp::Image* made = midp::Image::createRGBImage(argb, 512, 276, true);
        midp::INCREF(made);
        return made;
    }();
    return image;
}

long g_parts = 0;
void countPart(void*, short, short, short, short, short, short) {
    ++g_parts;
}

long partsOfLine() {
    SDKString line(kLine);
    g_parts = 0;
    SDKTextUtils::drawSubString(&line, 0, line.length(), 0, 0, 0, countPart);
    return g_parts;
}

// One frame's text: 15 lines of kLine down the screen.
void BM_DrawTextRecording(benchmark::State& state) {
    largeFont();
    SDKString line(kLine);
    for (auto _ : state) {
        for (int y = 0; y < 600; y += 40)
            SDKTextUtils::drawSubString(&line, 0, line.length(), 10, y, 0, countPart);
        benchmark::DoNotOptimize(g_parts);
    }
    state.SetItemsProcessed(state.iterations() * 15 * partsOfLine());
}
BENCHMARK(BM_DrawTextRecording);

// The same frame drawn into the pbuffer, waiting for the rasteriser at its end.
void BM_DrawTextGL(benchmark::State& state) {
    if (!benchsupport::glReady()) {
        state.SkipWithError("no GL context");
        return;
    }
    SDKFont* font = largeFont();
    font->m_image = glyphSheet();
    auto* graphics = new midp::GraphicsIPhoneGLES(nullptr);
    SDKUtils::setGraphics(graphics);
    graphics->bind2D();
    SDKStringIM line(kLine);
    for (auto _ : state) {
        for (int y = 0; y < 600; y += 40) SDKUtils::drawString(line, 10, y, 0);
        glFinish();
    }
    SDKUtils::setGraphics(nullptr);
    font->m_image = nullptr;
    state.SetItemsProcessed(state.iterations() * 15 * partsOfLine());
}
BENCHMARK(BM_DrawTextGL)->UseRealTime();

// A text of 2,000 characters: words of 3 to 9 letters, a forced break every 400 characters.
SDKStringIM longText() {
    std::string text;
    for (int k = 0; text.size() < 2000; ++k) {
        text.append(static_cast<size_t>(3 + k % 7), static_cast<char>('a' + k % 26));
        text += (k % 60 == 59) ? '|' : ' ';
    }
    text.resize(2000);
    return SDKStringIM(text.c_str());
}

// Into the engine's line array of 255 entries.
void BM_WrapString2000(benchmark::State& state) {
    largeFont();
    SDKStringIM text = longText();
    midp::array<short> lines(255);
    int count = 0;
    for (auto _ : state) {
        midp::array<short> wrap = SDKUtils::wrapString(text, lines, 400, '|');
        count = wrap[0];
        benchmark::DoNotOptimize(wrap.data);
    }
    state.counters["lines"] = count;
    state.SetItemsProcessed(state.iterations() * 2000);
}
BENCHMARK(BM_WrapString2000);

void BM_GetStringSize(benchmark::State& state) {
    largeFont();
    SDKStringIM text = longText();
    for (auto _ : state) benchmark::DoNotOptimize(SDKUtils::getStringSize(text));
    state.SetItemsProcessed(state.iterations() * 2000);
}
BENCHMARK(BM_GetStringSize);

}  // namespace
