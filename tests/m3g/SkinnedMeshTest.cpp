#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "m3g/Group.h"
#include "m3g/SkinnedMesh.h"
#include "m3g/VertexBuffer.h"

namespace {

using namespace m3g;

// A vertex buffer of n vertices (positions only), with no reference taken.
VertexBuffer* bufferOf(int vertices) {
    auto* buffer = new VertexBuffer();
    buffer->setPositions(new VertexArray(vertices, 3, VertexArray::FLOAT), 1.0f, nullptr);
    return buffer;
}

struct Rig {
    Group* skeleton = new Group();
    std::vector<Group*> bones;
    SkinnedMesh mesh;

    // A skinned mesh of n vertices whose skeleton holds the given number of bones as children.
    Rig(int vertices, int boneCount) : mesh(bufferOf(vertices), nullptr, nullptr, skeleton) {
        for (int i = 0; i < boneCount; ++i) {
            bones.push_back(new Group());
            skeleton->addChild(bones.back());
        }
    }
};

std::vector<float> boneVertexWeights(const SkinnedMesh& mesh, const Node* bone, std::vector<int>* indices) {
    midp::array<int> count;
    midp::array<float> none;
    const int n = mesh.getBoneVertices(bone, count, none);
    midp::array<int> vertexIndices(n);
    midp::array<float> weights(n);
    EXPECT_EQ(mesh.getBoneVertices(bone, vertexIndices, weights), n);
    std::vector<float> result;
    for (int i = 0; i < n; ++i) {
        result.push_back(weights[i]);
        if (indices) indices->push_back(vertexIndices[i]);
    }
    return result;
}

TEST(SkinnedMesh, WeightsAccumulateAndNormalisePerVertex) {
    Rig rig(3, 2);
    Node* a = rig.bones[0];
    Node* b = rig.bones[1];
    rig.mesh.addTransform(a, 3, 1, 1);
    rig.mesh.addTransform(b, 1, 1, 2);
    std::vector<int> vertices;
    EXPECT_EQ(boneVertexWeights(rig.mesh, a, &vertices), (std::vector<float>{0.75f}));
    EXPECT_EQ(vertices, (std::vector<int>{1}));
    vertices.clear();
    EXPECT_EQ(boneVertexWeights(rig.mesh, b, &vertices), (std::vector<float>{0.25f, 1.0f}));
    EXPECT_EQ(vertices, (std::vector<int>{1, 2}));

    // Weights of one bone add up over calls.
    rig.mesh.addTransform(a, 2, 0, 1);
    rig.mesh.addTransform(a, 3, 0, 1);
    EXPECT_EQ((*rig.mesh.getWeights(a))[0], 5);
    EXPECT_EQ(boneVertexWeights(rig.mesh, a, nullptr), (std::vector<float>{1.0f, 0.75f}));

    // Legacy: the skeleton root is bone 0 without influence.
    EXPECT_TRUE(rig.mesh.isLegacy());
    midp::array<Node*> bones = rig.mesh.getBones();
    ASSERT_EQ(bones.length, 3);
    EXPECT_EQ(bones[0], rig.skeleton);
    EXPECT_EQ(bones[1], a);
    EXPECT_EQ(bones[2], b);
    EXPECT_EQ(boneVertexWeights(rig.mesh, rig.skeleton, nullptr).size(), 0u);
    EXPECT_EQ(rig.skeleton->getParent(), &rig.mesh);

    // Ranges are clipped to the vertices; unknown nodes have nothing.
    rig.mesh.addWeight(a, 4, -5, 100);
    rig.mesh.addWeight(a, 4, 3, 1);
    rig.mesh.addWeight(nullptr, 4, 0, 1);
    EXPECT_EQ((*rig.mesh.getWeights(a))[2], 4);
    Group stranger;
    EXPECT_EQ(rig.mesh.getWeights(&stranger), nullptr);
    EXPECT_EQ(rig.mesh.getBoneTransform(&stranger), nullptr);
    Transform untouched;
    untouched.postTranslate(1, 2, 3);
    rig.mesh.getBoneTransform(&stranger, &untouched);
    float m[16];
    untouched.get(m);
    EXPECT_EQ(m[3], 1.0f);
}

TEST(SkinnedMesh, DerivedSkinKeepsTheFourStrongestBones) {
    struct Case {
        std::vector<int> weights;  // per bone 1..5 (bone 0 is the skeleton root)
        int indices[4];
        float derived[4];
    };
    const Case cases[] = {
        {{5, 4, 3, 2, 1}, {1, 2, 3, 4}, {5 / 14.0f, 4 / 14.0f, 3 / 14.0f, 2 / 14.0f}},
        {{1, 2, 3, 4, 5}, {5, 4, 3, 2}, {5 / 14.0f, 4 / 14.0f, 3 / 14.0f, 2 / 14.0f}},
        {{2, 2}, {1, 2, 0, 0}, {0.5f, 0.5f, 0, 0}},  // equal weights: the earlier bone first
        {{}, {0, 0, 0, 0}, {1, 0, 0, 0}},            // no weight at all
        {{0, 7}, {2, 0, 0, 0}, {1, 0, 0, 0}},        // one bone: the other slots weigh 0
        // A negative weight: shifted by the smallest weight, divided by the sum of magnitudes.
        {{3, -1}, {1, 2, 0, 0}, {1.0f, 0.0f, 0.25f, 0.25f}},
    };
    const int vertices = static_cast<int>(std::size(cases));
    Rig rig(vertices, 5);
    for (int v = 0; v < vertices; ++v) {
        const std::vector<int>& w = cases[v].weights;
        for (size_t b = 0; b < w.size(); ++b) rig.mesh.addTransform(rig.bones[b], w[b], v, 1);
    }
    // Bones that never got a weight on some vertex still count as bones in order.
    for (Group* bone : rig.bones) rig.mesh.addBone(bone);

    VertexArray* indices = rig.mesh.getSkinIndices();
    VertexArray* weights = rig.mesh.getSkinWeights();
    ASSERT_NE(indices, nullptr);
    ASSERT_NE(weights, nullptr);
    EXPECT_EQ(indices->componentType, VertexArray::BYTE);
    EXPECT_EQ(indices->componentCount, 4);
    EXPECT_EQ(weights->componentType, VertexArray::FLOAT);
    EXPECT_EQ(weights->vertexCount, vertices);
    for (int v = 0; v < vertices; ++v) {
        SCOPED_TRACE(v);
        signed char slotBones[4];
        float slotWeights[4];
        indices->get(v, 1, slotBones);
        weights->get(v, 1, slotWeights);
        for (int s = 0; s < 4; ++s) {
            EXPECT_EQ(slotBones[s], cases[v].indices[s]) << "slot " << s;
            EXPECT_FLOAT_EQ(slotWeights[s], cases[v].derived[s]) << "slot " << s;
        }
    }

    // Built once: later weights leave them as they were.
    rig.mesh.addTransform(rig.bones[4], 100, 0, 1);
    EXPECT_EQ(rig.mesh.getSkinIndices(), indices);
    signed char first[4];
    rig.mesh.getSkinIndices()->get(0, 1, first);
    EXPECT_EQ(first[0], 1);
}

TEST(SkinnedMesh, BonePaletteCarriesRestPlacesToCurrentPlaces) {
    Rig rig(1, 0);
    auto* a = new Group();
    auto* b = new Group();
    a->setTranslation(1, 0, 0);
    b->setTranslation(0, 2, 0);
    rig.skeleton->addChild(a);
    a->addChild(b);
    rig.mesh.addBone(a);
    rig.mesh.addBone(b);
    Transform atRest;
    rig.mesh.getBoneTransform(a, &atRest);
    float m[16];
    atRest.get(m);
    EXPECT_FLOAT_EQ(m[3], -1.0f) << "mesh to bone at rest";

    // Move and turn bone A: 90 degrees about z (kept as a 16.16 quaternion), placed at (3, 0, 0).
    a->setTranslation(3, 0, 0);
    a->setOrientation(90, 0, 0, 1);
    midp::array<Transform*> palette = rig.mesh.getBoneTransforms();
    ASSERT_EQ(palette.length, 3);
    struct Case {
        int bone;
        float rest[3], now[3];
    };
    const Case cases[] = {
        {0, {5, 6, 7}, {5, 6, 7}},  // the skeleton root did not move
        {1, {1, 0, 0}, {3, 0, 0}},  // at A's origin
        {1, {1, 1, 0}, {2, 0, 0}},  // one unit above A's origin turns to its -x side
        {2, {1, 2, 0}, {1, 0, 0}},  // at B's origin: B sits 2 units along A's y, now -x
    };
    for (const Case& c : cases) {
        midp::array<float> point(4);
        for (int i = 0; i < 3; ++i) point[i] = c.rest[i];
        point[3] = 1;
        palette[c.bone]->transform(point);
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(point[i], c.now[i], 1e-3f) << "bone " << c.bone << " axis " << i;
    }
    // The palette reuses its transforms.
    midp::array<Transform*> again = rig.mesh.getBoneTransforms();
    EXPECT_EQ(again[1], palette[1]);
}

TEST(SkinnedMesh, DuplicateMapsWeightsOntoTheCopiedBones) {
    Rig rig(4, 2);
    auto* inner = new Group();
    rig.bones[0]->addChild(inner);
    rig.mesh.addTransform(rig.bones[0], 2, 0, 2);
    rig.mesh.addTransform(rig.bones[1], 6, 1, 3);
    rig.mesh.addTransform(inner, 1, 3, 1);

    Object3D* copy = rig.mesh.duplicate();
    auto* duplicate = m3g_cast<SkinnedMesh>(copy);
    ASSERT_NE(duplicate, nullptr);
    Group* skeletonCopy = duplicate->getSkeleton();
    ASSERT_NE(skeletonCopy, nullptr);
    EXPECT_NE(skeletonCopy, rig.skeleton);
    EXPECT_EQ(skeletonCopy->getParent(), duplicate);
    EXPECT_EQ(duplicate->getVertexBuffer(), rig.mesh.getVertexBuffer());

    const Node* sources[] = {rig.bones[0], rig.bones[1], inner};
    const Node* copies[] = {skeletonCopy->getChild(0), skeletonCopy->getChild(1),
                            m3g_cast<Group>(skeletonCopy->getChild(0))->getChild(0)};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        ASSERT_NE(copies[i], nullptr);
        EXPECT_NE(copies[i], sources[i]);
        std::vector<int> sourceVertices, copyVertices;
        EXPECT_EQ(boneVertexWeights(*duplicate, copies[i], &copyVertices),
                  boneVertexWeights(rig.mesh, sources[i], &sourceVertices));
        EXPECT_EQ(copyVertices, sourceVertices);
        EXPECT_EQ(duplicate->getWeights(sources[i]), nullptr) << "nothing on the source's bones";
    }
    EXPECT_EQ(duplicate->getBones()[0], skeletonCopy);
    delete copy;
}

