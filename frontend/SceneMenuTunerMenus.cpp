// The tuner shop's two menus: its first page (state 29: performance, visual, exit) and the group
// menu of the upgrade type chosen there (30), whose body-kit entry follows what is installed.
#include "engine/loop/AppEngine.h"
#include "engine/tables/UpgradeTree.h"
#include "framework/QuadEffectManager.h"
#include "framework/QuadEngine.h"
#include "frontend/MenuIds.h"
#include "frontend/SceneMenu.h"
#include "frontend/TunerShared.h"

using namespace tuner;

namespace {

// The first page's icons.
constexpr int ICON_PERFORMANCE = 230;
constexpr int ICON_VISUAL = 231;
constexpr int ICON_SHOP_EXIT = 216;
constexpr int FIRST_PAGE_ITEMS = 3;
constexpr int TITLE_TUNER_SHOP = 125;
constexpr int SUBTITLE_TUNER_SHOP = 30;
constexpr int SUBTITLE_GROUP_MENU = 430;
// The body kit's icon in the group menu while none is installed, and once one is.
constexpr int ICON_BODY_KIT = 236;
constexpr int ICON_BODY_KIT_INSTALLED = 237;

}  // namespace

void SceneMenu::initCareerTunerShop() {
    AppEngine& engine = *m_engine;
    // An empty array marks the menu as not built yet, so it is filled on the first visit and later
    // visits reuse it. The type names are looked up only in that first pass, so a later change to
    // them would not reach this menu.
    if (m_tunerShopMenu.length == 0) {
        m_tunerShopMenu = AppEngine::menuMake(FIRST_PAGE_ITEMS);
        m_tunerShopMenuIcons = midp::array<int>(FIRST_PAGE_ITEMS);
        AppEngine::menuClear(m_tunerShopMenu);
        AppEngine::menuAppendItem(m_tunerShopMenu, typeNameId(engine, UpgradeType::PERFORMANCE),
                                  m_tunerShopMenuIcons, ICON_PERFORMANCE);
        AppEngine::menuAppendItem(m_tunerShopMenu, typeNameId(engine, UpgradeType::VISUAL),
                                  m_tunerShopMenuIcons, ICON_VISUAL);
        AppEngine::menuAppendItem(m_tunerShopMenu, ITEM_SHOP_EXIT, m_tunerShopMenuIcons, ICON_SHOP_EXIT);
    }
    // The position passed on is counted from the bottom of the canvas: with a canvas height of 320
    // and m_iconMenuBottom at 40 it is 280.
    engine.initIconMenu(m_tunerShopMenu, m_tunerShopMenuIcons,
                        framework::engineCanvasHeight() - m_iconMenuBottom);
    engine.initTitle(TITLE_TUNER_SHOP, SUBTITLE_TUNER_SHOP);
    cameraRotate(false, ROTATE_FROM_HEIGHT_TUNERSHOP, ROTATE_AT_HEIGHT_TUNERSHOP, CAMERA_RADIUS_SHOP);
}

void SceneMenu::updateTunerShop(int dt) {
    updateIconMenuState(dt, false);
}

// The car window is drawn first so that the menu lies over it.
void SceneMenu::renderCareerTunerShop(midp::Graphics* g) {
    renderCarWindow(g);
    m_engine->renderIconMenu(g);
}

