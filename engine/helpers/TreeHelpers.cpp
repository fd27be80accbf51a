/*
 * Applies textures, fog, colour, alpha and commits to the meshes of a node tree by way of
 * forEachMesh, so a null node or a tree without meshes changes nothing. The texture helpers work
 * through submesh 0's appearance, while fog goes over all submeshes. Appearances, textures and
 * vertex buffers are changed in place, so whatever else shares them sees the change. Detaching a
 * node from its parent is the one job done without a walk.
 */
#include "engine/helpers/MeshWalk.h"
#include "engine/loop/AppEngine.h"
#include "m3g/Appearance.h"
#include "m3g/CompositingMode.h"
#include "m3g/Fog.h"
#include "m3g/Texture2D.h"
#include "m3g/VertexArrayGL.h"
#include "m3g/VertexBuffer.h"

namespace {

// Byte normals (-127..127) as texture coordinates: scale 2/255 and bias 1/255 map them onto
// about -1..1.
constexpr float HEMISPHERE_SCALE = 0.007843138f;
constexpr float HEMISPHERE_BIAS[3] = {0.003921569f, 0.003921569f, 0.003921569f};

// An appearance without a compositing mode counts as not additive, so it does take fog.
bool isAdditive(const m3g::Appearance* appearance) {
    return appearance->compositingMode &&
           appearance->compositingMode->blending == m3g::CompositingMode::ALPHA_ADD;
}

// The texture on unit 0 of submesh 0's appearance, or null.
m3g::Texture2D* unitZeroTexture(const m3g::Mesh* mesh) {
    const m3g::Appearance* appearance = mesh->getAppearance(0);
    return appearance ? appearance->getTexture(0) : nullptr;
}

}  // namespace

// A null texture clears unit 0 where an appearance exists and creates none where it is missing.
void AppEngine::helperApplyTexture(m3g::Node* node, m3g::Texture2D* texture) {
    engine3d::forEachMesh(node, [texture](m3g::Mesh* mesh) {
        if (texture && !mesh->getAppearance(0)) {
            auto* fresh = new m3g::Appearance();
            fresh->_incRef();
            mesh->setAppearance(0, fresh);
            midp::DECREF(fresh);  // the mesh holds it; a committed mesh took none and it goes
        }
        // Asked for again, because the mesh may have just gained an appearance or refused it.
        if (m3g::Appearance* appearance = mesh->getAppearance(0)) appearance->setTexture(0, texture);
    });
}

void AppEngine::helperApplyTexture(m3g::Node* node, m3g::Image2D* image) {
    if (!image) {
        // The cast picks the texture overload; a bare nullptr would fit both.
        helperApplyTexture(node, static_cast<m3g::Texture2D*>(nullptr));
        return;
    }
    // One texture serves the whole tree, so a later shift or transform of it moves on all these
    // meshes together.
    auto* texture = new m3g::Texture2D(image);
    texture->_incRef();
    texture->setBlending(m3g::Texture2D::FUNC_MODULATE);
    texture->setFiltering(m3g::Texture2D::FILTER_NEAREST, m3g::Texture2D::FILTER_LINEAR);
    helperApplyTexture(node, texture);
    midp::DECREF(texture);  // the meshes keep it alive
}

m3g::Image2D* AppEngine::helperGetTexture(m3g::Node* node) {
    m3g::Image2D* found = nullptr;
    engine3d::forEachMesh(node, [&found](m3g::Mesh* mesh) {
        // The walk cannot stop early, so once an image is found the remaining meshes are passed
        // over.
        if (m3g::Texture2D* texture = found ? nullptr : unitZeroTexture(mesh)) found = texture->getImage();
    });
    return found;
}

