/*
 * Holds a mesh's vertex buffer and its submeshes, kept as two parallel vectors of the same length,
 * one of index buffers and one of appearances. The constructors, duplicateTo and commit all write
 * through the four setters, which do nothing once isMutable is false. So the submesh count has to
 * be set before any index is filled, and the flag may drop only after the last write.
 */
#include "m3g/Mesh.h"

#include "m3g/Appearance.h"
#include "m3g/IndexBuffer.h"
#include "m3g/VertexBuffer.h"
#include "runtime/lang/String.h"

namespace m3g {

namespace {

// Releases every element and leaves count null entries.
template <class T>
void resetSlots(midp::VectorSE<T>& slots, int count) {
    // Entries are cleared one by one so that each gives up its reference while count still covers
    // it. Setting count directly afterwards exposes slots without adding elements, which relies on
    // the storage past count being null.
    for (int i = slots.size() - 1; i >= 0; --i) slots.setElementAt(nullptr, i);
    slots.count = 0;
    if (count <= 0) return;
    slots.ensureCapacity(count);
    slots.count = count;
}

}  // namespace

MIDP_DEFINE_CLASS_DESCRIPTOR(Mesh, "javax.microedition.m3g.Mesh", new Mesh())

Mesh::Mesh() = default;

Mesh::Mesh(VertexBuffer* vertices, IndexBuffer* submesh, Appearance* appearance) {
    setVertexBuffer(vertices);
    setSubmeshCount(1);
    setIndexBuffer(0, submesh);
    setAppearance(0, appearance);
}

Mesh::Mesh(VertexBuffer* vertices, midp::array<IndexBuffer*>& submeshes,
           midp::array<Appearance*>& appearanceList) {
    setVertexBuffer(vertices);
    setSubmeshCount(submeshes.length);
    for (int i = 0; i < submeshes.length; ++i) setIndexBuffer(i, submeshes[i]);
    // A shorter list leaves the remaining appearances null: with 3 submeshes and 1 appearance,
    // submeshes 1 and 2 have none.
    for (int i = 0; i < appearanceList.length; ++i) setAppearance(i, appearanceList[i]);
}

Mesh::~Mesh() {
    midp::releaseRef(vertexBuffer);
    // The vectors release the index buffers and appearances.
}

midp::Class* Mesh::getClass() {
    return new MeshClass();
}

void Mesh::duplicateTo(Object3D* target) {
    Node::duplicateTo(target);
    if (!target) return;
    auto* copy = static_cast<Mesh*>(target);
    const int count = getSubmeshCount();
    copy->setSubmeshCount(count);
    if (vertexBuffer) copy->setVertexBuffer(vertexBuffer);
    for (int i = 0; i < count; ++i) {
        copy->setAppearance(i, getAppearance(i));
        copy->setIndexBuffer(i, getIndexBuffer(i));
    }
    // Copied last: if the flag of a committed mesh were set earlier, the setters above would leave
    // the copy empty.
    copy->isMutable = isMutable;
}

void Mesh::findReference(Object3DFinder& finder) const {
    Node::findReference(finder);
    searchReference(finder, vertexBuffer);
    const int count = getSubmeshCount();
    for (int i = 0; i < count; ++i) searchReference(finder, getAppearance(i));
    for (int i = 0; i < count; ++i) searchReference(finder, getIndexBuffer(i));
}

// With no tracks, 2 full submeshes and a vertex buffer, the result is 2 * 2 + 1 = 5. Counting and
// filling take the same path, because animate sizes its array by a first counting pass.
int Mesh::getReferences(midp::array<Object3D*>& references) const {
    int index = Node::getReferences(references);
    const int count = getSubmeshCount();
    for (int i = 0; i < count; ++i) {
        index = appendReference(references, index, getAppearance(i));
        index = appendReference(references, index, getIndexBuffer(i));
    }
    return appendReference(references, index, vertexBuffer);
}

int Mesh::getSubmeshCount() const {
    return indexBuffers.size();
}

IndexBuffer* Mesh::getIndexBuffer(int index) const {
    return verifyIndex(index) ? indexBuffers.elementAt(index) : nullptr;
}

Appearance* Mesh::getAppearance(int index) const {
    return verifyIndex(index) ? appearances.elementAt(index) : nullptr;
}

void Mesh::setVertexBuffer(VertexBuffer* vertices) {
    if (!isMutable) return;
    midp::assignRef(vertexBuffer, vertices);
}

void Mesh::setSubmeshCount(int count) {
    if (!isMutable) return;
    resetSlots(indexBuffers, count);
    resetSlots(appearances, count);
}

void Mesh::setIndexBuffer(int index, IndexBuffer* submesh) {
    if (!isMutable || !verifyIndex(index)) return;
    indexBuffers.setElementAt(submesh, index);
}

void Mesh::setAppearance(int index, Appearance* appearance) {
    if (!isMutable || !verifyIndex(index)) return;
    appearances.setElementAt(appearance, index);
}

void Mesh::commit() {
    if (!isMutable) return;
    if (vertexBuffer) {
        // The copy shares the arrays until its commit packs them into its own block.
        auto* packed = static_cast<VertexBuffer*>(vertexBuffer->duplicate());
        packed->commit();
        // The duplicate has reference count 0 until this call, which makes the mesh its holder and
        // drops the mesh's reference to the original.
        setVertexBuffer(packed);
    }
    const int count = getSubmeshCount();
    for (int i = 0; i < count; ++i) {
        if (IndexBuffer* submesh = getIndexBuffer(i)) setIndexBuffer(i, submesh->commitDuplicate());
    }
    isMutable = false;
}

}  // namespace m3g
