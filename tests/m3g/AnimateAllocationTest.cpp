// Counts the allocations of a steady animate. This test binary replaces the global allocation
// functions with counting ones that forward to malloc and free, so every allocation of the
// engine is seen; the count is per thread, and other tests are not affected.
#include <gtest/gtest.h>

#include <cstdlib>
#include <new>
#include <vector>

#include "AllocationCount.h"
#include "AnimationFixtures.h"
#include "m3g/Camera.h"
#include "m3g/Group.h"
#include "m3g/Light.h"

namespace {
thread_local long long t_allocations = 0;
}  // namespace

// The replacements pair malloc with free by design; GCC cannot see that through inlining.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif

void* operator new(std::size_t size) {
    ++t_allocations;
    if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) {
    return ::operator new(size);
}
// The nothrow forms too, so that every allocation the replaced deletes free comes from malloc.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    ++t_allocations;
    return std::malloc(size == 0 ? 1 : size);
}
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept {
    return ::operator new(size, tag);
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete[](void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete(void* p, const std::nothrow_t&) noexcept {
    std::free(p);
}
void operator delete[](void* p, const std::nothrow_t&) noexcept {
    std::free(p);
}

namespace {

using namespace m3g;
using m3gtest::makeSequence;
using m3gtest::makeTrack;

// A tree of 100 nodes: chains and fans of groups with cameras and lights as leaves, every node
// animated by translation, orientation, visibility or alpha tracks; sequences and controllers
// are shared between nodes as a scene file shares them.
Group* buildAnimatedTree() {
    KeyframeSequence* move = makeSequence(KeyframeSequence::LINEAR, KeyframeSequence::LOOP, 1000, 3,
                                          {0, 400, 800}, {0, 0, 0, 1, 2, 3, 0, 1, 0});
    KeyframeSequence* turn = makeSequence(KeyframeSequence::SLERP, KeyframeSequence::CONSTANT, 0, 4,
                                          {0, 1000}, {0, 0, 0, 1, 0, 0.7071f, 0, 0.7071f});
    KeyframeSequence* blink =
        makeSequence(KeyframeSequence::STEP, KeyframeSequence::LOOP, 200, 1, {0, 100}, {1, 0});
    KeyframeSequence* fade =
        makeSequence(KeyframeSequence::LINEAR, KeyframeSequence::CONSTANT, 0, 1, {0, 1000}, {1, 0});
    auto* shared = new AnimationController();
    shared->setSpeed(1.5f, 0);
    KeyframeSequence* sequences[] = {move, turn, blink, fade};
    const int properties[] = {AnimationTrack::TRANSLATION, AnimationTrack::ORIENTATION,
                              AnimationTrack::VISIBILITY, AnimationTrack::ALPHA};

    auto* root = new Group();
    std::vector<Group*> groups = {root};
    for (int i = 1; i < 100; ++i) {
        Node* node;
        if (i % 5 == 4) {
            node = new Camera();
        } else if (i % 7 == 6) {
            node = new Light();
        } else {
            node = new Group();
        }
        groups[static_cast<size_t>(i * 7 % static_cast<int>(groups.size()))]->addChild(node);
        if (Group* group = m3g_cast<Group>(node)) groups.push_back(group);
        auto* track = new AnimationTrack(sequences[i % 4], properties[i % 4]);
        track->setController(i % 3 == 0 ? shared : new AnimationController());
        node->addAnimationTrack(track);
        if (i % 2 == 0) node->addAnimationTrack(makeTrack(move, AnimationTrack::SCALE));
    }
    return root;
}

TEST(Animate, SteadyFrameAllocatesNothing) {
    Group* root = buildAnimatedTree();
    root->_incRef();
    root->animate(0);  // the first frame sizes the per-thread scratch

    long long before = t_allocations;
    for (int time = 16; time < 2000; time += 16) EXPECT_EQ(root->animate(time), 2147483647);
    EXPECT_EQ(t_allocations - before, 0);

    // The counter does see the engine's allocations.
    before = t_allocations;
    Object3D* copy = root->duplicate();
    EXPECT_GT(t_allocations - before, 100);
    midp::INCREF(copy);
    midp::DECREF(copy);
    midp::DECREF(root);
}

}  // namespace

namespace m3gtest {
long long allocationCount() {
    return t_allocations;
}
}  // namespace m3gtest