void AppEngine::helperApplyHemisphereMappedTexture(m3g::Node* node, m3g::Texture2D* texture) {
    engine3d::forEachMesh(node, [texture](m3g::Mesh* mesh) {
        m3g::Appearance* appearance = mesh->getAppearance(0);
        if (!appearance) return;
        appearance->setTexture(1, texture);
        m3g::VertexBuffer* vertices = mesh->getVertexBuffer();
        // The scale and bias only suit byte normals; with other types unit 1 keeps the coordinates
        // it had.
        if (vertices && vertices->normals && vertices->normals->componentType == m3g::VertexArray::BYTE) {
            // For example, 127 becomes about 1.0 and -127 about -0.992.
            vertices->setTexCoords(1, vertices->normals, HEMISPHERE_SCALE, HEMISPHERE_BIAS);
        }
    });
}

void AppEngine::helperTransformHemisphereMap(m3g::Texture2D* texture, m3g::Transform* rotation) {
    if (!texture || !rotation) return;
    // Works on a copy, so the caller's rotation stays unchanged.
    m3g::Transform map(rotation);
    // Halving takes -1..1 to -0.5..0.5, and the later shift of one half makes it 0..1. With no
    // rotation, the normal (0, 0, 1) lands at s 0.5, t 1.0.
    map.postScale(0.5f, 0.5f, 0.5f);
    float* m = map.matrix;
    // The third row's rotation moves into the second, the third row empties, and both
    // coordinates are shifted by one half: s from the normal's x, t from its z.
    m[4] = m[8];
    m[5] = m[9];
    m[6] = m[10];
    // Must come after the copy above, which still reads this row.
    m[8] = m[9] = m[10] = m[11] = 0.0f;
    m[3] = 0.5f;
    m[7] = 0.5f;
    texture->setTransform(&map);
}

void AppEngine::helperAdjustTextureCoords(m3g::Node* node, float offset) {
    engine3d::forEachMesh(node, [offset](m3g::Mesh* mesh) {
        // Sets the shift rather than adding to it, so a texture shared by several meshes is not
        // moved twice.
        if (m3g::Texture2D* texture = unitZeroTexture(mesh)) texture->setTranslation(0.0f, offset, 0.0f);
    });
}

// A null fog is passed on too, which takes the fog off.
void AppEngine::helperApplyFog(m3g::Node* node, m3g::Fog* fog) {
    engine3d::forEachMesh(node, [fog](m3g::Mesh* mesh) {
        for (int i = 0; i < mesh->getSubmeshCount(); ++i) {
            m3g::Appearance* appearance = mesh->getAppearance(i);
            // Additive parts (glows, lights) stay unfogged.
            if (appearance && !isAdditive(appearance)) appearance->setFog(fog);
        }
    });
}

void AppEngine::helperApplyAlphax(m3g::Node* node, int alpha) {
    engine3d::forEachMesh(node, [alpha](m3g::Mesh* mesh) { mesh->setAlphaFactorx(alpha); });
}

void AppEngine::helperApplyColor(m3g::Node* node, int argb) {
    engine3d::forEachMesh(node, [argb](m3g::Mesh* mesh) {
        // The default colour shows only where the vertex buffer has no colour array of its own.
        if (m3g::VertexBuffer* vertices = mesh->getVertexBuffer()) vertices->setDefaultColor(argb);
    });
}

// Give meshes their missing appearances first, since a committed mesh accepts no new one.
void AppEngine::helperCommitMesh(m3g::Node* node) {
    engine3d::forEachMesh(node, [](m3g::Mesh* mesh) { mesh->commit(); });
}

void AppEngine::helperPrepareMesh(m3g::Node* node) {
    engine3d::forEachMesh(node, [](m3g::Mesh* mesh) { m3g::prepareGLVertexBuffer(mesh->getVertexBuffer()); });
}

// Returns the node it was given, null included; a node whose parent is not a group stays attached.
m3g::Node* AppEngine::helperOrphan(m3g::Node* node) {
    if (node && node->getParent()) {
        if (auto* parent = m3g::m3g_cast<m3g::Group>(node->getParent())) {
            // Held across the removal, which releases the parent's reference.
            node->_incRef();
            parent->removeChild(node);
            node->_decRef();
        }
    }
    return node;
}
