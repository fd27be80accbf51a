// The tuner shop's catalogue read from tunershop.bin: upgrade types, their groups and levels.

#include "engine/loop/AppEngine.h"
#include "engine/tables/TableReader.h"
#include "framework/ResourceManager.h"

namespace {

constexpr short TUNERSHOP_RESOURCE = 413;
constexpr int TYPE_MIN_BYTES = 2;   // name and group count
constexpr int GROUP_MIN_BYTES = 4;  // name, icon, sound and item count
constexpr int ITEM_BYTES = 13;

// The number of groups the game's code expects in each type.
constexpr int GROUPS_OF_TYPE[UpgradeType::COUNT] = {UpgradeType::PERFORMANCE_GROUPS,
                                                    UpgradeType::VISUAL_GROUPS};

// A text id or sound id stored as its index in the shop's lookups.
int shopLookup(TableReader& in, int index) {
    return in.lookup(ResourceManager::TUNERSHOP_LOOKUPS, index, "TUNERSHOP_LOOKUPS");
}

midp::array<UpgradeItem> readItems(TableReader& in, int group) {
    const int count = in.count(in.u8(), ITEM_BYTES, "item");
    midp::array<UpgradeItem> items(count);
    for (int i = 0; i < count; ++i) {
        UpgradeItem& item = items[i];
        item.m_nameId = static_cast<short>(shopLookup(in, in.s8()));  // a signed index: negative is outside
        item.m_cost = in.s32();
        item.m_multiplier = in.s32();
        item.m_assetId = in.s32();
        item.m_groupIndex = group;
        item.m_itemIndex = i;
    }
    return items;
}

UpgradeType readType(TableReader& in, int type) {
    UpgradeType result;
    result.m_nameId = static_cast<short>(shopLookup(in, in.u8()));
    const int groups = in.count(in.u8(), GROUP_MIN_BYTES, "group");
    if (type < UpgradeType::COUNT && groups != GROUPS_OF_TYPE[type]) {
        in.refuse("type %d has %d groups, not %d", type, groups, GROUPS_OF_TYPE[type]);
    }
    result.m_groupQuadIds = midp::array<int>(groups);
    result.m_groups = midp::array<UpgradeGroup>(groups);
    for (int g = 0; g < groups; ++g) {
        UpgradeGroup& group = result.m_groups[g];
        group.m_nameId = static_cast<short>(shopLookup(in, in.u8()));
        result.m_groupQuadIds[g] =
            in.lookup(ResourceManager::TUNERSHOP_QUAD_LOOKUPS, in.u8(), "TUNERSHOP_QUAD_LOOKUPS");
        group.m_purchaseSound = shopLookup(in, in.u8());
        group.m_items = readItems(in, g);
    }
    return result;
}

}  // namespace

bool AppEngine::loadTunershopData() {
    midp::array<signed char> bytes;
    return loadRequiredBlock(TUNERSHOP_RESOURCE, bytes) && loadTunershopData(bytes);
}

bool AppEngine::loadTunershopData(const midp::array<signed char>& bytes) {
    TableReader in(bytes, ResourceManager::getFileName(TUNERSHOP_RESOURCE));

    const int count = in.count(in.u8(), TYPE_MIN_BYTES, "type");
    if (count != UpgradeType::COUNT) in.refuse("%d upgrade types, not %d", count, UpgradeType::COUNT);
    midp::array<UpgradeType> types(count);
    for (int t = 0; t < count; ++t) types[t] = readType(in, t);
    if (!in.finish()) return false;

    m_upgradeTypes = types;
    return true;
}
