// The car model over every generated car: the node table's contents and parents, the menu forms
// (flipped, locked), the body kit and its rectangle, reloading and releasing, the tuning parts,
// the smoke emitters' sequences, the detail levels, and damaged scenes refused with one line.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "framework/AnimPlayer3D.h"
#include "framework/MathExt.h"
#include "m3g/Appearance.h"
#include "m3g/Image2D.h"
#include "m3g/Mesh.h"
#include "m3g/Texture2D.h"
#include "m3g/Transform.h"
#include "m3g/VertexArray.h"
#include "m3g/VertexBuffer.h"
#include "tests/track/CarModelFixture.h"

namespace {

using C = CarModel;

// One unit in 16.16 fixed point, the format of the int getters and setters used here. A mirrored
// axis therefore reads -65536, and 90 * ONE is ninety.
constexpr int ONE = 65536;
constexpr int NO_ID = -1;  // a group the model makes
// Both markers are negative, so the slot test can tell them from real ids with userId >= 0. NO_ID
// then asks for a Group, while ANY_ID matches neither branch and only the parent is checked.
constexpr int ANY_ID = -2;

// The first mesh under a node, depth first.
m3g::Mesh* firstMesh(m3g::Node* node) {
    // The search stops at the first mesh on the way down, so a slot holding a mesh answers with
    // itself and one holding a group answers with its earliest mesh descendant. The result is null
    // for a subtree without meshes, and the callers below dereference it directly, so they pass
    // slots known to hold geometry.
    if (auto* mesh = m3g::m3g_cast<m3g::Mesh>(node)) return mesh;
    if (auto* group = m3g::m3g_cast<m3g::Group>(node)) {
        for (int i = 0; i < group->getChildCount(); ++i) {
            if (m3g::Mesh* mesh = firstMesh(group->getChild(i))) return mesh;
        }
    }
    return nullptr;
}

// Holds one reference to a node for a scope.
struct ScopedNode {
    // Takes over a reference the caller already owns, such as the one chassisScene returns, and
    // adds none. The destructor gives it back even when an ASSERT leaves the test early. Copying
    // is deleted because two holders would release the same reference twice.
    explicit ScopedNode(m3g::Node* n) : node(n) {}
    ~ScopedNode() { midp::DECREF(node); }
    ScopedNode(const ScopedNode&) = delete;
    ScopedNode& operator=(const ScopedNode&) = delete;
    m3g::Node* node;
};

// The cast makes an id count only when it belongs to a node; an object of another kind found under
// that id is reported as missing.
bool hasNode(m3g::Node* scene, int id) {
    return m3g::m3g_cast<m3g::Node>(scene->find(id)) != nullptr;
}

// Folds the three axes into one number. Unequal axes give -1, which matches none of the positive
// scales the tests compare with, so a distorted node fails the same check as a wrongly sized one.
int uniformScale(m3g::Node* node) {
    int s[3] = {};
    node->getScalex(s);
    return s[0] == s[1] && s[1] == s[2] ? s[0] : -1;
}

class CarModelTest : public CarModelFixture {
protected:
    // The cars whose chassis scene holds every id of the list (-1 when none does).
    int firstCarWith(std::initializer_list<int> ids) {
        // Cars are tried in index order and the first match wins. A missing scene starts with all
        // false, and the short circuit then keeps hasNode from touching the null pointer. The
        // scene's reference is dropped before either exit, so the search leaves nothing held.
        for (int car = 0; car < carCount(); ++car) {
            m3g::Node* scene = chassisScene(car);
            bool all = scene != nullptr;
            for (int id : ids) all = all && hasNode(scene, id);
            midp::DECREF(scene);
            if (all) return car;
        }
        return -1;
    }
    // The opposite search, used to find a car on which switching detail levels meets an empty
    // slot. The answer is copied into has before the scene is released, because the lookup needs
    // the scene alive.
    int firstCarWithout(int id) {
        for (int car = 0; car < carCount(); ++car) {
            m3g::Node* scene = chassisScene(car);
            const bool has = hasNode(scene, id);
            midp::DECREF(scene);
            if (!has) return car;
        }
        return -1;
    }
    // The returned pointer is borrowed. Callers use it to compare identity or pass it to the
    // model, and must not release it, since the reference from the load has already been given
    // back here.
    m3g::Image2D* cachedImage(int resource) {
        m3g::Image2D* image = engine().getResourceManager().cachedLoadM3GImage2D(resource);
        midp::DECREF(image);  // the cache keeps it
        return image;
    }
};

// Every slot a load fills, with the chassis id it holds and its parent.
struct SlotRow {
    int slot;
    int userId;      // NO_ID: a new group; ANY_ID: not checked
    int parentSlot;  // -1: a rig node
    // Compared with the parent's user id, and only when parentSlot is negative. Rows with a parent
    // slot leave it 0 and compare node pointers instead.
    int parentRigId;
    int optionalId;  // the chassis id whose presence decides the slot, 0: always there
};

// The test marks the slot of every row it finds present and then demands that all unmarked slots
// are null, so a slot newly filled by loading needs a row here. The root has no row because it has
// no parent; it is checked on its own. As an example, the spoiler row expects id 200 below the
// high body, but only on cars whose chassis scene contains id 200.
const SlotRow kSlots[] = {
    {C::SLOT_CAR, NO_ID, C::SLOT_ROOT, 0, 0},
    {C::SLOT_BODY_LOW, 127, C::SLOT_CHASSIS, 0, 0},
    {C::SLOT_BODY, NO_ID, -1, C::RIG_RIDE, 0},
    {C::SLOT_CHASSIS, NO_ID, C::SLOT_BODY, 0, 0},
    {C::SLOT_RIDE, C::RIG_RIDE, -1, 11, 0},
    {C::SLOT_BODY_HIGH, 22, C::SLOT_CHASSIS, 0, 0},
    {C::SLOT_PART_LOD1, 24, C::SLOT_CHASSIS, 0, 24},
    {C::SLOT_PART_KITLESS, 23, C::SLOT_CHASSIS, 0, 23},
    {C::SLOT_PART_KIT, 129, C::SLOT_CHASSIS, 0, 129},
    {C::SLOT_PART2_LOD1, 21, C::SLOT_CHASSIS, 0, 21},
    {C::SLOT_PART2_LOD0, 20, C::SLOT_CHASSIS, 0, 20},
    {C::SLOT_BODYKIT, 25, C::SLOT_CHASSIS, 0, 25},
    {C::SLOT_WHEELS, NO_ID, -1, 11, 0},
    {C::SLOT_WHEEL_RL, ANY_ID, C::SLOT_CARRIER_RL, 0, 0},
    {C::SLOT_WHEEL_RR, ANY_ID, C::SLOT_CARRIER_RR, 0, 0},
    {C::SLOT_WHEEL_FR, ANY_ID, C::SLOT_CARRIER_FR, 0, 0},
    {C::SLOT_WHEEL_FL, ANY_ID, C::SLOT_CARRIER_FL, 0, 0},
    {C::SLOT_SHADOW, ANY_ID, -1, C::RIG_SHADOW, 0},
    {C::SLOT_CARRIER_RL, NO_ID, C::SLOT_WHEELS, 0, 0},
    {C::SLOT_CARRIER_RR, NO_ID, C::SLOT_WHEELS, 0, 0},
    {C::SLOT_CARRIER_FL, NO_ID, C::SLOT_WHEELS, 0, 0},
    {C::SLOT_CARRIER_FR, NO_ID, C::SLOT_WHEELS, 0, 0},
    {C::SLOT_SPOILER, 200, C::SLOT_BODY_HIGH, 0, 200},
    {C::SLOT_RIG, ANY_ID, C::SLOT_CAR, 0, 0},
    {C::SLOT_BODYKIT_LOW, 126, C::SLOT_CHASSIS, 0, 126},
};

TEST_F(CarModelTest, EverySlotHoldsItsNodeUnderItsParentOnEveryCar) {
    // Fixes the number of cars, so that a lost or empty car table cannot let the loop below pass
    // without checking anything.
    ASSERT_EQ(carCount(), 28);
    for (int car = 0; car < carCount(); ++car) {
        SCOPED_TRACE("car " + std::to_string(car));
        // The chassis scene is loaded separately from the model, as the independent source for
        // which optional parts this car has.
        ScopedNode held(chassisScene(car));
        m3g::Node* scene = held.node;
        ASSERT_NE(scene, nullptr);
        CarModel model;
        model.loadInGameCar(car);
        ASSERT_TRUE(model.isLoaded());
        EXPECT_EQ(model.getCarIndex(), car);
        EXPECT_EQ(model.getNode(C::SLOT_ROOT)->getParent(), nullptr);
        std::vector<bool> filled(C::NODE_COUNT);
        filled[C::SLOT_ROOT] = true;
        for (const SlotRow& row : kSlots) {
            SCOPED_TRACE("slot " + std::to_string(row.slot));
            m3g::Node* node = model.getNode(row.slot);
            // A part absent from the chassis scene must leave its slot null, so absence is
            // asserted and not merely skipped. The slot also stays unmarked and is tested again in
            // the sweep after the table.
            if (row.optionalId && !hasNode(scene, row.optionalId)) {
                EXPECT_EQ(node, nullptr);
                continue;
            }
            ASSERT_NE(node, nullptr);
            filled[row.slot] = true;
            if (row.userId >= 0) {
                EXPECT_EQ(node->userID, row.userId);
            } else if (row.userId == NO_ID) {
                EXPECT_NE(m3g::m3g_cast<m3g::Group>(node), nullptr);
            }
            ASSERT_NE(node->getParent(), nullptr);
            if (row.parentSlot >= 0) {
                EXPECT_EQ(node->getParent(), model.getNode(row.parentSlot));
            } else {
                EXPECT_EQ(node->getParent()->userID, row.parentRigId);
            }
        }
        // Nothing else is filled before the race installs its add-ons.
        for (int slot = 0; slot < C::NODE_COUNT; ++slot) {
            if (!filled[slot]) {
                EXPECT_EQ(model.getNode(slot), nullptr) << "slot " << slot;
            }
        }
        EXPECT_EQ(uniformScale(model.getNode(C::SLOT_CAR)), C::SCALE_CAR);
        EXPECT_EQ(uniformScale(model.getNode(C::SLOT_BODY_HIGH)), C::SCALE_PART);
        EXPECT_EQ(uniformScale(model.getNode(C::SLOT_BODY)), C::SCALE_BODY);
        EXPECT_EQ(model.getVisibilityAll(), true);
        // The ground rectangle: a car is narrower than it is long.
        EXPECT_GT(model.getBoundingWidth(), 0);
        EXPECT_GT(model.getBoundingHeight(), model.getBoundingWidth());
        // Police cars carry the light bar with its player.
        EXPECT_EQ(model.getLightsAnim() != nullptr, engine().getCarFlags(car, C::CAR_FLAG_POLICE));
    }
}

TEST_F(CarModelTest, FlippedAndLockedMenuModels) {
    // The car needs id 25, the body kit mesh, because the checks below take the first mesh of the
    // body kit slot without testing it for null.
    const int car = firstCarWith({25});
    ASSERT_GE(car, 0);
    CarModel flipped;
    flipped.loadMenuCar(car, true, false);
    ASSERT_TRUE(flipped.isLoaded());
    EXPECT_EQ(flipped.getStateFlags(), C::STATE_LOADED | C::STATE_MENU | C::STATE_FLIPPED);
    int s[3] = {};
    // The flip is a negative y scale on the root alone: x and z keep their size and the whole tree
    // below is mirrored in the floor plane. The comparison allows one fixed-point step either way.
    flipped.getNode(C::SLOT_ROOT)->getScalex(s);
    EXPECT_NEAR(s[0], ONE, 1);
    EXPECT_NEAR(s[1], -ONE, 1);
    EXPECT_NEAR(s[2], ONE, 1);
    EXPECT_EQ(uniformScale(flipped.getNode(C::SLOT_CAR)), ONE);
    EXPECT_EQ(flipped.getNode(C::SLOT_SHADOW), nullptr);
    // Every appearance comes from the shared kinds.
    const std::pair<int, int> shared[] = {{C::SLOT_BODY_HIGH, C::APPEARANCE_BODY_FLIPPED},
                                          {C::SLOT_BODYKIT, C::APPEARANCE_BODYKIT_FLIPPED},
                                          {C::SLOT_WHEEL_FL, C::APPEARANCE_WHEELS_FLIPPED}};
    // Compares pointers, not settings: a flipped model must use the library's own appearance
    // objects. An equal copy would fail.
    for (auto [slot, entry] : shared) {
        EXPECT_EQ(firstMesh(flipped.getNode(slot))->getAppearance(0), AppEngine::getLibraryAppearance(entry))
            << "slot " << slot;
    }

    CarModel locked;
    locked.loadMenuLockedCar(car, false, true);
    ASSERT_TRUE(locked.isLoaded());
    // Compares the whole flag word, so an extra bit such as the flipped one fails as well. The
    // final true argument of the load is what STATE_MENU_FLAG reflects here; it was false for the
    // flipped model above.
    EXPECT_EQ(locked.getStateFlags(), C::STATE_LOADED | C::STATE_MENU | C::STATE_LOCKED | C::STATE_MENU_FLAG);
    m3g::Image2D* lockedTexture = cachedImage(C::RES_LOCKED_TEXTURE);
    for (int slot : {C::SLOT_BODY_HIGH, C::SLOT_BODYKIT, C::SLOT_WHEEL_FL, C::SLOT_WHEEL_RR}) {
        EXPECT_EQ(AppEngine::helperGetTexture(locked.getNode(slot)), lockedTexture) << "slot " << slot;
    }
    // Paint and reflections do not reach a locked model; the tint does.
    locked.setModulationColor(static_cast<int>(0xFF8080FFu));
    locked.setCarColor(static_cast<int>(0xFF0000FFu));
    // The expected colour is white times the tint, although blue paint was set just before. By the
    // channel arithmetic tested below that is 0xFE7F7FFE; had the paint got through, red and green
    // would be 0.
    const int white = C::modulate(-1, static_cast<int>(0xFF8080FFu));
    EXPECT_EQ(firstMesh(locked.getNode(C::SLOT_BODY_HIGH))->getVertexBuffer()->getDefaultColor(), white);
    // The spoiler arrives after the tint was set, so this checks that a part loaded late picks up
    // both the current tint and the locked texture without another colour call.
    locked.loadSpoiler(3);
    ASSERT_NE(locked.getNode(C::SLOT_SPOILER), nullptr);
    EXPECT_EQ(firstMesh(locked.getNode(C::SLOT_SPOILER))->getVertexBuffer()->getDefaultColor(), white);
    EXPECT_EQ(AppEngine::helperGetTexture(locked.getNode(C::SLOT_SPOILER)), lockedTexture);
    locked.addReflections(lockedTexture);
    EXPECT_EQ(locked.getHemisphereMap(), nullptr);
}

TEST_F(CarModelTest, ModulateDarkensFullChannelsByOneStep) {
    // The results fit a channel product divided by 256 and truncated. 255 x 255 / 256 is 254,
    // hence 0xFE and not 0xFF even against white. In the second case 0x40 x 0x80 / 256 gives 0x20,
    // and alpha is multiplied like the other channels: 0x80 x 0xFF / 256 gives 0x7F.
    EXPECT_EQ(static_cast<unsigned>(C::modulate(static_cast<int>(0xFF0000FFu), -1)), 0xFE0000FEu);
    EXPECT_EQ(
        static_cast<unsigned>(C::modulate(static_cast<int>(0x80FF4020u), static_cast<int>(0xFF808080u))),
        0x7F7F2010u);
}

TEST_F(CarModelTest, BodyKitSwitchesRectangleWheelsAndVinyl) {
    const int car = firstCarWith({25, 238, 132, 130});
    ASSERT_GE(car, 0);
    m3g::Node* scene = chassisScene(car);
    midp::array<int> plain(4), kit(4);
    CarModel::getBoundingBoxFromMesh(
        m3g::m3g_cast<m3g::Mesh>(m3g::m3g_cast<m3g::Group>(scene->find(C::ID_GROUND_RECT))->getChild(0)),
        plain);
    CarModel::getBoundingBoxFromMesh(
        m3g::m3g_cast<m3g::Mesh>(
            m3g::m3g_cast<m3g::Group>(scene->find(C::ID_GROUND_RECT_BODYKIT))->getChild(0)),
        kit);
    midp::DECREF(scene);
    // The two rectangles must differ in their right edge. Otherwise the comparisons below could
    // not tell whether the switch happened.
    ASSERT_NE(kit[2], plain[2]);

    CarModel model;
    model.loadInGameCar(car);
    model.setVinyls(4);  // row 3
    ASSERT_NE(model.getNode(C::SLOT_VINYL), nullptr);
    EXPECT_EQ(model.getNode(C::SLOT_VINYL)->userID, C::ID_VINYL);
    midp::array<int> front(3), frontKit(3), carrier(3);
    ASSERT_TRUE(model.getLocatorTranslation(front, C::ID_LOCATOR_FRONT_WHEELS));
    ASSERT_TRUE(model.getLocatorTranslation(frontKit, C::ID_LOCATOR_FRONT_WHEELS_BODYKIT));
    struct Step {
        bool on;
        midp::array<int>* box;
        midp::array<int>* locator;
        int vinylId;
    };
    // The kit goes on first and off second, so the second step proves that the rectangle, wheel
    // positions and decal are restored, not just that they started out right.
    const Step steps[] = {{true, &kit, &frontKit, C::ID_VINYL_BODYKIT}, {false, &plain, &front, C::ID_VINYL}};
    for (const Step& step : steps) {
        SCOPED_TRACE(step.on ? "on" : "off");
        model.setVisibilityBodykit(step.on);
        EXPECT_EQ(model.hasBodykit(), step.on);
        for (int i = 0; i < 4; ++i) EXPECT_EQ(model.getBoundingBox()[i], (*step.box)[i]);
        // The rectangle is stored as x0, z0, x1, z1, so the width is element 2 minus element 0 and
        // the length comes from elements 3 and 1.
        EXPECT_EQ(model.getBoundingWidth(), (*step.box)[2] - (*step.box)[0]);
        model.getNode(C::SLOT_CARRIER_FR)->getTranslationx(carrier);
        // One locator places both front wheels: the right carrier takes its x and the left carrier
        // the negated x. The height is the locator's y plus 34075, about 0.52 in fixed point.
        EXPECT_EQ(carrier[0], (*step.locator)[0]);
        EXPECT_EQ(carrier[1], (*step.locator)[1] + 34075);
        model.getNode(C::SLOT_CARRIER_FL)->getTranslationx(carrier);
        EXPECT_EQ(carrier[0], -(*step.locator)[0]);
        EXPECT_EQ(model.getNode(C::SLOT_VINYL)->userID, step.vinylId);
        EXPECT_EQ(model.getNode(C::SLOT_BODYKIT)->renderingEnabled, step.on);
    }
    // Hiding slot 12 by detail level also gives back the plain rectangle.
    model.setVisibilityBodykit(true);
    // Level 4 renders nothing, the kit included. The kit was switched on just before, so the model
    // has to change the rectangle as part of the level change. Element 2 is enough to check, as it
    // is known to differ between the two.
    model.setLOD(4);
    EXPECT_EQ(model.getBoundingBox()[2], plain[2]);
}

TEST_F(CarModelTest, ReloadingLeavesOneTreeAndReleasingTwiceIsHarmless) {
    CarModel model;
    model.releaseCar();
    EXPECT_EQ(model.getCarIndex(), -1);
    model.loadInGameCar(3);
    m3g::Group* first = model.getRenderGroup();
    m3g::Node* firstBody = model.getNode(C::SLOT_BODY_HIGH);
    // The extra reference keeps the old root alive across the reload. That lets its count be read
    // afterwards, and it stops a new group from being allocated at the same address, which would
    // spoil the pointer comparison.
    first->_incRef();
    model.loadInGameCar(3);
    ASSERT_TRUE(model.isLoaded());
    EXPECT_NE(model.getRenderGroup(), first);
    EXPECT_NE(model.getNode(C::SLOT_BODY_HIGH), firstBody);
    EXPECT_EQ(first->getRefCount(), 1);  // only this test holds the old tree
    midp::DECREF(first);
    // Loading again through the assembly alone drops the tree it held as well.
    first = model.getRenderGroup();
    first->_incRef();
    // Runs the assembly step with no release before it. The car index and the kind of model come
    // from the previous load, and the old root must again end up held by this test alone.
    model.loadCar();
    EXPECT_TRUE(model.isLoaded());
    EXPECT_EQ(model.getCarIndex(), 3);
    EXPECT_EQ(first->getRefCount(), 1);
    midp::DECREF(first);
    model.setActive(true);
    EXPECT_TRUE(model.isActive());
    model.setVinyls(5);
    model.setCarColor(static_cast<int>(0xFF102030u));
    model.releaseCar();
    // The second release finds an empty model and must change nothing. The checks after it
    // therefore describe the state after one release as well as after two.
    model.releaseCar();
    EXPECT_FALSE(model.isLoaded());
    EXPECT_EQ(model.getCarIndex(), -1);
    EXPECT_EQ(model.getRenderGroup(), nullptr);
    // Choices survive the release.
    EXPECT_EQ(model.getVinylIndex(), 5);
    EXPECT_EQ(static_cast<unsigned>(model.getCarColor()), 0xFF102030u);
}

TEST_F(CarModelTest, VinylRowsOutsideTheTableCountAsNone) {
    CarModel model;
    model.loadInGameCar(0);
    // A reference into the engine's own catalogue, not a copy: writing m_assetId below changes
    // what the model reads the next time it looks the item up.
    midp::array<UpgradeItem>& items =
        engine().getUpgradeTypes()[C::UPGRADE_TYPE_VISUAL].m_groups[C::GROUP_VINYL].m_items;
    struct Case {
        int row;
        bool shown;
    };
    // Rows 0 to 12 exist, so 12 and 13 sit on either side of the upper limit and -1 just below the
    // lower one. The largest int would expose index arithmetic that overflows before the range
    // check.
    const Case cases[] = {{0, true}, {12, true}, {13, false}, {-1, false}, {-7, false}, {2147483647, false}};
    for (const Case& c : cases) {
        items[2].m_assetId = c.row;
        // The item number is 2 every time and only its row changes, so the model must look the row
        // up again even for an unchanged choice. Going from row 12 to 13 also has to remove the
        // decal already shown.
        model.setVinyls(2);
        EXPECT_EQ(model.getNode(C::SLOT_VINYL) != nullptr, c.shown) << "row " << c.row;
        // The choice is remembered even when its row shows nothing.
        EXPECT_EQ(model.getVinylIndex(), 2);
    }
    items[2].m_assetId = 2;
    model.setVinyls(2);
    EXPECT_EQ(AppEngine::helperGetTexture(model.getNode(C::SLOT_VINYL)),
              cachedImage(C::VINYL_TEX_DATA[2][0]));
    // Items past the catalogue count as no vinyl too.
    model.setVinyls(99);
    EXPECT_EQ(model.getNode(C::SLOT_VINYL), nullptr);
}

TEST_F(CarModelTest, DetailLevelsSwitchBodiesPartsShadowAndWheels) {
    const int full = firstCarWith({23, 24, 25, 126, 129});
    const int bare = firstCarWithout(23);
    ASSERT_GE(full, 0);
    ASSERT_GE(bare, 0);
    // Slots 2, 6, 8, 7, 11, 10, 18, 13 and the body kit's 12, 33, 9 (with the kit shown).
    const int slots[] = {2, 6, 8, 7, 11, 10, 18, 13, 12, 33, 9};
    struct Level {
        int level;
        const char* plain;  // without the body kit; '1' renders
        const char* kit;    // with it
    };
    // Each character belongs to the slot at the same position in the list above. At level 0 the
    // kit turns "01111111000" into "01011111101": slot 8 gives way to slot 9, and slot 12 appears.
    // From level 1 to 3 the kit adds only slot 33. The order matters: level 5 must follow level 3
    // directly, since it keeps what that level left.
    const Level levels[] = {
        {0, "01111111000", "01011111101"}, {1, "10010110000", "10010110010"},
        {2, "10000010000", "10000010010"}, {3, "10000000000", "10000000010"},
        {5, "10000000000", "10000000010"},  // any other level leaves the bodies as level 3 put them
        {4, "00000000000", "00000000000"},
    };
    CarModel model;
    model.loadInGameCar(full);
    for (bool kit : {false, true}) {
        model.setVisibilityBodykit(kit);
        for (const Level& l : levels) {
            model.setLOD(l.level);
            std::string expected = kit ? l.kit : l.plain;
            std::string actual;
            for (int i = 0; i < 11; ++i) {
                m3g::Node* node = model.getNode(slots[i]);
                // A slot the car does not fill becomes a dash in both strings, so the comparison
                // covers just the nodes that exist and a failure message still shows which
                // position was empty.
                actual += !node ? '-' : node->renderingEnabled ? '1' : '0';
                if (!node) expected[i] = '-';  // parts 20 and 21 are not on every car
            }
            EXPECT_EQ(actual, expected) << "level " << l.level << (kit ? " with" : " without") << " the kit";
        }
    }
    // A car without the optional parts switches what it has.
    CarModel plain;
    plain.loadInGameCar(bare);
    // Only positions 0, 1 and 7 are read, the low body, the high body and the wheels, which every
    // car has. The optional parts are covered by the calls returning without trouble on their null
    // slots.
    for (const Level& l : levels) {
        plain.setLOD(l.level);
        EXPECT_EQ(plain.getNode(C::SLOT_BODY_LOW)->renderingEnabled, l.plain[0] == '1');
        EXPECT_EQ(plain.getNode(C::SLOT_BODY_HIGH)->renderingEnabled, l.plain[1] == '1');
        EXPECT_EQ(plain.getNode(C::SLOT_WHEELS)->renderingEnabled, l.plain[7] == '1');
    }
}

class SmokeTest : public CarModelTest {
protected:
    void SetUp() override {
        CarModelTest::SetUp();
        model.loadInGameCar(0);
        // Iterates by reference so that the new groups are stored in the array. The second loop
        // takes a reference to each, which keeps the templates alive whatever the model does with
        // them, and TearDown gives it back.
        for (auto*& t : templates) t = new m3g::Group();
        for (auto* t : templates) t->_incRef();
    }
    void TearDown() override {
        for (auto* t : templates) midp::DECREF(t);
        // The model is a member and would otherwise live until after TearDown. Releasing it here
        // lets go of its nodes before the base fixture takes down what SetUp prepared.
        model.releaseCar();
        CarModelTest::TearDown();
    }
    // The shown emitters, slot 36 first, and the range each player is on.
    std::string shown() {
        // Character i stands for slot 36 + i: 1 for rendering, 0 for hidden, a dash for an empty
        // slot. Thus "101000" means that slots 36 and 38 are visible.
        std::string s;
        for (int i = 0; i < C::SMOKE_EMITTERS; ++i) {
            m3g::Node* emitter = model.getNode(C::SLOT_SMOKE + i);
            s += !emitter ? '-' : emitter->renderingEnabled ? '1' : '0';
        }
        return s;
    }
    int range(int i) { return model.getSmokeAnim(i)->m_range; }

