// Counts the allocations of a steady animate through the counting allocation functions this test
// binary links (tests/support/AllocationCount.h): every allocation of the engine is seen, per
// thread, so other tests are not affected.
#include <gtest/gtest.h>

#include <vector>

#include "AnimationFixtures.h"
#include "m3g/Camera.h"
#include "m3g/Group.h"
#include "m3g/Light.h"
#include "tests/support/AllocationCount.h"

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

    long long before = testsupport::allocationCount();
    for (int time = 16; time < 2000; time += 16) EXPECT_EQ(root->animate(time), 2147483647);
    EXPECT_EQ(testsupport::allocationCount() - before, 0);

    // The counter does see the engine's allocations.
    before = testsupport::allocationCount();
    Object3D* copy = root->duplicate();
    EXPECT_GT(testsupport::allocationCount() - before, 100);
    midp::INCREF(copy);
    midp::DECREF(copy);
    midp::DECREF(root);
}

}  // namespace
