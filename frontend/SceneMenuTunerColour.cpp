// The paint colour model and the paint page's knobs: hue, saturation and value against 8-bit
// channels, the knobs set from the car's saved colour, the colour read back from the knobs, and
// the knobs' drag, which repaints the garage car and its reflection.
#include <algorithm>

#include "engine/loop/AppEngine.h"
#include "framework/QuadEffectManager.h"
#include "frontend/SceneMenu.h"
#include "frontend/TunerShared.h"
#include "track/CarModel.h"

using namespace tuner;

namespace {

// Interface sounds (media group 1) of a knob moved down and up.
constexpr int SOUND_KNOB_DOWN = 29;
constexpr int SOUND_KNOB_UP = 30;

}  // namespace

// ---- colour model

void SceneMenu::convertHSVtoRGB(int* rgb, int h, int s, int v) {
    // Zero saturation is a grey, so hue is ignored and the 0..100 value alone is scaled to 0..255.
    if (s == 0) {
        rgb[0] = rgb[1] = rgb[2] = 255 * v / 100;
        return;
    }
    // A hue knob at the very bottom of its track reads back as exactly 360, which wraps to 0 here
    // instead of selecting a seventh sector.
    if (h >= 360) h = 0;
    const int i = h / 60;
    const int f = h - 60 * i;
    const int value = 255 * v;
    // Integer arithmetic throughout, multiplying before dividing to keep precision. For h 90, s
    // 100, v 100: i is 1, f is 30, p is 0, q is 3000 * 25500 / 600000 = 127 and m is 255, so row 1
    // gives (127, 255, 0).
    const int p = (100 - s) * value / 10000;
    const int q = (6000 - s * f) * value / 600000;
    const int t = (1530000 + s * (255 * f - 15300)) * v / 600000;
    const int m = value / 100;
    const int table[6][3] = {{m, t, p}, {q, m, p}, {p, m, t}, {p, q, m}, {t, p, m}, {m, p, q}};
    // The clamp keeps a negative hue from indexing before the table.
    const int* out = table[std::clamp(i, 0, 5)];
    for (int c = 0; c < 3; ++c) rgb[c] = out[c];
}

void SceneMenu::convertRGBtoHSV(int* hsv, int r, int g, int b) {
    const int max = std::max({r, g, b});
    const int min = std::min({r, g, b});
    // Greys, black included, leave here, so the divisions by d and max below cannot be by zero.
    if (max == min) {
        hsv[0] = 0;
        hsv[1] = 0;
        hsv[2] = min * 100 / 255;
        return;
    }
    const int d = max - min;
    int numerator;
    if (r == max) {
        // The large factors are the sector's base angle plus whole turns: 92160, 30720 and 61440
        // leave 0, 120 and 240 modulo 360. They keep the numerator positive when the channel
        // difference is negative; magenta gives 92100, which reduces to 300.
        numerator = 60 * (g - b) + (g < b ? 92160 * d : 0);
    } else if (g == max) {
        numerator = 30720 * d + 60 * (b - r);
    } else {
        numerator = 61440 * d + 60 * (r - g);
    }
    hsv[0] = (numerator / d) % 360;
    // Truncating division makes the round trip lossy: a top channel of 200 becomes value 78, which
    // converts back to 198.
    hsv[1] = 100 - min * 100 / max;
    hsv[2] = max * 100 / 255;
}

// ---- the knobs

SceneMenu::PaintTrack SceneMenu::paintTrack() const {
    const QuadEffectManager& quads = m_engine->m_quads;
    // Insetting both ends by half a knob keeps the knob's centre within its travel. The first
    // track and knob stand for all three, and the range can come out zero or negative, which
    // callers must handle.
    const int half = quads.getMeshHeight(PAINT_JOB_SLIDER_IDS[0]) >> 1;
    const int top = quads.getMeshTop(MESH_PAINT_TRACKS[0]) + half;
    return {top, quads.getMeshBottom(MESH_PAINT_TRACKS[0]) - half - top};
}

void SceneMenu::applyCarColorToPaintJobSliders() {
    AppEngine& engine = *m_engine;
    QuadEffectManager& quads = engine.m_quads;
    const int color = engine.rmsGetCarColor(engine.rmsGetActiveCarIndex());
    int hsv[3];
    convertRGBtoHSV(hsv, (color >> 16) & 0xFF, (color >> 8) & 0xFF, color & 0xFF);
    const PaintTrack track = paintTrack();
    const int range = std::max(track.range, 0);
    // The value knob runs the other way: full brightness sits at the top, offset 0.
    const int offsets[3] = {hsv[0] * range / 360, hsv[1] * range / 100, (100 - hsv[2]) * range / 100};
    for (int i = 0; i < 3; ++i) {
        const QuadMesh* knob = quads.getMesh(PAINT_JOB_SLIDER_IDS[i]);
        if (knob == nullptr) continue;
        quads.setMeshPosition(PAINT_JOB_SLIDER_IDS[i], knob->m_x, (track.top + offsets[i]) << 16,
                              ANCHOR_CENTRE);
    }
    applyCarColorToSaturationBar();
}

void SceneMenu::applyCarColorToLastTunershopValue() {
    const QuadEffectManager& quads = m_engine->m_quads;
    const PaintTrack track = paintTrack();
    if (track.range <= 0) return;  // a track no longer than its knob holds no colour
    int offsets[3];
    // Knob positions outside the travel are clamped, so hue stays within 0..360 and the other two
    // within 0..100.
    for (int i = 0; i < 3; ++i)
        offsets[i] = std::clamp(quads.getMeshY(PAINT_JOB_SLIDER_IDS[i]) - track.top, 0, track.range);
    int rgb[3];
    convertHSVtoRGB(rgb, offsets[0] * 360 / track.range, offsets[1] * 100 / track.range,
                    100 - offsets[2] * 100 / track.range);
    m_tunerValue = static_cast<int>(0xFF000000u | static_cast<unsigned>(rgb[0] << 16 | rgb[1] << 8 | rgb[2]));
}

void SceneMenu::applyPaintJobSlidersToCarColor() {
    // This must come first, because the repaint below reads m_tunerValue.
    applyCarColorToLastTunershopValue();
    onBothCarModels(m_garage, [this](CarModel& model) { model.setCarColor(m_tunerValue); });
    applyCarColorToSaturationBar();
}

void SceneMenu::processPointerDragPaintJob(int, int y) {
    if (m_paintSlider < 0 || m_paintSlider > 2) return;
    AppEngine& engine = *m_engine;
    QuadEffectManager& quads = engine.m_quads;
    const PaintTrack track = paintTrack();
    if (track.range <= 0) return;
    const int knob = PAINT_JOB_SLIDER_IDS[m_paintSlider];
    const QuadMesh* record = quads.getMesh(knob);
    if (record == nullptr) return;
    // Read before the move, so the sound depends on actual movement; a knob held against its end
    // stays silent.
    const int before = quads.getMeshY(knob);
    quads.setMeshPosition(knob, record->m_x, std::clamp(y, track.top, track.top + track.range) << 16,
                          ANCHOR_CENTRE);
    const int after = quads.getMeshY(knob);
    if (after > before) playUiSound(engine, SOUND_KNOB_DOWN, false);
    if (after < before) playUiSound(engine, SOUND_KNOB_UP, false);
    applyPaintJobSlidersToCarColor();
}