    CarModel model;
    m3g::Group* templates[3] = {};
};

TEST_F(SmokeTest, ExtraSmokeReplacesTheSideAndStopsBeforeTheRearStarts) {
    model.addSmoke(templates[0], templates[1], templates[2]);
    EXPECT_EQ(shown(), "000000");
    struct Step {
        int dt;
        bool a, b, c, d;
        const char* shown;
        int emitter, range;  // a player's range after the step
    };
    // The steps run on one model and each builds on the state before it, so they cannot be
    // reordered. Flag a drives emitters 0 and 2, b drives 1 and 3, c drives 4 and d drives 5; c
    // holds back a, and d holds back b. Start, loop and stop are ranges 2, 1 and 3 on emitter 0
    // and ranges 5, 4 and 6 on emitter 4. A step checks one player's range, so some steps repeat
    // their input to look at another emitter.
    const Step steps[] = {
        {40, true, false, true, false, "000010", 4, 5},    // c starts the -x extra smoke, a waits
        {400, true, false, true, false, "000000", 4, 5},   // its start ran out
        {40, true, false, true, false, "000010", 4, 4},    // the loop follows
        {2000, true, false, true, false, "000010", 4, 4},  // and keeps going
        {40, true, false, false, false, "101010", 4, 6},   // c released: stop; 36 and 38 start
        {40, true, false, false, false, "101010", 0, 2},
        {40, true, false, false, false, "101010", 2, 55},
        {700, true, false, false, false, "000000", 4, 6},  // the stop and both starts ran out
        {40, true, false, false, false, "101000", 0, 1},   // 36 and 38 loop
        {40, true, false, false, false, "101000", 2, 56},
        {40, false, true, false, true, "101001", 0, 3},  // 36 and 38 stop; d takes b's place
        {40, false, true, false, true, "101001", 5, 5},
    };
    for (const Step& s : steps) {
        model.updateSmoke(s.dt, s.a, s.b, s.c, s.d);
        EXPECT_EQ(shown(), s.shown) << "after " << s.dt << " ms";
        EXPECT_EQ(range(s.emitter), s.range) << "emitter " << s.emitter;
    }
    // Unlike releasing the flags, which plays a stop range first, this hides every emitter at once
    // and also stops the players, so none carries on unseen.
    model.hideSmoke();
    EXPECT_EQ(shown(), "000000");
    for (int i = 0; i < C::SMOKE_EMITTERS; ++i) {
        EXPECT_EQ(model.getSmokeAnim(i)->m_flags & AnimPlayer3D::ANIM3D_PLAYING, 0);
    }
}

TEST_F(SmokeTest, MissingTemplatesLeaveTheirEmittersEmpty) {
    // Each template supplies two emitters: the first fills 0 and 1, the second 2 and 3, the third
    // 4 and 5. With just the first given, the last four slots and their players stay null.
    model.addSmoke(templates[0], nullptr, nullptr);
    EXPECT_EQ(shown(), "00----");
    for (int i = 2; i < C::SMOKE_EMITTERS; ++i) EXPECT_EQ(model.getSmokeAnim(i), nullptr);
    model.updateSmoke(40, true, true, true, true);
    EXPECT_EQ(shown(), "00----");  // c and d take the rear smoke's place even with no extra smoke
    model.updateSmoke(40, true, true, false, false);
    EXPECT_EQ(shown(), "11----");
    // Called while four of the six emitters are missing, so it must step over null slots. The
    // add-on calls after it check the same for null templates, which leave their slots empty.
    model.setSmokeAngles(90 * ONE, 0);
    model.addNitro(nullptr);
    model.addHeadlights(nullptr);
    model.addHealthbar(nullptr);
    EXPECT_EQ(model.getNode(C::SLOT_NITRO), nullptr);
    EXPECT_EQ(model.getNode(C::SLOT_HEADLIGHT), nullptr);
    EXPECT_EQ(model.getNode(C::SLOT_HEALTHBAR), nullptr);
}

TEST_F(SmokeTest, AddOnsGoUnderTheirSlotsAndMarkersSwapInPlace) {
    model.addNitro(templates[0]);
    model.addHeadlights(templates[1]);
    // The headlights and the brake lights come from the same template and fill two slots each. A
    // node can have only one parent, so the model has to make its own copies for all four to hang
    // under the chassis.
    model.addBrakeLights(templates[1]);
    model.addHealthbar(templates[2]);
    const std::pair<int, int> parents[] = {
        {C::SLOT_NITRO, C::SLOT_CHASSIS},       {C::SLOT_FLAME, C::SLOT_NITRO},
        {C::SLOT_HEADLIGHT, C::SLOT_CHASSIS},   {C::SLOT_HEADLIGHT + 1, C::SLOT_CHASSIS},
        {C::SLOT_BRAKE_LIGHT, C::SLOT_CHASSIS}, {C::SLOT_BRAKE_LIGHT + 1, C::SLOT_CHASSIS},
        {C::SLOT_HEALTHBAR, C::SLOT_CAR}};
    for (auto [slot, parent] : parents) {
        ASSERT_NE(model.getNode(slot), nullptr) << "slot " << slot;
        EXPECT_EQ(model.getNode(slot)->getParent(), model.getNode(parent)) << "slot " << slot;
    }
    midp::array<int> a(3), b(3);
    model.getNode(C::SLOT_HEADLIGHT)->getTranslationx(a);
    model.getNode(C::SLOT_HEADLIGHT + 1)->getTranslationx(b);
    // The pair is mirrored about the car's centre line. The next check rules out both lights
    // sitting at x = 0, where the mirroring would hold trivially.
    EXPECT_EQ(a[0], -b[0]);
    EXPECT_NE(a[0], 0);

    midp::array<m3g::Node*> list(2);
    list[0] = templates[0];
    list[1] = templates[1];
    model.addCarMarkers(list);
    EXPECT_EQ(model.getMarkerCount(), 2);
    // Visibility is set before any marker is chosen. The flag stores it, and the marker put in
    // further down must come up rendering without a second call.
    model.setVisibilityCarMarker(true);  // remembered while no marker is shown
    EXPECT_EQ(model.getStateFlags() & C::STATE_MARKER, C::STATE_MARKER);
    // With two markers in the list, 2 is the first index past the end. It, -1 and the largest int
    // must all leave the slot empty.
    for (int n : {2, -1, 2147483647}) {
        model.setCarMarker(n);
        EXPECT_EQ(model.getNode(C::SLOT_MARKER), nullptr) << n;
    }
    model.setCarMarker(1);
    m3g::Node* marker = model.getNode(C::SLOT_MARKER);
    ASSERT_NE(marker, nullptr);
    EXPECT_EQ(marker->getParent(), model.getNode(C::SLOT_CAR));
    EXPECT_TRUE(marker->renderingEnabled);
    // The swap detaches marker 1 and hangs marker 0 in its place. The next line still reads the
    // old marker, so the model must keep a detached marker alive for as long as it holds the list.
    model.setCarMarker(0);
    EXPECT_EQ(marker->getParent(), nullptr);
    EXPECT_EQ(model.getNode(C::SLOT_MARKER)->getParent(), model.getNode(C::SLOT_CAR));
    model.setCarMarker(5);
    EXPECT_NE(model.getNode(C::SLOT_MARKER), marker);
}

TEST_F(CarModelTest, ReflectionsGoOnTheShinyPartsAndAway) {
    // The ids 21, 24 and 25 are the optional parts among the shiny slots below. Requiring them on
    // the car means that each of those slots holds a mesh to look at.
    const int car = firstCarWith({21, 24, 25});
    ASSERT_GE(car, 0);
    CarModel race, menu;
    race.loadInGameCar(car);
    menu.loadMenuCar(car, false, false);
    m3g::Image2D* image = cachedImage(C::RES_MASTER_TEXTURE);
    const int shiny[] = {C::SLOT_BODY_HIGH, C::SLOT_PART_LOD1, C::SLOT_PART2_LOD1, C::SLOT_BODYKIT,
                         C::SLOT_SPOILER};
    for (CarModel* m : {&race, &menu}) {
        m->addReflections(image);
        m3g::Texture2D* map = m->getHemisphereMap();
        ASSERT_NE(map, nullptr);
        for (int slot : shiny) {
            // The reflection map sits in texture unit 1, and every shiny part must refer to the
            // one texture object that getHemisphereMap returns. This is what lets a single update
            // turn the reflection on the whole car.
            EXPECT_EQ(firstMesh(m->getNode(slot))->getAppearance(0)->getTexture(1), map) << "slot " << slot;
        }
        // A spoiler put on later takes the map too.
        m->loadSpoiler(5);
        EXPECT_EQ(firstMesh(m->getNode(C::SLOT_SPOILER))->getAppearance(0)->getTexture(1), map);
        m3g::Transform camera;
        camera.postRotate(30.0f, 0.0f, 1.0f, 0.0f);
        m->updateHemisphereMap(&camera);
        m->releaseReflections();
        EXPECT_EQ(m->getHemisphereMap(), nullptr);
        EXPECT_EQ(firstMesh(m->getNode(C::SLOT_BODY_HIGH))->getAppearance(0)->getTexture(1), nullptr);
        m->updateHemisphereMap(&camera);  // nothing without a map
    }
}

TEST_F(CarModelTest, TheRigTurnsTheBodyAndTheShadow) {
    CarModel model;
    model.loadInGameCar(2);
    EXPECT_FALSE(model.isAnimRigAnimating());
    EXPECT_EQ(model.getAnimRigYaw(), 0);
    model.animRigStart(20, 128);  // a spin-out
    model.animRigUpdate(800);
    EXPECT_TRUE(model.isAnimRigAnimating());
    EXPECT_NE(model.getAnimRigYaw(), 0);
    // The yaw is in fixed-point radians. A full turn is 2 x 3.14159 x 65536, or about 411775,
    // which gives the upper limit below; no negative angle is accepted.
    const int shadowYaw = model.getAnimatedShadowYawF();
    EXPECT_GT(shadowYaw, 0);
    EXPECT_LE(shadowYaw, 411775);  // 2 pi
    // One step far longer than the animation must end it cleanly. The clock does not count as
    // rewound by that: the reset after it is what is checked to bring the time back to 0.
    model.animRigUpdate(10000);
    EXPECT_FALSE(model.isAnimRigAnimating());
    model.animRigReset();
    EXPECT_EQ(model.getAnimRig()->m_animTime, 0);
}

// Ground rectangles of hand-made meshes: positions with scale and bias, truncated toward zero,
// saturated where the product leaves the int range; none for a mesh without positions.
TEST(CarModelRectangle, ScaledBiasedTruncatedAndSaturated) {
    struct Case {
        float scale, biasX, biasZ;
        short x0, z0, x1, z1;
        int expected[4];
    };
    // Each corner becomes (value x scale + bias) x 6553 x 0.128. In the second case x0 is -10 x
    // 0.5 + 2 = -3, giving -2516.35 and so -2516, where rounding down would give -2517; z1 is 20 x
    // 0.5 - 1 = 9, giving 7549. The smallest int is written as a subtraction because 2147483648
    // itself does not fit an int.
    const Case cases[] = {
        {1.0f, 0.0f, 0.0f, -10, -20, 10, 20, {-8387, -16775, 8387, 16775}},  // 10 x 6553 x 0.128 = 8387.84
        {0.5f, 2.0f, -1.0f, -10, -20, 10, 20, {-2516, -9226, 5871, 7549}},
        {1.0e9f, 0.0f, 0.0f, -10, -20, 10, 20, {-2147483647 - 1, -2147483647 - 1, 2147483647, 2147483647}},
    };
    for (const Case& c : cases) {
        auto* positions = new m3g::VertexArray(2, 3, m3g::VertexArray::SHORT);
        // Two corners as x, y, z. The y values 5 and -5 are there to show that height has no
        // influence on a ground rectangle.
        const short values[6] = {c.x0, 5, c.z0, c.x1, -5, c.z1};
        positions->set(0, 2, values);
        auto* buffer = new m3g::VertexBuffer();
        const float bias[3] = {c.biasX, 0.0f, c.biasZ};
        buffer->setPositions(positions, c.scale, bias);
        auto* mesh = new m3g::Mesh(buffer, nullptr, nullptr);
        mesh->_incRef();
        midp::array<int> out(4);
        CarModel::getBoundingBoxFromMesh(mesh, out);
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(out[i], c.expected[i]) << "scale " << c.scale << " element " << i;
        midp::DECREF(mesh);
    }
    midp::array<int> out(4);
    // A leftover value that must be gone at the end: for a mesh that is null or has no positions
    // the function writes zeros and does not leave the array as it found it.
    out[0] = 7;
    CarModel::getBoundingBoxFromMesh(nullptr, out);
    auto* bare = new m3g::Mesh(new m3g::VertexBuffer(), nullptr, nullptr);
    bare->_incRef();
    CarModel::getBoundingBoxFromMesh(bare, out);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(out[i], 0);
    midp::DECREF(bare);
}

// ---- Damaged scenes ----

struct Damage {
    const char* fixture;  // a name car_fixtures.py does not write: the file is missing
    int resource;
    // How many lines the refused load may print in all. The test also requires the last of them to
    // name the damaged resource.
    int lines;
};

class DamagedCarTest : public CarModelTest {};

TEST_F(DamagedCarTest, RefusedWithOneLineLeavingAnUnloadedModelThatIgnoresEverything) {
    prepareReplacements();
    const int chassis = engine().getCarMeshChassisResID(0);
    const Damage cases[] = {
        {"no_body.m3g", chassis, 1},
        {"no_low_body.m3g", chassis, 1},
        {"no_ride_height.m3g", chassis, 1},
        {"no_ground_rect.m3g", chassis, 1},
        {"ground_rect_without_mesh.m3g", chassis, 1},
        // a file that gives no scene has the resource loader's line alone; one read in part has
        // the loader's line and what the car lacks
        {"garbage.m3g", chassis, 2},
        {"absent.m3g", chassis, 1},
        {"rig_no_ride.m3g", C::RES_ANIMRIG, 1},
        {"rig_no_shadow.m3g", C::RES_ANIMRIG, 1},
        {"garbage.m3g", C::RES_ANIMRIG, 2},
        {"absent.m3g", C::RES_ANIMRIG, 1},
    };
    m3g::Group* templ = new m3g::Group();
    templ->_incRef();
    midp::array<m3g::Node*> markers(1);
    markers[0] = templ;
    for (const Damage& d : cases) {
        SCOPED_TRACE(d.fixture);
        CarModel model;
        model.loadInGameCar(1);  // a model that held a car before
        ASSERT_TRUE(model.isLoaded());
        // The replacement comes after car 1 has loaded. The animation rig is shared by all cars,
        // so damaging it earlier would make that first load fail and leave no previous car for the
        // refused load to clear away.
        replaceResource(d.resource, d.fixture);
        testing::internal::CaptureStdout();
        model.loadMenuCar(0, false, false);
        const std::string out = testing::internal::GetCapturedStdout();
        EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), d.lines) << out;
        // Cuts out the last line. The text ends in a newline, so the backward search starts at
        // size - 2 to skip it: for "a\nb\n" it finds position 1 and the cut starts at 2. With a
        // single line the search returns npos, and adding 1 wraps to 0, which takes the whole
        // text.
        const std::string last = out.substr(out.rfind('\n', out.size() - 2) + 1);
        EXPECT_NE(last.find(ResourceManager::getFileName(d.resource)), std::string::npos) << out;
        EXPECT_FALSE(model.isLoaded());
        EXPECT_EQ(model.getCarIndex(), -1);
        EXPECT_EQ(model.getRenderGroup(), nullptr);
        EXPECT_EQ(model.getAnimRig(), nullptr);
        // Every operation does nothing.
        model.loadWheels(3);
        model.loadSpoiler(3);
        model.setVinyls(3);
        model.setVisibilityBodykit(true);
        model.setLOD(1);
        model.addSmoke(templ, templ, templ);
        model.addNitro(templ);
        model.addHeadlights(templ);
        model.addBrakeLights(templ);
        model.addHealthbar(templ);
        model.addCarMarkers(markers);
        model.setCarMarker(0);
        model.addEffectWheels(templ);
        model.setCarColor(0x123456);
        model.setModulationColor(0x654321);
        model.setChassisYF(ONE);
        model.setCarYawx(ONE);
        model.setCarDriftYawx(ONE);
        model.setWheelCamber(ONE);
        model.setMarkerScales(ONE);
        model.updateSmoke(40, true, true, true, true);
        model.hideSmoke();
        model.animRigStart(16, 128);
        model.animRigUpdate(40);
        model.updateHemisphereMap(nullptr);
        EXPECT_EQ(model.getAnimatedShadowYawF(), 0);
        EXPECT_EQ(model.getAnimRigYaw(), 0);
        for (int slot = 0; slot < C::NODE_COUNT; ++slot) EXPECT_EQ(model.getNode(slot), nullptr);
        EXPECT_EQ(model.getMarkerCount(), 0);
        // The template was offered to every add-on call above, so a null parent shows that none of
        // them attached it anywhere.
        EXPECT_EQ(templ->getParent(), nullptr);
        model.setActive(true);
        // Even setActive must leave no bit behind on an unloaded model, so the whole flag word is
        // expected to be 0.
        EXPECT_EQ(model.getStateFlags(), 0);
        // On an unloaded model the paint call is ignored altogether, not stored for later. That
        // differs from a released model, which keeps the colour chosen while it was loaded.
        EXPECT_NE(model.getCarColor(), 0x123456);
        replaceResource(d.resource, "");
    }
    midp::DECREF(templ);
    // The small complete scene and rig load.
    replaceResource(chassis, "complete.m3g");
    replaceResource(C::RES_ANIMRIG, "rig.m3g");
    CarModel model;
    model.loadInGameCar(0);
    EXPECT_TRUE(model.isLoaded());
    EXPECT_EQ(model.getAnimatedShadowYawF(), 0);  // no orientation track on the shadow
    midp::array<int> box = model.getBoundingBox();
    // A quad of +-1 chassis units: +-1 x 6553 x 0.128, truncated toward zero.
    EXPECT_EQ(box[0], -838);
    EXPECT_EQ(box[2], 838);
    // The ride height of 3 units goes through the same 6553, about 0.1, and then 72089, about 1.1,
    // which comes to roughly 0.33 or 21625 in fixed point. The multiplications are kept in this
    // order because each one rounds to an int.
    EXPECT_EQ(model.getDefaultChassisYF(), MathExt::Fmul(MathExt::Fmul(3 * ONE, 6553), 72089));
}

