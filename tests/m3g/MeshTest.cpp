/*
 * Checks how a mesh holds its vertex buffer, index buffers and appearances, before and after
 * commit(). Reference counts are the main evidence: quadBuffer() and counted() give the test one
 * reference of its own, and the mesh adds one for what it is given, so 2 means both hold the
 * object and 1 means a single holder is left. commit() replaces the vertex buffer by a packed one
 * and strip arrays by lists, and from then on the setters for these parts do nothing. Each test
 * gives back its own references with DECREF.
 */
#include <gtest/gtest.h>

#include "m3g/Appearance.h"
#include "m3g/Group.h"
#include "m3g/IndexBuffer.h"
#include "m3g/Mesh.h"
#include "m3g/SkinnedMesh.h"
#include "m3g/VertexBuffer.h"
#include "runtime/lang/String.h"

namespace {

using namespace m3g;

// Builds the runtime's array from a braced list, which keeps the index and strip data in the tests
// on one line.
midp::array<int> arrayOf(std::initializer_list<int> values) {
    midp::array<int> result(static_cast<int>(values.size()));
    int i = 0;
    for (int v : values) result[i++] = v;
    return result;
}

// A counted quad buffer: four SHORT positions and BYTE colours.
VertexBuffer* quadBuffer() {
    // The two arrays are not counted here, so the buffer is their sole holder and they go with it.
    // The colours keep the contents they were created with, as no test reads them.
    auto* buffer = new VertexBuffer();
    auto* positions = new VertexArray(4, 3, VertexArray::SHORT);
    const short xyz[] = {0, 0, 0, 1, 0, 0, 0, 1, 0, 1, 1, 0};
    positions->set(0, 4, xyz);
    auto* colors = new VertexArray(4, 4, VertexArray::BYTE);
    buffer->setPositions(positions, 1.0f, nullptr);
    buffer->setColors(colors);
    // This reference belongs to the caller, who has to drop it with DECREF.
    buffer->_incRef();
    return buffer;
}

// Takes a reference for the test and passes the pointer through. A new object starts at 0, so the
// count is 1 afterwards and 2 once a mesh holds the object too.
template <class T>
T* counted(T* object) {
    object->_incRef();
    return object;
}

TEST(Mesh, CommitPacksTheBufferAndListsTheStrips) {
    VertexBuffer* buffer = quadBuffer();
    // Held separately so that the array outlives the buffer and its count can still be read after
    // the buffer is gone.
    VertexArray* oldPositions = counted(buffer->getPositions(nullptr));
    auto* strips = counted(new TriangleStripArray(0, arrayOf({4})));
    auto* appearance = counted(new Appearance());
    Mesh mesh(buffer, strips, appearance);
    EXPECT_EQ(buffer->getRefCount(), 2);
    EXPECT_EQ(strips->getRefCount(), 2);
    EXPECT_TRUE(mesh.verifyMutable());

    mesh.commit();
    EXPECT_FALSE(mesh.verifyMutable());
    VertexBuffer* packed = mesh.getVertexBuffer();
    ASSERT_NE(packed, nullptr);
    // The mesh now has a buffer of its own, held by nobody else, and cannot be changed through the
    // one it was given.
    EXPECT_NE(packed, buffer);
    EXPECT_FALSE(packed->verifyMutable());
    EXPECT_EQ(packed->getRefCount(), 1);
    EXPECT_EQ(packed->getPositions(nullptr)->external, 1);
    EXPECT_EQ(packed->colors->external, 1);
    short corner[3];
    // Reads one vertex starting at vertex 3, the corner (1, 1, 0), to show that packing kept the
    // positions.
    packed->getPositions(nullptr)->get(3, 1, corner);
    EXPECT_EQ(corner[0], 1);
    EXPECT_EQ(corner[1], 1);

    IndexBuffer* list = mesh.getIndexBuffer(0);
    ASSERT_NE(list, nullptr);
    EXPECT_NE(list, strips);
    EXPECT_EQ(list->getM3GUniqueClassID(), 27);
    // One strip of 4 vertices makes 4 - 2 = 2 triangles.
    EXPECT_EQ(list->primitiveCount, 2);
    EXPECT_EQ(list->getRefCount(), 1);
    EXPECT_EQ(mesh.getAppearance(0), appearance);

    // The old buffer, its arrays and the strip array are held by nothing else now.
    EXPECT_EQ(buffer->getRefCount(), 1);
    EXPECT_TRUE(buffer->verifyMutable()) << "the shared buffer itself is not committed";
    EXPECT_EQ(strips->getRefCount(), 1);
    midp::DECREF(buffer);
    // The count was 2, the buffer's reference and the test's. Deleting the buffer took one away,
    // and the packed copy holds none.
    EXPECT_EQ(oldPositions->getRefCount(), 1);
    midp::DECREF(oldPositions);
    midp::DECREF(strips);

    // A second commit changes nothing.
    mesh.commit();
    // Same pointers as before: the second call does not pack again or build another list.
    EXPECT_EQ(mesh.getVertexBuffer(), packed);
    EXPECT_EQ(mesh.getIndexBuffer(0), list);
    midp::DECREF(appearance);
}

TEST(Mesh, SettersAreIgnoredAfterCommit) {
    VertexBuffer* buffer = quadBuffer();
    auto* appearance = counted(new Appearance());
    auto* other = counted(new Appearance());
    // The quad as two explicit triangles, (0, 1, 2) and (2, 1, 3), so commit() has no strips to
    // convert.
    auto* plain = counted(new IndexBuffer(IndexBuffer::TRIANGLES, 2, arrayOf({0, 1, 2, 2, 1, 3})));
    Mesh mesh(buffer, plain, appearance);
    mesh.commit();
    EXPECT_EQ(mesh.getIndexBuffer(0), plain) << "a plain index buffer stays";

    VertexBuffer* packed = mesh.getVertexBuffer();
    mesh.setAppearance(0, other);
    mesh.setSubmeshCount(3);
    mesh.setIndexBuffer(0, nullptr);
    mesh.setVertexBuffer(buffer);
    EXPECT_EQ(mesh.getAppearance(0), appearance);
    EXPECT_EQ(mesh.getSubmeshCount(), 1);
    EXPECT_EQ(mesh.getIndexBuffer(0), plain);
    EXPECT_EQ(mesh.getVertexBuffer(), packed);
    // The ignored setAppearance() took no reference either.
    EXPECT_EQ(other->getRefCount(), 1);
    // What stays changeable: the default colour, the components, the node's properties.
    packed->setDefaultColor(0x80FFFFFF);
    EXPECT_EQ(packed->defaultColor, static_cast<int>(0x80FFFFFF));
    mesh.setAlphaFactor(0.5f);
    // The x form is 16.16 fixed point: 0.5 * 65536 = 32768.
    EXPECT_EQ(mesh.getAlphaFactorx(), 32768);

    // The duplicate of a committed mesh is committed and shares the packed buffer.
    Object3D* copy = mesh.duplicate();
    auto* duplicate = m3g_cast<Mesh>(copy);
    ASSERT_NE(duplicate, nullptr);
    EXPECT_FALSE(duplicate->verifyMutable());
    EXPECT_EQ(duplicate->getVertexBuffer(), packed);
    EXPECT_EQ(duplicate->getAppearance(0), appearance);
    EXPECT_EQ(duplicate->getIndexBuffer(0), plain);
    // The duplicate was never counted, so it is deleted directly, which also drops its references
    // to the shared parts.
    delete copy;

    midp::DECREF(buffer);
    midp::DECREF(appearance);
    midp::DECREF(other);
    midp::DECREF(plain);
}

TEST(Mesh, MeshesSharingABufferEachGetTheirOwnBlock) {
    VertexBuffer* shared = quadBuffer();
    VertexArray* sharedPositions = shared->getPositions(nullptr);
    Mesh first(shared, nullptr, nullptr);
    // Duplicated before any commit, so both meshes still point to the same changeable buffer.
    Object3D* copy = first.duplicate();
    auto* second = m3g_cast<Mesh>(copy);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->getVertexBuffer(), shared);
    first.commit();
    second->commit();
    EXPECT_NE(first.getVertexBuffer(), second->getVertexBuffer());
    // Each commit packs into a block of its own, so one mesh can go away without touching the
    // other's data.
    EXPECT_NE(first.getVertexBuffer()->getCommittedBlock(), second->getVertexBuffer()->getCommittedBlock());
    EXPECT_TRUE(shared->verifyMutable());
    // The source buffer keeps its own array, which is why the second commit can still pack from
    // it.
    EXPECT_EQ(shared->getPositions(nullptr), sharedPositions);
    EXPECT_EQ(second->getIndexBuffer(0), nullptr) << "an empty submesh stays empty";
    delete copy;
    midp::DECREF(shared);
}

