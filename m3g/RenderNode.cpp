#include "m3g/RenderNode.h"

#include <cstdint>

#include "m3g/Appearance.h"
#include "m3g/Mesh.h"

namespace m3g {

namespace {

std::uintptr_t address(const void* object) {
    return reinterpret_cast<std::uintptr_t>(object);
}

// -1, 0 or 1 as a is below, at or above b in address order (null lowest).
int compareAddress(const void* a, const void* b) {
    return address(a) < address(b) ? -1 : address(a) > address(b) ? 1 : 0;
}

}  // namespace

RenderNode::RenderNode(const Node* meshNode, int index, Transform* worldTransform) {
    const Mesh* mesh = m3g_cast<Mesh>(meshNode);
    if (!mesh) return;
    Appearance* submeshAppearance = mesh->getAppearance(index);
    IndexBuffer* submesh = mesh->getIndexBuffer(index);
    if (!submeshAppearance || !submesh) return;
    node = meshNode;
    transform = worldTransform;
    layer = submeshAppearance->layer;
    appearance = submeshAppearance;
    indexBuffer = submesh;
    vertexBuffer = mesh->getVertexBuffer();
    if (const CompositingMode* mode = submeshAppearance->compositingMode) blending = mode->blending;
}

bool operator<(const RenderNode& a, const RenderNode& b) {
    if (a.layer != b.layer) return a.layer < b.layer;
    const bool aReplaces = a.blending == CompositingMode::REPLACE;
    const bool bReplaces = b.blending == CompositingMode::REPLACE;
    if (aReplaces != bReplaces) return aReplaces;
    if (a.appearance != b.appearance) {
        const Appearance* x = a.appearance;
        const Appearance* y = b.appearance;
        const void* keysA[] = {x ? x->getTexture(0) : nullptr, x ? x->getTexture(1) : nullptr,
                               x ? x->getFog() : nullptr, x ? x->compositingMode : nullptr,
                               x ? x->polygonMode : nullptr};
        const void* keysB[] = {y ? y->getTexture(0) : nullptr, y ? y->getTexture(1) : nullptr,
                               y ? y->getFog() : nullptr, y ? y->compositingMode : nullptr,
                               y ? y->polygonMode : nullptr};
        for (int i = 0; i < 5; ++i) {
            if (const int order = compareAddress(keysA[i], keysB[i])) return order < 0;
        }
    }
    if (a.vertexBuffer != b.vertexBuffer) return compareAddress(a.vertexBuffer, b.vertexBuffer) < 0;
    return compareAddress(a.indexBuffer, b.indexBuffer) < 0;
}

}  // namespace m3g
