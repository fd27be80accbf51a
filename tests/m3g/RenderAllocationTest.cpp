// A steady frame allocates nothing: the render queue, the transform pool, the renderer table, the
// converted arrays and the uploaded textures are all made by the first frame and reused.

#include <gtest/gtest.h>

#include "RecordingFixture.h"
#include "SceneFixture.h"
#include "m3g/VertexArrayGL.h"
#include "tests/support/AllocationCount.h"

namespace {

using namespace m3g;

TEST(RenderAllocation, ASteadyFrameOf200MeshesAllocatesNothing) {
    ASSERT_TRUE(m3gtest::headlessView()->isInitialized());
    gl::Recorder gl(false);
    m3gtest::Held held;
    World* world = m3gtest::buildScene(200);
    held(world);
    world->_decRef();
    auto* g3d = held(new Graphics3DIPhone());
    auto* target = held(new midp::GraphicsIPhoneGLES(nullptr));

    int time = 0;
    auto frame = [&] {
        world->animate(time);
        time += 33;
        g3d->bindTarget(target);
        g3d->setViewport(0, 0, 1024, 600);
        g3d->render(world);
        g3d->releaseTarget();
    };
    frame();
    const long long drawsPerFrame = gl.count(gl::Function::DrawElements);
    EXPECT_EQ(drawsPerFrame, 200);

    const long long before = testsupport::allocationCount();
    for (int i = 0; i < 10; ++i) frame();
    EXPECT_EQ(testsupport::allocationCount() - before, 0);
    EXPECT_EQ(gl.count(gl::Function::DrawElements), 11 * drawsPerFrame);
    EXPECT_EQ(g3d->getTransformPoolSize(), 200);
}

// A render list reserved for the meshes of a scene takes the scene's first full frame without
// growing: the pool and the queue were made beforehand.
TEST(RenderAllocation, AReservedRenderListTakesAFullFrameWithoutGrowing) {
    ASSERT_TRUE(m3gtest::headlessView()->isInitialized());
    gl::Recorder gl(false);
    m3gtest::Held held;
    World* world = m3gtest::buildScene(50);
    held(world);
    world->_decRef();
    auto* target = held(new midp::GraphicsIPhoneGLES(nullptr));
    auto frame = [&](Graphics3D* g3d, const Node* node) {
        g3d->bindTarget(target);
        g3d->setViewport(0, 0, 1024, 600);
        if (node == world) {
            g3d->render(world);
        } else {
            g3d->render(node, nullptr);
        }
        g3d->releaseTarget();
    };
    // Another context draws the scene first: its textures are uploaded.
    frame(held(new Graphics3DIPhone()), world);
    // This one has drawn nothing yet but an empty group (which made its renderer).
    auto* g3d = held(new Graphics3DIPhone());
    frame(g3d, held(new Group()));
    g3d->reserveRenderList(50, 50);
    EXPECT_EQ(g3d->getTransformPoolSize(), 50);
    EXPECT_GE(g3d->getRenderQueueCapacity(), 50);

    const long long before = testsupport::allocationCount();
    frame(g3d, world);
    EXPECT_EQ(testsupport::allocationCount() - before, 0);
    EXPECT_EQ(g3d->getTransformPoolSize(), 50);
}

// A mesh shown for the first time draws from converted copies (HALF positions and texture
// coordinates, 3-component colours): made by that frame unless the buffer was prepared at load.
TEST(RenderAllocation, APreparedMeshFirstShownAllocatesNothing) {
    ASSERT_TRUE(m3gtest::headlessView()->isInitialized());
    for (const bool prepared : {false, true}) {
        SCOPED_TRACE(prepared ? "prepared" : "not prepared");
        gl::Recorder gl(false);
        m3gtest::Held held;
        World* world = m3gtest::buildScene(20);
        held(world);
        world->_decRef();
        auto* g3d = held(new Graphics3DIPhone());
        auto* target = held(new midp::GraphicsIPhoneGLES(nullptr));

        // Two meshes in one place: the one shown first draws its arrays as they are, the hidden
        // one needs converted copies.
        auto* appearance = new Appearance();
        auto* group = new Group();
        world->addChild(group);
        Mesh* meshes[2];
        for (int i = 0; i < 2; ++i) {
            m3gtest::GridGeometry grid = m3gtest::gridGeometry(8, true, i == 0 ? 4 : 3);
            if (i == 1) {
                grid.buffer->getPositions(static_cast<float*>(nullptr))->convert(VertexArray::HALF);
                grid.buffer->getTexCoords(0, static_cast<float*>(nullptr))->convert(VertexArray::HALF);
            }
            meshes[i] = new Mesh(grid.buffer, grid.strips, appearance);
            meshes[i]->commit();
            meshes[i]->setTranslation(0.0f, 0.0f, -3.0f);
            meshes[i]->setRenderingEnable(i == 0);
            group->addChild(meshes[i]);
        }
        if (prepared) prepareGLVertexBuffer(meshes[1]->getVertexBuffer());

        auto frame = [&] {
            g3d->bindTarget(target);
            g3d->setViewport(0, 0, 1024, 600);
            g3d->render(world);
            g3d->releaseTarget();
        };
        for (int i = 0; i < 3; ++i) frame();
        meshes[0]->setRenderingEnable(false);
        meshes[1]->setRenderingEnable(true);
        const long long draws = gl.count(gl::Function::DrawElements);
        const long long before = testsupport::allocationCount();
        frame();
        const long long allocations = testsupport::allocationCount() - before;
        EXPECT_EQ(gl.count(gl::Function::DrawElements) - draws, 21) << "the new mesh is drawn";
        if (prepared) {
            EXPECT_EQ(allocations, 0);
        } else {
            EXPECT_GT(allocations, 0) << "without preparing, the first draw makes the copies";
        }
    }
}

}  // namespace
