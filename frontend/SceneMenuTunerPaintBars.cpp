// The paint page's three colour bars (hue, saturation, brightness): meshes of their own in the
// quad world, built once with the quads' blending, laid along the knobs' tracks, the saturation
// bar tinted with the hue chosen, and released with the scene.
#include <algorithm>

#include "engine/loop/AppEngine.h"
#include "framework/QuadEffectManager.h"
#include "frontend/SceneMenu.h"
#include "frontend/TunerShared.h"
#include "m3g/Appearance.h"
#include "m3g/CompositingMode.h"
#include "m3g/IndexBuffer.h"
#include "m3g/Mesh.h"
#include "m3g/PolygonMode.h"
#include "m3g/VertexArray.h"
#include "m3g/VertexBuffer.h"
#include "runtime/lang/ReferenceCounted.h"

using namespace tuner;

namespace {

// The region whose blending the paint bars take, and their layer, width and scope.
constexpr int PAINT_BAR_REGION = 185;
constexpr int PAINT_BAR_LAYER = 3;
constexpr int PAINT_BAR_WIDTH = 10;
constexpr int PAINT_BAR_SCOPE = 1;

// Writes one vertex of a four-byte colour array. The signed bytes hold unsigned levels, so 255 is
// stored as -1, and the fixed last byte of -1 makes the vertex fully opaque.
void setColorBytes(m3g::VertexArray* colors, int vertex, const int* rgb) {
    const signed char bytes[4] = {static_cast<signed char>(rgb[0]), static_cast<signed char>(rgb[1]),
                                  static_cast<signed char>(rgb[2]), -1};
    colors->set(vertex, 1, bytes);
}

}  // namespace

void SceneMenu::createPaintBars() {
    QuadEffectManager& quads = m_engine->m_quads;
    // Bars already built are kept, so this can be called on every entry. Without the quad world or
    // its shared geometry nothing is made and m_paintBars stays empty, which the other methods
    // here allow for.
    if (m_paintBars.length != 0 || quads.world() == nullptr || quads.m_quadPositions == nullptr ||
        quads.m_quadStrip == nullptr)
        return;
    auto* appearance = new m3g::Appearance();
    appearance->setLayer(PAINT_BAR_LAYER);
    if (PAINT_BAR_REGION < quads.m_textures.length) {
        // The blend index is checked against the table before use. If it is out of range the bars
        // keep the default compositing of a new appearance.
        const int blend = quads.m_textures[PAINT_BAR_REGION].m_blend;
        if (blend >= 0 && blend < quads.m_blendModes.length)
            appearance->setCompositingMode(quads.m_blendModes[blend]);
    }
    // The bars are turned on their side, so neither face may be culled.
    auto* polygonMode = new m3g::PolygonMode();
    polygonMode->setCulling(m3g::PolygonMode::CULL_NONE);
    appearance->setPolygonMode(polygonMode);

    // Hue: seven colour stops along x, each a pair of vertices above and below.
    constexpr int HUE_VERTICES = 14;
    short huePositions[HUE_VERTICES * 3];
    signed char hueColors[HUE_VERTICES * 4];
    // Red stands at both ends because the hue circle closes: 0 and 360 degrees are the same
    // colour.
    const int stops[7][3] = {{255, 0, 0}, {255, 255, 0}, {0, 255, 0}, {0, 255, 255},
                             {0, 0, 255}, {255, 0, 255}, {255, 0, 0}};
    for (int v = 0; v < HUE_VERTICES; ++v) {
        // Each pair of vertices shares one x from -3 to 3 and differs only in y: vertex 0 is (-3,
        // 3), vertex 1 is (-3, -3) and vertex 13 is (3, -3).
        huePositions[v * 3] = static_cast<short>(v / 2 - 3);
        huePositions[v * 3 + 1] = static_cast<short>(v % 2 == 0 ? 3 : -3);
        huePositions[v * 3 + 2] = 0;
        for (int c = 0; c < 3; ++c) hueColors[v * 4 + c] = static_cast<signed char>(stops[v / 2][c]);
        hueColors[v * 4 + 3] = -1;
    }
    auto* hueArray = new m3g::VertexArray(HUE_VERTICES, 3, m3g::VertexArray::SHORT);
    hueArray->set(0, HUE_VERTICES, huePositions);
    auto* hueColorArray = new m3g::VertexArray(HUE_VERTICES, 4, m3g::VertexArray::BYTE);
    hueColorArray->set(0, HUE_VERTICES, hueColors);
    auto* hueBuffer = new m3g::VertexBuffer();
    // The scale of one sixth turns the range -3 to 3 into -0.5 to 0.5, giving a bar of unit size
    // that layPaintBars can stretch to pixels.
    hueBuffer->setPositions(hueArray, 1.0f / 6.0f, nullptr);
    hueBuffer->setColors(hueColorArray);
    midp::array<int> strips(1);
    // All 14 vertices form a single strip, and the colours between two stops are blended across
    // it.
    strips[0] = HUE_VERTICES;
    auto* hueStrip = new m3g::TriangleStripArray(0, strips);

    // Saturation and brightness: the shared unit quad, white along its first edge.
    auto quadBar = [&](const int* far) {
        signed char colors[16];
        // Even vertices are white and odd ones take the far colour. applyCarColorToSaturationBar
        // relies on this when it rewrites vertices 1 and 3 alone.
        for (int v = 0; v < 4; ++v) {
            for (int c = 0; c < 3; ++c)
                colors[v * 4 + c] = static_cast<signed char>(v % 2 == 0 ? 255 : far[c]);
            colors[v * 4 + 3] = -1;
        }
        auto* colorArray = new m3g::VertexArray(4, 4, m3g::VertexArray::BYTE);
        colorArray->set(0, 4, colors);
        auto* buffer = new m3g::VertexBuffer();
        buffer->setPositions(quads.m_quadPositions, 0.5f, nullptr);
        buffer->setColors(colorArray);
        return new m3g::Mesh(buffer, quads.m_quadStrip, appearance);
    };
    const int red[3] = {255, 0, 0};
    const int black[3] = {0, 0, 0};
    // The three meshes share one appearance, so a change to its layer, blending or culling affects
    // them all. The order, hue, saturation, brightness, must match the knobs' indices.
    m3g::Mesh* bars[3] = {new m3g::Mesh(hueBuffer, hueStrip, appearance), quadBar(red), quadBar(black)};
    m_paintBars = midp::array<m3g::Mesh*>(3);
    for (int i = 0; i < 3; ++i) {
        // The slot is cleared first so that assignRef starts from null and has no earlier mesh to
        // let go.
        m_paintBars[i] = nullptr;
        bars[i]->setScope(PAINT_BAR_SCOPE);
        midp::assignRef(m_paintBars[i], bars[i]);
        quads.addRawChild(bars[i]);
    }
}