TEST_F(DamagedCarTest, AWheelIdTheWheelSceneLacksLeavesTheWheelsEmpty) {
    prepareReplacements();
    // A scene without the wheel, one the loader reads in part (its line and the wheel's), none.
    const std::pair<const char*, int> cases[] = {{"rig.m3g", 1}, {"garbage.m3g", 2}, {"absent.m3g", 1}};
    for (const auto& [fixture, lines] : cases) {
        SCOPED_TRACE(fixture);
        // Only the wheel scene is replaced, while the chassis and the rig stay intact. The first
        // fixture is a readable scene that simply lacks the wanted wheel.
        replaceResource(C::RES_WHEELS, fixture);
        CarModel model;
        testing::internal::CaptureStdout();
        model.loadInGameCar(0);
        const std::string out = testing::internal::GetCapturedStdout();
        EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), lines) << out;
        EXPECT_NE(out.find("wheels.m3g"), std::string::npos) << out;
        // Missing wheels do not refuse the car, unlike a missing body or ride height: the model
        // loads and just the four wheel slots stay null.
        ASSERT_TRUE(model.isLoaded());
        // Relies on the four wheel slots being numbered in a row from SLOT_WHEEL_RL to
        // SLOT_WHEEL_FL.
        for (int slot = C::SLOT_WHEEL_RL; slot <= C::SLOT_WHEEL_FL; ++slot)
            EXPECT_EQ(model.getNode(slot), nullptr);
        // Turning and tinting normally reach the wheel nodes, so both calls must cope with the
        // empty slots.
        model.setWheelRotation(ONE);
        model.setModulationColor(-1);
    }
}

}  // namespace
