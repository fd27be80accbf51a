// The race's mini map: its meshes built from the track spline, and its drawing.
#include "track/MiniMap.h"

#include "framework/MathExt.h"
#include "framework/QuadEngine.h"
#include "m3g/Appearance.h"
#include "m3g/Background.h"
#include "m3g/Camera.h"
#include "m3g/CompositingMode.h"
#include "m3g/Graphics3D.h"
#include "m3g/IndexBuffer.h"
#include "m3g/Mesh.h"
#include "m3g/PolygonMode.h"
#include "m3g/Transform.h"
#include "m3g/VertexArray.h"
#include "m3g/VertexBuffer.h"
#include "m3g/World.h"
#include "runtime/lcdui/Graphics.h"
#include "track/MiniMapNode.h"
#include "track/NonUniformSpline.h"
#include "track/TrackObject.h"

namespace {

constexpr int ONE = 0x10000;
// Heights in map units: ribbon below the line quads below the markers. The draw layers put them
// in the same order, so the map looks the same whether or not the target has a depth buffer
// (blended meshes are drawn after opaque ones within a layer, which would lay the ribbon over
// everything). Road objects put the player's marker on layer 1 above the others' layer 0.
constexpr short LINE_DEPTH = 128;
constexpr short MARKER_DEPTH = 256;
constexpr int RIBBON_LAYER = -2;
constexpr int LINE_LAYER = -1;
// The marker: an arrow along +y with a notch at its tail, drawn as one strip of two triangles.
constexpr short MARKER_SHAPE[12] = {-80, -80, MARKER_DEPTH, 0,  80,  MARKER_DEPTH,
                                    0,   -24, MARKER_DEPTH, 80, -80, MARKER_DEPTH};

// The spline's position and tangent at a distance, read once per evaluation by create; these
// live for the whole run so building the map allocates no rows of its own.
midp::array<int>& scratchPosition() {
    static midp::array<int> row(4);
    return row;
}
midp::array<int>& scratchTangent() {
    static midp::array<int> row(4);
    return row;
}

// Evaluates the spline at a distance into the scratch rows and makes the tangent unit length.
void evaluateUnit(NonUniformSpline* spline, int distance) {
    midp::array<int> none;
    spline->getPositionAndTangent(distance, scratchPosition(), scratchTangent(), none);
    MathExt::normalise3(&scratchTangent()[0]);
}

// A 16.16 world value as a 16-bit map coordinate.
short mapUnits(int value) {
    return static_cast<short>(value >> 10);
}

m3g::Appearance* appearance(int blending, int layer) {
    auto* polygonMode = new m3g::PolygonMode();
    polygonMode->setCulling(m3g::PolygonMode::CULL_NONE);
    auto* compositingMode = new m3g::CompositingMode();
    compositingMode->setBlending(blending);
    auto* result = new m3g::Appearance();
    result->setPolygonMode(polygonMode);
    result->setCompositingMode(compositingMode);
    result->setLayer(layer);
    return result;
}

m3g::TriangleStripArray* implicitStrip(int length) {
    midp::array<int> lengths(1);
    lengths[0] = length;
    return new m3g::TriangleStripArray(0, lengths);
}

}  // namespace

MiniMap::MiniMap() {
    m_world = new m3g::World();
    midp::INCREF(m_world);
    m_camera = new m3g::Camera();
    midp::INCREF(m_camera);
    m_transform = new m3g::Transform();
    midp::INCREF(m_transform);
    m_world->addChild(m_camera);
    m_world->setActiveCamera(m_camera);
    auto* background = new m3g::Background();
    background->setColorClearEnable(false);
    background->setDepthClearEnable(false);
    m_world->setBackground(background);
    m_camera->setParallel(1.0f, 1.0f, -1.0f, 1.0f);
}

MiniMap::~MiniMap() {
    midp::releaseRef(m_finishLine);
    midp::releaseRef(m_startLine);
    midp::releaseRef(m_ribbon);
    midp::releaseRef(m_transform);
    midp::releaseRef(m_camera);
    midp::releaseRef(m_world);
}

