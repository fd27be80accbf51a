// The appearance library: its entries and per-car copies, the refused files, and the helpers that
// dress a tree with its entries.

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "m3g/Camera.h"
#include "tests/engine/EngineFixture.h"
#include "tests/framework/ResourceFolder.h"
#include "tests/m3g/RenderFixtures.h"

namespace {

using namespace m3g;
using m3gtest::Held;

constexpr int NO_MODE = -1;        // an appearance without a compositing mode
constexpr int NO_APPEARANCE = -2;  // a mesh without an appearance
// UNCHANGED and NO_MODE are both -1. They stay apart because NO_MODE is only compared with a
// blending and UNCHANGED only with an expected entry number.
constexpr int UNCHANGED = -1;      // the mesh keeps its own appearance

// The library is reached through static AppEngine calls, so each test first calls
// initAppearanceLibrary with the car count its expected numbers rest on.
class AppearanceLibraryTest : public EngineFixture {
protected:
    // A quad mesh whose submesh 0 has an appearance of the blending (or none, NO_MODE,
    // NO_APPEARANCE) with the texture on unit 0.
    Mesh* mesh(int blending = NO_MODE, Texture2D* texture = nullptr) {
        // Stays null for NO_APPEARANCE, and the texture argument then goes unused: such a mesh
        // brings no texture to the helper that dresses it.
        Appearance* own = nullptr;
        if (blending != NO_APPEARANCE) {
            // NO_MODE still makes an appearance, one whose compositing mode is null, so the two
            // "nothing set" cases reach the helpers as different inputs.
            own = m3gtest::appearanceWith(blending == NO_MODE ? nullptr : m3gtest::blendingMode(blending));
            own->setTexture(0, texture);
        }
        return held(new Mesh(m3gtest::quadBuffer(0, 0, 1, 1, 0, true), m3gtest::quadStrip(), own));
    }
    // Each call makes a new object, so comparing pointers tells one mesh's texture from another's
    // even though the pixels are equal.
    Texture2D* texture() { return held(new Texture2D(m3gtest::rgbaImage(1, 1, {0xFFFFFFFFu}))); }

    static Appearance* entry(int index) { return AppEngine::getLibraryAppearance(index); }

