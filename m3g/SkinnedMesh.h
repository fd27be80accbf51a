#pragma once

#include <vector>

#include "m3g/Mesh.h"
#include "m3g/Transform.h"
#include "runtime/util/HashtableSE.h"

namespace m3g {

class Group;
class VertexArray;

MIDP_DECLARE_CLASS_DESCRIPTOR(SkinnedMesh);

// A mesh whose vertices follow a skeleton: a group that the mesh owns as its child, whose nodes
// serve as bones. Per bone the mesh keeps one integer weight per vertex and the bone's at-rest
// transform (mesh to bone, taken when the bone was added), and derives the inputs of skinned
// drawing: per vertex the four most strongly weighted bones with normalised weights, and per bone
// the matrix that carries a vertex from its at-rest place to the bone's current place.
//
// Vertex ranges are clipped to the weight arrays (one weight per vertex of the vertex buffer at
// the bone's first weight); weights saturate at the int range.
class SkinnedMesh : public Mesh {
public:
    // Mesh's defaults, legacy, no skeleton.
    SkinnedMesh();
    SkinnedMesh(VertexBuffer* vertices, IndexBuffer* submesh, Appearance* appearance, Group* skeleton);
    SkinnedMesh(VertexBuffer* vertices, midp::array<IndexBuffer*>& submeshes,
                midp::array<Appearance*>& appearances, Group* skeleton);
    // Releases the skeleton (clearing its parent), the bones, the tables and the derived arrays.
    ~SkinnedMesh() override;

    static bool isClassID(int id) { return id == ClassID::SKINNED_MESH; }
    midp::Class* getClass() override;
    // Mesh's, then a duplicate of the skeleton, with the weights moved onto the corresponding
    // nodes of the copy (duplicateToAddWeight).
    void duplicateTo(Object3D* target) override;
    // Mesh's search, then the skeleton.
    void findReference(Object3DFinder& finder) const override;
    // Mesh's references, then the skeleton.
    int getReferences(midp::array<Object3D*>& references) const override;
    int getM3GUniqueClassID() const override { return ClassID::SKINNED_MESH; }
    // Adds to copy, for every vertex on which node has a nonzero weight, that weight on nodeCopy;
    // then the same for the children of a group, child i onto nodeCopy's child i.
    virtual void duplicateToAddWeight(SkinnedMesh* copy, Node* node, Node* nodeCopy);

    // Takes the new skeleton and makes this mesh its parent; in legacy mode the skeleton becomes a
    // bone with weight 0 on every vertex. The old skeleton is released and loses its parent. A
    // skeleton that already has another parent, or that holds this mesh, is refused (the tree
    // would break); null only releases the old one.
    void setSkeleton(Group* skeleton);
    Group* getSkeleton() const { return skeleton; }

    // addBone, then addWeight.
    void addTransform(Node* bone, int weight, int firstVertex, int numVertices);
    void addTransformWithoutWeightCheck(Node* bone, int weight, int firstVertex, int numVertices);
    // Records a new bone's at-rest transform (mesh to bone, now) and appends it; a node that is
    // already a bone (or null) changes nothing.
    void addBone(Node* bone);
    void setBones(const midp::array<Node*>& bones);
    // Adds weight to the bone's weights on the vertex range, keeping each vertex's sum of
    // magnitudes.
    void addWeight(Node* bone, int weight, int firstVertex, int numVertices);

    // The bone's weights, or null for a node without weights.
    const midp::array<int>* getWeights(const Node* bone) const;
    // The at-rest transform, or null for a node that is not a bone.
    Transform* getBoneTransform(const Node* bone) const;
    // Copies it into out; leaves out unchanged for a node that is not a bone.
    void getBoneTransform(const Node* bone, Transform* out) const;
    // The number of vertices on which the bone has a nonzero weight. When indices is not empty,
    // writes each such vertex (in order, as far as both arrays reach) and its weight divided by the
    // vertex's sum of magnitudes.
    int getBoneVertices(const Node* bone, midp::array<int>& indices, midp::array<float>& weights) const;
    // The bones in order, in the mesh's own array (refilled at every call).
    midp::array<Node*> getBones();
    midp::array<Node*> getBoneArray() { return getBones(); }

    // The vertex buffer's skin arrays when it has them, else the derived ones: per vertex four
    // bone indices (BYTE) and four weights (FLOAT), built at the first request and kept.
    VertexArray* getSkinIndices();
    VertexArray* getSkinWeights();

    // The bone matrix palette: per bone, the transform from the bone to the mesh now times its
    // at-rest transform (identity times at-rest for a bone no longer related to the mesh).
    midp::array<Transform*> getBoneTransforms();

    void setLegacy(bool value) { legacy = value; }
    bool isLegacy() const { return legacy; }
    // Validate nothing.
    void requireIsLegacy() const {}
    void requireIsNotLegacy() const {}
    void requireVertexBufferNotNull() const {}

private:
    int vertexCountOfBuffer() const;
    int weightAt(const Node* bone, int vertex) const;
    void buildDerivedSkin();
    void releaseSkeleton();

    Group* skeleton = nullptr;
    bool legacy = true;
    midp::VectorSE<Node> bones{10, 10};
    midp::HashtableSE<Node, Transform> atRestTransforms;
    midp::HashtableSE<Node, midp::array<int>> boneWeights;
    // Per vertex, the sum of the magnitudes of all bones' weights.
    std::vector<long long> weightSums;
    midp::VectorSE<Transform> boneTransformCache{10, 10};
    midp::array<Transform*> boneTransformArray;
    midp::array<Node*> boneArray;
    VertexArray* derivedSkinIndices = nullptr;
    VertexArray* derivedSkinWeights = nullptr;
};

// Check nothing.
inline void requireBoneNotNull(const Node*) {}
inline void requireValidVertexRange(int, int) {}

}  // namespace m3g