void MiniMap::create(NonUniformSpline* spline, bool openTrack, bool startLine, int startDistance,
                     int finishDistance, const midp::array<TrackObject*>& objects) {
    createRibbon(spline, openTrack);
    if (startLine) {
        midp::assignRef(m_startLine, createLineQuad(spline, startDistance));
        m_world->addChild(m_startLine);
    }
    if (openTrack) {
        midp::assignRef(m_finishLine, createLineQuad(spline, finishDistance));
        m_world->addChild(m_finishLine);
    }
    createMarkers(objects);
}

void MiniMap::createRibbon(NonUniformSpline* spline, bool openTrack) {
    const int nodes = spline->getNodeCount();
    // A refused track leaves fewer than two nodes: nothing to trace (and a closed chain of one
    // node would be a ribbon from the node to itself).
    if (nodes < 2) return;
    const int vertexCount = RIBBON_PROFILE_VERTICES * nodes;

    midp::array<short> positions(3 * vertexCount);
    midp::array<signed char> colours(4 * vertexCount);
    for (int node = 0; node < nodes; ++node) {
        evaluateUnit(spline, spline->getDistanceAtNode(node));
        const int* p = &scratchPosition()[0];
        const int* t = &scratchTangent()[0];
        for (int j = 0; j < RIBBON_PROFILE_VERTICES; ++j) {
            const int v = RIBBON_PROFILE_VERTICES * node + j;
            const int lateral = RIBBON_LATERALS[j];
            positions[3 * v] = mapUnits(p[0] + MathExt::Fmul(t[2], lateral));
            positions[3 * v + 1] = mapUnits(p[2] - MathExt::Fmul(t[0], lateral));
            positions[3 * v + 2] = 0;
            const unsigned argb = RIBBON_COLOURS[j];
            colours[4 * v] = static_cast<signed char>(argb >> 16);
            colours[4 * v + 1] = static_cast<signed char>(argb >> 8);
            colours[4 * v + 2] = static_cast<signed char>(argb);
            colours[4 * v + 3] = static_cast<signed char>(argb >> 24);
        }
    }

    midp::array<int> indices = ribbonStrip(nodes, openTrack);
    midp::array<int> lengths(1);
    lengths[0] = indices.length;

    auto* positionArray = new m3g::VertexArray(vertexCount, 3, m3g::VertexArray::SHORT);
    positionArray->set(0, vertexCount, positions);
    auto* colourArray = new m3g::VertexArray(vertexCount, 4, m3g::VertexArray::BYTE);
    colourArray->set(0, vertexCount, colours);
    auto* buffer = new m3g::VertexBuffer();
    buffer->setPositions(positionArray, 1.0f, nullptr);
    buffer->setColors(colourArray);
    midp::assignRef(m_ribbon, new m3g::Mesh(buffer, new m3g::TriangleStripArray(indices, lengths),
                                            appearance(m3g::CompositingMode::ALPHA, RIBBON_LAYER)));
    m_ribbon->commit();
    m_world->addChild(m_ribbon);
}

midp::array<int> MiniMap::ribbonStrip(int nodes, bool openTrack) {
    if (nodes < 2) return {};
    const int segments = openTrack ? nodes - 1 : nodes;
    // The joins (the last index before, then the next segment's first twice and its second) make
    // degenerate triangles only and keep every segment's winding the same.
    midp::array<int> indices(16 * segments - 4);
    int at = 0;
    for (int s = 0; s < segments; ++s) {
        const int ahead = RIBBON_PROFILE_VERTICES * ((s + 1) % nodes);
        const int behind = RIBBON_PROFILE_VERTICES * s;
        if (s > 0) {
            indices[at] = indices[at - 1];
            indices[at + 1] = ahead;
            indices[at + 2] = ahead;
            indices[at + 3] = behind;
            at += 4;
        }
        for (int j = 0; j < RIBBON_PROFILE_VERTICES; ++j) {
            indices[at++] = ahead + j;
            indices[at++] = behind + j;
        }
    }
    return indices;
}

