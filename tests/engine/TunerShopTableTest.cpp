#include <algorithm>
#include <functional>
#include <string>

#include "framework/ResourceManager.h"
#include "tests/engine/EngineFixture.h"
#include "tests/engine/TableBytes.h"

namespace {

constexpr short RES_TUNERSHOP = 413;

// Lookup indices of the shop's names, icons and sounds.
constexpr int PERFORMANCE_NAME = 0, VISUAL_NAME = 24, GROUP_NAME = 1, ICON = 0, SOUND = 6;

// A shop of the game's shape, or of the shape its fields say. Every group has no items except
// performance group 1, whose name, icon, sound and items (name index, cost, multiplier, asset each)
// the fields give.
struct Shop {
    int types = 2;
    int performanceGroups = 4;
    int visualGroups = 6;
    int visualGroupCount = -1;  // the stored count of visual groups when not the number written
    int groupName = GROUP_NAME, icon = ICON, sound = SOUND;
    int itemName = 2;
    int items = 1;

    TableBytes bytes() const {
        TableBytes b;
        b.u8(types);
        b.u8(PERFORMANCE_NAME).u8(performanceGroups);
        for (int g = 0; g < performanceGroups; ++g) {
            b.u8(g == 1 ? groupName : GROUP_NAME).u8(g == 1 ? icon : ICON).u8(g == 1 ? sound : SOUND);
            b.u8(g == 1 ? items : 0);
            if (g == 1 && items > 0) b.u8(itemName).s32(1000).s32(70000).s32(-1);
        }
        if (types > 1) {
            b.u8(VISUAL_NAME).u8(visualGroupCount >= 0 ? visualGroupCount : visualGroups);
            for (int g = 0; g < visualGroups; ++g) b.u8(GROUP_NAME).u8(ICON).u8(SOUND).u8(0);
        }
        return b;
    }
};

}  // namespace

class TunerShopTableTest : public EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        ASSERT_TRUE(engine().loadTunershopData());
    }
    midp::array<UpgradeType>& types() { return engine().getUpgradeTypes(); }
};

TEST_F(TunerShopTableTest, SampleShopHasItsShapeWithNoLevelsOrMenusYet) {
    ASSERT_EQ(types().length, UpgradeType::COUNT);
    EXPECT_EQ(types()[0].m_nameId, 136);
    EXPECT_EQ(types()[1].m_nameId, 137);
    ASSERT_EQ(types()[0].m_groups.length, 4);
    ASSERT_EQ(types()[1].m_groups.length, 6);
    EXPECT_EQ(types()[1].m_groups[5].m_nameId, 197);  // the wheels
    EXPECT_EQ(types()[1].m_groupQuadIds[0], 236);     // the body kit's icon
    for (int t = 0; t < types().length; ++t) {
        const UpgradeType& type = types()[t];
        EXPECT_EQ(type.m_menu.length, 0);
        ASSERT_EQ(type.m_groupQuadIds.length, type.m_groups.length);
        for (int g = 0; g < type.m_groups.length; ++g) {
            const UpgradeGroup& group = type.m_groups[g];
            SCOPED_TRACE("type " + std::to_string(t) + " group " + std::to_string(g));
            EXPECT_EQ(group.m_carLevels.length, 0);
            EXPECT_TRUE(group.m_purchaseSound >= 23 && group.m_purchaseSound <= 27);
            ASSERT_GT(group.m_items.length, 0);
            for (int i = 0; i < group.m_items.length; ++i) {
                const UpgradeItem& item = group.m_items[i];
                EXPECT_EQ(item.m_groupIndex, g);
                EXPECT_EQ(item.m_itemIndex, i);
                if (t == UpgradeType::PERFORMANCE) {
                    EXPECT_GT(item.m_multiplier, 1 << 16);
                }
                if (i > 0 && item.m_cost > 0) {
                    EXPECT_GT(item.m_cost, group.m_items[i - 1].m_cost);
                }
            }
        }
    }
}

TEST_F(TunerShopTableTest, SmallShopReadsEveryFieldAndEmptyGroups) {
    Shop shop;
    shop.groupName = 25;  // 158
    shop.icon = 9;        // 242
    shop.sound = 65;      // 27
    shop.itemName = 83;   // 214
    ASSERT_TRUE(engine().loadTunershopData(shop.bytes().array()));
    const UpgradeGroup& group = types()[0].m_groups[1];
    EXPECT_EQ(group.m_nameId, 158);
    EXPECT_EQ(types()[0].m_groupQuadIds[1], 242);
    EXPECT_EQ(group.m_purchaseSound, 27);
    ASSERT_EQ(group.m_items.length, 1);
    const UpgradeItem& item = group.m_items[0];
    EXPECT_EQ(item.m_nameId, 214);
    EXPECT_EQ(item.m_cost, 1000);
    EXPECT_EQ(item.m_multiplier, 70000);
    EXPECT_EQ(item.m_assetId, -1);
    EXPECT_EQ(item.m_groupIndex, 1);
    EXPECT_EQ(item.m_itemIndex, 0);
    EXPECT_EQ(types()[0].m_groups[0].m_items.length, 0);  // a group of no levels
    EXPECT_EQ(types()[1].m_groups[5].m_items.length, 0);
}

TEST_F(TunerShopTableTest, DamagedFilesAreRefusedWithOneLineAndTheShopKept) {
    struct Case {
        const char* what;
        std::function<void(Shop&)> damage;
        const char* reason;
    };
    const Case cases[] = {
        {"one type", [](Shop& s) { s.types = 1; }, "1 upgrade types, not 2"},
        {"three types", [](Shop& s) { s.types = 3; }, "3 upgrade types, not 2"},
        {"five performance groups", [](Shop& s) { s.performanceGroups = 5; }, "type 0 has 5 groups, not 4"},
        {"five visual groups", [](Shop& s) { s.visualGroups = 5; }, "type 1 has 5 groups, not 6"},
        {"groups past the end", [](Shop& s) { s.visualGroupCount = 40; }, "group count 40 needs more"},
        {"items past the end", [](Shop& s) { s.items = 5; }, "item count 5 needs more"},
        {"group name outside the lookups", [](Shop& s) { s.groupName = 84; },
         "index 84 outside TUNERSHOP_LOOKUPS"},
        {"icon outside the lookups", [](Shop& s) { s.icon = 10; }, "index 10 outside TUNERSHOP_QUAD_LOOKUPS"},
        {"sound outside the lookups", [](Shop& s) { s.sound = 255; }, "index 255 outside TUNERSHOP_LOOKUPS"},
        {"negative item name", [](Shop& s) { s.itemName = 0x80; }, "index -128 outside TUNERSHOP_LOOKUPS"},
    };
    const UpgradeType* before = types().elements();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Shop shop;
        c.damage(shop);
        const midp::array<signed char> bytes = shop.bytes().array();
        expectRefused([&] { return engine().loadTunershopData(bytes); }, "tunershop.bin", c.reason);
        EXPECT_EQ(types().elements(), before);
    }
    const midp::array<signed char> leftOver = Shop().bytes().u8(0).array();
    expectRefused([&] { return engine().loadTunershopData(leftOver); }, "tunershop.bin", "1 bytes left over");
}

TEST_F(TunerShopTableTest, EveryTruncationOfTheSampleFileIsRefused) {
    const midp::array<signed char> shop = engine().loadBlock(RES_TUNERSHOP);
    const UpgradeType* before = types().elements();
    expectEveryTruncationRefused([&](const auto& bytes) { return engine().loadTunershopData(bytes); }, shop,
                                 "tunershop.bin");
    EXPECT_EQ(types().elements(), before);
}
