// A loading thread loads, retextures and frees quad groups and adds raw children while the main
// thread draws and animates: the quad lock and the table mutex keep them apart (run under
// ThreadSanitizer too).
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "QuadEngineStubs.h"
#include "QuadFileBuilder.h"
#include "framework/AnimPlayerQuad.h"
#include "framework/QuadEffectManager.h"
#include "m3g/Group.h"
#include "m3g/World.h"
#include "tests/m3g/RecordingFixture.h"

using frameworktest::QuadFile;
using frameworktest::QuadFileAnimation;
using frameworktest::QuadFileMesh;

namespace {

TEST(QuadThreadTest, LoadingThreadAndMainThreadShareTheLayer) {
    ASSERT_TRUE(m3gtest::headlessView()->isInitialized());
    auto& engine = frameworktest::resetQuadEngine();
    m3gtest::Held held;
    auto* g3d = held(new m3g::Graphics3DIPhone());
    auto* target = held(new midp::GraphicsIPhoneGLES(nullptr));
    QuadEffectManager quads;
    engine.graphics3D = g3d;
    engine.addImage(158, 2, 2, std::vector<unsigned>(4, 0xFF0000FFu));
    engine.addImage(157, 4, 4, std::vector<unsigned>(16, 0x00FF00FFu));

    // Group 0: the main thread's animated mesh 0. Groups 1-3 (children of root group 4): the
    // loading thread's meshes 1-6, on regions of both images.
    QuadFile f;
    f.images = {{5}, {6}};
    f.regions = {{0, 0, 0, 0, 0, 0, 0}, {1, 0, 0, 0, 0, 2, 2}, {1, 1, 0, 2, 2, 2, 2}};
    f.groups = {
        {-1, 1, 0, 0, 0, 1}, {4, 1, 0, 0, 1, 2}, {4, 1, 0, 0, 3, 2}, {4, 1, 0, 0, 5, 2}, {-1, 1, 1, 3, 0, 0}};
    f.meshes.push_back(QuadFileMesh{});
    for (int m = 1; m <= 6; ++m) {
        QuadFileMesh mesh;
        mesh.group = 1 + (m - 1) / 2;
        mesh.region = m % 3;
        mesh.x = 100 * m;
        mesh.y = 200;
        f.meshes.push_back(mesh);
    }
    QuadFileAnimation slide;
    slide.attributes = {{0, 0}, {0, 4}};
    slide.keyframes = {{40, 0, 0}, {40, 300 << 16, 65536}};
    f.animations = {slide};
    frameworktest::loadQuadBytes(quads, f.bytes());
    quads.loadQuads(0);
    quads.playAnim(0, QuadEffectManager::QUAD_PLAY_LOOP);

    std::atomic<bool> done{false};
    std::thread loader([&] {
        auto* raw = new m3g::Group();
        raw->_incRef();
        for (int round = 0; round < 20; ++round) {
            quads.loadQuads(4, 1 + round % 2);
            quads.loadQuads(4);
            quads.setMeshTexture(1 + round % 6, round % 3);
            quads.addRawChild(raw);
            quads.removeRawChild(raw);
            if (round % 3 == 2) quads.freeQuads(4);
        }
        quads.freeQuads(4);
        midp::DECREF(raw);
        done.store(true, std::memory_order_release);
    });
    int frames = 0;
    while (!done.load(std::memory_order_acquire) || frames < 5) {
        quads.updateAnim(0, 16);
        quads.render(target);
        ++frames;
    }
    loader.join();
    g3d->releaseTarget();

    for (int r = 0; r < 3; ++r) EXPECT_EQ(quads.m_textures[r].m_refCount, r == 0 ? 1 : 0) << r;
    EXPECT_EQ(quads.images()[1].m_refCount, 0);
    EXPECT_EQ(quads.images()[1].m_image, nullptr);
    EXPECT_TRUE(quads.m_anims[0]->m_playing);
    quads.freeQuads(0);
    EXPECT_EQ(quads.images()[0].m_refCount, 0);
}

// Two loading threads asking for the same group at the same moment: one node for the group and
// one for each of its meshes, whichever thread gets there first.
TEST(QuadThreadTest, TwoThreadsLoadingOneGroupMakeOneNodeEach) {
    auto& engine = frameworktest::resetQuadEngine();
    engine.addImage(158, 2, 2, std::vector<unsigned>(4, 0xFF0000FFu));
    QuadEffectManager quads;
    QuadFile f;
    f.images = {{5}};
    f.regions = {{0, 0, 0, 0, 0, 0, 0}};
    f.groups = {{-1, 1, 0, 0, 0, 2}};
    f.meshes = {QuadFileMesh{}, QuadFileMesh{}};
    frameworktest::loadQuadBytes(quads, f.bytes());
    const int rootChildren = quads.world()->getChildCount();

    constexpr int ROUNDS = 200;
    std::atomic<int> round{-1}, finished{0};
    auto worker = [&] {
        for (int r = 0; r < ROUNDS; ++r) {
            while (round.load(std::memory_order_acquire) < r) std::this_thread::yield();
            quads.loadQuads(0);
            finished.fetch_add(1, std::memory_order_acq_rel);
        }
    };
    std::thread a(worker), b(worker);
    int wrong = 0;
    for (int r = 0; r < ROUNDS; ++r) {
        round.store(r, std::memory_order_release);
        while (finished.load(std::memory_order_acquire) < 2 * (r + 1)) std::this_thread::yield();
        const m3g::Group* node = quads.groups()[0].m_node;
        if (quads.world()->getChildCount() != rootChildren + 1 || !node || node->getChildCount() != 2)
            ++wrong;
        quads.freeQuads(0);
    }
    a.join();
    b.join();
    EXPECT_EQ(wrong, 0) << "rounds with a second node";
    EXPECT_EQ(quads.world()->getChildCount(), rootChildren);
    EXPECT_EQ(quads.m_textures[0].m_refCount, 0);
}

}  // namespace
