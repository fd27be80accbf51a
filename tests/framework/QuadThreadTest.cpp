// A loading thread loads, retextures and frees quad groups and adds raw children while the main
// thread draws and animates: the quad lock and the table mutex keep them apart (run under
// ThreadSanitizer too).
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

#include "QuadEngineStubs.h"
#include "QuadFileBuilder.h"
#include "framework/AnimPlayerQuad.h"
#include "framework/QuadEffectManager.h"
#include "m3g/Appearance.h"
#include "m3g/Group.h"
#include "m3g/Mesh.h"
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

// ---- one thread held in a load's or a free's window while another frees or retextures

using quadtest::Window;

// Holds the next thread that reaches an armed window of the quad layer until the test releases it.
class WindowGate {
public:
    static WindowGate& instance() {
        static WindowGate gate;
        return gate;
    }
    static void pass(Window window) { instance().enter(window); }

    void arm(Window window) { set(window, ARMED); }
    void release(Window window) { set(window, RELEASED); }
    void awaitHeld(Window window) {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_changed.wait(lock, [&] { return m_state[index(window)] == HELD; });
    }

private:
    enum State { OPEN, ARMED, HELD, RELEASED };
    static int index(Window window) { return static_cast<int>(window); }

    void set(Window window, State state) {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_state[index(window)] = state;
        m_changed.notify_all();
    }
    void enter(Window window) {
        std::unique_lock<std::mutex> lock(m_mutex);
        State& state = m_state[index(window)];
        if (state != ARMED) return;
        state = HELD;
        m_changed.notify_all();
        m_changed.wait(lock, [&] { return state == RELEASED; });
        state = OPEN;
    }

    std::mutex m_mutex;
    std::condition_variable m_changed;
    State m_state[2] = {OPEN, OPEN};
};

// Group 0 (a root group) holds meshes 0 and 1 on region 0 (image 0); region 1 lies on image 1.
// Mesh 1 is loaded; the gate is the layer's window hook while the layer lives.
struct WindowLayer {
    WindowLayer() {
        auto& engine = frameworktest::resetQuadEngine();
        engine.addImage(158, 2, 2, std::vector<unsigned>(4, 0xFF0000FFu));
        engine.addImage(157, 2, 2, std::vector<unsigned>(4, 0x00FF00FFu));
        QuadFile f;
        f.images = {{5}, {6}};
        f.regions = {{0, 0, 0, 0, 0, 0, 0}, {1, 0, 0, 0, 0, 0, 0}};
        f.groups = {{-1, 1, 0, 0, 0, 2}};
        f.meshes = {QuadFileMesh{}, QuadFileMesh{}};
        frameworktest::loadQuadBytes(quads, f.bytes());
        rootChildren = quads.world()->getChildCount();
        quads.loadMesh(1);
        quadtest::setWindowHook(&WindowGate::pass);
    }
    ~WindowLayer() { quadtest::setWindowHook(nullptr); }

    // Every region counts exactly the loaded meshes that show it, every loaded mesh shows its
    // region's texture under its group's node, and every loaded group hangs in the world.
    void expectConsistent() const {
        for (int r = 0; r < quads.m_textures.length; ++r) {
            int users = 0;
            for (int m = 0; m < quads.meshes().length; ++m) {
                users += quads.meshes()[m].m_node && quads.meshes()[m].m_textureIndex == r;
            }
            EXPECT_EQ(quads.m_textures[r].m_refCount, users) << "region " << r;
        }
        for (int i = 0; i < quads.meshes().length; ++i) {
            const QuadMesh& m = quads.meshes()[i];
            if (!m.m_node) continue;
            const m3g::Group* group = quads.groups()[m.m_group].m_node;
            if (!group || m.m_node->getParent() != group) {
                ADD_FAILURE() << "mesh " << i << " off its group";
                continue;
            }
            EXPECT_EQ(m.m_node->getAppearance(0)->getTexture(0),
                      quads.m_textures[m.m_textureIndex].m_texture);
        }
        for (int g = 0; g < quads.groups().length; ++g) {
            const m3g::Group* node = quads.groups()[g].m_node;
            EXPECT_TRUE(!node || node->getParent() == quads.world()) << "group " << g << " off the world";
        }
    }

    QuadEffectManager quads;
    int rootChildren = 0;
};

struct WindowCase {
    const char* name;
    Window window;                                  // where the first thread is held
    std::function<void(QuadEffectManager&)> held;   // the first thread's call
    std::function<void(QuadEffectManager&)> other;  // a second thread's call meanwhile
    bool otherHeld;                                 // the second thread is held at NODES_TAKEN_DOWN
    bool loaded;                                    // mesh 0 ends loaded
    int region;                                     // on this region
};

// Loads and frees hold no lock while they build a node or release regions: a free or a retexture
// of the same quads on another thread in that window leaves every node in the tree and every count
// true.
TEST(QuadWindowTest, AFreeOrRetextureInAnotherThreadsWindowKeepsTreeAndCountsTrue) {
    const auto loadMesh0 = [](QuadEffectManager& q) { q.loadMesh(0); };
    const auto freeGroup0 = [](QuadEffectManager& q) { q.freeQuads(0); };
    const auto retexture0 = [](QuadEffectManager& q) { q.setMeshTexture(0, 1); };
    const WindowCase cases[] = {
        {"the group freed while a mesh of it loads", Window::MESH_BUILT, loadMesh0, freeGroup0, false, false,
         0},
        {"the group freed while a mesh of it loads, the free held in its own window", Window::MESH_BUILT,
         loadMesh0, freeGroup0, true, false, 0},
        {"the mesh retextured while it loads", Window::MESH_BUILT, loadMesh0, retexture0, false, true, 1},
        {"the mesh retextured while it is freed", Window::NODES_TAKEN_DOWN,
         [](QuadEffectManager& q) {
             q.loadMesh(0);
             q.freeMesh(0);
         },
         retexture0, false, false, 1},
    };
    for (const WindowCase& c : cases) {
        SCOPED_TRACE(c.name);
        WindowLayer layer;
        QuadEffectManager& quads = layer.quads;
        WindowGate& gate = WindowGate::instance();
        gate.arm(c.window);
        std::thread first([&] { c.held(quads); });
        gate.awaitHeld(c.window);
        if (c.otherHeld) gate.arm(Window::NODES_TAKEN_DOWN);
        std::thread second([&] { c.other(quads); });
        if (c.otherHeld) {
            gate.awaitHeld(Window::NODES_TAKEN_DOWN);
        } else {
            second.join();
        }
        gate.release(c.window);
        first.join();
        if (c.otherHeld) {
            gate.release(Window::NODES_TAKEN_DOWN);
            second.join();
        }

        EXPECT_EQ(quads.meshes()[0].m_node != nullptr, c.loaded);
        EXPECT_EQ(quads.meshes()[0].m_textureIndex, c.region);
        layer.expectConsistent();
        // Freed whole, the layer lets go of every region and image.
        quads.freeQuads(0);
        for (int r = 0; r < quads.m_textures.length; ++r) EXPECT_EQ(quads.m_textures[r].m_refCount, 0);
        for (int i = 0; i < quads.images().length; ++i) EXPECT_EQ(quads.images()[i].m_image, nullptr);
        EXPECT_EQ(quads.world()->getChildCount(), layer.rootChildren);
    }
}

}  // namespace
