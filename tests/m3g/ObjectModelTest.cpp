/*
 * Checks the object graph that the m3g scene classes build: how an object is found by user ID, in
 * which order it lists its references, which class IDs the checked casts accept, what a class
 * descriptor can create, and what duplicate copies or shares. Objects are created without a
 * reference, so a test holds its roots through Held and lets those roots keep alive whatever is
 * attached to them. referencesOf and nameOf turn the engine's arrays and strings into standard
 * types that the assertions can compare and print. Each test builds its own objects, so none
 * depends on another having run first.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "AnimationFixtures.h"
#include "m3g/Appearance.h"
#include "m3g/Background.h"
#include "m3g/Blender.h"
#include "m3g/Camera.h"
#include "m3g/CompositingMode.h"
#include "m3g/Fog.h"
#include "m3g/Image2D.h"
#include "m3g/IndexBuffer.h"
#include "m3g/Light.h"
#include "m3g/Mesh.h"
#include "m3g/PolygonMode.h"
#include "m3g/SkinnedMesh.h"
#include "m3g/Sprite3D.h"
#include "m3g/Texture2D.h"
#include "m3g/UnsupportedComponents.h"
#include "m3g/VertexBuffer.h"
#include "m3g/World.h"
#include "runtime/lang/String.h"

namespace {

using namespace m3g;

// The appearance components the engine leaves unimplemented, made concrete for the tests.
struct TestMaterial : Material {
    int getM3GUniqueClassID() const override { return 13; }
};
struct TestPointSpriteMode : PointSpriteMode {
    int getM3GUniqueClassID() const override { return 15; }
};
struct TestLineMode : LineMode {
    int getM3GUniqueClassID() const override { return 15; }
};

// Holds one reference to an object for the scope of a test.
template <class T>
struct Held {
    T* object;
    // A new object starts with a count of 0, so this makes it 1, and the DECREF in the destructor
    // frees the object unless something else still refers to it.
    explicit Held(T* o) : object(o) { midp::INCREF(object); }
    ~Held() { midp::DECREF(object); }
    // A copy would run the destructor's DECREF twice for a single INCREF, so copying is ruled out.
    Held(const Held&) = delete;
    Held& operator=(const Held&) = delete;
    T* operator->() const { return object; }
    T* get() const { return object; }
};

// Returns the pointer it was given, so that it can wrap a new expression inside a call such as
// addChild. It takes no reference: the object still needs an owner.
template <class T>
T* withID(T* object, int id) {
    object->userID = id;
    return object;
}

// Reads the list in two passes, first for its length and then into an array of exactly that
// length. The vector holds bare pointers, so the objects must outlive it.
std::vector<Object3D*> referencesOf(const Object3D* object) {
    midp::array<Object3D*> none;
    // An empty array has no room for any reference, so this call yields only the count.
    int count = object->getReferences(none);
    midp::array<Object3D*> list(count);
    // The filling pass must report the same count as the counting pass, or the array would have
    // been sized wrongly.
    EXPECT_EQ(object->getReferences(list), count);
    return std::vector<Object3D*>(list.elements(), list.elements() + count);
}

// The string from getName belongs to the caller, so its text is copied out before it is deleted.
// The descriptor itself stays with the caller of nameOf.
std::string nameOf(midp::Class* descriptor) {
    midp::String* name = descriptor->getName();
    std::string text = name->c_str();
    delete name;
    return text;
}

// IDs are repeated on purpose: 7 is on the root's track and first child, 5 on a grandchild and two
// later children, 9 on two parent and child levels. Which of the equal IDs comes back shows the
// order of the search.
TEST(Object3D, FindIsDepthFirstPreOrderWithTracksBeforeReferences) {
    Held<Group> root(withID(new Group(), 1));
    AnimationTrack* rootTrack = withID(new AnimationTrack(), 7);
    root->addAnimationTrack(rootTrack);
    Group* first = withID(new Group(), 7);
    Group* grandchild = withID(new Group(), 5);
    Group* second = withID(new Group(), 5);
    Group* third = withID(new Group(), 5);
    root->addChild(first);
    first->addChild(grandchild);
    root->addChild(second);
    root->addChild(third);
    // This fourth child and its own child both carry 9, as does the child of the second one, so
    // the same ID gives different answers depending on where the search starts.
    Group* self = withID(new Group(), 9);
    second->addChild(withID(new Group(), 9));
    root->addChild(self);
    self->addChild(withID(new Group(), 9));

    struct Case {
        Object3D* from;
        int id;
        Object3D* expected;
    };
    const Case cases[] = {
        {root.get(), 1, root.get()},           // the object itself
        {root.get(), 7, rootTrack},            // its own track before its first child
        {root.get(), 5, grandchild},           // depth first: below the first child before the second
        {root.get(), 9, second->getChild(0)},  // pre-order: the second child's subtree before the fourth
        {second, 9, second->getChild(0)},      // below the searched object
        {self, 9, self},                       // the object itself before anything it references
        {root.get(), 4, nullptr},              // no match
    };
    for (const Case& c : cases) EXPECT_EQ(c.from->find(c.id), c.expected) << "id " << c.id;
    // No ID is set here, so a search for 0 stops at the object it starts from.
    Held<Group> fresh(new Group());
    EXPECT_EQ(fresh->find(0), fresh.get()) << "a new object has user ID 0";
}

// Compares whole vectors, so a missing, extra or misplaced reference fails. The order matters to
// code that walks the graph through getReferences.
TEST(Object3D, ReferenceWalkOrder) {
    Held<Group> group(new Group());
    AnimationTrack* track = new AnimationTrack();
    group->addAnimationTrack(track);
    Group* a = new Group();
    Camera* b = new Camera();
    group->addChild(a);
    group->addChild(b);
    EXPECT_EQ(referencesOf(group.get()), (std::vector<Object3D*>{track, a, b}));

    // Every slot of an appearance: tracks, the base's modes, then its own components.
    Held<Appearance> appearance(new Appearance());
    AnimationTrack* appearanceTrack = new AnimationTrack();
    auto* compositing = new CompositingMode();
    auto* polygon = new PolygonMode();
    auto* line = new TestLineMode();
    auto* sprite = new TestPointSpriteMode();
    auto* material = new TestMaterial();
    auto* fog = new Fog();
    auto* texture0 = new Texture2D();
    auto* texture1 = new Texture2D();
    // After the track, the setters run in the reverse of the expected order, so the list can only
    // come out right if it follows the slots and not the order of the calls.
    appearance->addAnimationTrack(appearanceTrack);
    appearance->setTexture(1, texture1);
    appearance->setTexture(0, texture0);
    appearance->setFog(fog);
    appearance->setMaterial(material);
    appearance->setPointSpriteMode(sprite);
    appearance->setLineMode(line);
    appearance->setPolygonMode(polygon);
    appearance->setCompositingMode(compositing);
    EXPECT_EQ(referencesOf(appearance.get()),
              (std::vector<Object3D*>{appearanceTrack, compositing, polygon, line, sprite, material, fog,
                                      texture0, texture1}));

    // Unset slots are skipped.
    Held<Appearance> sparse(new Appearance());
    // Texture and mode are shared with the appearance above, which takes nothing away from it.
    // Slot 0 stays empty, so the texture in slot 1 moves up to second place in the list.
    sparse->setTexture(1, texture1);
    sparse->setCompositingMode(compositing);
    EXPECT_EQ(referencesOf(sparse.get()), (std::vector<Object3D*>{compositing, texture1}));

    // A track lists its own tracks, then its sequence and controller.
    auto* sequence = new KeyframeSequence();
    Held<AnimationTrack> bound(new AnimationTrack(sequence, AnimationTrack::ALPHA));
    auto* controller = new AnimationController();
    // The track has no tracks of its own, so its list starts directly with the sequence.
    bound->setController(controller);
    EXPECT_EQ(referencesOf(bound.get()), (std::vector<Object3D*>{sequence, controller}));

    // A texture does not list its image; a world does not list its camera and background.
    Held<Texture2D> textured(new Texture2D(new Image2D()));
    EXPECT_TRUE(referencesOf(textured.get()).empty());
    Held<World> world(new World());
    // The camera is set as active but not added as a child, so the walk over the children cannot
    // reach it either.
    world->setActiveCamera(new Camera());
    world->setBackground(new Background());
    EXPECT_TRUE(referencesOf(world.get()).empty());
}

// find covers less than getReferences: an appearance lists its compositing and polygon modes among
// its references, yet a search by ID passes over them. Code that needs a mode has to ask the
// appearance for it.
TEST(Object3D, FindSkipsModesImagesAndWorldExtras) {
    Held<Appearance> appearance(new Appearance());
    // Both modes get the ID 3, so the single null result below speaks for both of them.
    appearance->setCompositingMode(withID(new CompositingMode(), 3));
    appearance->setPolygonMode(withID(new PolygonMode(), 3));
    appearance->setFog(withID(new Fog(), 4));
    // Slot 0 is left empty, so finding the texture also shows that the search goes on past an
    // unset slot.
    appearance->setTexture(1, withID(new Texture2D(withID(new Image2D(), 6)), 5));
    appearance->userID = 1;
    EXPECT_EQ(appearance->find(3), nullptr) << "compositing and polygon modes are not searched";
    EXPECT_EQ(appearance->find(4), appearance->getFog());
    EXPECT_EQ(appearance->find(5), appearance->getTexture(1));
    EXPECT_EQ(appearance->find(6), nullptr) << "a texture's image is not searched";

    Held<World> world(new World());
    world->userID = 1;
    world->setActiveCamera(withID(new Camera(), 2));
    world->setBackground(withID(new Background(), 3));
    EXPECT_EQ(world->find(2), nullptr);
    EXPECT_EQ(world->find(3), nullptr);
}

// Runs each cast over one object of each listed class. The object list, the ID list and the fixed
// index of the World are tied together by position, so a new class has to be inserted in both
// lists at the same place.
TEST(Object3D, ClassIDsAndCasts) {
    // Held outside the list because the sprite is built on it. It is released at the end of the
    // test, after the sprite has been deleted.
    Held<Image2D> image(new Image2D(Image2D::RGB, 4, 4));
    std::vector<Object3D*> objects = {
        new AnimationController(),
        new AnimationTrack(),
        new Appearance(),
        new Background(),
        new Camera(),
        new CompositingMode(),
        new Fog(),
        new PolygonMode(),
        new Group(),
        new Image2D(),
        new TriangleStripArray(),
        new Light(),
        new Mesh(),
        new SkinnedMesh(),
        new Texture2D(),
        new Sprite3D(false, image.get(), nullptr),
        new KeyframeSequence(),
        new VertexArray(),
        new VertexBuffer(),
        new World(),
        new IndexBuffer(),
        new Blender(),
    };
    // Paired with the objects by index: the Camera at index 4 has ID 5, the Mesh at index 12 has
    // ID 14, and the World at index 19 has ID 22.
    const int ids[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 14, 16, 17, 18, 19, 20, 21, 22, 27, 32};
    // Expected results of each cast, by object in the order above.
    struct Cast {
        const char* name;
        // Lambdas without captures convert to this plain function pointer, and the shared Object3D
        // return type lets casts to different classes sit in one table.
        Object3D* (*apply)(Object3D*);
        // The class IDs for which the cast must succeed. A base class lists its subclasses too:
        // Group takes 9 and 22, because a World is a Group.
        std::vector<int> accepted;
    };
    const Cast casts[] = {
        {"Appearance", [](Object3D* o) -> Object3D* { return m3g_cast<Appearance>(o); }, {3}},
        {"Camera", [](Object3D* o) -> Object3D* { return m3g_cast<Camera>(o); }, {5}},
        {"CompositingMode", [](Object3D* o) -> Object3D* { return m3g_cast<CompositingMode>(o); }, {6}},
        {"Fog", [](Object3D* o) -> Object3D* { return m3g_cast<Fog>(o); }, {7}},
        {"PolygonMode", [](Object3D* o) -> Object3D* { return m3g_cast<PolygonMode>(o); }, {8}},
        {"Group", [](Object3D* o) -> Object3D* { return m3g_cast<Group>(o); }, {9, 22}},
        {"Image2D", [](Object3D* o) -> Object3D* { return m3g_cast<Image2D>(o); }, {10}},
        {"Texture2D", [](Object3D* o) -> Object3D* { return m3g_cast<Texture2D>(o); }, {17}},
        {"World", [](Object3D* o) -> Object3D* { return m3g_cast<World>(o); }, {22}},
        {"Node", [](Object3D* o) -> Object3D* { return m3g_cast<Node>(o); }, {5, 9, 12, 14, 16, 18, 22}},
        {"Mesh", [](Object3D* o) -> Object3D* { return m3g_cast<Mesh>(o); }, {14, 16}},
        {"SkinnedMesh", [](Object3D* o) -> Object3D* { return m3g_cast<SkinnedMesh>(o); }, {16}},
        {"TriangleStripArray",
         [](Object3D* o) -> Object3D* { return m3g_cast<TriangleStripArray>(o); },
         {11}},
        {"IndexBuffer", [](Object3D* o) -> Object3D* { return m3g_cast<IndexBuffer>(o); }, {11, 27}},
        {"VertexArray", [](Object3D* o) -> Object3D* { return m3g_cast<VertexArray>(o); }, {20}},
        {"VertexBuffer", [](Object3D* o) -> Object3D* { return m3g_cast<VertexBuffer>(o); }, {21}},
    };
    for (size_t i = 0; i < objects.size(); ++i) {
        Object3D* object = objects[i];
        EXPECT_EQ(object->getM3GUniqueClassID(), ids[i]);
        for (const Cast& cast : casts) {
            // An ID outside the list must give null. The SkinnedMesh, ID 16, passes as Node, Mesh
            // and SkinnedMesh and is refused by the other casts in the table.
            bool accepted =
                std::find(cast.accepted.begin(), cast.accepted.end(), ids[i]) != cast.accepted.end();
            EXPECT_EQ(cast.apply(object), accepted ? object : nullptr) << cast.name << " of class " << ids[i];
        }
    }
    // The null pointer needs the static_cast to give the template a pointer type to work from.
    EXPECT_EQ(m3g_cast<Node>(static_cast<Object3D*>(nullptr)), nullptr);
    // Index 19 is the World. Going through a pointer to const checks that the cast also accepts
    // one.
    const Object3D* constant = objects[19];
    EXPECT_EQ(m3g_cast<World>(constant), constant);
    EXPECT_TRUE(Node::isClassID(ClassID::MESH) && Node::isClassID(ClassID::SKINNED_MESH));
    // Nothing ever took a reference to these objects, so they are deleted directly instead of
    // through DECREF.
    for (Object3D* object : objects) delete object;
}

// A class without a descriptor of its own reports the one it inherits. That is why World gives the
// name and the instances of Group, while SkinnedMesh shares only the name of Mesh and still
// creates instances with ID 16.
TEST(Object3D, Descriptors) {
    struct Case {
        Object3D* object;
        const char* name;
        int instanceID;  // 0: no instance
    };
    const Case cases[] = {
        {new Appearance(), "javax.microedition.m3g.Appearance", 3},
        {new CompositingMode(), "javax.microedition.m3g.CompositingMode", 6},
        {new PolygonMode(), "javax.microedition.m3g.PolygonMode", 8},
        {new Group(), "javax.microedition.m3g.Group", 9},
        {new World(), "javax.microedition.m3g.Group", 9},
        {new Image2D(), "javax.microedition.m3g.Image2D", 10},
        {new Texture2D(), "javax.microedition.m3g.Texture2D", 17},
        {new Mesh(), "javax.microedition.m3g.Mesh", 14},
        {new SkinnedMesh(), "javax.microedition.m3g.Mesh", 16},
        {new VertexBuffer(), "javax.microedition.m3g.VertexBuffer", 21},
        {new VertexArray(), "javax.microedition.m3g.Object3D", 0},
        {new IndexBuffer(), "javax.microedition.m3g.Object3D", 0},
        {new TriangleStripArray(), "javax.microedition.m3g.Object3D", 0},
        {new Camera(), "javax.microedition.m3g.Object3D", 0},
        {new Fog(), "javax.microedition.m3g.Object3D", 0},
        {new AnimationTrack(), "javax.microedition.m3g.Object3D", 0},
    };
    for (const Case& c : cases) {
        midp::Class* descriptor = c.object->getClass();
        EXPECT_EQ(nameOf(descriptor), c.name);
        midp::Object* instance = descriptor->newInstance();
        if (c.instanceID == 0) {
            EXPECT_EQ(instance, nullptr) << c.name;
        } else {
            // Stops the test here when there is no instance, since the next lines dereference it.
            ASSERT_NE(instance, nullptr) << c.name;
            EXPECT_EQ(static_cast<Object3D*>(instance)->getM3GUniqueClassID(), c.instanceID);
            // The instance arrives without a reference, so the caller must either take one or
            // delete it, as is done below.
            EXPECT_EQ(instance->getRefCount(), 0);
            delete instance;
        }
        // Group and World return a shared static descriptor, which must not be deleted. The other
        // descriptors in the table belong to the caller.
        if (descriptor != Group().getClass()) delete descriptor;
        delete c.object;
    }

    // Group and World share one static descriptor that counting never deletes.
    Group group;
    World world;
    midp::Class* shared = group.getClass();
    EXPECT_EQ(world.getClass(), shared);
    // One INCREF is followed by two DECREFs, so the count is pushed below where it started. Both
    // must still answer false, meaning that nothing was deleted.
    midp::INCREF(shared);
    EXPECT_FALSE(midp::DECREF(shared));
    EXPECT_FALSE(midp::DECREF(shared));

    Transform transform;
    midp::Class* transformClass = transform.getClass();
    EXPECT_EQ(nameOf(transformClass), "javax.microedition.m3g.Transform");
    midp::Object* identity = transformClass->newInstance();
    // The 16 floats are copied into vectors because comparing the arrays directly would compare
    // their addresses.
    EXPECT_EQ(std::vector<float>(static_cast<Transform*>(identity)->matrix,
                                 static_cast<Transform*>(identity)->matrix + 16),
              std::vector<float>(Transform::s_identity, Transform::s_identity + 16));
    delete identity;
    delete transformClass;
}

// The list keeps one reference per entry, not per track: with a, b, a in it, a has a count of 2,
// and removing one entry brings it down to 1.
TEST(Object3D, AnimationTrackList) {
    Held<Group> group(new Group());
    Held<AnimationTrack> stranger(new AnimationTrack());
    group->removeAnimationTrack(stranger.get());  // no list yet
    EXPECT_EQ(group->getAnimationTrackCount(), 0);

    auto* a = new AnimationTrack();
    auto* b = new AnimationTrack();
    group->addAnimationTrack(a);
    group->addAnimationTrack(b);
    group->addAnimationTrack(a);  // repeats are kept
    // A null track is ignored, so the count below is 3 and not 4.
    group->addAnimationTrack(nullptr);
    EXPECT_EQ(group->getAnimationTrackCount(), 3);
    EXPECT_EQ(a->getRefCount(), 2);

    group->removeAnimationTrack(stranger.get());
    EXPECT_EQ(group->getAnimationTrackCount(), 3);
    group->removeAnimationTrack(a);  // the first occurrence; the order of the others is kept
    ASSERT_EQ(group->getAnimationTrackCount(), 2);
    EXPECT_EQ(group->getAnimationTrack(0), b);
    EXPECT_EQ(group->getAnimationTrack(1), a);
    // After the removal the list is b, a, so index 2 lies past the end and yields null instead of
    // failing.
    EXPECT_EQ(group->getAnimationTrack(2), nullptr);
    EXPECT_EQ(a->getRefCount(), 1);
}

// The copy gets new nodes at each level but keeps pointing at the same track. User ID, alpha
// factor and translation are carried over, whereas a child's rendering flag and scope return to
// their defaults.
TEST(Object3D, DuplicateCopiesNodeTreesDeeplyAndSharesComponents) {
    Held<Group> root(withID(new Group(), 1));
    AnimationTrack* track = new AnimationTrack();
    root->addAnimationTrack(track);
    root->setAlphaFactor(0.5f);
    root->setTranslation(1, 2, 3);
    Group* child = withID(new Group(), 2);
    // Hidden and with scope 4, both unlike the defaults, so the checks on the copy can tell a
    // reset from a carried value.
    child->setRenderingEnable(false);
    child->setScope(4);
    root->addChild(child);
    child->addChild(withID(new Group(), 3));
    root->addChild(withID(new Camera(), 4));  // a class that cannot be copied
    root->addChild(withID(new Group(), 5));

    Held<Object3D> copyObject(root->duplicate());
    Group* copy = m3g_cast<Group>(copyObject.get());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->userID, 1);
    EXPECT_EQ(copy->getAnimationTrack(0), track) << "tracks are shared";
    EXPECT_EQ(copy->getAlphaFactorx(), root->getAlphaFactorx());
    float translation[3];
    copy->getTranslation(translation);
    EXPECT_EQ(translation[2], 3.0f);
    EXPECT_EQ(copy->getParent(), nullptr);
    ASSERT_EQ(copy->getChildCount(), 2) << "the camera is skipped";
    // The camera stood between the two groups. As it is skipped, the group with ID 5 moves from
    // index 2 to index 1 in the copy.
    Group* childCopy = m3g_cast<Group>(copy->getChild(0));
    ASSERT_NE(childCopy, nullptr);
    EXPECT_NE(childCopy, child);
    EXPECT_EQ(childCopy->userID, 2);
    EXPECT_EQ(childCopy->getParent(), copy);
    EXPECT_TRUE(childCopy->renderingEnabled) << "a hidden child's copy is visible";
    EXPECT_EQ(childCopy->scope, -1);
    ASSERT_EQ(childCopy->getChildCount(), 1);
    EXPECT_EQ(childCopy->getChild(0)->userID, 3);
    EXPECT_NE(childCopy->getChild(0), child->getChild(0));
    EXPECT_EQ(copy->getChild(1)->userID, 5);

    // A world copies into a plain group of copies of its children.
    Held<World> world(new World());
    // The active camera is not a child, so it adds nothing to the copy, whose child count below is
    // 1.
    world->setActiveCamera(new Camera());
    world->addChild(new Group());
    Held<Object3D> worldCopy(world->duplicate());
    EXPECT_EQ(worldCopy->getM3GUniqueClassID(), ClassID::GROUP);
    EXPECT_EQ(m3g_cast<Group>(worldCopy.get())->getChildCount(), 1);

    // Classes without a descriptor of their own cannot be copied.
    Held<Camera> camera(new Camera());
    // Camera and Fog are among the classes whose descriptor creates no instance, and duplicate
    // gives null for them, so callers have to check the result.
    EXPECT_EQ(camera->duplicate(), nullptr);
    Held<Fog> fog(new Fog());
    EXPECT_EQ(fog->duplicate(), nullptr);
}

// Duplicating an appearance copies its slots, not the objects in them. Duplicating a mode or a
// texture directly does give a separate object with the same settings.
TEST(Object3D, DuplicateSharesAppearanceComponents) {
    Held<Appearance> appearance(new Appearance());
    auto* compositing = new CompositingMode();
    compositing->setAlphaWriteEnable(false);
    compositing->setAlphaThreshold(0.25f);
    compositing->setDepthOffset(1.5f, -2.0f);
    compositing->setBlender(new Blender());
    auto* texture = new Texture2D(new Image2D());
    texture->setFiltering(Texture2D::FILTER_LINEAR, Texture2D::FILTER_LINEAR);
    texture->setWrapping(Texture2D::WRAP_CLAMP, Texture2D::WRAP_REPEAT);
    texture->setBlending(Texture2D::FUNC_ADD);
    appearance->setLayer(3);
    appearance->setCompositingMode(compositing);
    appearance->setTexture(0, texture);
    appearance->setFog(new Fog());

    Held<Appearance> copy(m3g_cast<Appearance>(appearance->duplicate()));
    EXPECT_EQ(copy->layer, 3);
    EXPECT_EQ(copy->compositingMode, compositing);
    EXPECT_EQ(copy->getTexture(0), texture);
    EXPECT_EQ(copy->getFog(), appearance->getFog());
    // Written through the copy and read through the original: both slots lead to the same mode
    // object.
    copy->compositingMode->setBlending(CompositingMode::ALPHA);
    EXPECT_EQ(appearance->compositingMode->blending, CompositingMode::ALPHA) << "one shared mode";
    copy->setFog(nullptr);
    EXPECT_NE(appearance->getFog(), nullptr) << "slots are the copy's own";

    Held<CompositingMode> modeCopy(m3g_cast<CompositingMode>(compositing->duplicate()));
    EXPECT_FALSE(modeCopy->isAlphaWriteEnabled());
    // These getters return 16.16 fixed point, so the values are the floats times 65536: 0.25 gives
    // 16384, 1.5 gives 98304 and -2 gives -131072.
    EXPECT_EQ(modeCopy->getAlphaThresholdx(), 16384);
    EXPECT_EQ(modeCopy->getDepthOffsetFactorx(), 98304);
    EXPECT_EQ(modeCopy->getDepthOffsetUnitsx(), -131072);
    EXPECT_EQ(modeCopy->getBlender(), compositing->getBlender());

    Held<Texture2D> textureCopy(m3g_cast<Texture2D>(texture->duplicate()));
    EXPECT_EQ(textureCopy->getImage(), texture->getImage()) << "a texture copy shares its image";
    EXPECT_EQ(textureCopy->getImageFilter(), Texture2D::FILTER_LINEAR);
    EXPECT_EQ(textureCopy->getWrappingS(), Texture2D::WRAP_CLAMP);
    EXPECT_EQ(textureCopy->getBlending(), Texture2D::FUNC_ADD);

    Held<PolygonMode> polygon(new PolygonMode());
    polygon->setCulling(PolygonMode::CULL_NONE);
    polygon->setPerspectiveCorrectionEnable(true);
    Held<PolygonMode> polygonCopy(m3g_cast<PolygonMode>(polygon->duplicate()));
    EXPECT_EQ(polygonCopy->getCulling(), PolygonMode::CULL_NONE);
    EXPECT_TRUE(polygonCopy->isPerspectiveCorrectionEnabled());

    // duplicateTo without a target does nothing.
    appearance->duplicateTo(nullptr);
}

// No track exists in the tree, so animate returns the largest 32-bit signed integer, and
// postAnimate hands back the value it was given.
TEST(Object3D, AnimateWithNothingToAnimate) {
    Held<Group> group(new Group());
    group->addChild(new Group());
    EXPECT_EQ(group->animate(0), 2147483647);
    EXPECT_EQ(group->postAnimate(17), 17);
}

}  // namespace
