// Loading and freeing quad groups and meshes, texture regions and their counts, retexturing,
// placement, visibility and hit tests.
#include <gtest/gtest.h>

#include "QuadEngineStubs.h"
#include "QuadFileBuilder.h"
#include "framework/QuadEffectManager.h"
#include "m3g/Appearance.h"
#include "m3g/Group.h"
#include "m3g/Mesh.h"
#include "m3g/World.h"

using frameworktest::QuadFile;
using frameworktest::QuadFileMesh;

namespace {

constexpr int IMAGE_A = 158;  // resource ids of image-table numbers 5 and 6
constexpr int IMAGE_B = 157;

// Images 0 and 1 (both present) and 2 (missing); regions 0 and 1 on image 0, region 2 on image
// 1, region 3 on the missing image. Group 0 (root) holds meshes 0-1 on regions 0 and 2 and child
// group 1; group 1 holds mesh 2 on region 1 and mesh 3 on region 0; group 2 (root, hidden) holds
// mesh 4 on region 3.
class QuadLoadingTest : public ::testing::Test {
protected:
    // A fresh engine for each test makes the load counts start at zero. Reading the file must
    // print nothing, and it creates no nodes: the tests load groups and meshes themselves.
    void SetUp() override {
        auto& engine = frameworktest::resetQuadEngine();
        engine.addImage(IMAGE_A, 4, 2, std::vector<unsigned>(8, 0xFFFFFFFFu));
        engine.addImage(IMAGE_B, 2, 2, std::vector<unsigned>(4, 0xFFFFFFFFu));
        QuadFile f;
        f.images = {{5}, {6}, {7}};
        f.regions = {
            {0, 0, 0, 0, 0, 2, 2}, {0, 1, 0, 2, 0, 2, 2}, {1, 0, 0, 0, 0, 0, 0}, {2, 0, 0, 0, 0, 0, 0}};
        f.groups = {{-1, 1, 1, 1, 0, 2}, {0, 1, 0, 0, 2, 2}, {-1, 0, 0, 0, 4, 1}};
        // Pairs of group and region; the position in the list is the mesh index, so it must agree
        // with the mesh ranges in the groups above.
        for (auto [group, region] : {std::pair{0, 0}, {0, 2}, {1, 1}, {1, 0}, {2, 3}}) {
            QuadFileMesh m;
            m.group = group;
            m.region = region;
            f.meshes.push_back(m);
        }
        ::testing::internal::CaptureStderr();
        frameworktest::loadQuadBytes(quads, f.bytes());
        ASSERT_EQ(::testing::internal::GetCapturedStderr(), "");
    }

    const QuadTexture& region(int i) const { return quads.m_textures[i]; }
    const QuadImage& image(int i) const { return quads.images()[i]; }

