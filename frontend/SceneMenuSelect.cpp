// The choice of an item in every state (processMenuSelect): the menus open their screens, the
// car and tuner pages ask to confirm a purchase or sale, the maps open a sector or start an event.
#include "engine/loop/AppEngine.h"
#include "engine/tables/UpgradeTree.h"
#include "framework/QuadEffectManager.h"
#include "frontend/MenuIds.h"
#include "frontend/SceneMenu.h"
#include "media/MediaManager.h"

namespace {

constexpr int SOUND_EVENT_START = 8;

// The options' toggle icons: the quad mesh each shows on and its textures on and off.
constexpr int MARKERS_ICON_MESH = 414;
// These textures repeat the icon numbers in SceneMenuMenus.cpp, which choose the picture when the
// options open. The two sets must stay equal, or an icon would change its look between a flip and
// the next visit.
constexpr int MARKERS_ON_TEXTURE = 218;
constexpr int MARKERS_OFF_TEXTURE = 217;
constexpr int UNITS_ICON_MESH = 416;
constexpr int UNITS_MILES_TEXTURE = 219;
constexpr int UNITS_KM_TEXTURE = 220;

// Flips the toggle of the menu's selected item, with its icon in the menu and on the icon menu's
// mesh; returns the new state.
bool flipSelectedToggle(AppEngine& engine, midp::array<short>& menu, midp::array<int>& icons, int mesh,
                        int onTexture, int offTexture) {
    const int index = AppEngine::menuGetSelection(menu);
    // With the markers on, the flag is true, so the new state is false: the flag is cleared, icon
    // slot 0 becomes 217, mesh 414 shows texture 217, and the caller stores false in the settings.
    const bool on = !AppEngine::menuItemIsToggled(menu, index);
    AppEngine::menuSetItemToggled(menu, index, on);
    icons[index] = on ? onTexture : offTexture;
    // The icon array alone serves the next opening of the menu; the mesh already on screen needs
    // its texture changed as well.
    engine.m_quads.setMeshTexture(mesh, icons[index]);
    return on;
}

}  // namespace

// Gives the id of the selected item, or -1 for a menu that was never allocated or holds no items.
// The array's size is tested first because the menu's own length is read from that array. Callers
// that use the id as a car index must reject negative values.
int SceneMenu::selectedItemOf(const midp::array<short>& menu) {
    // A choice on an empty list does nothing instead of naming item 0.
    if (menu.length <= AppEngine::MENU_HEADER || AppEngine::menuGetLength(menu) <= 0) return -1;
    return AppEngine::menuGetSelectedItem(menu);
}

