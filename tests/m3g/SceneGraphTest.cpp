/*
 * Checks how scene nodes are placed, animated, linked and released. The small helpers turn
 * matrices and quaternions into vectors, so one comparison covers all elements and a failure
 * prints them. Placement tests set components on a group and push points through its composite
 * matrix; path tests build a short branch and compare the answer with products of those
 * composites. The ownership tests rest on reference counts: a node made with new starts at 0, a
 * parent or world adds one, and giving back the last one deletes the node. Nodes on the stack are
 * therefore mostly given a reference by hand before they join a tree.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "m3g/AnimationTrack.h"
#include "m3g/Background.h"
#include "m3g/Camera.h"
#include "m3g/World.h"

namespace {

using namespace m3g;

std::vector<float> elements(const Transform& t) {
    return std::vector<float>(t.matrix, t.matrix + 16);
}

std::vector<int> quaternionOf(const Transformable& t) {
    int q[4];
    t.getOrientationQuatx(q);
    return std::vector<int>(q, q + 4);
}

// (x, y, z) mapped by the matrix as a point.
std::vector<float> mapPoint(const Transform& t, float x, float y, float z) {
    // The fourth component is 1 so that the matrix's translation takes effect. The transform works
    // in place, and w is dropped without a division.
    float v[4] = {x, y, z, 1};
    Transform::transform4(t.matrix, v, 0);
    return std::vector<float>(v, v + 3);
}

void expectNear(const Transform& actual, const Transform& expected, float tolerance) {
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(actual.matrix[i], expected.matrix[i], tolerance) << "element " << i;
}

// A node that counts its destructions.
struct CountedGroup : Group {
    // Belongs to the test and must outlive the node, because the destructor writes through it.
    int* destroyed;
    explicit CountedGroup(int* counter) : destroyed(counter) {}
    ~CountedGroup() override { ++*destroyed; }
};

TEST(Transformable, CompositeIsTranslationRotationScaleGeneric) {
    Group node;
    Transform c;
    node.getCompositeTransform(&c);
    EXPECT_EQ(elements(c), elements(Transform()));

    // Whole numbers this small are exact in float, so the mapped points can be compared with
    // EXPECT_EQ.
    node.setTranslation(1, 2, 3);
    node.getCompositeTransform(&c);
    EXPECT_EQ(mapPoint(c, 0, 0, 0), (std::vector<float>{1, 2, 3}));
    node.setScale(2, 2, 2);
    node.getCompositeTransform(&c);
    // The scale comes before the translation: (1, 0, 0) becomes (2, 0, 0), then (3, 2, 3). The
    // other order would give (4, 4, 6).
    EXPECT_EQ(mapPoint(c, 1, 0, 0), (std::vector<float>{3, 2, 3}));

    // The generic matrix applies first, then the scale, the rotation and the translation.
    Transform generic;
    generic.postTranslate(1, 0, 0);
    node.setTransform(&generic);
    node.setOrientation(90, 0, 0, 1);
    node.getCompositeTransform(&c);
    // The origin goes to (1, 0, 0) by the generic matrix, (2, 0, 0) by the scale, (0, 2, 0) by the
    // quarter turn about z and (1, 4, 3) by the translation. The turn goes through a rounded
    // quaternion, hence the tolerance.
    std::vector<float> p = mapPoint(c, 0, 0, 0);
    EXPECT_NEAR(p[0], 1.0f, 1e-3f);
    EXPECT_NEAR(p[1], 4.0f, 1e-3f);
    EXPECT_NEAR(p[2], 3.0f, 1e-3f);

    // Cumulative: the given matrix times the composite.
    Transform cumulative;
    cumulative.postScale(10, 10, 10);
    node.getCompositeTransformCumulative(&cumulative);
    // The scale by 10 stands on the left and so acts last, on the finished point: y = 4 becomes
    // 40. With the factors swapped it would leave the origin's image at 4.
    EXPECT_NEAR(mapPoint(cumulative, 0, 0, 0)[1], 40.0f, 1e-2f);

    Transform back;
    node.getTransform(&back);
    EXPECT_EQ(elements(back), elements(generic));
    // Null resets the generic matrix to the identity, while translation, rotation and scale stay
    // set.
    node.setTransform(nullptr);
    node.getTransform(&back);
    EXPECT_EQ(elements(back), elements(Transform()));
    node.getCompositeTransform(&c);
    EXPECT_NEAR(mapPoint(c, 0, 0, 0)[0], 1.0f, 1e-6f);
}

TEST(Transformable, ComponentSettersAndGetters) {
    Group node;
    node.translate(1, 0, 0);
    node.translate(0.5f, 2, 0);
    // The x variants take 16.16 fixed point, where 65536 is 1.0. The sums are 1 + 0.5 + 1 = 2.5 in
    // x, 2 in y and -0.5 in z.
    node.translatex(65536, 0, -32768);
    float t[3];
    node.getTranslation(t);
    EXPECT_EQ(std::vector<float>(t, t + 3), (std::vector<float>{2.5f, 2, -0.5f}));
    node.setTranslationx(-32768, 65536, 0);
    midp::array<int> tx(3);
    node.getTranslationx(tx);
    EXPECT_EQ(tx[0], -32768);
    EXPECT_EQ(tx[1], 65536);
    node.setScalex(131072, 65536, 32768);
    float s[3];
    node.getScale(s);
    EXPECT_EQ(std::vector<float>(s, s + 3), (std::vector<float>{2, 1, 0.5f}));

    // The sevens are a marker: the getter leaves the array alone, since the orientation can only
    // be read back as a quaternion.
    float untouched[4] = {7, 7, 7, 7};
    node.getOrientation(untouched);
    EXPECT_EQ(untouched[0], 7.0f) << "angle and axis are not kept";
}

TEST(Transformable, OrientationIsNormalisedAndZeroIsIgnored) {
    Group node;
    node.setOrientation(90, 0, 1, 0);
    std::vector<int> q = quaternionOf(node);
    EXPECT_EQ(q[0], 0);
    // A turn by 90 degrees has the half angle 45, and sin 45 * 65536 is about 46341. The margin of
    // 4 covers the rounding on the way to fixed point.
    EXPECT_NEAR(q[1], 46340, 4);
    EXPECT_EQ(q[2], 0);
    EXPECT_NEAR(q[3], 46340, 4);
    float f[4];
    node.getOrientationQuat(f);
    EXPECT_NEAR(f[1], 0.7071f, 2e-4f);

    struct Case {
        const char* name;
        // A plain function pointer is enough because the lambdas in the table capture nothing.
        void (*apply)(Transformable&);
        std::vector<int> expected;
    };
    const std::vector<int> identity = {0, 0, 0, 65536};
    const Case cases[] = {
        {"angle 0, zero axis", [](Transformable& t) { t.setOrientation(0, 0, 0, 0); }, identity},
        {"zero axis", [](Transformable& t) { t.setOrientation(30, 0, 0, 0); }, identity},
        {"double length", [](Transformable& t) { t.setOrientationQuatx(0, 0, 0, 131072); }, identity},
        {"float quaternion", [](Transformable& t) { t.setOrientationQuat(0, 0, 0, 0.5f); }, identity},
        {"x angle and axis",
         [](Transformable& t) { t.setOrientationx(180 << 16, 65536, 0, 0); },
         {65536, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        Group target;
        // Starts away from the identity, with an x component of about 25080 (sin 22.5 degrees *
        // 65536), so a setter that did nothing would miss the identity by far more than the margin
        // of 12.
        target.setOrientation(45, 1, 0, 0);
        c.apply(target);
        std::vector<int> result = quaternionOf(target);
        for (int i = 0; i < 4; ++i) EXPECT_NEAR(result[i], c.expected[i], 12) << c.name << " component " << i;
    }

    // A zero quaternion (a weight-0 orientation track) keeps the orientation and a finite matrix.
    Group zero;
    // Unlike a zero axis, which resets to the identity, a zero quaternion must change nothing. A
    // quarter turn as the starting point tells the two outcomes apart.
    zero.setOrientation(90, 0, 0, 1);
    std::vector<int> before = quaternionOf(zero);
    zero.setOrientationQuat(0, 0, 0, 0);
    zero.setOrientationQuatx(0, 0, 0, 0);
    EXPECT_EQ(quaternionOf(zero), before);
    Transform c;
    zero.getCompositeTransform(&c);
    // Dividing by the zero length would put NaN or infinity into the matrix.
    for (float e : elements(c)) EXPECT_TRUE(std::isfinite(e));
}

TEST(Node, AnimationTargets) {
    struct Case {
        int property;
        // Also holds the samples of the integer cases, which are cast to int before use.
        std::vector<float> floats;
        bool visible;
        int alpha;
    };
    // Starting from a visible, opaque node.
    const Case floatCases[] = {
        {AnimationTrack::VISIBILITY, {0.5f}, false, 65536},
        {AnimationTrack::VISIBILITY, {0.50001f}, true, 65536},
        {AnimationTrack::ALPHA, {0.25f}, true, 16384},
        {AnimationTrack::ALPHA, {}, true, 65536},  // an empty sample changes nothing
        {300, {0.0f}, true, 65536},                // a property without effect
    };
    for (const Case& c : floatCases) {
        Group node;
        // Sized from the case, so the empty sample really arrives as an array of length 0.
        midp::array<float> values(static_cast<int>(c.floats.size()));
        for (int i = 0; i < values.length; ++i) values[i] = c.floats[i];
        // The element type of the array picks the overload: floats are plain values, ints are
        // 16.16. Alpha is read back in 16.16 either way, so 0.25 gives 16384.
        node.updateAnimationProperty(c.property, values);
        EXPECT_EQ(node.renderingEnabled, c.visible) << c.property;
        EXPECT_EQ(node.getAlphaFactorx(), c.alpha) << c.property;
    }
    // The two overloads differ at the midpoint: the integer 32768 (0.5) makes the node visible,
    // whereas the float 0.5 hides it. An integer alpha is stored as it comes, so 100 stays 100.
    const Case intCases[] = {
        {AnimationTrack::VISIBILITY, {32768}, true, 65536},
        {AnimationTrack::VISIBILITY, {32767}, false, 65536},
        {AnimationTrack::ALPHA, {100}, true, 100},
    };
    for (const Case& c : intCases) {
        Group node;
        if (c.property == AnimationTrack::VISIBILITY) node.setRenderingEnable(!c.visible);  // must change
        midp::array<int> values(1);
        values[0] = static_cast<int>(c.floats[0]);
        node.updateAnimationProperty(c.property, values);
        EXPECT_EQ(node.renderingEnabled, c.visible) << c.floats[0];
        EXPECT_EQ(node.getAlphaFactorx(), c.alpha);
    }

    // Transform targets, and samples shorter than their target needs.
    Group node;
    // Three values are enough for translation and scale, but an orientation needs four.
    midp::array<float> three(3);
    three[0] = 1;
    three[1] = 2;
    three[2] = 3;
    node.updateAnimationProperty(AnimationTrack::TRANSLATION, three);
    node.updateAnimationProperty(AnimationTrack::SCALE, three);
    node.updateAnimationProperty(AnimationTrack::ORIENTATION, three);  // too short: ignored
    // A single value is too short for both targets below, which must keep what they have.
    midp::array<int> one(1);
    one[0] = 65536;
    node.updateAnimationProperty(AnimationTrack::ORIENTATION, one);
    node.updateAnimationProperty(AnimationTrack::TRANSLATION, one);
    float t[3], s[3];
    node.getTranslation(t);
    node.getScale(s);
    EXPECT_EQ(std::vector<float>(t, t + 3), (std::vector<float>{1, 2, 3}));
    EXPECT_EQ(std::vector<float>(s, s + 3), (std::vector<float>{1, 2, 3}));
    EXPECT_EQ(quaternionOf(node), (std::vector<int>{0, 0, 0, 65536}));
    // With only x set this is a unit quaternion, a half turn about x, so normalising leaves it
    // exact.
    midp::array<int> quat(4);
    quat[0] = 65536;
    node.updateAnimationProperty(AnimationTrack::ORIENTATION, quat);
    EXPECT_EQ(quaternionOf(node), (std::vector<int>{65536, 0, 0, 0}));
}

TEST(Node, GetTransformToAlongOneBranch) {
    Group root;
    // The test's own reference; the count must be back at 1 when the calls are done.
    root._incRef();
    root.setTranslation(0, 0, -10);
    auto* parent = new Group();
    parent->setTranslation(1, 2, 3);
    parent->setOrientation(90, 0, 1, 0);
    auto* child = new Group();
    child->setScale(2, 2, 2);
    child->setTranslation(0, 1, 0);
    auto* sibling = new Camera();
    // From here the tree owns the nodes: each child's only reference is its parent's, and the
    // root's destruction releases the branch.
    root.addChild(parent);
    parent->addChild(child);
    parent->addChild(sibling);

    Transform childComposite, parentComposite, rootComposite;
    child->getCompositeTransform(&childComposite);
    parent->getCompositeTransform(&parentComposite);
    root.getCompositeTransform(&rootComposite);

    Transform out;
    EXPECT_TRUE(child->getTransformTo(parent, &out));
    EXPECT_EQ(elements(out), elements(childComposite)) << "child to parent: the child's composite";

    EXPECT_TRUE(parent->getTransformTo(child, &out));
    // Going down the branch undoes the way up, so the expected matrix is the inverse of the
    // child's composite.
    Transform inverse = childComposite;
    inverse.invert();
    EXPECT_EQ(elements(out), elements(inverse)) << "parent to child: its inverse";

    EXPECT_TRUE(child->getTransformTo(&root, &out));
    // The parent's matrix stands on the left, so a point passes through the child's composite
    // first.
    Transform chain = parentComposite;
    chain.postMultiply(&childComposite);
    expectNear(out, chain, 1e-6f);

    EXPECT_TRUE(child->getTransformTo(nullptr, &out)) << "null target: the space the root is placed in";
    // A null target also includes the root's own composite, here its shift by -10 in z, which the
    // path to the root leaves out.
    Transform full = rootComposite;
    full.postMultiply(&chain);
    expectNear(out, full, 1e-5f);

    EXPECT_TRUE(child->getTransformTo(child, &out));
    EXPECT_EQ(elements(out), elements(Transform())) << "a node to itself: the identity";

    Transform untouched;
    // A scale by 3 matches no result in this tree, so a failed call that wrote to its output would
    // show.
    untouched.postScale(3, 3, 3);
    out = untouched;
    EXPECT_FALSE(child->getTransformTo(sibling, &out)) << "siblings are not on one branch";
    EXPECT_EQ(elements(out), elements(untouched));
    Group stranger;
    EXPECT_FALSE(stranger.getTransformTo(&root, &out));
    // A null output is answered with false, even though the path itself exists.
    EXPECT_FALSE(child->getTransformTo(&root, nullptr));

    EXPECT_EQ(child->getRefCount(), 1) << "references taken for the call are given back";
    EXPECT_EQ(root.getRefCount(), 1);
}

TEST(Node, GetTransformToNeverDeletesAnUncountedRoot) {
    int destroyed = 0;
    // Taking and giving back a reference in the usual way would move this count from 0 to 1 and
    // back to 0, which deletes the node. The walk must avoid that for a root that nobody holds.
    auto* root = new CountedGroup(&destroyed);  // held by nobody: count 0
    auto* child = new Group();
    root->addChild(child);
    Transform out;
    EXPECT_TRUE(child->getTransformTo(nullptr, &out));
    // The root is now the starting node as well as the end of the path.
    EXPECT_TRUE(root->getTransformTo(nullptr, &out));
    EXPECT_EQ(destroyed, 0);
    EXPECT_EQ(root->getRefCount(), 0);
    // Nobody counts this node, so it is deleted directly; that also releases the child.
    delete root;
    EXPECT_EQ(destroyed, 1);
}

TEST(Group, ChildrenAndParents) {
    int destroyed = 0;
    Group a;
    Group b;
    a._incRef();
    b._incRef();
    auto* child = new CountedGroup(&destroyed);
    a.addChild(child);
    EXPECT_EQ(child->getParent(), &a);
    EXPECT_EQ(a.getChildCount(), 1);
    EXPECT_EQ(a.getChild(0), child);
    // An index outside 0 to count - 1 gives null.
    EXPECT_EQ(a.getChild(1), nullptr);
    EXPECT_EQ(a.getChild(-1), nullptr);

    // Refused: null, a node that still has a parent, a group itself and its ancestors.
    a.addChild(nullptr);
    // A node must leave its parent before it can join another; adding it does not move it.
    b.addChild(child);
    // Accepting an ancestor would close a loop, and a walk up the parents would never end.
    child->addChild(&a);
    Group lone;
    lone.addChild(&lone);
    EXPECT_EQ(lone.getChildCount(), 0);
    EXPECT_EQ(b.getChildCount(), 0);
    EXPECT_EQ(child->getChildCount(), 0);
    EXPECT_EQ(child->getParent(), &a);

    b.removeChild(child);  // not b's child
    b.removeChild(nullptr);
    EXPECT_EQ(child->getParent(), &a);

    // Later children move down; removing the last reference deletes the node.
    auto* second = new Group();
    auto* third = new Group();
    a.addChild(second);
    a.addChild(third);
    // The group held the only reference, so child is deleted here and the pointer must not be used
    // again.
    a.removeChild(child);
    EXPECT_EQ(destroyed, 1);
    ASSERT_EQ(a.getChildCount(), 2);
    EXPECT_EQ(a.getChild(0), second);
    EXPECT_EQ(a.getChild(1), third);

    // A group's destruction clears the parents of children that outlive it.
    auto* group = new Group();
    auto* kept = new Group();
    // Brings the count to 2 once the group adds its own. Deleting the group gives one back, so the
    // DECREF at the end drops the last reference and returns true.
    kept->_incRef();
    group->addChild(kept);
    delete group;
    EXPECT_EQ(kept->getParent(), nullptr);
    EXPECT_TRUE(midp::DECREF(kept));
}

TEST(World, CameraAndBackgroundAreCounted) {
    auto* world = new World();
    auto* camera = new Camera();
    auto* background = new Background();
    camera->_incRef();
    background->_incRef();
    world->setActiveCamera(camera);
    world->setBackground(background);
    EXPECT_EQ(world->getActiveCamera(), camera);
    // One reference is the test's and one the world's; clearing the active camera gives back the
    // world's.
    EXPECT_EQ(camera->getRefCount(), 2);
    world->setActiveCamera(nullptr);
    EXPECT_EQ(camera->getRefCount(), 1);
    world->setActiveCamera(camera);
    // The camera was set again so that the destructor has both a camera and a background to
    // release, each going from 2 to 1.
    delete world;
    EXPECT_EQ(camera->getRefCount(), 1);
    EXPECT_EQ(background->getRefCount(), 1);
    EXPECT_TRUE(midp::DECREF(camera));
    EXPECT_TRUE(midp::DECREF(background));
}

}  // namespace
