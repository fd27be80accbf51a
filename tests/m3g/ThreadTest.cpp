#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "m3g/Appearance.h"
#include "m3g/CompositingMode.h"
#include "m3g/Fog.h"
#include "m3g/Group.h"
#include "m3g/PolygonMode.h"
#include "m3g/Texture2D.h"

namespace {

using namespace m3g;

// A chain of depth nodes below root, each translated, rotated and scaled; returns the deepest.
Group* buildChain(Group* root, int depth) {
    Group* node = root;
    for (int i = 0; i < depth; ++i) {
        auto* child = new Group();
        child->setTranslation(static_cast<float>(i), 1, -2);
        child->setOrientation(static_cast<float>(10 * i), 0, 1, 1);
        child->setScale(1.1f, 1, 0.9f);
        node->addChild(child);
        node = child;
    }
    return node;
}

void expectSame(const Transform& a, const Transform& b, std::atomic<int>& mismatches) {
    for (int i = 0; i < 16; ++i) {
        if (a.matrix[i] != b.matrix[i]) {
            ++mismatches;
            return;
        }
    }
}

// getTransformTo from many threads at once: the shared path list is used by one call at a time.
TEST(Threads, ConcurrentGetTransformTo) {
    Group root;
    root._incRef();
    Group* leaf = buildChain(&root, 10);
    auto* middle = static_cast<Group*>(root.getChild(0));
    Transform up, down, self;
    ASSERT_TRUE(leaf->getTransformTo(&root, &up));
    ASSERT_TRUE(middle->getTransformTo(leaf, &down));
    ASSERT_TRUE(leaf->getTransformTo(leaf, &self));

    std::atomic<int> mismatches{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([&, t] {
            Transform out;
            for (int i = 0; i < 10000; ++i) {
                switch ((i + t) % 3) {
                    case 0:
                        if (leaf->getTransformTo(&root, &out)) expectSame(out, up, mismatches);
                        break;
                    case 1:
                        if (middle->getTransformTo(leaf, &out)) expectSame(out, down, mismatches);
                        break;
                    default:
                        if (leaf->getTransformTo(leaf, &out)) expectSame(out, self, mismatches);
                        break;
                }
            }
        });
    }
    for (std::thread& thread : threads) thread.join();
    EXPECT_EQ(mismatches.load(), 0);
    EXPECT_EQ(leaf->getRefCount(), 1);
}

// An appearance shared by objects that two threads animate at once (a loading thread preparing
// a model and the main thread): walking its references writes nothing shared.
TEST(Threads, SharedAppearanceAnimatedOnTwoThreads) {
    auto* appearance = new Appearance();
    appearance->_incRef();
    appearance->setCompositingMode(new CompositingMode());
    appearance->setPolygonMode(new PolygonMode());
    appearance->setFog(new Fog());
    appearance->setTexture(0, new Texture2D());
    appearance->setTexture(1, new Texture2D());

    std::vector<std::thread> threads;
    for (int t = 0; t < 2; ++t) {
        threads.emplace_back([appearance] {
            for (int i = 0; i < 5000; ++i) appearance->animate(i);
        });
    }
    for (std::thread& thread : threads) thread.join();
    EXPECT_TRUE(midp::DECREF(appearance));
}

}  // namespace
