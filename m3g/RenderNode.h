#pragma once

#include "m3g/CompositingMode.h"

namespace m3g {

class Appearance;
class IndexBuffer;
class Node;
class Transform;
class VertexBuffer;

// One queued submesh of a retained render: the mesh, its world transform (a pool transform of
// Graphics3D), the sort keys and what the draw needs. Copied by value; no pointer holds a
// reference, as an entry lives only within one render while the scene holds the objects.
struct RenderNode {
    const Node* node = nullptr;
    Transform* transform = nullptr;
    int layer = 0;
    int blending = CompositingMode::REPLACE;
    Appearance* appearance = nullptr;
    IndexBuffer* indexBuffer = nullptr;
    VertexBuffer* vertexBuffer = nullptr;

    RenderNode() = default;
    // Submesh index of the mesh node, when it has both an appearance and an index buffer;
    // otherwise an entry without node (which the queue does not take).
    RenderNode(const Node* node, int index, Transform* transform);

    // The draw order: layer; then unblended (REPLACE) before blended; then texture 0, texture 1,
    // fog, compositing mode, polygon mode, vertex buffer and index buffer, each by creation order.
    friend bool operator<(const RenderNode& a, const RenderNode& b);
};

}  // namespace m3g
