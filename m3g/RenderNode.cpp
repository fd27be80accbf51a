/*
 * Turns a submesh of a mesh into a queue entry and defines the order in which entries are drawn.
 * The constructor copies the sort keys out of the appearance once, and the comparison then works
 * from cheap integers first and falls back to creation order of the shared objects. Entries that
 * use the same objects thus end up next to each other.
 */
#include "m3g/RenderNode.h"

#include "m3g/Appearance.h"
#include "m3g/Fog.h"
#include "m3g/IndexBuffer.h"
#include "m3g/Mesh.h"
#include "m3g/PolygonMode.h"
#include "m3g/Texture2D.h"
#include "m3g/VertexBuffer.h"

namespace m3g {

namespace {

// -1, 0 or 1 as a was created before, with or after b (null first). Creation order, unlike
// addresses, is the same in every run of the same scene.
int compareCreation(const Object3D* a, const Object3D* b) {
    // Also covers two nulls, so the next test has at most one null to place.
    if (a == b) return 0;
    if (!a || !b) return a ? 1 : -1;
    // Distinct objects need distinct serials: equal ones would give 1 both ways round, and neither
    // entry would sort before the other.
    return a->creationSerial() < b->creationSerial() ? -1 : 1;
}

}  // namespace

RenderNode::RenderNode(const Node* meshNode, int index, Transform* worldTransform) {
    const Mesh* mesh = m3g_cast<Mesh>(meshNode);
    if (!mesh) return;
    Appearance* submeshAppearance = mesh->getAppearance(index);
    IndexBuffer* submesh = mesh->getIndexBuffer(index);
    if (!submeshAppearance || !submesh) return;
    // Assigned only after both checks, so an entry with a node also has an appearance and an index
    // buffer.
    node = meshNode;
    transform = worldTransform;
    layer = submeshAppearance->layer;
    appearance = submeshAppearance;
    indexBuffer = submesh;
    vertexBuffer = mesh->getVertexBuffer();
    // Without a compositing mode the entry keeps the default REPLACE and sorts with the unblended
    // ones.
    if (const CompositingMode* mode = submeshAppearance->compositingMode) blending = mode->blending;
}

bool operator<(const RenderNode& a, const RenderNode& b) {
    if (a.layer != b.layer) return a.layer < b.layer;
    const bool aReplaces = a.blending == CompositingMode::REPLACE;
    const bool bReplaces = b.blending == CompositingMode::REPLACE;
    // Exactly one of the two replaces here, and that one goes first.
    if (aReplaces != bReplaces) return aReplaces;
    // Different appearances may share all five components; they then tie here and the buffers
    // decide.
    if (a.appearance != b.appearance) {
        const Appearance* x = a.appearance;
        const Appearance* y = b.appearance;
        const Object3D* keysA[] = {x ? x->getTexture(0) : nullptr, x ? x->getTexture(1) : nullptr,
                                   x ? x->getFog() : nullptr, x ? x->compositingMode : nullptr,
                                   x ? x->polygonMode : nullptr};
        const Object3D* keysB[] = {y ? y->getTexture(0) : nullptr, y ? y->getTexture(1) : nullptr,
                                   y ? y->getFog() : nullptr, y ? y->compositingMode : nullptr,
                                   y ? y->polygonMode : nullptr};
        for (int i = 0; i < 5; ++i) {
            // The first differing key decides. With equal layer and blending, an entry without
            // texture 0 precedes one that has it, whatever the later keys say.
            if (const int order = compareCreation(keysA[i], keysB[i])) return order < 0;
        }
    }
    if (a.vertexBuffer != b.vertexBuffer) return compareCreation(a.vertexBuffer, b.vertexBuffer) < 0;
    return compareCreation(a.indexBuffer, b.indexBuffer) < 0;
}

}  // namespace m3g