    QuadEffectManager quads;
};

// Counts form a chain: a loaded mesh counts on its region, and a textured region counts on its
// image. The last mesh to go releases the region's texture, and the last region releases the
// image.
TEST_F(QuadLoadingTest, RegionsAndImagesLiveAsLongAsTheirMeshes) {
    quads.loadQuads(1);  // meshes 2 and 3: regions 1 and 0, both on image 0
    EXPECT_NE(quads.groups()[0].m_node, nullptr) << "the parent is loaded first";
    EXPECT_EQ(region(0).m_refCount, 1);
    EXPECT_EQ(region(1).m_refCount, 1);
    EXPECT_EQ(image(0).m_refCount, 2);
    // The image is 4 x 2. Its size is the longer side, 4, and the scales are 4/4 = 1 and 4/2 = 2.
    EXPECT_EQ(image(0).m_size, 4);
    EXPECT_EQ(image(0).m_scaleX, 1);
    EXPECT_EQ(image(0).m_scaleY, 2);
    EXPECT_FLOAT_EQ(image(0).m_invSize, 0.25f);
    EXPECT_EQ(frameworktest::quadEngine().imageLoads[IMAGE_A], 1) << "one load for both regions";

    quads.loadMesh(0);  // a second mesh on region 0
    // Meshes 0 and 3 now share region 0, so the region must survive the first of the two frees
    // below and go with the second.
    EXPECT_EQ(region(0).m_refCount, 2);
    quads.freeMesh(3);
    EXPECT_NE(region(0).m_texture, nullptr);
    quads.freeMesh(0);
    EXPECT_EQ(region(0).m_texture, nullptr);
    EXPECT_EQ(region(0).m_texCoords, nullptr);
    EXPECT_NE(image(0).m_image, nullptr) << "region 1 still uses it";
    quads.freeMesh(2);
    EXPECT_EQ(image(0).m_image, nullptr);
    EXPECT_EQ(image(0).m_refCount, 0);
    EXPECT_EQ(image(0).m_size, 4) << "metrics outlive the image";

    quads.loadMesh(3);
    EXPECT_NE(region(0).m_texture, nullptr);
    // The image was released above, so loading mesh 3 has to ask the engine for it a second time.
    EXPECT_EQ(frameworktest::quadEngine().imageLoads[IMAGE_A], 2);
    quads.freeMesh(3);
    quads.freeMesh(3);  // not loaded: nothing
    EXPECT_EQ(region(0).m_refCount, 0);
}

TEST_F(QuadLoadingTest, FreeingAGroupFreesItsSubtreeAndAReloadShowsTheFileVisibility) {
    quads.loadQuads(0);
    EXPECT_EQ(quads.world()->getChildCount(), 2) << "camera and group 0";
    // Hidden only at run time: the file says group 1 is visible, and the reload at the end must
    // bring that back.
    quads.setGroupVisible(1, false);
    EXPECT_FALSE(quads.getGroupVisible(1));
    quads.freeQuads(0);
    // Meshes 0 and 1 belong to group 0, and 2 and 3 to its child, so freeing the root must reach
    // all four.
    for (int m = 0; m < 4; ++m) EXPECT_EQ(quads.meshes()[m].m_node, nullptr) << m;
    EXPECT_EQ(quads.groups()[1].m_node, nullptr);
    for (int r = 0; r < 3; ++r) EXPECT_EQ(region(r).m_refCount, 0) << r;
    EXPECT_EQ(image(0).m_refCount + image(1).m_refCount, 0);
    EXPECT_EQ(quads.world()->getChildCount(), 1);
    quads.loadQuads(0);
    EXPECT_TRUE(quads.getGroupVisible(1));
}

TEST_F(QuadLoadingTest, SetMeshTextureMovesOneUserBetweenRegions) {
    quads.loadQuads(0);
    ASSERT_EQ(region(2).m_refCount, 1);
    quads.setMeshTexture(1, 1);  // region 2 -> region 1
    EXPECT_EQ(region(2).m_refCount, 0);
    EXPECT_EQ(region(2).m_texture, nullptr);
    EXPECT_EQ(image(1).m_image, nullptr);
    // Mesh 2 was already on region 1, and mesh 1 makes it two users.
    EXPECT_EQ(region(1).m_refCount, 2);
    EXPECT_EQ(quads.meshes()[1].m_node->getAppearance(0)->getTexture(0), region(1).m_texture);
    EXPECT_EQ(quads.meshes()[1].m_textureRecord, &quads.m_textures[2]) << "the file's region stays";
    // Setting the region a mesh already has must not count the mesh twice.
    quads.setMeshTexture(1, 1);
    EXPECT_EQ(region(1).m_refCount, 2);
    // An index out of range on either side, mesh or texture, changes nothing: mesh 1 stays on
    // region 1.
    for (auto [mesh, texture] : {std::pair{-1, 0}, {1, -1}, {99, 0}, {1, 99}}) {
        quads.setMeshTexture(mesh, texture);
        EXPECT_EQ(quads.meshes()[1].m_textureIndex, 1);
    }
    // An unloaded mesh only takes the number for its next load.
    quads.setMeshTexture(4, 0);
    EXPECT_EQ(quads.meshes()[4].m_textureIndex, 0);
    // Still only meshes 0 and 3: mesh 4 has no node, so it takes no count on its new region and
    // gives none back on the old one.
    EXPECT_EQ(region(0).m_refCount, 2);
    EXPECT_EQ(region(3).m_refCount, 0);
}

TEST_F(QuadLoadingTest, BudgetedLoadStopsAfterEachNewImage) {
    // Group 0's meshes bring in images 0 and 1; its child group comes after.
    EXPECT_FALSE(quads.loadQuads(0, 1));
    // Mesh 0 brings in image 0, which uses up the budget of one, so the call returns false before
    // reaching mesh 1.
    EXPECT_NE(quads.meshes()[0].m_node, nullptr);
    EXPECT_EQ(quads.meshes()[1].m_node, nullptr);
    // Calling again resumes the work: mesh 0 is already loaded and costs nothing, and mesh 1
    // brings in image 1.
    EXPECT_FALSE(quads.loadQuads(0, 1));
    EXPECT_NE(quads.meshes()[1].m_node, nullptr);
    EXPECT_EQ(quads.groups()[1].m_node, nullptr);
    // Meshes 2 and 3 use image 0, which is already in memory, so the rest fits in the budget and
    // the call reports completion.
    EXPECT_TRUE(quads.loadQuads(0, 1));
    EXPECT_NE(quads.meshes()[2].m_node, nullptr);
    EXPECT_NE(quads.meshes()[3].m_node, nullptr);
}

TEST_F(QuadLoadingTest, AMissingImageLeavesItsRegionUntexturedWithBalancedCounts) {
    ::testing::internal::CaptureStderr();
    quads.loadQuads(2);
    quads.freeQuads(2);
    quads.loadQuads(2);
    const std::string printed = ::testing::internal::GetCapturedStderr();
    // One line for two loads: the missing image is reported the first time only.
    EXPECT_EQ(std::count(printed.begin(), printed.end(), '\n'), 1) << printed;
    const QuadMesh& m = quads.meshes()[4];
    ASSERT_NE(m.m_node, nullptr);
    EXPECT_EQ(m.m_node->getAppearance(0)->getTexture(0), nullptr);
    // The region still counts its mesh, but it holds no count on the image, since none was loaded.
    // The free below must therefore not take one off the image either.
    EXPECT_EQ(region(3).m_refCount, 1);
    EXPECT_EQ(image(2).m_refCount, 0);
    quads.freeQuads(2);
    EXPECT_EQ(region(3).m_refCount, 0);
}

TEST_F(QuadLoadingTest, CreatedMeshesHangUnderTheWorldAndKeepTheirRegion) {
    QuadMesh* made = quads.createMesh(1, 7);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->m_scope, -1);
    EXPECT_TRUE(made->m_visible);
    EXPECT_EQ(made->m_alpha, 65536) << "region 1 blends with ALPHA_ADD";
    EXPECT_EQ(made->m_node->getAppearance(0)->layer, 7);
    EXPECT_EQ(region(1).m_refCount, 1);
    // The file has regions 0 to 3, so -1 and 4 lie just outside the valid range.
    EXPECT_EQ(quads.createMesh(-1, 0), nullptr);
    EXPECT_EQ(quads.createMesh(4, 0), nullptr);
    // The record form of the hit test: group 0 is never consulted.
    made->m_node->setScalex(10 << 16, 10 << 16, 0);
    // The hit test needs the size in the record as well as the node's scale. A square of 10 around
    // the origin spans -5 to 5, so the point (5, 5) is its corner.
    made->m_width = made->m_height = 10 << 16;
    EXPECT_TRUE(quads.isPointWithinMesh(made, 5, 5, 0, 0));
    // A created mesh is outside the file's mesh table, so freeing groups does not cover it. The
    // test takes its node out of the world and then deletes the record itself.
    quads.removeRawChild(made->m_node);
    delete made;
}

