// The 2D drawing path on Mesa's llvmpipe (headless pbuffer) and the PNG decoder.
//
// CPU time is the calling thread's: llvmpipe rasterises on threads of its own, so it is the cost
// of building and submitting each quad. gl_calls is the number of GL calls one quad makes,
// counted by wrappers around the GL functions of the 2D path (linked with --wrap).
#include <GLES/gl.h>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>

#include "bench/support/HeadlessContext.h"
#include "platform/img/Img.h"
#include "runtime/lcdui/GraphicsIPhoneGLES.h"
#include "runtime/lcdui/ImageIPhone.h"
#include "runtime/lcdui/TextureDeletionQueue.h"

namespace {

long g_glCalls = 0;

}  // namespace

// Counting wrappers: each forwards to the real GL function.
#define COUNTED(ret, name, params, args)  \
    extern "C" ret __real_##name params;  \
    extern "C" ret __wrap_##name params { \
        ++g_glCalls;                      \
        return __real_##name args;        \
    }
COUNTED(void, glActiveTexture, (GLenum a), (a))
COUNTED(void, glClientActiveTexture, (GLenum a), (a))
COUNTED(void, glEnable, (GLenum a), (a))
COUNTED(void, glDisable, (GLenum a), (a))
COUNTED(void, glBlendFunc, (GLenum a, GLenum b), (a, b))
COUNTED(void, glBindTexture, (GLenum a, GLuint b), (a, b))
COUNTED(void, glTexEnvf, (GLenum a, GLenum b, GLfloat c), (a, b, c))
COUNTED(void, glTexParameteri, (GLenum a, GLenum b, GLint c), (a, b, c))
COUNTED(void, glMatrixMode, (GLenum a), (a))
COUNTED(void, glLoadMatrixf, (const GLfloat* a), (a))
COUNTED(void, glLoadIdentity, (), ())
COUNTED(void, glVertexPointer, (GLint a, GLenum b, GLsizei c, const void* d), (a, b, c, d))
COUNTED(void, glTexCoordPointer, (GLint a, GLenum b, GLsizei c, const void* d), (a, b, c, d))
COUNTED(void, glEnableClientState, (GLenum a), (a))
COUNTED(void, glDisableClientState, (GLenum a), (a))
COUNTED(void, glDrawArrays, (GLenum a, GLint b, GLsizei c), (a, b, c))
COUNTED(void, glPixelStorei, (GLenum a, GLint b), (a, b))
COUNTED(void, glTexImage2D,
        (GLenum a, GLint b, GLint c, GLsizei d, GLsizei e, GLint f, GLenum g, GLenum h, const void* i),
        (a, b, c, d, e, f, g, h, i))
COUNTED(void, glTexSubImage2D,
        (GLenum a, GLint b, GLint c, GLint d, GLsizei e, GLsizei f, GLenum g, GLenum h, const void* i),
        (a, b, c, d, e, f, g, h, i))
COUNTED(void, glGenTextures, (GLsizei a, GLuint* b), (a, b))
#undef COUNTED

