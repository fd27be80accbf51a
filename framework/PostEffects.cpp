// The full-screen effect quad.
#include "framework/PostEffects.h"

#include "m3g/Appearance.h"
#include "m3g/Background.h"
#include "m3g/Camera.h"
#include "m3g/CompositingMode.h"
#include "m3g/Graphics3D.h"
#include "m3g/IndexBuffer.h"
#include "m3g/Mesh.h"
#include "m3g/VertexArray.h"
#include "m3g/VertexBuffer.h"
#include "m3g/World.h"
#include "runtime/lcdui/Graphics.h"

// Builds a tiny scene once and redraws it on demand: a four-corner strip, a parallel camera and a
// background that clears nothing, all hung under one world. The owner sets blending and colour,
// then apply renders the world onto the given graphics. Depth test and depth write are off, so the
// quad covers whatever was drawn before and leaves the depth buffer alone.
PostEffects::PostEffects() {
    auto* positions = new m3g::VertexArray(4, 3, m3g::VertexArray::SHORT);
    const short corners[12] = {-1, -1, 0, 1, -1, 0, -1, 1, 0, 1, 1, 0};
    positions->set(0, 4, corners);
    m_vertexBuffer = new m3g::VertexBuffer();
    m_vertexBuffer->setPositions(positions, 1.0f, nullptr);
    midp::array<int> strips(1);
    strips[0] = 4;
    auto* strip = new m3g::TriangleStripArray(0, strips);
    m_compositingMode = new m3g::CompositingMode();
    m_compositingMode->setAlphaThresholdx(0);
    m_compositingMode->setDepthTestEnable(false);
    m_compositingMode->setDepthWriteEnable(false);
    auto* appearance = new m3g::Appearance();
    appearance->setCompositingMode(m_compositingMode);
    auto* mesh = new m3g::Mesh(m_vertexBuffer, strip, appearance);

    // A 1 x 1 view at the origin: the 2 x 2 quad overfills the viewport whatever its aspect.
    auto* camera = new m3g::Camera();
    camera->setParallel(1.0f, 1.0f, -1.0f, 1.0f);
    auto* background = new m3g::Background();
    background->setColorClearEnable(false);
    background->setDepthClearEnable(false);

    m_world = new m3g::World();
    m_world->_incRef();
    m_world->addChild(mesh);
    m_world->addChild(camera);
    m_world->setActiveCamera(camera);
    m_world->setBackground(background);
}

PostEffects::~PostEffects() {
    midp::releaseRef(m_world);
}

// The vertex buffer has no colour array, so this one default colour applies to all four corners.
void PostEffects::setColor(int argb) {
    m_vertexBuffer->setDefaultColor(argb);
}

// The target stays bound from bindTarget to releaseTarget, so the render must stay between the
// two.
void PostEffects::apply(midp::Graphics* g) {
    m3g::Graphics3D* g3d = m3g::Graphics3D::getInstance();
    g3d->bindTarget(g);
    g3d->render(m_world);
    g3d->releaseTarget();
}