m3g::Mesh* MiniMap::createLineQuad(NonUniformSpline* spline, int distance) {
    evaluateUnit(spline, distance);
    const int* p = &scratchPosition()[0];
    const int* t = &scratchTangent()[0];
    // Half a world unit along the road, three across it.
    const int half = ONE / 2;
    const int three = 3 * ONE;
    const short a = mapUnits(MathExt::Fmul(t[2], three) + MathExt::Fmul(t[0], half));
    const short b = mapUnits(MathExt::Fmul(-t[0], three) + MathExt::Fmul(t[2], half));
    const short c = mapUnits(MathExt::Fmul(t[0], -half) + MathExt::Fmul(t[2], -three));
    const short d = mapUnits(MathExt::Fmul(-t[0], -three) + MathExt::Fmul(t[2], -half));
    const short corners[12] = {a, b, LINE_DEPTH, c, b, LINE_DEPTH, a, d, LINE_DEPTH, c, d, LINE_DEPTH};

    auto* positionArray = new m3g::VertexArray(4, 3, m3g::VertexArray::SHORT);
    positionArray->set(0, 4, corners);
    auto* buffer = new m3g::VertexBuffer();
    buffer->setPositions(positionArray, 1.0f, nullptr);
    buffer->setDefaultColor(static_cast<int>(0xFFFFFFFFu));
    auto* quad =
        new m3g::Mesh(buffer, implicitStrip(4), appearance(m3g::CompositingMode::REPLACE, LINE_LAYER));
    quad->setTranslationx(p[0] << 6, p[2] << 6, 0);
    quad->commit();
    return quad;
}

void MiniMap::createMarkers(const midp::array<TrackObject*>& objects) {
    auto* positionArray = new m3g::VertexArray(4, 3, m3g::VertexArray::SHORT);
    positionArray->set(0, 4, MARKER_SHAPE);
    auto* shape = new m3g::VertexBuffer();
    midp::INCREF(shape);
    shape->setPositions(positionArray, 1.0f, nullptr);
    auto* strip = implicitStrip(4);
    midp::INCREF(strip);
    m3g::Appearance* shared = appearance(m3g::CompositingMode::REPLACE, 0);
    midp::INCREF(shared);
    for (int i = 0; i < objects.length; ++i) {
        MiniMapNode* node = objects[i] ? objects[i]->getMiniMapNode() : nullptr;
        if (!node) continue;
        // Each marker on a copy of the vertex buffer, so each has its own default colour, and on
        // a copy of the appearance, so each has its own draw layer (the player's is above).
        auto* marker = new m3g::Mesh(static_cast<m3g::VertexBuffer*>(shape->duplicate()), strip,
                                     static_cast<m3g::Appearance*>(shared->duplicate()));
        marker->commit();
        node->setMesh(marker);
        m_world->addChild(marker);
    }
    midp::DECREF(shared);
    midp::DECREF(strip);
    midp::DECREF(shape);
}

void MiniMap::render(midp::Graphics* g, int scale, int x, int z, int yaw, int viewX, int viewY, int viewW,
                     int viewH) {
    // Centred on (x, z) and turned with yaw; mirrored in x. At zoom 1.0 the view is 960 map units
    // high.
    const int k = MathExt::Fmul(VIEW_HEIGHT_F, scale);
    m_transform->setIdentity();
    m_transform->postTranslatex(x << 6, z << 6, -ONE / 2);
    m_transform->postRotatex(-yaw, 0, 0, ONE);
    m_transform->postScalex(-k, k, k);
    m_camera->setTransform(m_transform);

    // Markers scale with the view so they keep their size on screen.
    const int children = m_world->getChildCount();
    for (int i = 0; i < children; ++i) {
        m3g::Node* child = m_world->getChild(i);
        if (child == m_ribbon || child == m_startLine || child == m_finishLine || child == m_camera) continue;
        child->setScalex(scale, scale, scale);
    }

    m3g::Graphics3D* g3d = framework::engineGraphics3D();
    const int oldX = g3d->getViewportX();
    const int oldY = g3d->getViewportY();
    const int oldW = g3d->getViewportWidth();
    const int oldH = g3d->getViewportHeight();
    g3d->bindTarget(g);
    g3d->setViewport(viewX, viewY, viewW, viewH);
    g3d->render(m_world);
    g3d->releaseTarget();
    g3d->setViewport(oldX, oldY, oldW, oldH);
}