namespace {

// A 256 x 256 sprite sheet; the quads draw 32 x 32 regions of it, as the text layer draws glyphs.
midp::ImageIPhone* sheet(int seed) {
    midp::array<int> argb(256 * 256);
    for (int i = 0; i < argb.length; ++i)
        argb[i] = static_cast<int>(0xFF000000u | static_cast<unsigned>(i * seed));
    auto* image = new midp::ImageIPhone(argb, 256, 256, true);
    midp::INCREF(image);
    return image;
}

void drawQuads(benchmark::State& state, int images) {
    if (!benchsupport::glReady()) {
        state.SkipWithError("no GL context");
        return;
    }
    midp::ImageIPhone* sheets[2] = {sheet(3), sheet(7)};
    midp::GraphicsIPhoneGLES graphics(nullptr);
    graphics.bind2D();
    for (midp::ImageIPhone* image : sheets) graphics.drawImage(image, 0, 0, 0);  // uploads
    glFinish();
    long quads = 0;
    const long callsBefore = g_glCalls;
    for (auto _ : state) {
        const int i = static_cast<int>(quads & 1023);
        graphics.drawRegion(sheets[quads % images], (i & 7) * 32, ((i >> 3) & 7) * 32, 32, 32, 0,
                            (i * 37) % 992, (i * 23) % 568, 9);
        ++quads;
        if ((quads & 1023) == 0) {
            // Keep llvmpipe's queue of scenes bounded, as a frame's swap would.
            const long calls = g_glCalls;
            glFinish();
            g_glCalls = calls;
        }
    }
    glFinish();
    state.counters["gl_calls"] = benchmark::Counter(static_cast<double>(g_glCalls - callsBefore) /
                                                    static_cast<double>(quads > 0 ? quads : 1));
    for (midp::ImageIPhone* image : sheets) midp::DECREF(image);
    m3g::glesDeleteRemovedTextures();
}

void BM_DrawRegionSameImage(benchmark::State& state) {
    drawQuads(state, 1);
}
BENCHMARK(BM_DrawRegionSameImage);

void BM_DrawRegionAlternatingImages(benchmark::State& state) {
    drawQuads(state, 2);
}
BENCHMARK(BM_DrawRegionAlternatingImages);

// A rectangle of colour, for comparison with the textured quads.
void BM_FillRect(benchmark::State& state) {
    if (!benchsupport::glReady()) {
        state.SkipWithError("no GL context");
        return;
    }
    midp::GraphicsIPhoneGLES graphics(nullptr);
    graphics.bind2D();
    long shapes = 0;
    const long callsBefore = g_glCalls;
    for (auto _ : state) {
        const int i = static_cast<int>(shapes & 1023);
        graphics.fillRect((i * 37) % 992, (i * 23) % 568, 32, 32);
        if ((++shapes & 1023) == 0) {
            const long calls = g_glCalls;
            glFinish();
            g_glCalls = calls;
        }
    }
    glFinish();
    state.counters["gl_calls"] = benchmark::Counter(static_cast<double>(g_glCalls - callsBefore) /
                                                    static_cast<double>(shapes > 0 ? shapes : 1));
}
BENCHMARK(BM_FillRect);

// Decoding the 1024 x 1024 RGBA PNG that respack writes with --large.
void BM_DecodePng1024(benchmark::State& state) {
    platform::img::img_lib_t lib = nullptr;
    platform::img::img_lib_attach(&lib);
    for (auto _ : state) {
        platform::img::img_t picture{};
        if (platform::img::img_load_file(lib, VOSKET_LARGE_PNG, nullptr, &picture) !=
            platform::img::IMG_ERR_OK) {
            state.SkipWithError("cannot decode " VOSKET_LARGE_PNG);
            break;
        }
        benchmark::DoNotOptimize(picture.data);
        std::free(picture.data);
    }
    platform::img::img_lib_detach(lib);
}
BENCHMARK(BM_DecodePng1024)->Unit(benchmark::kMillisecond);

// The whole load of an image: decode, then copy, turn bottom-up and key magenta.
void BM_ImageFromPng1024(benchmark::State& state) {
    platform::img::img_lib_t lib = nullptr;
    platform::img::img_lib_attach(&lib);
    for (auto _ : state) {
        platform::img::img_t picture{};
        if (platform::img::img_load_file(lib, VOSKET_LARGE_PNG, nullptr, &picture) !=
            platform::img::IMG_ERR_OK) {
            state.SkipWithError("cannot decode " VOSKET_LARGE_PNG);
            break;
        }
        midp::ImageIPhone image;
        image.setFrom(&picture);
        benchmark::DoNotOptimize(image.getPixels());
        std::free(picture.data);
    }
    platform::img::img_lib_detach(lib);
}
BENCHMARK(BM_ImageFromPng1024)->Unit(benchmark::kMillisecond);

// The first draw's upload of a 1024 x 1024 image into its texture.
void BM_UploadImage1024(benchmark::State& state) {
    if (!benchsupport::glReady()) {
        state.SkipWithError("no GL context");
        return;
    }
    midp::array<int> argb(1024 * 1024);
    for (auto _ : state) {
        state.PauseTiming();
        auto* image = new midp::ImageIPhone(argb, 1024, 1024, true);
        state.ResumeTiming();
        image->bindTexture();
        glFinish();
        state.PauseTiming();
        delete image;
        state.ResumeTiming();
    }
    m3g::glesDeleteRemovedTextures();
}
BENCHMARK(BM_UploadImage1024)->Unit(benchmark::kMillisecond);

}  // namespace
