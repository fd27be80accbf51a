// One frame of the display on the headless window (Mesa's llvmpipe): repaint + serviceRepaints,
// that is make current, mark the 2D state, paint, swap.

#include <GLES/gl.h>

#include <benchmark/benchmark.h>

#include "platform/screen/Screen.h"
#include "runtime/device/EAGLView.h"
#include "runtime/lcdui/Canvas.h"
#include "runtime/lcdui/DisplayIPhone.h"

namespace {

class BenchCanvas : public midp::Canvas {
public:
    explicit BenchCanvas(bool clears) : m_clears(clears) {}
    void paint(midp::Graphics*) override {
        if (m_clears) glClear(GL_COLOR_BUFFER_BIT);
    }

private:
    bool m_clears;
};

midp::DisplayIPhone* headlessDisplay() {
    static midp::DisplayIPhone* display = [] {
        platform::screen::configure(platform::screen::Settings{});
        midp::EAGLView::getStaticEAGLView();
        return midp::DisplayIPhone::getStaticDisplay();
    }();
    return display;
}

// state.range(0): 0 paints nothing, 1 clears the colour buffer, 2 clears and waits for the
// rasteriser (glFinish) after each frame, since a pbuffer's swap does not flush.
void BM_DisplayFrame(benchmark::State& state) {
    midp::DisplayIPhone* display = headlessDisplay();
    if (display == nullptr) {
        state.SkipWithError("no display");
        return;
    }
    auto* canvas = new BenchCanvas(state.range(0) != 0);
    midp::INCREF(canvas);
    display->setCurrent(canvas);
    for (auto _ : state) {
        canvas->repaint();
        canvas->serviceRepaints();
        if (state.range(0) == 2) glFinish();
    }
    glFinish();
    display->setCurrent(nullptr);
    midp::DECREF(canvas);
}
BENCHMARK(BM_DisplayFrame)->Arg(0)->Arg(1)->Arg(2)->ArgName("clear");

}  // namespace
