// The tuner shop's purchases: the selected group and item and their prices, the outcomes of the
// purchase confirm windows (the money, the saved tuning, the delayed sound), the ride height kept
// within the body kit's range, and the undo of a preview when a page is left by back.
#include <algorithm>

#include "engine/loop/AppEngine.h"
#include "engine/tables/UpgradeTree.h"
#include "frontend/SceneMenu.h"
#include "frontend/TunerShared.h"
#include "track/CarModel.h"

using namespace tuner;

namespace {

// Interface sounds (media group 1): the purchase sound at once, the group's own after a delay.
constexpr int SOUND_PURCHASE = 22;
constexpr int PURCHASE_SOUND_DELAY_MS = 500;

}  // namespace

// ---- the selected group and its prices

int SceneMenu::getCurrentUpgradeGroupIndex() const {
    // The index is meant for upgradeGroup and the level lookups. With m_upgradeType outside the
    // catalogue the answer is 0, which does no harm there, because upgradeGroup tests the type
    // first and gives null.
    midp::array<UpgradeType>& types = m_engine->getUpgradeTypes();
    if (m_upgradeType < 0 || m_upgradeType >= types.length) return 0;
    const UpgradeType& type = types[m_upgradeType];
    // A menu no longer than its header holds no entry to select. The test for groups also protects
    // the clamp below: with none its bounds would be 0 and -1, and std::clamp is undefined when
    // the low bound exceeds the high one.
    if (type.m_menu.length <= AppEngine::MENU_HEADER || type.m_groups.length == 0) return 0;
    return std::clamp(AppEngine::menuGetSelection(type.m_menu), 0, type.m_groups.length - 1);
}

// The installed level doubles as the index of the next item: with level 2 installed this gives
// m_items[2], which a performance purchase then stores as level 3. Once the level equals the item
// count nothing is left, and the result is null. The pointer refers into the engine's catalogue,
// so the caller does not own it.
const UpgradeItem* SceneMenu::getCurrentUpgradeItem() const {
    const UpgradeGroup* group = upgradeGroup(*m_engine, m_upgradeType, getCurrentUpgradeGroupIndex());
    if (group == nullptr) return nullptr;
    const int level = installedLevel(*m_engine, m_upgradeType, getCurrentUpgradeGroupIndex());
    return level >= 0 && level < group->m_items.length ? &group->m_items[level] : nullptr;
}

bool SceneMenu::selectedUpgradesLeft() const {
    if (!validCar(*m_engine, m_engine->rmsGetActiveCarIndex())) return false;  // no car to upgrade
    const int group = getCurrentUpgradeGroupIndex();
    // These groups offer a choice of looks rather than a ladder of levels, so the installed level
    // never uses them up. The body kit does go through the level comparison.
    if (m_upgradeType == UpgradeType::VISUAL && group != GROUP_BODY_KIT) return true;
    // A level above the count (a damaged save) offers nothing either.
    return installedLevel(*m_engine, m_upgradeType, group) < levelCount(*m_engine, m_upgradeType, group);
}

// Prices the step from the installed level, the same index getCurrentUpgradeItem uses, and not the
// level + 1 that the purchase stores.
int SceneMenu::getCurrentCarUpgradePrice() const {
    return getCurrentCarUpgradePrice(installedLevel(*m_engine, m_upgradeType, getCurrentUpgradeGroupIndex()));
}

int SceneMenu::getCurrentCarUpgradePrice(int level) const {
    const int car = m_engine->rmsGetActiveCarIndex();
    const int group = getCurrentUpgradeGroupIndex();
    if (!validCar(*m_engine, car) || upgradeGroup(*m_engine, m_upgradeType, group) == nullptr) return 0;
    return m_engine->getCarAccessoryCost(car, m_upgradeType, group, level);
}

// Nothing in the shop is locked.
bool SceneMenu::isVisUpgradeLocked(int, int, int) const {
    return false;
}

// Depends on the page states from STATE_BODY_KIT to STATE_WHEELS being consecutive and in the
// order of the GROUP_ constants: STATE_BODY_KIT + 2 gives 2, GROUP_SPOILER. Other states give -1.
int SceneMenu::visualGroupOfState(int state) const {
    return state >= STATE_BODY_KIT && state <= STATE_WHEELS ? state - STATE_BODY_KIT : -1;
}

// A height the career marks as set wins; otherwise the model's own default stands in. The career's
// value is used unmarked only when the garage has no model to ask.
int SceneMenu::savedRideHeight() const {
    if (m_engine->rmsGetCurrentCarSusHeightSet()) return m_engine->rmsGetCurrentCarSusHeight();
    const CarModel* model = m_garage.getCarModel();
    return model != nullptr ? model->getDefaultChassisYF() : m_engine->rmsGetCurrentCarSusHeight();
}

// ---- purchases and back

void SceneMenu::playTunershopPurchaseSfx(int sound) {
    // There is one slot for the delayed sound, so a second purchase within the delay replaces the
    // first one's sound and restarts the wait.
    m_delayedSoundId = sound;
    m_delayedSoundTime = PURCHASE_SOUND_DELAY_MS;
    playUiSound(*m_engine, SOUND_PURCHASE, false);
}