TEST(SkinnedMesh, SkeletonLinksReferencesAndClass) {
    auto* skeleton = new Group();
    skeleton->_incRef();
    auto* mesh = new SkinnedMesh(bufferOf(2), nullptr, nullptr, skeleton);
    EXPECT_EQ(skeleton->getParent(), mesh);

    // The skeleton is the last reference, and find reaches into it.
    midp::array<Object3D*> none;
    EXPECT_EQ(mesh->getReferences(none), 2);
    midp::array<Object3D*> references(2);
    mesh->getReferences(references);
    EXPECT_EQ(references[1], skeleton);
    auto* bone = new Group();
    bone->userID = 77;
    skeleton->addChild(bone);
    EXPECT_EQ(mesh->find(77), bone);
    EXPECT_EQ(mesh->getM3GUniqueClassID(), 16);
    EXPECT_EQ(m3g_cast<SkinnedMesh>(static_cast<Object3D*>(mesh)), mesh);

    // A skeleton that already has a parent, or that holds the mesh, is refused.
    Group owner;
    auto* adopted = new Group();
    owner.addChild(adopted);
    mesh->setSkeleton(adopted);
    EXPECT_EQ(mesh->getSkeleton(), skeleton);
    EXPECT_EQ(adopted->getParent(), &owner);
    auto* holder = new Group();
    holder->_incRef();
    holder->addChild(mesh);
    mesh->setSkeleton(holder);
    EXPECT_EQ(mesh->getSkeleton(), skeleton);

    // The skeleton outlives the mesh without a dangling parent.
    midp::DECREF(holder);  // deletes the holder and with it the mesh
    EXPECT_EQ(skeleton->getParent(), nullptr);
    EXPECT_EQ(skeleton->getRefCount(), 1);
    Transform out;
    EXPECT_TRUE(bone->getTransformTo(nullptr, &out));
    midp::DECREF(skeleton);
}

}  // namespace