    Held held;
};

TEST_F(AppearanceLibraryTest, TheFileInOrderThenFourCopiesForEachFurtherCar) {
    // The size is 33 entries from the file plus 4 for each car after the first: 3 cars give 33 + 4
    // * 2 = 41 and 5 give 33 + 4 * 4 = 49. The cases run on one engine, going from 41 down to 33
    // and up to 49, so each call has to replace the library before it rather than add to it.
    struct Case {
        int cars;
        int size;
    };
    // A refused car table leaves no cars: the library still holds the file's entries.
    for (Case c : {Case{3, 41}, Case{1, 33}, Case{0, 33}, Case{5, 49}}) {
        SCOPED_TRACE(c.cars);
        ASSERT_TRUE(AppEngine::initAppearanceLibrary(c.cars));
        ASSERT_EQ(AppEngine::getAppearanceLibrarySize(), c.size);
        for (int i = 0; i < 33; ++i) EXPECT_EQ(entry(i)->userID, 1000 + i) << i;
        for (int car = 1; car < c.cars; ++car) {
            // The last four file entries, 29 to 32, serve car 0, and each further car has its four
            // copies after them. Entry 1 of the four for car 2 is 29 + 1 + 4 * 2 = 38.
            for (int k = 0; k < 4; ++k) {
                Appearance* original = entry(29 + k);
                Appearance* copy = entry(29 + k + 4 * car);
                ASSERT_NE(copy, nullptr);
                EXPECT_NE(copy, original);
                EXPECT_EQ(copy->userID, original->userID);
                // The copy is shallow: it is an appearance of its own but points to the same
                // compositing mode object as the original.
                EXPECT_EQ(copy->compositingMode, original->compositingMode);
                // One reference means the library alone holds the copy.
                EXPECT_EQ(copy->getRefCount(), 1);
            }
        }
        // The index one past the end answers null instead of reading beyond the entries.
        EXPECT_EQ(entry(c.size), nullptr);
    }
}

TEST_F(AppearanceLibraryTest, StartUpTakesTheCarCountOfTheCarTable) {
    // The car table has to be loaded first, since the call without a count takes it from there.
    // The max keeps the expected size at 33 for a table of no cars, where the count minus one
    // would be -1.
    engine().loadCarData();
    ASSERT_TRUE(AppEngine::initAppearanceLibrary());
    EXPECT_EQ(AppEngine::getAppearanceLibrarySize(), 33 + 4 * std::max(engine().getNumCars() - 1, 0));
}

TEST_F(AppearanceLibraryTest, AFileWithoutExactly33AppearancesIsRefusedAndTheLibraryKept) {
    using namespace loadertest;
    auto appearances = [](int count, bool withGroup) {
        Bytes objects;
        for (int i = 0; i < count; ++i) objects.add(object(ClassID::APPEARANCE, appearance(i, {})));
        // The group tells a count of appearances from a count of objects: 32 appearances and a
        // group are 33 objects, yet must be refused. With 33 appearances the group is one object
        // too many.
        if (withGroup) objects.add(object(ClassID::GROUP, group(99, {})));
        return file({section({object(0, header())}), section({objects})}).data;
    };
    struct Case {
        const char* what;
        std::vector<signed char> bytes;
        bool present;
        const char* line;  // the start of the one line printed
    };
    const char* const refused = "appearance_library.m3g: appearance library refused";
    const std::vector<signed char> whole = appearances(33, false);
    const std::vector<signed char> half(whole.begin(), whole.begin() + static_cast<long>(whole.size() / 2));
    const Case cases[] = {
        {"32 appearances", appearances(32, false), true, refused},
        {"34 appearances", appearances(34, false), true, refused},
        {"32 appearances and a group", appearances(32, true), true, refused},
        {"33 appearances and a group", appearances(33, true), true, refused},
        {"not a scene file", {1, 2, 3, 4}, true, "m3g::Loader: appearance_library.m3g: not a scene file"},
        {"cut short: the loader's line alone", half, true, "m3g::Loader: appearance_library.m3g: "},
        {"no file", {}, false, "appearance_library.m3g: missing from "},
    };
    // A good library for three cars stands before the refusals, so its 41 entries and its first
    // pointer show whether a refused file changed anything.
    ASSERT_TRUE(AppEngine::initAppearanceLibrary(3));
    Appearance* first = entry(0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        resourcetest::ResourceFolder folder;
        // The last case writes nothing into its own new folder, which is how the file comes to be
        // absent.
        if (c.present) folder.write(6, c.bytes);
        ::testing::internal::CaptureStderr();
        ::testing::internal::CaptureStdout();
        EXPECT_FALSE(AppEngine::initAppearanceLibrary(3));
        // Both streams are joined, so the test holds whichever of them the line is printed to.
        std::istringstream printed(::testing::internal::GetCapturedStdout() +
                                   ::testing::internal::GetCapturedStderr());
        // Only lines naming the file are kept. Exactly one is expected, so a loader complaint
        // followed by a second one from the library would fail.
        std::vector<std::string> naming;
        for (std::string line; std::getline(printed, line);)
            if (line.find("appearance_library.m3g") != std::string::npos) naming.push_back(line);
        ASSERT_EQ(naming.size(), 1u) << testing::PrintToString(naming);
        EXPECT_EQ(naming[0].rfind(c.line, 0), 0u) << naming[0];
        EXPECT_EQ(AppEngine::getAppearanceLibrarySize(), 41);
        // The same pointer shows that the old entries were kept, not built again with equal
        // contents.
        EXPECT_EQ(entry(0), first);
    }
    // The same file shape with 33 appearances is taken.
    resourcetest::ResourceFolder folder;
    // Refusals do not stop a later load: this file gives 33 + 4 = 37 entries for two cars.
    folder.write(6, appearances(33, false));
    EXPECT_TRUE(AppEngine::initAppearanceLibrary(2));
    EXPECT_EQ(AppEngine::getAppearanceLibrarySize(), 37);
}

TEST_F(AppearanceLibraryTest, CarAppearanceIndexRule) {
    ASSERT_TRUE(AppEngine::initAppearanceLibrary(3));
    struct Case {
        int index;
        int car;
        int entry;
    };
    // Entries 18, 22 and 24 are used whatever the car, while the others move on by 4 per car: 30
    // for car 2 is 38, and 17 for car 1 is 21. A result outside the 41 entries leaves the mesh
    // alone, as 32 + 4 * 3 = 44 and 29 - 4 * 8 = -3 do. The last case multiplies a car number
    // whose product does not fit an int.
    const Case cases[] = {
        {30, 2, 38}, {22, 5, 22}, {18, 9, 18},        {24, 1, 24},         {29, 0, 29},
        {32, 2, 40}, {17, 1, 21}, {32, 3, UNCHANGED}, {29, -8, UNCHANGED}, {0, 2147483647, UNCHANGED},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.index) + " for car " + std::to_string(c.car));
        Mesh* m = mesh();
        Appearance* own = m->getAppearance(0);
        AppEngine::helperApplyCarAppearance(m, c.index, c.car);
        EXPECT_EQ(m->getAppearance(0), c.entry == UNCHANGED ? own : entry(c.entry));
    }
}