// Acts on a choice according to m_state. Menus request a transition, while purchases and sales
// only open a confirmation: no money is taken and no part is fitted in this method. States without
// a case ignore the choice.
void SceneMenu::processMenuSelect() {
    AppEngine& engine = *m_engine;
    const int money = engine.rmsGetCareerMoney();
    // A purchase asks to confirm, or says the money is short.
    auto confirmIfAffordable = [&](int price, signed char purchase) {
        // Having exactly the price is enough: with 5000 in hand, a part for 5000 asks for the
        // purchase and one for 5001 reports too little money.
        confirm(money >= price ? purchase : static_cast<signed char>(CONFIRM_NOT_ENOUGH_MONEY));
    };

    switch (m_state) {
        case STATE_BUY_CAR:
        case STATE_GARAGE_BUY_CAR: {
            const int car = selectedItemOf(m_buyCarMenu);
            // The index is checked against the number of cars before the price is looked up with
            // it.
            if (car < 0 || car >= engine.getNumCars()) break;
            // Price and worth are held in 64 bits, so the sum of money and worth below cannot
            // overflow an int.
            const long long price = engine.getCarPrice(car);
            const long long worth = engine.getCareerCarWorth(engine.rmsGetActiveCarIndex());
            // Cash is tried first, then cash plus the worth of the active car. With 20000 in hand
            // and a price of 30000, a car worth 12000 leads to the trade-in question, since 32000
            // covers it; one worth 9000 gives only 29000 and leads to the refusal.
            if (money >= price) {
                confirm(m_state == STATE_GARAGE_BUY_CAR ? CONFIRM_BUY_CAR : CONFIRM_BUY_FIRST_CAR);
            } else if (price <= money + worth) {
                confirm(CONFIRM_TRADE_IN_CAR);
            } else {
                confirm(CONFIRM_NOT_ENOUGH_MONEY);
            }
            break;
        }
        case STATE_MAIN_MENU:
            switch (selectedItemOf(m_menuMain)) {
                case ITEM_QUICK_RACE:
                    stateTransitionOut(STATE_QUICK_RACE);
                    break;
                case ITEM_CAREER:
                    stateTransitionOut(STATE_SECTOR_SELECT);
                    break;
                case ITEM_BONUS_EVENTS:
                    // This path skips the sector map, where a sector is normally picked, so the
                    // sector has to be set before the event list opens.
                    selectSector(BONUS_SECTOR);
                    stateTransitionOut(STATE_EVENT_SELECT);
                    break;
                case ITEM_GARAGE:
                    stateTransitionOut(STATE_CAREER_GARAGE);
                    break;
                case ITEM_OPTIONS:
                    stateTransitionOut(STATE_OPTIONS);
                    break;
                case ITEM_HELP:
                    stateTransitionOut(STATE_HELP);
                    break;
                default:
                    break;
            }
            break;
        case STATE_OPTIONS:
            switch (selectedItemOf(m_menuOptions)) {
                case ITEM_ABOUT:
                    stateTransitionOut(STATE_ABOUT_MENU);
                    break;
                case ITEM_SOUND:
                    stateTransitionOut(STATE_OPTIONS_SOUND);
                    break;
                case ITEM_CAR_MARKERS:
                    engine.setCarMarkersEnabled(flipSelectedToggle(engine, m_menuOptions, m_menuOptionsIcons,
                                                                   MARKERS_ICON_MESH, MARKERS_ON_TEXTURE,
                                                                   MARKERS_OFF_TEXTURE));
                    break;
                case ITEM_UNITS:
                    engine.setUnitsMiles(flipSelectedToggle(engine, m_menuOptions, m_menuOptionsIcons,
                                                            UNITS_ICON_MESH, UNITS_MILES_TEXTURE,
                                                            UNITS_KM_TEXTURE));
                    break;
                case ITEM_TUTORIAL:
                    confirm(CONFIRM_PLAY_TUTORIAL);
                    break;
                case ITEM_NEW_CAREER:
                    confirm(CONFIRM_NEW_CAREER);
                    break;
                default:
                    break;
            }
            // Runs after every choice in the options, so a flipped toggle is saved without waiting
            // for the player to leave the screen.
            requestSaveSettings();
            break;
        case STATE_CAREER_GARAGE:
            switch (selectedItemOf(m_garageMenu)) {
                case ITEM_QUICK_RACE_CARS:
                    m_quickRace.m_quickRaceCarList = false;
                    stateTransitionOut(STATE_CAR_SELECT);
                    break;
                case ITEM_MY_CARS:
                    stateTransitionOut(STATE_CAR_SELECT);
                    break;
                case ITEM_TUNER_SHOP:
                    stateTransitionOut(STATE_TUNER_SHOP);
                    break;
                case ITEM_BUY_CAR:
                    stateTransitionFade(STATE_GARAGE_BUY_CAR);
                    break;
                case ITEM_SELL_CAR:
                    stateTransitionOut(STATE_SELL_CAR);
                    break;
                case ITEM_QUICK_RACE_LIST:
                    // Two garage items lead to the same car list and differ only in this flag, so
                    // it is set before the transition is requested. The item for the player's own
                    // cars leaves the flag as it was.
                    m_quickRace.m_quickRaceCarList = true;
                    stateTransitionOut(STATE_CAR_SELECT);
                    break;
                default:
                    break;
            }
            break;
        case STATE_SELL_CAR:
            // An empty list has nothing to sell, so no question is asked.
            if (selectedItemOf(m_ownedCarMenu) >= 0) confirm(CONFIRM_SELL_CAR);
            break;
        case STATE_CAR_SELECT: {
            const int car = selectedItemOf(m_ownedCarMenu);
            if (car < 0) break;
            // The owned-car menu uses car indices as its item ids. The index is stored as a signed
            // char, so it must not exceed 127.
            engine.rmsSetActiveCarIndex(static_cast<signed char>(car));
            // The flag is set when the quick-race chooser sends the player to the garage. In that
            // case the chooser is given its event again and reopened; otherwise the new active car
            // is saved and the garage menu returns.
            if (m_quickRaceCarChoice) {
                const Event event = engine.getQuickRaceEvent();
                m_quickRace.setNewTrack(event);
                stateTransitionOut(STATE_QUICK_RACE);
            } else {
                requestSaveGameData();
                stateTransitionOut(STATE_CAREER_GARAGE);
            }
            break;
        }
        case STATE_TUNER_SHOP:
            switch (selectedItemOf(m_tunerShopMenu)) {
                case ITEM_PERFORMANCE:
                    // The type has to be set before the submenu opens, because both the submenu's
                    // choice and its target page depend on it.
                    m_upgradeType = UpgradeType::PERFORMANCE;
                    stateTransitionOut(STATE_TUNER_SHOP_SUBMENU);
                    break;
                case ITEM_VISUAL:
                    m_upgradeType = UpgradeType::VISUAL;
                    stateTransitionOut(STATE_TUNER_SHOP_SUBMENU);
                    break;
                case ITEM_SHOP_EXIT:
                    stateTransitionOut(STATE_MAIN_MENU);
                    break;
                default:
                    break;
            }
            break;
        case STATE_TUNER_SHOP_SUBMENU: {
            // Performance has a single page, so the selected item is not looked at. Only the
            // visual branch reads its menu, after checking that the list of types is long enough
            // to hold it.
            if (m_upgradeType == UpgradeType::PERFORMANCE) {
                stateTransitionOut(STATE_PERFORMANCE_UPGRADE);
                break;
            }
            if (m_upgradeType != UpgradeType::VISUAL ||
                engine.getUpgradeTypes().length <= UpgradeType::VISUAL)
                break;
            switch (selectedItemOf(engine.getUpgradeTypes()[UpgradeType::VISUAL].m_menu)) {
                // Both body-kit items open the same page; whether it buys or sells is decided
                // there, from the kit's current level.
                case ITEM_BODY_KIT:
                case ITEM_BODY_KIT_INSTALLED:
                    stateTransitionOut(STATE_BODY_KIT);
                    break;
                case ITEM_PAINT_JOB:
                    stateTransitionOut(STATE_PAINT_JOB);
                    break;
                case ITEM_SPOILER:
                    stateTransitionOut(STATE_SPOILER);
                    break;
                case ITEM_SUS_HEIGHT:
                    stateTransitionOut(STATE_SUS_HEIGHT);
                    break;
                case ITEM_VINYLS:
                    stateTransitionOut(STATE_VINYLS);
                    break;
                case ITEM_WHEELS:
                    stateTransitionOut(STATE_WHEELS);
                    break;
                default:
                    break;
            }
            break;
        }
        case STATE_PERFORMANCE_UPGRADE:
            // At the top level there is nothing left to buy.
            if (selectedUpgradesLeft())
                confirmIfAffordable(getCurrentCarUpgradePrice(), CONFIRM_BUY_PERFORMANCE);
            break;
        case STATE_BODY_KIT:
            // A level above 0 means a kit is fitted, so the choice becomes a sale and the money is
            // not checked.
            if (engine.getCarAccessoryLevel(engine.rmsGetActiveCarIndex(), UpgradeType::VISUAL,
                                            AppEngine::BODY_KIT_GROUP) > 0) {
                confirm(CONFIRM_SELL_BODY_KIT);
            } else {
                confirmIfAffordable(getCurrentCarUpgradePrice(), CONFIRM_BUY_BODY_KIT);
            }
            break;
        case STATE_PAINT_JOB:
            confirmIfAffordable(getCurrentCarUpgradePrice(), CONFIRM_BUY_PAINT_JOB);
            break;
        case STATE_SUS_HEIGHT:
            confirmIfAffordable(getCurrentCarUpgradePrice(), CONFIRM_BUY_SUS_HEIGHT);
            break;
        case STATE_SPOILER:
        case STATE_VINYLS:
        case STATE_WHEELS: {
            // The lock is tested before the money, so a locked part reports the lock even when it
            // is affordable. Lock and price both use m_tunerValue, which keeps them on the same
            // variant.
            if (isVisUpgradeLocked(UpgradeType::VISUAL, visualGroupOfState(m_state), m_tunerValue)) {
                confirm(CONFIRM_UPGRADE_LOCKED);
            } else {
                confirmIfAffordable(getCurrentCarUpgradePrice(m_tunerValue), CONFIRM_BUY_VISUAL);
            }
            break;
        }
        case STATE_SECTOR_SELECT:
            zoomIntoSector();
            // The keys are cleared at once, so the map's commands are not offered during the zoom.
            engine.setSoftKeys(0, 0);
            stateTransitionOut(STATE_EVENT_SELECT);
            break;
        case STATE_EVENT_SELECT:
            if (MediaManager* media = engine.getMediaManager())
                media->playMedia(AppEngine::MEDIA_GROUP_UI, SOUND_EVENT_START, UI_VOLUME);
            // The race is not started here: the choice leads to the movie state first, with the
            // fade-out started alongside.
            stateTransitionOut(STATE_EVENT_SELECT_MOVIE);
            engine.startFadeOut();
            break;
        default:
            break;
    }
}
