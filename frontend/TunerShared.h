#pragma once

// What the tuner shop's files (SceneMenuTuner*.cpp) share: the visual groups' numbers, the
// quads more than one of its pages places, and small lookups in the upgrade catalogue.
#include "engine/loop/AppEngine.h"
#include "engine/tables/UpgradeTree.h"
#include "framework/QuadEffectManager.h"
#include "frontend/MenuIds.h"
#include "frontend/SceneMenuGarage.h"
#include "media/MediaManager.h"
#include "track/CarModel.h"

namespace tuner {

constexpr int ONE = 0x10000;
constexpr int ANCHOR_CENTRE = QuadEffectManager::ANCHOR_HCENTER | QuadEffectManager::ANCHOR_VCENTER;

// The visual groups, in the catalogue's order (a page's state less STATE_BODY_KIT).
constexpr int GROUP_BODY_KIT = 0;
constexpr int GROUP_PAINT = 1;
constexpr int GROUP_SPOILER = 2;
constexpr int GROUP_SUS_HEIGHT = 3;
constexpr int GROUP_VINYLS = 4;
constexpr int GROUP_WHEELS = 5;

// The backings of the item's name and cost, shown by every group page.
constexpr int GROUP_ITEM_BACKING = 52;
// The paint page's three tracks (hue, saturation, brightness) the knobs slide along.
constexpr int MESH_PAINT_TRACKS[3] = {376, 378, 380};

// Applies a change to the garage's car and its floor reflection (either may be missing).
template <class Apply>
void onBothCarModels(const SceneMenuGarage& garage, Apply apply) {
    for (CarModel* model : {garage.getCarModel(), garage.getReflectionCarModel()}) {
        if (model != nullptr) apply(*model);
    }
}

// Shows an item of the spoiler, vinyls or wheels group on both car models.
inline void showVisualItem(const SceneMenuGarage& garage, int group, int item) {
    onBothCarModels(garage, [group, item](CarModel& model) {
        if (group == GROUP_SPOILER) {
            model.loadSpoiler(item);
        } else if (group == GROUP_VINYLS) {
            model.setVinyls(item);
        } else if (group == GROUP_WHEELS) {
            model.loadWheels(item);
        }
    });
}

// A group of the catalogue, or null outside it.
inline const UpgradeGroup* upgradeGroup(AppEngine& engine, int type, int group) {
    midp::array<UpgradeType>& types = engine.getUpgradeTypes();
    if (type < 0 || type >= types.length) return nullptr;
    const midp::array<UpgradeGroup>& groups = types[type].m_groups;
    if (group < 0 || group >= groups.length) return nullptr;
    return &groups[group];
}

inline int levelCount(AppEngine& engine, int type, int group) {
    const UpgradeGroup* g = upgradeGroup(engine, type, group);
    return g != nullptr ? g->m_items.length : 0;
}

// The active car's installed level of a group; 0 outside the catalogue or without a car.
inline int installedLevel(AppEngine& engine, int type, int group) {
    if (upgradeGroup(engine, type, group) == nullptr) return 0;
    return engine.getTunershopCurrentGroupLevel(type, group);
}

inline int typeNameId(AppEngine& engine, int type) {
    midp::array<UpgradeType>& types = engine.getUpgradeTypes();
    return type >= 0 && type < types.length ? types[type].m_nameId : TEXT_NONE;
}

inline bool validCar(AppEngine& engine, int car) {
    return car >= 0 && car < engine.getNumCars();
}

inline void playUiSound(AppEngine& engine, int sound, bool restart) {
    MediaManager* media = engine.getMediaManager();
    if (media == nullptr) return;
    if (restart) media->stopMedia(AppEngine::MEDIA_GROUP_UI, sound);
    media->playMedia(AppEngine::MEDIA_GROUP_UI, sound, UI_VOLUME);
}

}  // namespace tuner
