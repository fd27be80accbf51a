// A road object's marker on the mini map.
#include "track/MiniMapNode.h"

#include "m3g/Mesh.h"
#include "m3g/VertexBuffer.h"
#include "runtime/lang/ReferenceCounted.h"

// Passes a marker's place, turn, colour and visibility on to one counted mesh reference, which the
// destructor gives back.
MiniMapNode::~MiniMapNode() {
    midp::releaseRef(m_mesh);
}

void MiniMapNode::setMesh(m3g::Mesh* mesh) {
    midp::assignRef(m_mesh, mesh);
}

void MiniMapNode::setTranslationx(int x, int z) {
    // World z becomes the mesh's second coordinate, and 1.0 (65536) becomes 64.0 there.
    if (m_mesh) m_mesh->setTranslationx(x << 6, z << 6, 0);
}

void MiniMapNode::setOrientationx(int angle) {
    if (m_mesh) m_mesh->setOrientationx(-angle, 0, 0, 0x10000);
}

void MiniMapNode::setColor(int argb) {
    if (m_mesh) m_mesh->getVertexBuffer()->setDefaultColor(argb);
}

void MiniMapNode::setRenderingEnable(bool enable) {
    if (m_mesh) m_mesh->setRenderingEnable(enable);
}