void SceneMenu::purchaseTunerConfirmed(int confirmId) {
    AppEngine& engine = *m_engine;
    const int car = engine.rmsGetActiveCarIndex();
    if (!validCar(engine, car)) return;
    auto groupSound = [&engine](int type, int group) {
        const UpgradeGroup* record = upgradeGroup(engine, type, group);
        return record != nullptr ? record->m_purchaseSound : -1;
    };
    switch (confirmId) {
        case CONFIRM_BUY_PERFORMANCE: {
            const int group = getCurrentUpgradeGroupIndex();
            // Keeps level + 1 within the catalogue: of 3 levels, installed 2 buys 3 and installed
            // 3 buys nothing. selectedUpgradesLeft judges by m_upgradeType, so this case counts on
            // the performance type being the selected one.
            if (upgradeGroup(engine, UpgradeType::PERFORMANCE, group) == nullptr || !selectedUpgradesLeft())
                return;
            const int level = installedLevel(engine, UpgradeType::PERFORMANCE, group) + 1;
            playTunershopPurchaseSfx(groupSound(UpgradeType::PERFORMANCE, group));
            engine.purchaseCareerTunerAccessory(car, UpgradeType::PERFORMANCE, group,
                                                static_cast<signed char>(level));
            setCarStatsCar(car);
            setPlayerCashString();
            return;  // the page stays open for the next level
        }
        case CONFIRM_BUY_BODY_KIT:
            // Level 1 stands for a fitted kit; restoreInstalledTuning shows the kit for a level
            // above 0.
            engine.purchaseCareerTunerAccessory(car, UpgradeType::VISUAL, GROUP_BODY_KIT, 1);
            playTunershopPurchaseSfx(groupSound(UpgradeType::VISUAL, GROUP_BODY_KIT));
            // The permitted heights depend on the kit, so buying or selling one fits the saved
            // height to the new range.
            storeClampedRideHeight(car, true);
            setPlayerCashString();
            break;
        case CONFIRM_SELL_BODY_KIT:
            engine.sellBodyKit();
            storeClampedRideHeight(car, false);
            setPlayerCashString();
            break;
        case CONFIRM_BUY_PAINT_JOB:
            playTunershopPurchaseSfx(groupSound(UpgradeType::VISUAL, GROUP_PAINT));
            // The level is a plain 0 because a colour is no catalogue item: m_tunerValue holds the
            // colour here and is saved separately below. The ride height is bought the same way.
            engine.purchaseCareerTunerAccessory(car, UpgradeType::VISUAL, GROUP_PAINT, 0);
            setPlayerCashString();
            engine.rmsSetCarColor(car, m_tunerValue);
            break;
        case CONFIRM_BUY_SUS_HEIGHT:
            playTunershopPurchaseSfx(groupSound(UpgradeType::VISUAL, GROUP_SUS_HEIGHT));
            engine.purchaseCareerTunerAccessory(car, UpgradeType::VISUAL, GROUP_SUS_HEIGHT, 0);
            setPlayerCashString();
            engine.rmsSetCurrentCarSusHeight(m_tunerValue);
            break;
        case CONFIRM_BUY_VISUAL: {
            // Three pages share this confirm id, so the page's state tells which group is being
            // bought.
            const int group = visualGroupOfState(m_state);
            if (group != GROUP_SPOILER && group != GROUP_VINYLS && group != GROUP_WHEELS) return;
            // Here m_tunerValue is an item index: with 4 items, 0 to 3 pass. The test comes before
            // the sound and the purchase, so a refused value changes nothing and the page stays
            // open.
            if (m_tunerValue < 0 || m_tunerValue >= levelCount(engine, UpgradeType::VISUAL, group)) return;
            playTunershopPurchaseSfx(groupSound(UpgradeType::VISUAL, group));
            engine.purchaseCareerTunerAccessory(car, UpgradeType::VISUAL, group,
                                                static_cast<signed char>(m_tunerValue));
            setPlayerCashString();
            break;
        }
        default:
            return;
    }
    // Reached only by the cases that break; those that return leave the page as it is.
    stateTransitionOut(STATE_TUNER_SHOP_SUBMENU);
}

void SceneMenu::storeClampedRideHeight(int car, bool bodykit) {
    AppEngine& engine = *m_engine;
    // The kit's presence comes from the caller and selects the range. In a range of 12 to 20, say,
    // a height of 10 becomes 12. Models and career then receive the same number, so what is shown
    // matches what is saved.
    const int height = std::clamp(savedRideHeight(), engine.getCarChassisYMinF(car, bodykit),
                                  engine.getCarChassisYMaxF(car, bodykit));
    onBothCarModels(m_garage, [height](CarModel& model) { model.setChassisYF(height); });
    engine.rmsSetCurrentCarSusHeight(height);
}

// Undoes a preview by reading the career again and applying it to both car models; it saves
// nothing. The page being left is passed in, so m_state is not consulted.
void SceneMenu::restoreInstalledTuning(int state) {
    AppEngine& engine = *m_engine;
    const int car = engine.rmsGetActiveCarIndex();
    switch (state) {
        case STATE_BODY_KIT: {
            const bool installed = installedLevel(engine, UpgradeType::VISUAL, GROUP_BODY_KIT) > 0;
            const int height = savedRideHeight();
            onBothCarModels(m_garage, [installed, height](CarModel& model) {
                model.setVisibilityBodykit(installed);
                model.setChassisYF(height);
            });
            break;
        }
        case STATE_PAINT_JOB: {
            const int color = engine.rmsGetCarColor(car);
            onBothCarModels(m_garage, [color](CarModel& model) { model.setCarColor(color); });
            break;
        }
        case STATE_SPOILER:
        case STATE_VINYLS:
        case STATE_WHEELS: {
            const int group = visualGroupOfState(state);
            showVisualItem(m_garage, group, installedLevel(engine, UpgradeType::VISUAL, group));
            break;
        }
        case STATE_SUS_HEIGHT: {
            const int height = savedRideHeight();
            onBothCarModels(m_garage, [height](CarModel& model) { model.setChassisYF(height); });
            break;
        }
        default:
            break;
    }
}
