// The helpers that walk a node tree and dress its meshes: textures, fog, alpha, colour, commit,
// orphan, the hemisphere map, and the car scale.

#include <gtest/gtest.h>

#include "engine/loop/AppEngine.h"
#include "m3g/Camera.h"
#include "tests/m3g/RenderFixtures.h"

namespace {

using namespace m3g;
using m3gtest::Held;

class TreeHelpersTest : public ::testing::Test {
protected:
    // A quad mesh; with a blending (or -1 for none) it has an appearance.
    Mesh* mesh(bool withAppearance, int blending = -1) {
        Appearance* own = nullptr;
        if (withAppearance)
            own = m3gtest::appearanceWith(blending < 0 ? nullptr : m3gtest::blendingMode(blending));
        return held(new Mesh(m3gtest::quadBuffer(0, 0, 1, 1, 0, true), m3gtest::quadStrip(), own));
    }
    // A root group holding the meshes, a camera, and an inner group with the last mesh.
    Group* tree(std::initializer_list<Mesh*> meshes) {
        auto* root = held(new Group());
        auto* inner = new Group();
        root->addChild(new Camera());
        root->addChild(inner);
        const Mesh* last = *(meshes.end() - 1);
        for (Mesh* m : meshes) (m == last ? inner : root)->addChild(m);
        return root;
    }

    Held held;
};

TEST_F(TreeHelpersTest, TextureGoesOnUnitZeroGivingBareMeshesAnAppearance) {
    Mesh* dressed = mesh(true);
    Mesh* bare = mesh(false);
    Mesh* committed = mesh(false);
    committed->commit();
    Group* root = tree({dressed, committed, bare});
    auto* texture = held(new Texture2D(m3gtest::rgbaImage(1, 1, {0xFF0000FFu})));

    AppEngine::helperApplyTexture(root, texture);
    EXPECT_EQ(dressed->getAppearance(0)->getTexture(0), texture);
    ASSERT_NE(bare->getAppearance(0), nullptr);
    EXPECT_EQ(bare->getAppearance(0)->getTexture(0), texture);
    EXPECT_EQ(bare->getAppearance(0)->getRefCount(), 1);
    EXPECT_EQ(committed->getAppearance(0), nullptr);  // a committed mesh takes no new appearance
    EXPECT_EQ(AppEngine::helperGetTexture(root), texture->getImage());

    // A null texture empties unit 0 and gives no appearance to a mesh without one.
    Mesh* other = mesh(false);
    root->addChild(other);
    AppEngine::helperApplyTexture(root, static_cast<Texture2D*>(nullptr));
    EXPECT_EQ(dressed->getAppearance(0)->getTexture(0), nullptr);
    EXPECT_EQ(other->getAppearance(0), nullptr);
    EXPECT_EQ(AppEngine::helperGetTexture(root), nullptr);
}

TEST_F(TreeHelpersTest, ImageBecomesOneSharedModulatingTexture) {
    Mesh* first = mesh(true);
    Mesh* second = mesh(false);
    Group* root = tree({first, second});
    Image2D* image = held(m3gtest::rgbaImage(1, 1, {0x00FF00FFu}));

    AppEngine::helperApplyTexture(root, image);
    Texture2D* texture = first->getAppearance(0)->getTexture(0);
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(second->getAppearance(0)->getTexture(0), texture);
    EXPECT_EQ(texture->getRefCount(), 2);  // held by the two appearances alone
    EXPECT_EQ(texture->getImage(), image);
    EXPECT_EQ(texture->getBlending(), Texture2D::FUNC_MODULATE);
    EXPECT_EQ(texture->getLevelFilter(), Texture2D::FILTER_NEAREST);
    EXPECT_EQ(texture->getImageFilter(), Texture2D::FILTER_LINEAR);

    AppEngine::helperApplyTexture(root, static_cast<Image2D*>(nullptr));
    EXPECT_EQ(first->getAppearance(0)->getTexture(0), nullptr);
}

TEST_F(TreeHelpersTest, GetTextureFindsTheFirstTexturedMeshDepthFirst) {
    Mesh* untextured = mesh(true);
    Mesh* early = mesh(true);
    Mesh* late = mesh(true);
    auto* root = held(new Group());
    auto* inner = new Group();
    root->addChild(untextured);
    root->addChild(inner);
    root->addChild(late);
    inner->addChild(early);  // visited before `late`, a later child of the root
    Image2D* earlyImage = m3gtest::rgbaImage(1, 1, {0xFFFFFFFFu});
    early->getAppearance(0)->setTexture(0, new Texture2D(earlyImage));
    late->getAppearance(0)->setTexture(0, new Texture2D(m3gtest::rgbaImage(1, 1, {0xFFFFFFFFu})));
    EXPECT_EQ(AppEngine::helperGetTexture(root), earlyImage);
    EXPECT_EQ(AppEngine::helperGetTexture(nullptr), nullptr);
}

TEST_F(TreeHelpersTest, FogSkipsAdditiveAppearancesOnly) {
    struct Case {
        int blending;  // -1: no compositing mode
        bool fogged;
    };
    const Case cases[] = {{-1, true},
                          {CompositingMode::REPLACE, true},
                          {CompositingMode::ALPHA, true},
                          {CompositingMode::MODULATE, true},
                          {CompositingMode::ALPHA_ADD, false}};
    auto* fog = held(new Fog());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.blending);
        // Two submeshes: the first plain, the second of the case's blending.
        Appearance* plain = m3gtest::appearanceWith();
        Appearance* tested =
            m3gtest::appearanceWith(c.blending < 0 ? nullptr : m3gtest::blendingMode(c.blending));
        midp::array<IndexBuffer*> strips(2);
        midp::array<Appearance*> appearances(2);
        strips[0] = m3gtest::quadStrip();
        strips[1] = m3gtest::quadStrip();
        appearances[0] = plain;
        appearances[1] = tested;
        auto* twoParts = held(new Mesh(m3gtest::quadBuffer(0, 0, 1, 1, 0), strips, appearances));
        Mesh* bare = mesh(false);
        AppEngine::helperApplyFog(tree({twoParts, bare}), fog);
        EXPECT_EQ(plain->getFog(), fog);
        EXPECT_EQ(tested->getFog(), c.fogged ? fog : nullptr);
        EXPECT_EQ(bare->getAppearance(0), nullptr);
    }
}

