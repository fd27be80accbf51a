// The props' and particles' node lists: handed out per type until none is free, and handed out
// again, as new, once given back.
#include "race/ObjectNodePool.h"

#include <gtest/gtest.h>

#include "m3g/Group.h"
#include "m3g/Mesh.h"
#include "m3g/Transform.h"
#include "m3g/VertexBuffer.h"

namespace {

constexpr int PROP = 7;
constexpr int SPARKS = 43;

m3g::Group* inner(const midp::array<m3g::Node*>& nodes) {
    return static_cast<m3g::Group*>(nodes[1]);
}

bool isIdentity(const m3g::Node* node) {
    m3g::Transform composite;
    node->getCompositeTransform(&composite);
    for (int i = 0; i < 16; ++i) {
        if (composite.matrix[i] != m3g::Transform::s_identity[i]) return false;
    }
    return true;
}

TEST(ObjectNodePoolTest, EntriesOfATypeAreHandedOutUntilNoneIsFreeAndAgainOnceGivenBack) {
    auto* buffer = new m3g::VertexBuffer();
    auto* model = new m3g::Mesh(buffer, nullptr, nullptr);
    model->_incRef();
    ObjectNodePool pool;
    pool.add(PROP, model, 2);
    pool.add(SPARKS, nullptr, 1);
    EXPECT_EQ(pool.size(), 3);
    EXPECT_EQ(pool.meshCount(), 2);

    const midp::array<m3g::Node*> a = pool.take(PROP);
    const midp::array<m3g::Node*> b = pool.take(PROP);
    ASSERT_EQ(a.length, 2);
    ASSERT_EQ(b.length, 2);
    EXPECT_EQ(pool.take(PROP).length, 0) << "both props are on the road";
    EXPECT_NE(a[0], b[0]);
    // Outer group, inner group, each prop its own copy of the model, the copies sharing its buffers.
    EXPECT_EQ(a[0]->getParent(), nullptr);
    EXPECT_EQ(a[1]->getParent(), a[0]);
    ASSERT_EQ(inner(a)->getChildCount(), 1);
    ASSERT_EQ(inner(b)->getChildCount(), 1);
    auto* copyA = m3g::m3g_cast<m3g::Mesh>(inner(a)->getChild(0));
    auto* copyB = m3g::m3g_cast<m3g::Mesh>(inner(b)->getChild(0));
    ASSERT_TRUE(copyA && copyB);
    EXPECT_NE(copyA, copyB);
    EXPECT_EQ(copyA->getVertexBuffer(), buffer);
    EXPECT_EQ(copyB->getVertexBuffer(), buffer);

    // On the road the object hid it, moved it and hung sparks under it; given back, it is new again.
    auto* spark = new m3g::Group();
    spark->_incRef();
    a[0]->setRenderingEnable(false);
    inner(a)->addChild(spark);
    m3g::Transform moved;
    moved.postTranslate(3.0f, 0.0f, -2.0f);
    a[1]->setTransform(&moved);
    pool.giveBack(a);
    EXPECT_EQ(pool.inUse(), 1);
    EXPECT_EQ(spark->getParent(), nullptr);

    const midp::array<m3g::Node*> again = pool.take(PROP);
    ASSERT_EQ(again.length, 2);
    EXPECT_EQ(again[0], a[0]) << "the same nodes come back";
    EXPECT_TRUE(again[0]->renderingEnabled);
    ASSERT_EQ(inner(again)->getChildCount(), 1);
    EXPECT_EQ(inner(again)->getChild(0), copyA);
    EXPECT_TRUE(isIdentity(again[1]));

    // A particle entry holds no model; a list the pool did not hand out is not taken back.
    const midp::array<m3g::Node*> sparks = pool.take(SPARKS);
    ASSERT_EQ(sparks.length, 2);
    EXPECT_EQ(inner(sparks)->getChildCount(), 0);
    pool.giveBack(midp::array<m3g::Node*>());
    EXPECT_EQ(pool.inUse(), 3);

    pool.clear();
    EXPECT_EQ(pool.size(), 0);
    midp::DECREF(spark);
    midp::DECREF(model);
}

}  // namespace