TEST_F(QuadLoadingTest, PlacementStoresTheCentre) {
    quads.loadQuads(0);
    const int X = 200 << 16, Y = 100 << 16;
    quads.setMeshBounds(0, X, Y, 100 << 16, 40 << 16,
                        QuadEffectManager::ANCHOR_LEFT | QuadEffectManager::ANCHOR_TOP);
    // The left edge plus half the width, 200 + 50 = 250, and the top plus half the height, 100 +
    // 20 = 120.
    EXPECT_EQ(quads.meshes()[0].m_x, X + (50 << 16));
    EXPECT_EQ(quads.meshes()[0].m_y, Y + (20 << 16));
    int translation[3];
    quads.meshes()[0].m_node->getTranslationx(translation);
    EXPECT_EQ(translation[0], 250 << 16);
    EXPECT_EQ(translation[1], -(120 << 16)) << "y points up in the world";
    // Left and right together: the left rule; no anchor: the centre itself.
    quads.setMeshPosition(0, X, Y, QuadEffectManager::ANCHOR_LEFT | QuadEffectManager::ANCHOR_RIGHT);
    EXPECT_EQ(quads.meshes()[0].m_x, X + (50 << 16));
    quads.setMeshPosition(0, X, Y, QuadEffectManager::ANCHOR_RIGHT | QuadEffectManager::ANCHOR_BOTTOM);
    // Right and bottom subtract the halves instead: 200 - 50 = 150 and 100 - 20 = 80.
    EXPECT_EQ(quads.meshes()[0].m_x, X - (50 << 16));
    EXPECT_EQ(quads.meshes()[0].m_y, Y - (20 << 16));
    quads.setMeshPosition(0, X, Y, 0);
    EXPECT_EQ(quads.meshes()[0].m_x, X);
    // The group form moves every loaded mesh of the group itself to the same point.
    quads.setGroupPosition(0, X, Y, 0);
    EXPECT_EQ(quads.meshes()[1].m_x, X);
    // Mesh 2 belongs to the child group, which the call does not descend into.
    EXPECT_NE(quads.meshes()[2].m_x, X);
}