void SceneMenu::initCareerTunerShopSubMenu() {
    AppEngine& engine = *m_engine;
    midp::array<UpgradeType>& types = engine.getUpgradeTypes();
    // With no valid type chosen nothing is set up, so the menu, title and camera stay as the state
    // before left them.
    if (m_upgradeType < 0 || m_upgradeType >= types.length) return;
    UpgradeType& type = types[m_upgradeType];
    const int groups = type.m_groups.length;
    // Other types build their menu once and keep it. The visual type comes through here on every
    // entry.
    if (type.m_menu.length == 0 || m_upgradeType == UpgradeType::VISUAL) {
        // The body kit's entry follows what is installed, so the visual menu is rebuilt each
        // time; the selection stays on the group last chosen.
        const int selection =
            type.m_menu.length > AppEngine::MENU_HEADER ? AppEngine::menuGetSelection(type.m_menu) : 0;
        // The menu is allocated once with room for every group. A rebuild clears and refills the
        // same array, which is why the selection has to be read out before menuClear.
        if (type.m_menu.length == 0) type.m_menu = AppEngine::menuMake(groups);
        // The loop below reads an icon for each group, so a shorter list is first copied into one
        // of full length: 3 icons for 5 groups become an array of 5 with the first 3 carried over.
        if (type.m_groupQuadIds.length < groups) {
            midp::array<int> icons(groups);
            for (int j = 0; j < type.m_groupQuadIds.length; ++j) icons[j] = type.m_groupQuadIds[j];
            type.m_groupQuadIds = icons;
        }
        AppEngine::menuClear(type.m_menu);
        for (int j = 0; j < groups; ++j) {
            int name = type.m_groups[j].m_nameId;
            // Read before the append, because menuAppendItem is handed this same icon array
            // together with the value.
            int icon = type.m_groupQuadIds[j];
            if (m_upgradeType == UpgradeType::VISUAL && j == GROUP_BODY_KIT) {
                const bool installed = installedLevel(engine, UpgradeType::VISUAL, GROUP_BODY_KIT) > 0;
                name = installed ? ITEM_BODY_KIT_INSTALLED : ITEM_BODY_KIT;
                icon = installed ? ICON_BODY_KIT_INSTALLED : ICON_BODY_KIT;
            }
            AppEngine::menuAppendItem(type.m_menu, name, type.m_groupQuadIds, icon);
        }
        // A selection of 0 needs no restoring, and one past the end of the rebuilt menu is
        // dropped. In a menu of length 5, only 1 to 4 are put back.
        if (selection > 0 && selection < AppEngine::menuGetLength(type.m_menu))
            AppEngine::menuSetSelection(type.m_menu, static_cast<short>(selection));
    }
    engine.initIconMenu(type.m_menu, type.m_groupQuadIds, framework::engineCanvasHeight() - m_iconMenuBottom);
    engine.initTitle(type.m_nameId, SUBTITLE_GROUP_MENU);
    setPlayerCashString();
    cameraRotate(false, ROTATE_FROM_HEIGHT_TUNERSHOP_VISUALS_MENU, ROTATE_AT_HEIGHT_TUNERSHOP_VISUALS_MENU,
                 CAMERA_RADIUS_SHOP);
}

void SceneMenu::updateTunerShopSubmenu(int dt) {
    // Only the way back to the first page is handled here. Entering, choosing and leaving for a
    // group page go through updateIconMenuState.
    if (m_statePhase == PHASE_LEAVING && m_nextState == STATE_TUNER_SHOP) {
        // Back to the first page: the menu closes, then the backings go.
        AppEngine& engine = *m_engine;
        // The menu is advanced one step per update until it reports closed. The transition comes
        // on the update after that, so the backings never vanish under a menu still moving.
        if (engine.m_iconMenuState != AppEngine::ICON_MENU_CLOSED) {
            engine.updateIconMenu(dt);
        } else {
            engine.m_quads.setMeshVisible(MESH_CASH_BACKING, false);
            engine.m_quads.setGroupVisible(GROUP_ITEM_BACKING, false);
            stateTransitionIn();
        }
        // The return below skips updateIconMenuState, so the car is advanced here while the menu
        // closes, provided the garage is loaded.
        if (m_garage.isLoaded()) updateCarSelect(dt);
        return;
    }
    updateIconMenuState(dt, false);
}

void SceneMenu::renderCareerTunerShopSubmenu(midp::Graphics* g) {
    renderCarWindow(g);
    m_engine->renderIconMenu(g);
}