void SceneMenu::releasePaintBars() {
    for (int i = 0; i < m_paintBars.length; ++i) {
        if (m_paintBars[i] == nullptr) continue;
        // The mesh leaves the quad world before its reference is released. The engine may already
        // be gone, and then only the reference is dropped.
        if (m_engine != nullptr) m_engine->m_quads.removeRawChild(m_paintBars[i]);
        midp::releaseRef(m_paintBars[i]);
    }
    // The empty array lets createPaintBars build the bars anew.
    m_paintBars = midp::array<m3g::Mesh*>();
}

void SceneMenu::layPaintBars() {
    QuadEffectManager& quads = m_engine->m_quads;
    const QuadMesh* track = quads.getMesh(MESH_PAINT_TRACKS[0]);
    const QuadMesh* firstKnob = quads.getMesh(PAINT_JOB_SLIDER_IDS[0]);
    if (m_paintBars.length < 3 || track == nullptr || firstKnob == nullptr) return;
    // Position and offset are added in 64 bits before the cast, so the animation's offset is
    // included and the sum itself does not overflow.
    const int trackY = static_cast<int>(static_cast<long long>(track->m_y) + track->m_offsetY);
    for (int i = 0; i < 3; ++i) {
        const QuadMesh* knob = quads.getMesh(PAINT_JOB_SLIDER_IDS[i]);
        m3g::Mesh* bar = m_paintBars[i];
        if (knob == nullptr || bar == nullptr) continue;
        // A quarter turn about z points the bar's x axis down the screen, so its first colour lies
        // at the top of the track.
        bar->setOrientationx(-90 * ONE, 0, 0, ONE);
        // The sign of y is turned because the quads count it downwards and the world counts it
        // upwards.
        bar->setTranslationx(static_cast<int>(static_cast<long long>(knob->m_x) + knob->m_offsetX), -trackY,
                             0);
        // The length leaves out one knob height, since that is how far a knob's centre can travel:
        // a track of 200 with a knob of 20 gives a bar of 180. The scale acts before the turn, so
        // x is the length.
        bar->setScalex(track->m_height - firstKnob->m_height, PAINT_BAR_WIDTH * ONE, 0);
    }
}

void SceneMenu::applyCarColorToSaturationBar() {
    if (m_paintBars.length < 3 || m_paintBars[1] == nullptr) return;
    m3g::VertexArray* colors = m_paintBars[1]->getVertexBuffer()->colors;
    if (colors == nullptr) return;
    const PaintTrack track = paintTrack();
    const int offset = m_engine->m_quads.getMeshY(PAINT_JOB_SLIDER_IDS[0]) - track.top;
    // The hue is the first knob's distance from the top of its track, as a share of 360: 45 in a
    // range of 180 gives 90. A knob outside the track counts as at its end, and an empty range
    // gives 0 without dividing.
    const int hue = track.range > 0 ? std::clamp(offset, 0, track.range) * 360 / track.range : 0;
    int rgb[3];
    // Full saturation and brightness give the pure hue for the far end, while the white end stays
    // as it was built.
    convertHSVtoRGB(rgb, hue, 100, 100);
    setColorBytes(colors, 1, rgb);
    setColorBytes(colors, 3, rgb);
}