TEST(Mesh, CommitWithoutBuffers) {
    Mesh empty;
    empty.commit();
    EXPECT_FALSE(empty.verifyMutable());
    EXPECT_EQ(empty.getVertexBuffer(), nullptr);
    EXPECT_EQ(empty.getSubmeshCount(), 0);

    Mesh noIndices;
    // Two submeshes with slot 0 left empty: commit() must step over the gap and keep the other one
    // in slot 1.
    noIndices.setSubmeshCount(2);
    // Not counted by the test, so the mesh has the sole reference and the pointer must not be used
    // after commit() replaces the array.
    auto* strips = new TriangleStripArray(0, arrayOf({3}));
    noIndices.setIndexBuffer(1, strips);
    noIndices.commit();
    EXPECT_EQ(noIndices.getIndexBuffer(0), nullptr);
    ASSERT_NE(noIndices.getIndexBuffer(1), nullptr);
    EXPECT_EQ(noIndices.getIndexBuffer(1)->getM3GUniqueClassID(), 27);
}

TEST(Mesh, SubmeshSlots) {
    VertexBuffer* buffer = quadBuffer();
    auto* ib = counted(new IndexBuffer());
    auto* appearance = counted(new Appearance());
    Mesh mesh(buffer, ib, appearance);
    EXPECT_EQ(mesh.getSubmeshCount(), 1);

    // Out of range: getters null, setters nothing.
    EXPECT_EQ(mesh.getAppearance(-1), nullptr);
    EXPECT_EQ(mesh.getAppearance(1), nullptr);
    EXPECT_FALSE(mesh.verifyIndex(1));
    mesh.setIndexBuffer(5, ib);
    // One reference for the test and one for slot 0; the refused call at index 5 added none.
    EXPECT_EQ(ib->getRefCount(), 2);

    // Setting what is already set keeps it alive.
    midp::DECREF(ib);
    // The mesh now has the last reference. A setter that released the old value before taking the
    // new one would delete the buffer it is about to store.
    mesh.setIndexBuffer(0, ib);
    mesh.setVertexBuffer(buffer);
    midp::DECREF(buffer);
    mesh.setVertexBuffer(buffer);
    EXPECT_EQ(ib->getRefCount(), 1);
    EXPECT_EQ(buffer->getRefCount(), 1);

    // A new count releases every submesh and leaves empty ones.
    mesh.setSubmeshCount(2);
    EXPECT_EQ(mesh.getSubmeshCount(), 2);
    EXPECT_EQ(mesh.getIndexBuffer(0), nullptr);
    EXPECT_EQ(mesh.getAppearance(1), nullptr);
    EXPECT_EQ(appearance->getRefCount(), 1);
    mesh.setSubmeshCount(25);
    EXPECT_EQ(mesh.getSubmeshCount(), 25);
    EXPECT_EQ(mesh.getAppearance(24), nullptr);
    // A negative count is treated as 0.
    mesh.setSubmeshCount(-3);
    EXPECT_EQ(mesh.getSubmeshCount(), 0);

    // The array constructor ignores appearances past the submesh count.
    midp::array<IndexBuffer*> buffers(1);
    buffers[0] = nullptr;
    midp::array<Appearance*> appearances(2);
    appearances[0] = appearance;
    appearances[1] = appearance;
    Mesh fromArrays(nullptr, buffers, appearances);
    EXPECT_EQ(fromArrays.getSubmeshCount(), 1);
    // The test's reference and one for submesh 0. Had the second entry been taken too, this would
    // be 3.
    EXPECT_EQ(appearance->getRefCount(), 2);
    midp::DECREF(appearance);
}

