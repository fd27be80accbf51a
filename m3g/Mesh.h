#pragma once

#include "m3g/Appearance.h"
#include "m3g/IndexBuffer.h"
#include "m3g/Node.h"
#include "runtime/util/VectorSE.h"

namespace m3g {

class VertexBuffer;

MIDP_DECLARE_CLASS_DESCRIPTOR(Mesh);

// The node that draws geometry: one vertex buffer shared by its submeshes, and per submesh an
// index buffer and an appearance (each counted, null allowed).
//
// Mutable until commit, which gives the mesh its own packed copy of the vertex buffer and triangle
// lists in place of triangle strips; afterwards setVertexBuffer, setSubmeshCount, setIndexBuffer
// and setAppearance do nothing.
class Mesh : public Node {
public:
    // No vertex buffer, no submeshes, mutable.
    Mesh();
    // One submesh.
    Mesh(VertexBuffer* vertices, IndexBuffer* submesh, Appearance* appearance);
    // One submesh per index buffer; appearances past the submesh count are ignored.
    Mesh(VertexBuffer* vertices, midp::array<IndexBuffer*>& submeshes, midp::array<Appearance*>& appearances);
    ~Mesh() override;

    static bool isClassID(int id) { return id == ClassID::MESH || id == ClassID::SKINNED_MESH; }
    midp::Class* getClass() override;
    // Node's, then the submesh count, the same vertex buffer, appearances and index buffers
    // (shared), then the mutability: the copy of a committed mesh is committed.
    void duplicateTo(Object3D* target) override;
    // Tracks, the vertex buffer, the appearances, then the index buffers; the first match wins.
    void findReference(Object3DFinder& finder) const override;
    // Tracks, then per submesh its appearance and index buffer, then the vertex buffer (each when
    // set).
    int getReferences(midp::array<Object3D*>& references) const override;
    int getM3GUniqueClassID() const override { return ClassID::MESH; }

    // After commit, the packed copy.
    VertexBuffer* getVertexBuffer() const { return vertexBuffer; }
    int getSubmeshCount() const;
    // Null when verifyIndex fails.
    IndexBuffer* getIndexBuffer(int index) const;
    Appearance* getAppearance(int index) const;
    bool verifyIndex(int index) const { return index >= 0 && index < getSubmeshCount(); }
    bool verifyMutable() const { return isMutable; }

    // Each ignored once committed; the index setters also for an index outside the submeshes.
    void setVertexBuffer(VertexBuffer* vertices);
    // Releases every submesh and leaves count empty ones (none for 0 or less).
    void setSubmeshCount(int count);
    void setIndexBuffer(int index, IndexBuffer* submesh);
    void setAppearance(int index, Appearance* appearance);

    // Once: a duplicate of the vertex buffer, committed into its own block, replaces the buffer,
    // and every index buffer is replaced by its commitDuplicate (a triangle strip array by a
    // triangle list). A mesh without a vertex buffer keeps none, and empty submeshes stay empty.
    void commit();

private:
    VertexBuffer* vertexBuffer = nullptr;
    midp::VectorSE<IndexBuffer> indexBuffers{10, 10};
    midp::VectorSE<Appearance> appearances{10, 10};
    bool isMutable = true;
};

}  // namespace m3g