TEST_F(TreeHelpersTest, AlphaColourAndCommitReachMeshesNotGroups) {
    Mesh* first = mesh(true);
    Mesh* second = mesh(false);
    Group* root = tree({first, second});
    AppEngine::helperApplyAlphax(root, 32768);
    AppEngine::helperApplyColor(root, static_cast<int>(0xFF102030u));
    AppEngine::helperCommitMesh(root);
    for (Mesh* m : {first, second}) {
        EXPECT_EQ(m->getAlphaFactorx(), 32768);
        EXPECT_EQ(m->getVertexBuffer()->getDefaultColor(), static_cast<int>(0xFF102030u));
        EXPECT_FALSE(m->verifyMutable());
    }
    EXPECT_EQ(root->getAlphaFactorx(), 65536);
    // A mesh without a vertex buffer and null trees are left alone.
    auto* empty = held(new Mesh());
    AppEngine::helperApplyColor(empty, 0);
    AppEngine::helperApplyAlphax(nullptr, 0);
    AppEngine::helperCommitMesh(nullptr);
}

TEST_F(TreeHelpersTest, OrphanLeavesTheNodeAliveForTheCaller) {
    auto* root = held(new Group());
    auto* child = new Group();
    root->addChild(child);
    EXPECT_EQ(AppEngine::helperOrphan(root), root);
    EXPECT_EQ(AppEngine::helperOrphan(nullptr), nullptr);

    EXPECT_EQ(AppEngine::helperOrphan(child), child);
    EXPECT_EQ(root->getChildCount(), 0);
    EXPECT_EQ(child->getParent(), nullptr);
    EXPECT_EQ(child->getRefCount(), 0);  // the parent's reference is gone; the caller takes one
    held(child);
}