TEST(Mesh, ReferencesSearchAndCasts) {
    VertexBuffer* buffer = quadBuffer();
    auto* appearance = new Appearance();
    auto* ib0 = new IndexBuffer();
    auto* ib1 = new IndexBuffer();
    Mesh mesh;
    mesh.setVertexBuffer(buffer);
    // From here the mesh alone keeps the buffer alive, as it does the appearance and index
    // buffers, which were never counted by the test.
    midp::DECREF(buffer);
    mesh.setSubmeshCount(2);
    mesh.setIndexBuffer(0, ib0);
    mesh.setIndexBuffer(1, ib1);
    mesh.setAppearance(0, appearance);

    // With an array of no entries the call just reports how many are needed: one appearance, two
    // index buffers and the vertex buffer. The empty appearance slot 1 is not counted.
    midp::array<Object3D*> none;
    ASSERT_EQ(mesh.getReferences(none), 4);
    midp::array<Object3D*> references(4);
    mesh.getReferences(references);
    // References come out as appearances, index buffers, then the vertex buffer, which is not the
    // order find() searches in.
    EXPECT_EQ(references[0], appearance);
    EXPECT_EQ(references[1], ib0);
    EXPECT_EQ(references[2], ib1);
    EXPECT_EQ(references[3], buffer);

    // Search order: vertex buffer, appearances, then index buffers.
    buffer->userID = 5;
    ib0->userID = 5;
    appearance->userID = 6;
    ib1->userID = 6;
    // Both the vertex buffer and ib0 have ID 5, and the vertex buffer is met first. In the same
    // way the appearance wins over ib1 for ID 6.
    EXPECT_EQ(mesh.find(5), buffer);
    EXPECT_EQ(mesh.find(6), appearance);
    ib1->userID = 7;
    EXPECT_EQ(mesh.find(7), ib1);

    Object3D* asObject = &mesh;
    EXPECT_EQ(m3g_cast<Mesh>(asObject), &mesh);
    EXPECT_EQ(m3g_cast<SkinnedMesh>(asObject), nullptr);
    SkinnedMesh skinned;
    // A skinned mesh passes as a mesh, while the check above shows that a plain mesh does not pass
    // as a skinned one.
    EXPECT_EQ(m3g_cast<Mesh>(static_cast<Object3D*>(&skinned)), &skinned);
    Group group;
    EXPECT_EQ(m3g_cast<Mesh>(static_cast<Object3D*>(&group)), nullptr);

    midp::Class* descriptor = mesh.getClass();
    midp::String* name = descriptor->getName();
    EXPECT_STREQ(name->c_str(), "javax.microedition.m3g.Mesh");
    // The descriptor and the name both belong to the caller, and the name's characters are used
    // before it is deleted.
    delete name;
    delete descriptor;
}

}  // namespace
