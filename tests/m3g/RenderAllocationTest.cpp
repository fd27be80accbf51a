// A steady frame allocates nothing: the render queue, the transform pool, the renderer table, the
// converted arrays and the uploaded textures are all made by the first frame and reused.

#include <gtest/gtest.h>

#include "RecordingFixture.h"
#include "SceneFixture.h"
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

}  // namespace