TEST_F(TreeHelpersTest, HemisphereMapUsesByteNormalsOnUnitOne) {
    auto* texture = held(new Texture2D(m3gtest::rgbaImage(1, 1, {0xFFFFFFFFu})));
    struct Case {
        int normalType;  // 0: no normals
        bool withAppearance;
        bool mapped;
    };
    const Case cases[] = {{VertexArray::BYTE, true, true},
                          {VertexArray::SHORT, true, false},
                          {0, true, false},
                          {VertexArray::BYTE, false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.normalType);
        Mesh* m = mesh(c.withAppearance);
        VertexBuffer* vertices = m->getVertexBuffer();
        if (c.normalType) vertices->setNormals(new VertexArray(4, 3, c.normalType));
        AppEngine::helperApplyHemisphereMappedTexture(m, texture);
        if (c.withAppearance) {
            EXPECT_EQ(m->getAppearance(0)->getTexture(1), texture);
        }
        float scaleBias[4] = {};
        VertexArray* coords = vertices->getTexCoords(1, scaleBias);
        EXPECT_EQ(coords, c.mapped ? vertices->normals : nullptr);
        if (c.mapped) {
            EXPECT_FLOAT_EQ(scaleBias[0], 0.007843138f);
            EXPECT_FLOAT_EQ(scaleBias[1], 0.003921569f);
            EXPECT_FLOAT_EQ(scaleBias[2], 0.003921569f);
        }
    }
}

TEST_F(TreeHelpersTest, HemisphereTransformLooksTheMapUpByTheRotatedNormal) {
    struct Case {
        float angle;  // about y, degrees
        float normal[3];
        float s, t;
    };
    const Case cases[] = {
        {0, {1, 0, 0}, 1.0f, 0.5f},
        {0, {0, 0, -1}, 0.5f, 0.0f},
        {0, {0, 1, 0}, 0.5f, 0.5f},   // straight up: the map's centre
        {90, {1, 0, 0}, 0.5f, 0.0f},  // x turns to -z
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.angle);
        auto* texture = held(new Texture2D());
        Transform rotation;
        rotation.postRotate(c.angle, 0, 1, 0);
        AppEngine::helperTransformHemisphereMap(texture, &rotation);
        Transform map;
        texture->getCompositeTransform(&map);
        float v[4] = {c.normal[0], c.normal[1], c.normal[2], 1.0f};
        map.transform(v, 4);
        EXPECT_NEAR(v[0], c.s, 1e-4);
        EXPECT_NEAR(v[1], c.t, 1e-4);
    }
    AppEngine::helperTransformHemisphereMap(nullptr, nullptr);
}

TEST_F(TreeHelpersTest, AdjustTextureCoordsScrollsUnitZero) {
    Mesh* textured = mesh(true);
    auto* texture = new Texture2D(m3gtest::rgbaImage(1, 1, {0xFFFFFFFFu}));
    textured->getAppearance(0)->setTexture(0, texture);
    Group* root = tree({mesh(true), textured, mesh(false)});
    AppEngine::helperAdjustTextureCoords(root, 0.25f);
    float translation[3] = {};
    texture->getTranslation(translation);
    EXPECT_FLOAT_EQ(translation[0], 0.0f);
    EXPECT_FLOAT_EQ(translation[1], 0.25f);
    EXPECT_FLOAT_EQ(translation[2], 0.0f);
}

TEST_F(TreeHelpersTest, CarScaleIsJustUnderOneTenth) {
    auto* part = held(new Group());
    AppEngine::setScaleSafeByJSR184_CAR_SCALE(part);
    int scale[3] = {};
    part->getScalex(scale);
    EXPECT_EQ(scale[0], 6553);
    EXPECT_EQ(scale[1], 6553);
    EXPECT_EQ(scale[2], 6553);
    AppEngine::setScaleSafeByJSR184_CAR_SCALE(nullptr);
    AppEngine::setScaleSafex(nullptr, 65536);
}

}  // namespace