// Edges of a quad in whole pixels.
struct Edges {
    int centre, width;  // 16.16
    int left, right;
};

TEST_F(QuadLoadingTest, GettersFloorTheEdges) {
    // 10.5 with width 3 spans 10.5 - 1.5 = 9 to 12. The second case puts both edges at -0.5, where
    // flooring gives -1 but truncation would give 0.
    const Edges cases[] = {{10 * 65536 + 32768, 3 * 65536, 9, 12}, {-32768, 0, -1, -1}};
    for (const Edges& c : cases) {
        // Nothing is loaded in this test, so bounds must be stored in the record even when the
        // mesh has no node.
        quads.setMeshBounds(4, c.centre, 0, c.width, 0, 0);
        EXPECT_EQ(quads.getMeshLeft(4), c.left);
        EXPECT_EQ(quads.getMeshRight(4), c.right);
    }
    EXPECT_EQ(quads.getMesh(99), nullptr);
    EXPECT_EQ(quads.getMeshX(-1), 0);
    // The file has five meshes, so 5 is the first index past the end.
    EXPECT_EQ(quads.getMeshWidth(5), 0);
}

TEST_F(QuadLoadingTest, HitTests) {
    quads.loadQuads(0);
    quads.setMeshBounds(0, 100 << 16, 50 << 16, 20 << 16, 10 << 16, 0);  // 90..110 x 45..55
    struct Hit {
        int x, y, marginX, marginY;
        bool inside;
    };
    // Points on an edge count as inside. Margins widen the box on each side: with 5, the right
    // edge moves from 110 to 115, so 115 hits and 116 misses.
    const Hit hits[] = {{90, 45, 0, 0, true},   {110, 55, 0, 0, true}, {111, 50, 0, 0, false},
                        {100, 44, 0, 0, false}, {115, 60, 5, 5, true}, {116, 50, 5, 5, false}};
    for (const Hit& h : hits) {
        EXPECT_EQ(quads.isPointWithinMesh(0, h.x, h.y, h.marginX, h.marginY), h.inside) << h.x << ", " << h.y;
    }
    // Hidden or unloaded meshes are never hit; the index form ignores the group.
    quads.setGroupVisible(0, false);
    EXPECT_TRUE(quads.isPointWithinMesh(0, 100, 50));
    quads.setMeshVisible(0, false);
    EXPECT_FALSE(quads.isPointWithinMesh(0, 100, 50));
    EXPECT_FALSE(quads.getMeshVisible(0));
    quads.setMeshVisible(-1, true);
    quads.setGroupVisible(-1, true);
    // The bounds contain the tested point, so only the lack of a node can make the test below fail
    // to hit.
    quads.setMeshBounds(4, 100 << 16, 50 << 16, 20 << 16, 10 << 16, 0);
    EXPECT_FALSE(quads.isPointWithinMesh(4, 100, 50)) << "not loaded";
    EXPECT_FALSE(quads.isPointWithinMesh(-1, 100, 50));

    // The record form rejects a record whose group above 0 is hidden.
    quads.setMeshBounds(2, 100 << 16, 50 << 16, 20 << 16, 10 << 16, 0);
    // Group 0, the parent of group 1, is still hidden here and the record is hit all the same: the
    // mesh's own group decides, not the groups above it.
    EXPECT_TRUE(quads.isPointWithinMesh(quads.getMesh(2), 100, 50, 0, 0));
    quads.setGroupVisible(1, false);
    EXPECT_FALSE(quads.isPointWithinMesh(quads.getMesh(2), 100, 50, 0, 0));
    EXPECT_TRUE(quads.isPointWithinMesh(2, 100, 50));
}

}  // namespace
