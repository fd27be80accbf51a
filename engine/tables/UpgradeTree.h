#pragma once

// The tuner shop's catalogue: upgrade types, each with its groups, each group with its levels.
// The engine reads it once at start-up (AppEngine::loadTunershopData); only the installed level
// per car (UpgradeGroup::m_carLevels) and the type's menu (UpgradeType::m_menu) change later.
// Copies of a record share its arrays, as every midp::array does.

#include "runtime/util/array.h"

// One level of an upgrade group.
struct UpgradeItem {
    short m_nameId = -1;    // text id of the level's name
    int m_cost = 0;         // price of the level, before the car's cost scale
    int m_multiplier = 0;   // 16.16 handling multiplier of a performance level
    int m_assetId = 0;      // wheel model, spoiler model or vinyl row of a visual level
    int m_groupIndex = -1;  // index of the item's group within its type
    int m_itemIndex = -1;   // index of the item within its group
};

// One upgrade group (nitro, body kit, wheels, ...): its levels in order, level L (from 1) being
// item L - 1, and the level each car has installed.
struct UpgradeGroup {
    short m_nameId = -1;                   // text id of the group's name
    int m_purchaseSound = -1;              // value given to the shop's purchase sound
    midp::array<UpgradeItem> m_items;      // the levels
    midp::array<signed char> m_carLevels;  // installed level per car index; made by the career
};

// One upgrade type: 0 the performance upgrades, 1 the visual ones.
struct UpgradeType {
    static constexpr int PERFORMANCE = 0;
    static constexpr int VISUAL = 1;
    static constexpr int COUNT = 2;
    // The groups of each type. The racing set-up reads performance groups 0 to 3 (top speed,
    // acceleration, steering, nitro), the car model and the shop's pages visual groups 0 to 5
    // (body kit, paint, spoiler, ride height, vinyls, wheels), and the saved career holds one
    // level per car for every group, so the shop always has this shape.
    static constexpr int PERFORMANCE_GROUPS = 4;
    static constexpr int VISUAL_GROUPS = 6;

    short m_nameId = -1;              // text id of the type's name
    midp::array<short> m_menu;        // the shop's menu model of the group list; built by the shop
    midp::array<int> m_groupQuadIds;  // quad-layer id of each group's icon
    midp::array<UpgradeGroup> m_groups;
};