TEST_F(AppearanceLibraryTest, ApplyAppearanceDressesEveryMeshAndTakesOverItsTexture) {
    ASSERT_TRUE(AppEngine::initAppearanceLibrary(1));
    Texture2D* own = texture();
    // The walk has to pass over the camera, which is no mesh, and go down into the inner group to
    // reach the bare mesh.
    auto* root = held(new Group());
    Mesh* textured = mesh(NO_MODE, own);
    Mesh* bare = mesh(NO_APPEARANCE);
    auto* inner = new Group();
    root->addChild(textured);
    root->addChild(new Camera());
    root->addChild(inner);
    inner->addChild(bare);

    // Nothing to apply: the tree is left as it was.
    Appearance* before = textured->getAppearance(0);
    // With one car the valid indices are 0 to 32, so these two lie just outside either end.
    for (int index : {-1, 33}) AppEngine::helperApplyAppearance(root, index);
    AppEngine::helperApplyAppearance(root, static_cast<Appearance*>(nullptr));
    EXPECT_EQ(textured->getAppearance(0), before);
    EXPECT_EQ(bare->getAppearance(0), nullptr);

    AppEngine::helperApplyAppearance(root, 19);
    EXPECT_EQ(textured->getAppearance(0), entry(19));
    EXPECT_EQ(bare->getAppearance(0), entry(19));
    // Both meshes now share entry 19, so the bare one, which brings no texture, must not clear the
    // one taken from the other.
    EXPECT_EQ(entry(19)->getTexture(0), own);

    // Entries stay in the library after dressing a tree and would keep its textures. Flushing
    // empties texture units 0 and 1 but leaves the entries in place.
    AppEngine::flushAppearanceLibrary();
    for (int i = 0; i < AppEngine::getAppearanceLibrarySize(); ++i) {
        EXPECT_EQ(entry(i)->getTexture(0), nullptr) << i;
        EXPECT_EQ(entry(i)->getTexture(1), nullptr) << i;
    }
}

TEST_F(AppearanceLibraryTest, ObjectAppearanceByBlending) {
    ASSERT_TRUE(AppEngine::initAppearanceLibrary(1));
    struct Case {
        int blending;
        int entry;
    };
    const Case cases[] = {
        {NO_APPEARANCE, 15},
        {NO_MODE, 15},
        {CompositingMode::REPLACE, 15},
        {CompositingMode::ALPHA_ADD, 16},
        {CompositingMode::ALPHA, 17},
        {CompositingMode::MODULATE, UNCHANGED},
        {CompositingMode::MODULATE_X2, UNCHANGED},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.blending);
        Texture2D* own = texture();
        Mesh* m = mesh(c.blending, own);
        Appearance* before = m->getAppearance(0);
        // The entry starts with a foreign texture, so a helper that left it there would fail the
        // check below, including the case that expects null.
        if (c.entry != UNCHANGED) entry(c.entry)->setTexture(0, texture());
        AppEngine::helperApplyObjectAppearance(m);
        if (c.entry == UNCHANGED) {
            EXPECT_EQ(m->getAppearance(0), before);
            continue;
        }
        EXPECT_EQ(m->getAppearance(0), entry(c.entry));
        // The mesh's own texture (none without an appearance) replaces what the entry held.
        EXPECT_EQ(entry(c.entry)->getTexture(0), c.blending == NO_APPEARANCE ? nullptr : own);
    }
}

TEST_F(AppearanceLibraryTest, UniqueAppearanceIsAPrivateCopyHeldByTheTreeAlone) {
    ASSERT_TRUE(AppEngine::initAppearanceLibrary(1));
    auto* root = held(new Group());
    Mesh* first = mesh();
    Mesh* second = mesh(NO_APPEARANCE);
    root->addChild(first);
    root->addChild(second);

    Appearance* own = first->getAppearance(0);
    // With one car, 33 is the first index past the end, so nothing is copied or applied.
    AppEngine::helperApplyUniqueAppearance(root, 33);
    EXPECT_EQ(first->getAppearance(0), own);

    AppEngine::helperApplyUniqueAppearance(root, 20);
    Appearance* copy = first->getAppearance(0);
    EXPECT_NE(copy, entry(20));
    // One copy is made for the whole tree, not one per mesh.
    EXPECT_EQ(copy, second->getAppearance(0));
    EXPECT_EQ(copy->userID, entry(20)->userID);
    EXPECT_EQ(copy->compositingMode, entry(20)->compositingMode);
    // The two references are those of the two meshes. A third would mean that the helper or the
    // library still held the copy.
    EXPECT_EQ(copy->getRefCount(), 2);
}

}  // namespace
