/*
 * Keeps a mesh's bones with their integer vertex weights and turns them into the arrays and
 * matrices for skinned drawing. Adding a transform registers the bone, which fixes its at-rest
 * transform, and then adds to its weight list and to the sums per vertex. From these lists
 * buildDerivedSkin picks the four strongest bones of each vertex, while getBoneTransforms combines
 * the current pose with the at-rest one. Both name a bone by its position in the bones list. The
 * skeleton has to be attached before its nodes become bones, because at-rest transforms are
 * measured from this mesh.
 */
#include "m3g/SkinnedMesh.h"

#include <algorithm>
#include <climits>
#include <cstdlib>

#include "m3g/Group.h"
#include "m3g/VertexArray.h"
#include "m3g/VertexBuffer.h"
#include "runtime/lang/String.h"

namespace m3g {

namespace {

// Each vertex owns this many consecutive entries in both derived arrays; vertex 2 has entries 8 to
// 11.
constexpr int SKIN_SLOTS = 4;

int saturate(long long value) {
    return static_cast<int>(std::clamp<long long>(value, INT_MIN, INT_MAX));
}

// Widens before taking the absolute value, because the magnitude of INT_MIN does not fit an int.
long long magnitude(int value) {
    return std::llabs(static_cast<long long>(value));
}

}  // namespace

MIDP_DEFINE_CLASS_DESCRIPTOR(SkinnedMesh, "javax.microedition.m3g.Mesh", new SkinnedMesh())

SkinnedMesh::SkinnedMesh() = default;

SkinnedMesh::SkinnedMesh(VertexBuffer* vertices, IndexBuffer* submesh, Appearance* appearance, Group* group)
    : Mesh(vertices, submesh, appearance) {
    // The base constructor has already stored the vertex buffer, whose vertex count setSkeleton
    // needs for the weight list of the skeleton.
    setSkeleton(group);
}

SkinnedMesh::SkinnedMesh(VertexBuffer* vertices, midp::array<IndexBuffer*>& submeshes,
                         midp::array<Appearance*>& appearanceList, Group* group)
    : Mesh(vertices, submeshes, appearanceList) {
    setSkeleton(group);
}

SkinnedMesh::~SkinnedMesh() {
    releaseSkeleton();
    midp::releaseRef(derivedSkinIndices);
    midp::releaseRef(derivedSkinWeights);
}

midp::Class* SkinnedMesh::getClass() {
    return new SkinnedMeshClass();
}

void SkinnedMesh::releaseSkeleton() {
    // The skeleton may outlive the mesh: its parent link must not point at a dead mesh.
    if (skeleton && skeleton->parent == this) skeleton->parent = nullptr;
    midp::releaseRef(skeleton);
}

void SkinnedMesh::setSkeleton(Group* group) {
    // Setting the current skeleton again skips these tests; its parent is this mesh, so the first
    // one would refuse it.
    if (group && group != skeleton) {
        if (group->parent) return;
        // Starts at the mesh itself and climbs to the root: a group found on the way would become
        // its own descendant.
        for (const Node* ancestor = this; ancestor; ancestor = ancestor->parent) {
            if (ancestor == group) return;
        }
    }
    if (group != skeleton) {
        midp::INCREF(group);
        // Works on the skeleton field, so it must run before the field is overwritten.
        releaseSkeleton();
        skeleton = group;
    }
    if (!skeleton) return;
    skeleton->parent = this;
    // The parent link is set by now, so the at-rest transform can be measured through it. Weight 0
    // changes no sum, and repeating the call for the same skeleton changes nothing.
    if (legacy) addTransformWithoutWeightCheck(skeleton, 0, 0, vertexCountOfBuffer());
}

void SkinnedMesh::duplicateTo(Object3D* target) {
    Mesh::duplicateTo(target);
    if (!target || !skeleton) return;
    auto* copy = static_cast<SkinnedMesh*>(target);
    Group* skeletonCopy = m3g_cast<Group>(skeleton->duplicate());
    // Held during the transfer so that the copied tree stays alive whatever setSkeleton does with
    // it.
    midp::INCREF(skeletonCopy);
    copy->setSkeleton(skeletonCopy);
    // Must follow setSkeleton: adding a weight registers a bone, and its at-rest transform needs
    // the path from the copy to that node.
    duplicateToAddWeight(copy, skeleton, skeletonCopy);
    midp::DECREF(skeletonCopy);
}

void SkinnedMesh::duplicateToAddWeight(SkinnedMesh* copy, Node* node, Node* nodeCopy) {
    if (!copy || !node || !nodeCopy) return;
    if (const midp::array<int>* weights = getWeights(node)) {
        for (int v = 0; v < weights->length; ++v) {
            // Weights differ from vertex to vertex, so each is passed as a range of one. The first
            // call makes nodeCopy a bone; later ones only add weight.
            if ((*weights)[v] != 0) copy->addTransform(nodeCopy, (*weights)[v], v, 1);
        }
    }
    const Group* group = m3g_cast<Group>(node);
    const Group* groupCopy = m3g_cast<Group>(nodeCopy);
    if (!group) return;
    const int count = group->getChildCount();
    // If nodeCopy is no group, the children are paired with null and their calls return at once.
    for (int i = 0; i < count; ++i)
        duplicateToAddWeight(copy, group->getChild(i), groupCopy ? groupCopy->getChild(i) : nullptr);
}

void SkinnedMesh::findReference(Object3DFinder& finder) const {
    Mesh::findReference(finder);
    searchReference(finder, skeleton);
}

int SkinnedMesh::getReferences(midp::array<Object3D*>& references) const {
    int index = Mesh::getReferences(references);
    return appendReference(references, index, skeleton);
}

int SkinnedMesh::vertexCountOfBuffer() const {
    const VertexBuffer* vertices = getVertexBuffer();
    // Never negative, as the result is used as an array length.
    return vertices ? std::max(vertices->vertexCount, 0) : 0;
}

void SkinnedMesh::addTransform(Node* bone, int weight, int firstVertex, int numVertices) {
    addTransformWithoutWeightCheck(bone, weight, firstVertex, numVertices);
}

void SkinnedMesh::addTransformWithoutWeightCheck(Node* bone, int weight, int firstVertex, int numVertices) {
    addBone(bone);
    addWeight(bone, weight, firstVertex, numVertices);
}

void SkinnedMesh::addBone(Node* bone) {
    // Keeps the list free of duplicates, so a bone's position in it can serve as its index in the
    // skin arrays and the palette.
    if (!bone || atRestTransforms.containsKey(bone)) return;
    auto* atRest = new Transform();
    getTransformTo(bone, atRest);
    atRestTransforms.put(bone, atRest);
    bones.addElement(bone);
}

// Adds to the bones already present; it does not replace them.
void SkinnedMesh::setBones(const midp::array<Node*>& list) {
    for (int i = 0; i < list.length; ++i) addBone(list[i]);
}

void SkinnedMesh::addWeight(Node* bone, int weight, int firstVertex, int numVertices) {
    if (!bone) return;
    const int vertices = vertexCountOfBuffer();
    midp::array<int>* weights = boneWeights.get(bone);
    if (!weights) {
        weights = new midp::array<int>(vertices);
        boneWeights.put(bone, weights);
    }
    // Sized once for all bones, whereas each weight list is sized at its bone's first weight. The
    // two lengths can differ, hence the minimum over both below.
    if (weightSums.empty()) weightSums.assign(static_cast<size_t>(vertices), 0);
    // Computed in 64 bits, as firstVertex plus numVertices may exceed the int range. A start of -2
    // with 5 vertices ends at 3 and touches vertices 0 to 2.
    const long long end = std::min<long long>({static_cast<long long>(firstVertex) + numVertices,
                                               weights->length, static_cast<long long>(weightSums.size())});
    for (long long v = std::max(firstVertex, 0); v < end; ++v) {
        int& w = (*weights)[static_cast<int>(v)];
        long long& sum = weightSums[static_cast<size_t>(v)];
        // Takes the old magnitude out of the sum and puts the new one in. With a weight of 5 and a
        // sum of 9, adding -8 gives weight -3 and sum 9 - 5 + 3 = 7.
        sum -= magnitude(w);
        w = saturate(static_cast<long long>(w) + weight);
        sum += magnitude(w);
    }
}

const midp::array<int>* SkinnedMesh::getWeights(const Node* bone) const {
    return bone ? boneWeights.get(bone) : nullptr;
}

Transform* SkinnedMesh::getBoneTransform(const Node* bone) const {
    return bone ? atRestTransforms.get(bone) : nullptr;
}

void SkinnedMesh::getBoneTransform(const Node* bone, Transform* out) const {
    const Transform* atRest = getBoneTransform(bone);
    if (atRest && out) out->set(atRest);
}

// An empty indices array makes this a pure count, which a caller can use to size the arrays for a
// second call.
int SkinnedMesh::getBoneVertices(const Node* bone, midp::array<int>& indices,
                                 midp::array<float>& weights) const {
    const midp::array<int>* boneWeightList = getWeights(bone);
    if (!boneWeightList) return 0;
    int found = 0;
    for (int v = 0; v < boneWeightList->length; ++v) {
        const int w = (*boneWeightList)[v];
        if (w == 0) continue;
        if (indices.length > 0 && found < indices.length && found < weights.length) {
            const long long sum =
                static_cast<size_t>(v) < weightSums.size() ? weightSums[static_cast<size_t>(v)] : 0;
            indices[found] = v;
            // Divides in double because large integer weights are not exact in float. A weight of
            // 3 in a sum of 4 gives 0.75, and a negative weight stays negative.
            weights[found] =
                sum != 0 ? static_cast<float>(static_cast<double>(w) / static_cast<double>(sum)) : 0.0f;
        }
        // Counts vertices beyond the end of the arrays too, so the result can exceed the number of
        // entries written.
        ++found;
    }
    return found;
}

midp::array<Node*> SkinnedMesh::getBones() {
    const int count = bones.size();
    if (boneArray.length != count) boneArray = midp::array<Node*>(count);
    for (int i = 0; i < count; ++i) boneArray[i] = bones.elementAt(i);
    return boneArray;
}

int SkinnedMesh::weightAt(const Node* bone, int vertex) const {
    const midp::array<int>* weights = getWeights(bone);
    // A list keeps the length it was created with; a vertex past its end counts as unweighted.
    return weights && vertex < weights->length ? (*weights)[vertex] : 0;
}

void SkinnedMesh::buildDerivedSkin() {
    // Testing one array is enough, since both are created together at the end.
    if (derivedSkinIndices) return;
    const int vertices = vertexCountOfBuffer();
    const int boneCount = bones.size();
    midp::array<signed char> indexValues(vertices * SKIN_SLOTS);
    midp::array<float> weightValues(vertices * SKIN_SLOTS);
    for (int v = 0; v < vertices; ++v) {
        // Unused slots keep bone 0 with magnitude 0, which is a valid index as long as there is a
        // bone.
        int slotBone[SKIN_SLOTS] = {0, 0, 0, 0};
        long long slotMagnitude[SKIN_SLOTS] = {0, 0, 0, 0};
        // Insertion keeps the four largest magnitudes in descending order; of two equal ones the
        // earlier bone stays ahead.
        for (int b = 0; b < boneCount; ++b) {
            // Magnitudes 2, 5, 5, 1, 3 for bones 0 to 4 leave bones 1, 2, 4, 0 in the slots; bone
            // 3 is pushed out.
            const long long m = magnitude(weightAt(bones.elementAt(b), v));
            if (m <= 0) continue;
            for (int slot = 0; slot < SKIN_SLOTS; ++slot) {
                if (slotMagnitude[slot] >= m) continue;
                // Moves from the back, so each entry is copied before it is overwritten.
                for (int later = SKIN_SLOTS - 1; later > slot; --later) {
                    slotBone[later] = slotBone[later - 1];
                    slotMagnitude[later] = slotMagnitude[later - 1];
                }
                slotBone[slot] = b;
                slotMagnitude[slot] = m;
                // Without this the bone would also take the next slot, whose shifted entry is
                // smaller than m.
                break;
            }
        }
        long long w[SKIN_SLOTS];
        long long sum = 0;
        // Starts at 0, so it shifts nothing when no weight is negative.
        long long smallest = 0;
        for (int slot = 0; slot < SKIN_SLOTS; ++slot) {
            // The slots hold only magnitudes, so the signed weight is fetched again.
            w[slot] = slotMagnitude[slot] > 0 ? weightAt(bones.elementAt(slotBone[slot]), v) : 0;
            sum += std::llabs(w[slot]);
            smallest = std::min(smallest, w[slot]);
        }
        for (int slot = 0; slot < SKIN_SLOTS; ++slot) {
            indexValues[v * SKIN_SLOTS + slot] = static_cast<signed char>(slotBone[slot]);
            // A vertex without weights has sum 0 and follows the first bone alone, with weights 1,
            // 0, 0, 0.
            float value = slot == 0 ? 1.0f : 0.0f;
            // Weights 3 and 1 have sum 4 and smallest 0, and become 0.75 and 0.25.
            if (sum > 0) value = static_cast<float>(w[slot] - smallest) * (1.0f / static_cast<float>(sum));
            weightValues[v * SKIN_SLOTS + slot] = value;
        }
    }
    midp::assignRef(derivedSkinIndices, new VertexArray(vertices, SKIN_SLOTS, VertexArray::BYTE));
    derivedSkinIndices->set(0, vertices, indexValues);
    midp::assignRef(derivedSkinWeights, new VertexArray(vertices, SKIN_SLOTS, VertexArray::FLOAT));
    derivedSkinWeights->set(0, vertices, weightValues);
}

VertexArray* SkinnedMesh::getSkinIndices() {
    const VertexBuffer* vertices = getVertexBuffer();
    if (vertices && vertices->getSkinIndices()) return vertices->getSkinIndices();
    buildDerivedSkin();
    return derivedSkinIndices;
}

VertexArray* SkinnedMesh::getSkinWeights() {
    const VertexBuffer* vertices = getVertexBuffer();
    if (vertices && vertices->getSkinWeights()) return vertices->getSkinWeights();
    buildDerivedSkin();
    return derivedSkinWeights;
}

midp::array<Transform*> SkinnedMesh::getBoneTransforms() {
    const int count = bones.size();
    while (boneTransformCache.size() < count) boneTransformCache.addElement(new Transform());
    if (boneTransformArray.length != count) boneTransformArray = midp::array<Transform*>(count);
    for (int i = 0; i < count; ++i) {
        Node* bone = bones.elementAt(i);
        // The same transforms are refilled at every call, so a caller that needs an earlier
        // palette must copy the matrices.
        Transform* palette = boneTransformCache.elementAt(i);
        // Clears the previous pose; for a bone no longer related to the mesh this identity is what
        // remains.
        palette->setIdentity();
        bone->getTransformTo(this, palette);
        // The at-rest transform acts on a vertex first, then the current one. For a bone moved
        // from x = 2 to x = 5, a vertex at x = 3 becomes 1 relative to the bone and lands at 6.
        palette->postMultiply(atRestTransforms.get(bone));
        boneTransformArray[i] = palette;
    }
    return boneTransformArray;
}

}  // namespace m3g
