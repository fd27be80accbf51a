// The tuner shop: its first page and group menu (states 29, 30), the performance page (31) and the
// visual pages (32-37) with their previews on the garage car and its reflection, the paint
// colour model with its three bars in the quad world, the ride-height drag, the purchases and the
// undo of a preview on back.
#include <algorithm>
#include <initializer_list>

#include "engine/loop/AppEngine.h"
#include "engine/tables/UpgradeTree.h"
#include "framework/AnimPlayerQuad.h"
#include "framework/QuadEffectManager.h"
#include "framework/QuadEffects.h"
#include "framework/QuadEngine.h"
#include "frontend/MenuIds.h"
#include "frontend/SceneMenu.h"
#include "m3g/Appearance.h"
#include "m3g/CompositingMode.h"
#include "m3g/IndexBuffer.h"
#include "m3g/Mesh.h"
#include "m3g/PolygonMode.h"
#include "m3g/VertexArray.h"
#include "m3g/VertexBuffer.h"
#include "media/MediaManager.h"
#include "runtime/lang/ReferenceCounted.h"
#include "sdk/SDKTextUtils.h"
#include "track/CarModel.h"

namespace {

// One in 16.16 fixed point, the format of the m3g calls ending in x and of the quad positions. A
// pixel count becomes such a value by a shift of 16, so pixel 200 is passed on as 200 << 16.
constexpr int ONE = 0x10000;
constexpr int ANCHOR_CENTRE = QuadEffectManager::ANCHOR_HCENTER | QuadEffectManager::ANCHOR_VCENTER;

// The first page's icons.
constexpr int ICON_PERFORMANCE = 230;
constexpr int ICON_VISUAL = 231;
constexpr int ICON_SHOP_EXIT = 216;
// Sizes both the first page's menu and its parallel icon array, so it has to match the number of
// items initCareerTunerShop appends.
constexpr int FIRST_PAGE_ITEMS = 3;
constexpr int TITLE_TUNER_SHOP = 125;
constexpr int SUBTITLE_TUNER_SHOP = 30;
constexpr int SUBTITLE_GROUP_MENU = 430;

// The visual groups, in the catalogue's order.
constexpr int GROUP_BODY_KIT = 0;
// A group's number is also its index in the visual type's m_groups and its distance from
// STATE_BODY_KIT in the page states. Moving one of the three orders alone would make
// visualGroupOfState pick the wrong catalogue entry.
constexpr int GROUP_PAINT = 1;
constexpr int GROUP_SPOILER = 2;
constexpr int GROUP_SUS_HEIGHT = 3;
constexpr int GROUP_VINYLS = 4;
constexpr int GROUP_WHEELS = 5;
// The body kit's icon in the group menu while none is installed, and once one is.
constexpr int ICON_BODY_KIT = 236;
constexpr int ICON_BODY_KIT_INSTALLED = 237;

// The cars whose tall wings the spoiler page looks at from their own camera point.
constexpr int CAR_DESCRIPTION_TALL[2] = {74, 76};

// Quads of the pages.
constexpr int GROUP_ITEM_BACKING = 52;
constexpr int MESH_ITEM_NAME = 367;
constexpr int MESH_ITEM_STRIP = 368;
constexpr int MESH_ITEM_COST = 369;
constexpr int GROUP_VISUALS = 26;
constexpr int GROUP_PAINT_PAGE = 28;
// Track i belongs to knob PAINT_JOB_SLIDER_IDS[i] and to paint bar i, in the order hue,
// saturation, brightness. Vertical measurements are taken from the first track for all three, so
// the tracks have to share one top and one height.
constexpr int MESH_PAINT_TRACKS[3] = {376, 378, 380};
constexpr int MESH_SUS_ARROWS[2] = {363, 364};
constexpr int ANIM_PAINT_PAGE = 101;
constexpr int ANIM_SUS_ARROWS = 99;
constexpr int QUAD_MODE_ONCE = 0;
constexpr int QUAD_MODE_RESTART = QuadEffectManager::QUAD_PLAY_RESTART;
constexpr int QUAD_MODE_LOOP = QuadEffectManager::QUAD_PLAY_LOOP | QuadEffectManager::QUAD_PLAY_RESTART;
// The region whose blending the paint bars take, and their layer, width and scope.
constexpr int PAINT_BAR_REGION = 185;
constexpr int PAINT_BAR_LAYER = 3;
constexpr int PAINT_BAR_WIDTH = 10;
constexpr int PAINT_BAR_SCOPE = 1;

// Interface sounds (media group 1).
constexpr int SOUND_PURCHASE = 22;
constexpr int PURCHASE_SOUND_DELAY_MS = 500;
constexpr int SOUND_NEXT_OPTION = 28;
constexpr int SOUND_KNOB_DOWN = 29;
constexpr int SOUND_KNOB_UP = 30;
constexpr int SOUND_RIDE_UP = 31;
constexpr int SOUND_RIDE_DOWN = 32;

// Texts.
constexpr int FONT = 1;
constexpr int ANCHOR_LEFT_BASELINE = SDKTextUtils::ANCHOR_LEFT | SDKTextUtils::ANCHOR_BASELINE;
constexpr int ANCHOR_CENTRE_BASELINE = SDKTextUtils::ANCHOR_HCENTER | SDKTextUtils::ANCHOR_BASELINE;
constexpr int ANCHOR_CENTRE_TOP = SDKTextUtils::ANCHOR_HCENTER | SDKTextUtils::ANCHOR_TOP;
constexpr int TEXT_COST = 130;
constexpr int TEXT_NO_MORE_LEVELS = 377;
constexpr int TEXT_SELL_BODY_KIT = 486;
constexpr int TEXT_MONEY = 371;
constexpr int TEXT_FREE = 472;
constexpr int TEXT_WITH_CAR_MAKE = 159;
constexpr int TEXT_PAINT_LABELS[3] = {215, 216, 217};
constexpr int TEXT_BUFFER_CAPACITY = 128;
// The special costs are negative because renderPurseCostTextOnBacking treats every value from 0 up
// as a real price, zero included. COST_NONE leaves the price column empty and COST_FREE draws the
// free text.
constexpr int COST_NONE = -1;
constexpr int COST_FREE = -2;

// A ride-height drag moves 1/1024 of a unit per pixel (16.16).
constexpr int RIDE_HEIGHT_PER_PIXEL = 64;

// Applies a change to the garage's car and its floor reflection (either may be missing).
template <class Apply>
void onBothCarModels(const SceneMenuGarage& garage, Apply apply) {
    // Every preview and every undo goes through here, so the reflection cannot end up showing
    // other parts than the car above it.
    for (CarModel* model : {garage.getCarModel(), garage.getReflectionCarModel()}) {
        if (model != nullptr) apply(*model);
    }
}

// A group of the catalogue, or null outside it.
const UpgradeGroup* upgradeGroup(AppEngine& engine, int type, int group) {
    // Both indices are checked here, so callers may pass m_upgradeType and a group as they stand
    // and only test the result. The pointer leads into the engine's own table: use it at once and
    // never free it.
    midp::array<UpgradeType>& types = engine.getUpgradeTypes();
    if (type < 0 || type >= types.length) return nullptr;
    const midp::array<UpgradeGroup>& groups = types[type].m_groups;
    if (group < 0 || group >= groups.length) return nullptr;
    return &groups[group];
}

// A missing group counts as having no levels, which makes firstOtherItem and showNextTunerOption
// leave the preview alone.
int levelCount(AppEngine& engine, int type, int group) {
    const UpgradeGroup* g = upgradeGroup(engine, type, group);
    return g != nullptr ? g->m_items.length : 0;
}

// The active car's installed level of a group; 0 outside the catalogue or without a car.
int installedLevel(AppEngine& engine, int type, int group) {
    if (upgradeGroup(engine, type, group) == nullptr) return 0;
    return engine.getTunershopCurrentGroupLevel(type, group);
}

int groupNameId(AppEngine& engine, int type, int group) {
    const UpgradeGroup* g = upgradeGroup(engine, type, group);
    return g != nullptr ? g->m_nameId : TEXT_NONE;
}

int typeNameId(AppEngine& engine, int type) {
    midp::array<UpgradeType>& types = engine.getUpgradeTypes();
    return type >= 0 && type < types.length ? types[type].m_nameId : TEXT_NONE;
}

bool validCar(AppEngine& engine, int car) {
    return car >= 0 && car < engine.getNumCars();
}

// An animation without a player counts as finished, so a page that waits for it to end before
// leaving cannot get stuck.
bool isPlaying(const QuadEffectManager& quads, int anim) {
    const AnimPlayerQuad* player = quads.getAnim(anim);
    return player != nullptr && player->m_playing;
}

// With restart set, a copy of the sound that may still be running is stopped first. Option taps
// ask for this because they can follow each other faster than the sound ends; the drag sounds do
// not.
void playUiSound(AppEngine& engine, int sound, bool restart) {
    MediaManager* media = engine.getMediaManager();
    if (media == nullptr) return;
    if (restart) media->stopMedia(AppEngine::MEDIA_GROUP_UI, sound);
    media->playMedia(AppEngine::MEDIA_GROUP_UI, sound, UI_VOLUME);
}

// The first preview of a page that offers any item but the installed one: 1 over an installed 0,
// else 0; with fewer than two items there is nothing else to offer and the installed one shows.
int firstOtherItem(int installed, int count) {
    if (count <= 1) return installed;
    return installed == 0 ? 1 : 0;
}

// The next item after current, modulo count, that is not the installed one.
int nextOtherItem(int current, int installed, int count) {
    if (count <= 1) return current;
    // Brings current into 0..count-1 first, even from below zero: -1 of 4 becomes 3. The loop then
    // ends after at most two steps, since count is at least 2. With 4 items, 0 installed and 3
    // shown, it steps to 0, finds it installed and returns 1.
    int item = ((current % count) + count) % count;
    do {
        item = (item + 1) % count;
    } while (item == installed);
    return item;
}

// The array must hold four byte components per vertex. Colour bytes are read as unsigned, so 255
// is stored as the signed value -1, and the fixed fourth byte of -1 makes the vertex fully opaque.
void setColorBytes(m3g::VertexArray* colors, int vertex, const int* rgb) {
    const signed char bytes[4] = {static_cast<signed char>(rgb[0]), static_cast<signed char>(rgb[1]),
                                  static_cast<signed char>(rgb[2]), -1};
    colors->set(vertex, 1, bytes);
}

}  // namespace

// ---- queries

int SceneMenu::getCurrentUpgradeGroupIndex() const {
    // The selection inside the type's menu is the only record of which group is open, so prices,
    // names and purchases all come back to it. Before the menu is built, or for a type without
    // groups, the answer is 0; otherwise the clamp keeps it a valid group index.
    midp::array<UpgradeType>& types = m_engine->getUpgradeTypes();
    if (m_upgradeType < 0 || m_upgradeType >= types.length) return 0;
    const UpgradeType& type = types[m_upgradeType];
    if (type.m_menu.length <= AppEngine::MENU_HEADER || type.m_groups.length == 0) return 0;
    return std::clamp(AppEngine::menuGetSelection(type.m_menu), 0, type.m_groups.length - 1);
}

// The installed level is used directly as an item index. For performance groups, where the level
// counts the steps already bought, that is the next item to buy: at level 2 of 3 it is m_items[2],
// and at level 3 the result is null. In the spoiler, vinyl and wheel groups the level is the index
// of the fitted item itself.
const UpgradeItem* SceneMenu::getCurrentUpgradeItem() const {
    const UpgradeGroup* group = upgradeGroup(*m_engine, m_upgradeType, getCurrentUpgradeGroupIndex());
    if (group == nullptr) return nullptr;
    const int level = installedLevel(*m_engine, m_upgradeType, getCurrentUpgradeGroupIndex());
    return level >= 0 && level < group->m_items.length ? &group->m_items[level] : nullptr;
}

bool SceneMenu::selectedUpgradesLeft() const {
    if (!validCar(*m_engine, m_engine->rmsGetActiveCarIndex())) return false;  // no car to upgrade
    const int group = getCurrentUpgradeGroupIndex();
    // The other visual groups swap one look for another, so there is always something to choose.
    // Only the body kit and the performance groups can be used up.
    if (m_upgradeType == UpgradeType::VISUAL && group != GROUP_BODY_KIT) return true;
    // A level above the count (a damaged save) offers nothing either.
    return installedLevel(*m_engine, m_upgradeType, group) < levelCount(*m_engine, m_upgradeType, group);
}

int SceneMenu::getCurrentCarUpgradePrice() const {
    return getCurrentCarUpgradePrice(installedLevel(*m_engine, m_upgradeType, getCurrentUpgradeGroupIndex()));
}

// The level is a zero-based item index. The overload without arguments passes the installed level,
// so for a performance group it prices the same item that getCurrentUpgradeItem names. Without a
// valid car or group the price is 0.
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

int SceneMenu::visualGroupOfState(int state) const {
    // The pages lie in the order of the visual groups, so STATE_BODY_KIT + 2 gives 2, the spoiler.
    // States outside the range give -1, which callers have to rule out before using the result as
    // an index.
    return state >= STATE_BODY_KIT && state <= STATE_WHEELS ? state - STATE_BODY_KIT : -1;
}

int SceneMenu::savedRideHeight() const {
    // A stored height counts only once it has been marked as set. Until then the car model's own
    // default is used, and the stored number is the fallback when no model is there to ask.
    if (m_engine->rmsGetCurrentCarSusHeightSet()) return m_engine->rmsGetCurrentCarSusHeight();
    const CarModel* model = m_garage.getCarModel();
    return model != nullptr ? model->getDefaultChassisYF() : m_engine->rmsGetCurrentCarSusHeight();
}

// Two sounds follow one purchase: the common one plays at once, the group's own is only noted here
// with a delay of 500 ms. There is one slot for the waiting sound, so a second purchase within
// that time replaces it. The sound may be -1 when the group has no record.
void SceneMenu::playTunershopPurchaseSfx(int sound) {
    m_delayedSoundId = sound;
    m_delayedSoundTime = PURCHASE_SOUND_DELAY_MS;
    playUiSound(*m_engine, SOUND_PURCHASE, false);
}

// ---- first page and group menu

void SceneMenu::initCareerTunerShop() {
    AppEngine& engine = *m_engine;
    // The arrays are built on the first visit and reused afterwards. Only the icon menu, the title
    // and the camera are set up again each time the page opens.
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
    engine.initIconMenu(m_tunerShopMenu, m_tunerShopMenuIcons,
                        framework::engineCanvasHeight() - m_iconMenuBottom);
    engine.initTitle(TITLE_TUNER_SHOP, SUBTITLE_TUNER_SHOP);
    cameraRotate(false, ROTATE_FROM_HEIGHT_TUNERSHOP, ROTATE_AT_HEIGHT_TUNERSHOP, CAMERA_RADIUS_SHOP);
}

void SceneMenu::updateTunerShop(int dt) {
    updateIconMenuState(dt, false);
}

void SceneMenu::renderCareerTunerShop(midp::Graphics* g) {
    renderCarWindow(g);
    m_engine->renderIconMenu(g);
}

void SceneMenu::initCareerTunerShopSubMenu() {
    AppEngine& engine = *m_engine;
    midp::array<UpgradeType>& types = engine.getUpgradeTypes();
    if (m_upgradeType < 0 || m_upgradeType >= types.length) return;
    UpgradeType& type = types[m_upgradeType];
    const int groups = type.m_groups.length;
    // Performance entries do not change with what is installed, so that menu is made once and then
    // kept, its selection included.
    if (type.m_menu.length == 0 || m_upgradeType == UpgradeType::VISUAL) {
        // The body kit's entry follows what is installed, so the visual menu is rebuilt each
        // time; the selection stays on the group last chosen.
        const int selection =
            type.m_menu.length > AppEngine::MENU_HEADER ? AppEngine::menuGetSelection(type.m_menu) : 0;
        if (type.m_menu.length == 0) type.m_menu = AppEngine::menuMake(groups);
        // The icon array has to have a slot for every group, because the loop below reads slot j
        // and hands the same array to menuAppendItem. A shorter one is replaced by a larger copy,
        // with the known icons kept in place.
        if (type.m_groupQuadIds.length < groups) {
            midp::array<int> icons(groups);
            for (int j = 0; j < type.m_groupQuadIds.length; ++j) icons[j] = type.m_groupQuadIds[j];
            type.m_groupQuadIds = icons;
        }
        AppEngine::menuClear(type.m_menu);
        for (int j = 0; j < groups; ++j) {
            int name = type.m_groups[j].m_nameId;
            // Read before the append, which receives this same array together with the icon. For
            // the body kit the value read is then replaced according to whether a kit is
            // installed.
            int icon = type.m_groupQuadIds[j];
            if (m_upgradeType == UpgradeType::VISUAL && j == GROUP_BODY_KIT) {
                const bool installed = installedLevel(engine, UpgradeType::VISUAL, GROUP_BODY_KIT) > 0;
                name = installed ? ITEM_BODY_KIT_INSTALLED : ITEM_BODY_KIT;
                icon = installed ? ICON_BODY_KIT_INSTALLED : ICON_BODY_KIT;
            }
            AppEngine::menuAppendItem(type.m_menu, name, type.m_groupQuadIds, icon);
        }
        // Puts the remembered group back only if it still lies inside the rebuilt menu.
        // getCurrentUpgradeGroupIndex reads this selection, so losing it would also change which
        // group the shop regards as open.
        if (selection > 0 && selection < AppEngine::menuGetLength(type.m_menu))
            AppEngine::menuSetSelection(type.m_menu, static_cast<short>(selection));
    }
    engine.initIconMenu(type.m_menu, type.m_groupQuadIds, framework::engineCanvasHeight() - m_iconMenuBottom);
    engine.initTitle(type.m_nameId, SUBTITLE_GROUP_MENU);
    // The cash text is kept as a string and not worked out while drawing, so it is refreshed
    // whenever a page opens and after every purchase or sale.
    setPlayerCashString();
    cameraRotate(false, ROTATE_FROM_HEIGHT_TUNERSHOP_VISUALS_MENU, ROTATE_AT_HEIGHT_TUNERSHOP_VISUALS_MENU,
                 CAMERA_RADIUS_SHOP);
}

void SceneMenu::updateTunerShopSubmenu(int dt) {
    // Only the way back to the first page needs its own handling, because that page has no cash or
    // item backing. When a group page is opened instead, the shared icon menu update below does
    // the leaving and the backings stay up for that page.
    if (m_statePhase == PHASE_LEAVING && m_nextState == STATE_TUNER_SHOP) {
        // Back to the first page: the menu closes, then the backings go.
        AppEngine& engine = *m_engine;
        // The menu is driven to its closed state over several frames. Only the frame that finds it
        // closed hides the backings and starts the next state.
        if (engine.m_iconMenuState != AppEngine::ICON_MENU_CLOSED) {
            engine.updateIconMenu(dt);
        } else {
            engine.m_quads.setMeshVisible(MESH_CASH_BACKING, false);
            engine.m_quads.setGroupVisible(GROUP_ITEM_BACKING, false);
            stateTransitionIn();
        }
        if (m_garage.isLoaded()) updateCarSelect(dt);
        return;
    }
    updateIconMenuState(dt, false);
}

void SceneMenu::renderCareerTunerShopSubmenu(midp::Graphics* g) {
    renderCarWindow(g);
    m_engine->renderIconMenu(g);
}

// ---- group pages

void SceneMenu::initCareerTunerShopUpgradeCommon() {
    // Shared opening of all group pages. What is made visible here is hidden again by the update
    // methods once the page has left, just before stateTransitionIn, so a new page with its own
    // update method has to do the same.
    AppEngine& engine = *m_engine;
    QuadEffectManager& quads = engine.m_quads;
    quads.setMeshVisible(MESH_CASH_BACKING, true);
    quads.setGroupVisible(GROUP_ITEM_BACKING, true);
    quads.playAnim(ANIM_CAR_PANEL, QUAD_MODE_ONCE);
    engine.initTitle(groupNameId(engine, m_upgradeType, getCurrentUpgradeGroupIndex()),
                     typeNameId(engine, m_upgradeType));
}

void SceneMenu::initTunerShopPerformanceUpgrade() {
    initCareerTunerShopUpgradeCommon();
    initCarUpgradeStats(m_engine->rmsGetActiveCarIndex());
    // The camera points for performance lie one after another in group order, so the open group's
    // index picks the point: group 2 looks from CARCAMERA_POINT_PERFORMANCE + 2.
    cameraMoveToFixedPoint(CARCAMERA_POINT_PERFORMANCE + getCurrentUpgradeGroupIndex(), false);
}

void SceneMenu::updateTunerShopPerformanceUpgrade(int dt) {
    QuadEffectManager& quads = m_engine->m_quads;
    quads.updateAnim(ANIM_CAR_PANEL, dt);
    updateCarStats(dt);
    switch (m_statePhase) {
        case PHASE_ENTERING:
            // Nothing has to finish before this page takes input, so it becomes active on its
            // first update while the panel is still sliding in.
            stateActive();
            break;
        case PHASE_ACTIVE:
            // Asked again every frame, because a purchase leaves this page open and can change the
            // answer.
            quads.playAnimTo(ANIM_PADLOCK, showPadlock() ? 1 : 0);
            break;
        case PHASE_LEAVING:
            // The panels, the title and the statistics are gone first.
            if (!isPlaying(quads, ANIM_CAR_PANEL) && !quads.getGroupVisible(GROUP_TITLE) &&
                m_carStatsState == CAR_STATS_HIDDEN) {
                quads.setMeshVisible(MESH_CASH_BACKING, false);
                quads.setGroupVisible(GROUP_ITEM_BACKING, false);
                stateTransitionIn();
            }
            break;
        default:
            break;
    }
    if (m_garage.isLoaded()) updateCarSelect(dt);
}

void SceneMenu::renderTunerShopPerformanceUpgrade(midp::Graphics* g) {
    renderCarWindow(g);
    m_engine->m_quads.render(g);
    renderCarStats(g);
    m_engine->renderTitle(g);
    // Once every level is bought there is no next item to name or price, so a single text takes
    // the place of both.
    if (!selectedUpgradesLeft()) {
        renderPurseCostTextOnBacking(g, TEXT_NO_MORE_LEVELS, TEXT_NONE, COST_NONE);
        return;
    }
    const int group = getCurrentUpgradeGroupIndex();
    const UpgradeItem* next = getCurrentUpgradeItem();
    // Shown as the group's name followed by the item's name, for the item the next purchase would
    // install, with that item's price beside it.
    renderPurseCostTextOnBacking(g, groupNameId(*m_engine, m_upgradeType, group),
                                 next != nullptr ? next->m_nameId : TEXT_NONE, getCurrentCarUpgradePrice());
}

void SceneMenu::initCareerTunerShopBodyKit() {
    AppEngine& engine = *m_engine;
    initCareerTunerShopUpgradeCommon();
    cameraRotate(false, ROTATE_FROM_HEIGHT_TUNERSHOP_VISUALS_NOMENU,
                 ROTATE_AT_HEIGHT_TUNERSHOP_VISUALS_NOMENU, CAMERA_RADIUS_SHOP);
    const int car = engine.rmsGetActiveCarIndex();
    const int installed = installedLevel(engine, UpgradeType::VISUAL, GROUP_BODY_KIT);
    // The page previews the other state: the kit on a car without one, none on a car with one.
    const bool shown = installed == 0;
    if (validCar(engine, car)) {
        // The permitted range depends on whether the kit is on, so the saved height is fitted to
        // the look being previewed and not to the one installed. Only the models change; the saved
        // height stays as it is until a purchase or sale.
        const int height = std::clamp(savedRideHeight(), engine.getCarChassisYMinF(car, shown),
                                      engine.getCarChassisYMaxF(car, shown));
        onBothCarModels(m_garage, [&](CarModel& model) {
            model.setVisibilityBodykit(shown);
            model.setChassisYF(height);
        });
    }
    // What m_tunerValue means depends on the page. Here it is the kit level found on entry, which
    // the renderer compares with the current level to notice a purchase or sale. On the spoiler,
    // vinyl and wheel pages it is the previewed item, on the paint page an ARGB colour, and on the
    // ride-height page the previewed height.
    m_tunerValue = installed;
    setPlayerCashString();
}

void SceneMenu::renderCareerTunerShopBodyKit(midp::Graphics* g) {
    renderCarWindow(g);
    m_engine->m_quads.render(g);
    renderCareerTunerShopVisualsCommon(g, GROUP_BODY_KIT, 0);
}

void SceneMenu::initCareerTunerShopSpoiler() {
    AppEngine& engine = *m_engine;
    initCareerTunerShopUpgradeCommon();
    const int car = engine.rmsGetActiveCarIndex();
    // Without a valid car the id is -1, which matches neither entry of the list, so the usual
    // spoiler camera point is used.
    const int description = validCar(engine, car) ? engine.getCarDescriptionStringID(car) : -1;
    const bool tall = description == CAR_DESCRIPTION_TALL[0] || description == CAR_DESCRIPTION_TALL[1];
    cameraMoveToFixedPoint(tall ? CARCAMERA_POINT_SPOILER_TALL : CARCAMERA_POINT_SPOILER, false);
    // Free look is entered from a page and returns to it. The preview must survive that trip, so a
    // new first choice is made and loaded only when the page is opened from elsewhere.
    if (m_previousState != STATE_FREE_LOOK) {
        m_tunerValue = firstOtherItem(installedLevel(engine, UpgradeType::VISUAL, GROUP_SPOILER),
                                      levelCount(engine, UpgradeType::VISUAL, GROUP_SPOILER));
        onBothCarModels(m_garage, [this](CarModel& model) { model.loadSpoiler(m_tunerValue); });
    }
    setPlayerCashString();
}

void SceneMenu::renderCareerTunerShopSpoiler(midp::Graphics* g) {
    renderCarWindow(g);
    m_engine->m_quads.render(g);
    renderCareerTunerShopVisualsCommon(g, GROUP_SPOILER, m_tunerValue);
}

void SceneMenu::initCareerTunerShopSusHeight() {
    AppEngine& engine = *m_engine;
    QuadEffectManager& quads = engine.m_quads;
    initCareerTunerShopUpgradeCommon();
    cameraRotate(false, ROTATE_FROM_HEIGHT_TUNERSHOP_VISUALS_NOMENU,
                 ROTATE_AT_HEIGHT_TUNERSHOP_VISUALS_NOMENU, CAMERA_RADIUS_SHOP);
    // Starts from the saved height, so the drag continues from how the car stands now. Coming back
    // from free look keeps the height the player had dragged to.
    if (m_previousState != STATE_FREE_LOOK) m_tunerValue = savedRideHeight();
    // -1 means that no drag is under way; processPointerDragSusHeight ignores movement until a
    // start position has been stored.
    m_susDragStartY = -1;
    const int w = framework::engineCanvasWidth();
    const int h = framework::engineCanvasHeight();
    // Positions are laid out for a 480 by 320 screen and scaled to the real one, multiplying first
    // so that the integer division loses little. On 960 by 640 the arrows stand at x = 960 - 136 =
    // 824, with y at 230 and 410.
    const int x = w - 68 * w / 480;
    const int ys[2] = {115 * h / 320, h - 115 * h / 320};
    for (int i = 0; i < 2; ++i)
        quads.setMeshPosition(MESH_SUS_ARROWS[i], x << 16, ys[i] << 16, ANCHOR_CENTRE);
    // Shown only here, but hidden by updateTunerShopVisualsMenu together with the other groups
    // when the page leaves.
    quads.setGroupVisible(GROUP_VISUALS, true);
    quads.playAnim(ANIM_SUS_ARROWS, QUAD_MODE_LOOP);
    setPlayerCashString();
}

void SceneMenu::renderCareerTunerShopSusHeight(midp::Graphics* g) {
    renderCarWindow(g);
    m_engine->m_quads.render(g);
    // Ride height, paint and body kit have a single catalogue entry to price, so item 0 is passed.
    // m_tunerValue holds no item index on these pages and must not be used in its place.
    renderCareerTunerShopVisualsCommon(g, GROUP_SUS_HEIGHT, 0);
}

void SceneMenu::initCareerTunerShopVinyls() {
    AppEngine& engine = *m_engine;
    initCareerTunerShopUpgradeCommon();
    cameraMoveToFixedPoint(CARCAMERA_POINT_VINYLS, false);
    if (m_previousState != STATE_FREE_LOOK) {
        // Opens on a look the player does not own yet: vinyl 1 when 0 is installed, otherwise
        // vinyl 0. The spoiler and wheel pages choose in the same way.
        m_tunerValue = firstOtherItem(installedLevel(engine, UpgradeType::VISUAL, GROUP_VINYLS),
                                      levelCount(engine, UpgradeType::VISUAL, GROUP_VINYLS));
        onBothCarModels(m_garage, [this](CarModel& model) { model.setVinyls(m_tunerValue); });
    }
    setPlayerCashString();
}

void SceneMenu::renderCareerTunerShopVinyls(midp::Graphics* g) {
    renderCarWindow(g);
    m_engine->m_quads.render(g);
    renderCareerTunerShopVisualsCommon(g, GROUP_VINYLS, m_tunerValue);
}

void SceneMenu::initCareerTunerShopWheels() {
    AppEngine& engine = *m_engine;
    initCareerTunerShopUpgradeCommon();
    cameraMoveToFixedPoint(CARCAMERA_POINT_WHEEL, false);
    if (m_previousState != STATE_FREE_LOOK) {
        m_tunerValue = firstOtherItem(installedLevel(engine, UpgradeType::VISUAL, GROUP_WHEELS),
                                      levelCount(engine, UpgradeType::VISUAL, GROUP_WHEELS));
        // m_tunerValue and the loaded wheels have to change together, since the renderer prices
        // and the purchase installs the item in m_tunerValue, not whatever the model shows.
        onBothCarModels(m_garage, [this](CarModel& model) { model.loadWheels(m_tunerValue); });
    }
    setPlayerCashString();
}

void SceneMenu::renderCareerTunerShopWheels(midp::Graphics* g) {
    renderCarWindow(g);
    m_engine->m_quads.render(g);
    renderCareerTunerShopVisualsCommon(g, GROUP_WHEELS, m_tunerValue);
}

// One update serves several visual pages. On leaving it hides the ripple and the arrows whether or
// not the page had shown them, so it need not know which page it is closing.
void SceneMenu::updateTunerShopVisualsMenu(int dt) {
    QuadEffectManager& quads = m_engine->m_quads;
    quads.updateAnim(ANIM_CAR_PANEL, dt);
    quads.updateAnim(ANIM_RIPPLE, dt);
    if (m_statePhase == PHASE_ENTERING) {
        stateActive();
    } else if (m_statePhase == PHASE_LEAVING && !isPlaying(quads, ANIM_CAR_PANEL) &&
               !quads.getGroupVisible(GROUP_TITLE)) {
        quads.setMeshVisible(MESH_CASH_BACKING, false);
        for (int group : {GROUP_ITEM_BACKING, GROUP_RIPPLE, GROUP_VISUALS})
            quads.setGroupVisible(group, false);
        stateTransitionIn();
    }
    if (m_garage.isLoaded()) updateCarSelect(dt);
}

void SceneMenu::showNextTunerOption(int x, int y) {
    AppEngine& engine = *m_engine;
    QuadEffectManager& quads = engine.m_quads;
    const int group = visualGroupOfState(m_state);
    // Only these three groups offer a list to step through. The test also rejects the -1 that
    // visualGroupOfState returns for a state that is no visual page.
    if (group != GROUP_SPOILER && group != GROUP_VINYLS && group != GROUP_WHEELS) return;
    const int count = levelCount(engine, UpgradeType::VISUAL, group);
    // With one item or none there is no other to show: the preview stays.
    if (count > 1) {
        // Stepping skips the installed item and wraps at the end, so repeated taps go round
        // everything that can be bought. Both models get the new part at once.
        m_tunerValue = nextOtherItem(m_tunerValue, installedLevel(engine, UpgradeType::VISUAL, group), count);
        onBothCarModels(m_garage, [this, group](CarModel& model) {
            if (group == GROUP_SPOILER) {
                model.loadSpoiler(m_tunerValue);
            } else if (group == GROUP_VINYLS) {
                model.setVinyls(m_tunerValue);
            } else {
                model.loadWheels(m_tunerValue);
            }
        });
    }
    quads.setGroupVisible(GROUP_RIPPLE, true);
    // The ripple is centred on the point that was tapped and restarted each time, so a quick
    // second tap gets its own ripple. It also appears when there was no other item to show.
    quads.setGroupPosition(GROUP_RIPPLE, x << 16, y << 16, ANCHOR_CENTRE);
    quads.playAnim(ANIM_RIPPLE, QUAD_MODE_RESTART);
    quads.playAnimTo(ANIM_PADLOCK, showPadlock() ? 1 : 0);
    playUiSound(engine, SOUND_NEXT_OPTION, true);
}

// ---- ride height

void SceneMenu::processPointerDragSusHeight(int, int y) {
    AppEngine& engine = *m_engine;
    const int car = engine.rmsGetActiveCarIndex();
    if (m_susDragStartY == -1 || !validCar(engine, car)) return;
    // The limits are those of the body actually installed, because on this page the car keeps its
    // real body kit state.
    const bool bodykit = installedLevel(engine, UpgradeType::VISUAL, GROUP_BODY_KIT) > 0;
    // Measured from where the drag began and not from the last event, so neither rounding nor time
    // spent at a limit adds up. Moving up raises the car: a drag from y 200 to y 150 gives the
    // start value plus 50 * 64 = 3200. The sum is made in 64 bits and cut to the limits before it
    // is narrowed to int.
    const long long raw = static_cast<long long>(m_susDragStartValue) -
                          static_cast<long long>(y - m_susDragStartY) * RIDE_HEIGHT_PER_PIXEL;
    const int value = static_cast<int>(std::clamp<long long>(raw, engine.getCarChassisYMinF(car, bodykit),
                                                             engine.getCarChassisYMaxF(car, bodykit)));
    // The sounds follow the clamped value, so pulling on against a limit stays silent.
    if (value < m_tunerValue) playUiSound(engine, SOUND_RIDE_DOWN, false);
    if (value > m_tunerValue) playUiSound(engine, SOUND_RIDE_UP, false);
    m_tunerValue = value;
    onBothCarModels(m_garage, [value](CarModel& model) { model.setChassisYF(value); });
}

// Run after a kit is bought or sold, with bodykit telling the new state. The old height may lie
// outside the new body's range, so the clamped one goes to both models and is saved, which keeps
// the car and the stored value in step.
void SceneMenu::storeClampedRideHeight(int car, bool bodykit) {
    AppEngine& engine = *m_engine;
    const int height = std::clamp(savedRideHeight(), engine.getCarChassisYMinF(car, bodykit),
                                  engine.getCarChassisYMaxF(car, bodykit));
    onBothCarModels(m_garage, [height](CarModel& model) { model.setChassisYF(height); });
    engine.rmsSetCurrentCarSusHeight(height);
}

// ---- paint colour model

void SceneMenu::convertHSVtoRGB(int* rgb, int h, int s, int v) {
    // Takes hue in 0..360 and the other two in 0..100, and writes 0..255 per channel using
    // integers only. Without saturation the hue has no effect and all channels are equal: a
    // brightness of 50 gives 127.
    if (s == 0) {
        rgb[0] = rgb[1] = rgb[2] = 255 * v / 100;
        return;
    }
    // A hue knob at the very bottom of its track yields exactly 360, which is the same red as 0.
    // Without the wrap it would fall in a seventh sector that the table lacks.
    if (h >= 360) h = 0;
    const int i = h / 60;
    const int f = h - 60 * i;
    const int value = 255 * v;
    // p is the lowest channel, q falls and t rises through the sector, and m is the highest. For h
    // 90, s 100, v 100: i = 1, f = 30, p = 0, q = 3000 * 25500 / 600000 = 127 and m = 255, so row
    // 1 gives (127, 255, 0). With inputs in range the products stay near 153 million, well inside
    // an int.
    const int p = (100 - s) * value / 10000;
    const int q = (6000 - s * f) * value / 600000;
    const int t = (1530000 + s * (255 * f - 15300)) * v / 600000;
    const int m = value / 100;
    const int table[6][3] = {{m, t, p}, {q, m, p}, {p, m, t}, {p, q, m}, {t, p, m}, {m, p, q}};
    // Each row orders the channels for one 60-degree sector of hue. The clamp keeps the row inside
    // the table even for a negative hue.
    const int* out = table[std::clamp(i, 0, 5)];
    for (int c = 0; c < 3; ++c) rgb[c] = out[c];
}

void SceneMenu::convertRGBtoHSV(int* hsv, int r, int g, int b) {
    const int max = std::max({r, g, b});
    const int min = std::min({r, g, b});
    // Grey has no hue, and the divisions by d below would be by zero, so hue and saturation are
    // reported as 0 and only the brightness is worked out.
    if (max == min) {
        hsv[0] = 0;
        hsv[1] = 0;
        hsv[2] = min * 100 / 255;
        return;
    }
    const int d = max - min;
    int numerator;
    // The large factors are whole turns plus the sector's start: 92160 is 256 * 360, while 30720
    // and 61440 leave 120 and 240 after the remainder by 360. They keep the numerator positive
    // where the channel difference is negative. Pure green gives 30720 * 255 / 255 = 30720, hence
    // hue 120; (255, 0, 128) gives 92129, hence hue 329.
    if (r == max) {
        numerator = 60 * (g - b) + (g < b ? 92160 * d : 0);
    } else if (g == max) {
        numerator = 30720 * d + 60 * (b - r);
    } else {
        numerator = 61440 * d + 60 * (r - g);
    }
    hsv[0] = (numerator / d) % 360;
    // The division by max is possible because max is above min here and so cannot be 0.
    hsv[1] = 100 - min * 100 / max;
    hsv[2] = max * 100 / 255;
}

// ---- paint page

SceneMenu::PaintTrack SceneMenu::paintTrack() const {
    // Gives the highest centre a knob can take and how far that centre can travel, in pixels. With
    // a track from 100 to 220 and a knob 20 high, top is 110 and range is 220 - 10 - 110 = 100. A
    // range of 0 or less means the knob has no room to move, and callers must check for it before
    // dividing.
    const QuadEffectManager& quads = m_engine->m_quads;
    const int half = quads.getMeshHeight(PAINT_JOB_SLIDER_IDS[0]) >> 1;
    const int top = quads.getMeshTop(MESH_PAINT_TRACKS[0]) + half;
    return {top, quads.getMeshBottom(MESH_PAINT_TRACKS[0]) - half - top};
}

void SceneMenu::applyCarColorToPaintJobSliders() {
    AppEngine& engine = *m_engine;
    QuadEffectManager& quads = engine.m_quads;
    // Starts from the saved colour and not from the preview, so opening the page always sets the
    // knobs to the paint the car really has.
    const int color = engine.rmsGetCarColor(engine.rmsGetActiveCarIndex());
    int hsv[3];
    convertRGBtoHSV(hsv, (color >> 16) & 0xFF, (color >> 8) & 0xFF, color & 0xFF);
    const PaintTrack track = paintTrack();
    const int range = std::max(track.range, 0);
    // Hue and saturation grow downwards while brightness is turned round, with full brightness at
    // the top. With a range of 100, pure green (120, 100, 100) puts the knobs at offsets 33, 100
    // and 0.
    const int offsets[3] = {hsv[0] * range / 360, hsv[1] * range / 100, (100 - hsv[2]) * range / 100};
    for (int i = 0; i < 3; ++i) {
        const QuadMesh* knob = quads.getMesh(PAINT_JOB_SLIDER_IDS[i]);
        if (knob == nullptr) continue;
        quads.setMeshPosition(PAINT_JOB_SLIDER_IDS[i], knob->m_x, (track.top + offsets[i]) << 16,
                              ANCHOR_CENTRE);
    }
    // Comes after the knobs have moved, because the bar takes its colour from the position of the
    // hue knob.
    applyCarColorToSaturationBar();
}

// The inverse of applyCarColorToPaintJobSliders: it turns the knob positions back into a colour in
// m_tunerValue. The result is what whole pixels can express, not the exact saved colour. With a
// range of 100, offsets 33, 100 and 0 give hue 118 and the colour (8, 255, 0), where the knobs had
// been set from (0, 255, 0).
void SceneMenu::applyCarColorToLastTunershopValue() {
    const QuadEffectManager& quads = m_engine->m_quads;
    const PaintTrack track = paintTrack();
    if (track.range <= 0) return;  // a track no longer than its knob holds no colour
    int offsets[3];
    for (int i = 0; i < 3; ++i)
        offsets[i] = std::clamp(quads.getMeshY(PAINT_JOB_SLIDER_IDS[i]) - track.top, 0, track.range);
    int rgb[3];
    convertHSVtoRGB(rgb, offsets[0] * 360 / track.range, offsets[1] * 100 / track.range,
                    100 - offsets[2] * 100 / track.range);
    // The colour is kept as opaque ARGB. The alpha bits are joined as unsigned, because 0xFF000000
    // does not fit a signed int.
    m_tunerValue = static_cast<int>(0xFF000000u | static_cast<unsigned>(rgb[0] << 16 | rgb[1] << 8 | rgb[2]));
}

// The order matters: the knobs are first read into m_tunerValue, which the models then receive.
// The saturation bar is renewed last so that its far end follows a changed hue.
void SceneMenu::applyPaintJobSlidersToCarColor() {
    applyCarColorToLastTunershopValue();
    onBothCarModels(m_garage, [this](CarModel& model) { model.setCarColor(m_tunerValue); });
    applyCarColorToSaturationBar();
}

void SceneMenu::applyCarColorToSaturationBar() {
    // The bars are missing when the quad world could not supply what they need; the page then
    // works without them.
    if (m_paintBars.length < 3 || m_paintBars[1] == nullptr) return;
    m3g::VertexArray* colors = m_paintBars[1]->getVertexBuffer()->colors;
    if (colors == nullptr) return;
    const PaintTrack track = paintTrack();
    const int offset = m_engine->m_quads.getMeshY(PAINT_JOB_SLIDER_IDS[0]) - track.top;
    const int hue = track.range > 0 ? std::clamp(offset, 0, track.range) * 360 / track.range : 0;
    int rgb[3];
    convertHSVtoRGB(rgb, hue, 100, 100);
    // Vertices 1 and 3 are the bar's far edge, the odd ones quadBar gives its far colour, while 0
    // and 2 stay white. They get the pure hue at full saturation and brightness, so the other two
    // knobs do not affect this bar.
    setColorBytes(colors, 1, rgb);
    setColorBytes(colors, 3, rgb);
}

void SceneMenu::processPointerDragPaintJob(int, int y) {
    // Values outside 0..2 mean that no knob is held, such as the -1 set when the page opens.
    if (m_paintSlider < 0 || m_paintSlider > 2) return;
    AppEngine& engine = *m_engine;
    QuadEffectManager& quads = engine.m_quads;
    const PaintTrack track = paintTrack();
    if (track.range <= 0) return;
    const int knob = PAINT_JOB_SLIDER_IDS[m_paintSlider];
    const QuadMesh* record = quads.getMesh(knob);
    if (record == nullptr) return;
    const int before = quads.getMeshY(knob);
    // The knob's centre jumps to the pointer's height and is held within the track, while its x
    // stays as it was.
    quads.setMeshPosition(knob, record->m_x, std::clamp(y, track.top, track.top + track.range) << 16,
                          ANCHOR_CENTRE);
    const int after = quads.getMeshY(knob);
    // Compares the height before and after the clamp, so a knob resting at the end of its track
    // makes no sound.
    if (after > before) playUiSound(engine, SOUND_KNOB_DOWN, false);
    if (after < before) playUiSound(engine, SOUND_KNOB_UP, false);
    applyPaintJobSlidersToCarColor();
}

void SceneMenu::createPaintBars() {
    QuadEffectManager& quads = m_engine->m_quads;
    // The bars are built once and then only switched on and off. They borrow the quad world's
    // positions and strip, so they cannot be made before those exist; in that case the array stays
    // empty and a later visit tries again.
    if (m_paintBars.length != 0 || quads.world() == nullptr || quads.m_quadPositions == nullptr ||
        quads.m_quadStrip == nullptr)
        return;
    // All three bars share this one appearance, so a change to its layer, blending or culling
    // affects them all.
    auto* appearance = new m3g::Appearance();
    appearance->setLayer(PAINT_BAR_LAYER);
    // Both lookups are checked against their tables. When either fails, the bars are still made,
    // just without a compositing mode of their own.
    if (PAINT_BAR_REGION < quads.m_textures.length) {
        const int blend = quads.m_textures[PAINT_BAR_REGION].m_blend;
        if (blend >= 0 && blend < quads.m_blendModes.length)
            appearance->setCompositingMode(quads.m_blendModes[blend]);
    }
    // The bars are turned on their side, so neither face may be culled.
    auto* polygonMode = new m3g::PolygonMode();
    polygonMode->setCulling(m3g::PolygonMode::CULL_NONE);
    appearance->setPolygonMode(polygonMode);

    // Hue: seven colour stops along x, each a pair of vertices above and below.
    constexpr int HUE_VERTICES = 14;
    short huePositions[HUE_VERTICES * 3];
    signed char hueColors[HUE_VERTICES * 4];
    const int stops[7][3] = {{255, 0, 0}, {255, 255, 0}, {0, 255, 0}, {0, 255, 255},
                             {0, 0, 255}, {255, 0, 255}, {255, 0, 0}};
    for (int v = 0; v < HUE_VERTICES; ++v) {
        // Two vertices share each stop, so x runs from -3 to 3 and y alternates between 3 and -3.
        // Vertex 5 belongs to stop 2, green, at (-1, -3). Scaling the positions by 1/6 brings both
        // axes into -0.5..0.5, so the bar is one unit long and layPaintBars can give it any size.
        huePositions[v * 3] = static_cast<short>(v / 2 - 3);
        huePositions[v * 3 + 1] = static_cast<short>(v % 2 == 0 ? 3 : -3);
        huePositions[v * 3 + 2] = 0;
        for (int c = 0; c < 3; ++c) hueColors[v * 4 + c] = static_cast<signed char>(stops[v / 2][c]);
        hueColors[v * 4 + 3] = -1;
    }
    auto* hueArray = new m3g::VertexArray(HUE_VERTICES, 3, m3g::VertexArray::SHORT);
    hueArray->set(0, HUE_VERTICES, huePositions);
    auto* hueColorArray = new m3g::VertexArray(HUE_VERTICES, 4, m3g::VertexArray::BYTE);
    hueColorArray->set(0, HUE_VERTICES, hueColors);
    auto* hueBuffer = new m3g::VertexBuffer();
    hueBuffer->setPositions(hueArray, 1.0f / 6.0f, nullptr);
    hueBuffer->setColors(hueColorArray);
    midp::array<int> strips(1);
    strips[0] = HUE_VERTICES;
    // The first argument is the starting vertex: indices run on from 0, and one strip of 14
    // vertices makes the whole bar.
    auto* hueStrip = new m3g::TriangleStripArray(0, strips);

    // Saturation and brightness: the shared unit quad, white along its first edge.
    auto quadBar = [&](const int* far) {
        signed char colors[16];
        for (int v = 0; v < 4; ++v) {
            for (int c = 0; c < 3; ++c)
                colors[v * 4 + c] = static_cast<signed char>(v % 2 == 0 ? 255 : far[c]);
            colors[v * 4 + 3] = -1;
        }
        auto* colorArray = new m3g::VertexArray(4, 4, m3g::VertexArray::BYTE);
        colorArray->set(0, 4, colors);
        auto* buffer = new m3g::VertexBuffer();
        buffer->setPositions(quads.m_quadPositions, 0.5f, nullptr);
        buffer->setColors(colorArray);
        return new m3g::Mesh(buffer, quads.m_quadStrip, appearance);
    };
    // Red is only a starting colour for the saturation bar, replaced by
    // applyCarColorToSaturationBar as soon as the knobs are set. The brightness bar keeps its fade
    // from white to black.
    const int red[3] = {255, 0, 0};
    const int black[3] = {0, 0, 0};
    m3g::Mesh* bars[3] = {new m3g::Mesh(hueBuffer, hueStrip, appearance), quadBar(red), quadBar(black)};
    m_paintBars = midp::array<m3g::Mesh*>(3);
    for (int i = 0; i < 3; ++i) {
        // The slot is set to null before assignRef so that no leftover pointer is there when the
        // reference is taken. The array holds a reference of its own beside the quad world's child
        // entry, and releasePaintBars gives up both.
        m_paintBars[i] = nullptr;
        bars[i]->setScope(PAINT_BAR_SCOPE);
        midp::assignRef(m_paintBars[i], bars[i]);
        quads.addRawChild(bars[i]);
    }
}

void SceneMenu::releasePaintBars() {
    for (int i = 0; i < m_paintBars.length; ++i) {
        if (m_paintBars[i] == nullptr) continue;
        // Detached from the quad world before the reference is dropped, so the world is not left
        // with a mesh that may be gone.
        if (m_engine != nullptr) m_engine->m_quads.removeRawChild(m_paintBars[i]);
        midp::releaseRef(m_paintBars[i]);
    }
    // The empty array is also what tells createPaintBars that the bars have to be made anew.
    m_paintBars = midp::array<m3g::Mesh*>();
}

void SceneMenu::layPaintBars() {
    QuadEffectManager& quads = m_engine->m_quads;
    const QuadMesh* track = quads.getMesh(MESH_PAINT_TRACKS[0]);
    const QuadMesh* firstKnob = quads.getMesh(PAINT_JOB_SLIDER_IDS[0]);
    if (m_paintBars.length < 3 || track == nullptr || firstKnob == nullptr) return;
    // The offset is added to the resting position so that the bars move along with the animated
    // track. The sum is made in 64 bits, as two large 16.16 values could overflow an int.
    const int trackY = static_cast<int>(static_cast<long long>(track->m_y) + track->m_offsetY);
    for (int i = 0; i < 3; ++i) {
        const QuadMesh* knob = quads.getMesh(PAINT_JOB_SLIDER_IDS[i]);
        m3g::Mesh* bar = m_paintBars[i];
        if (knob == nullptr || bar == nullptr) continue;
        // A quarter turn about z lays the bar's x axis down the screen, so the hue bar's first
        // stop ends up at the top, where a hue offset of 0 is. The y position is negated because
        // screen y grows downwards and the world's y grows upwards.
        bar->setOrientationx(-90 * ONE, 0, 0, ONE);
        bar->setTranslationx(static_cast<int>(static_cast<long long>(knob->m_x) + knob->m_offsetX), -trackY,
                             0);
        // m3g scales before it rotates, so the x scale becomes the bar's length on screen. Track
        // height minus knob height is the travel of a knob's centre, so the colour beside a knob
        // matches the value it stands for.
        bar->setScalex(track->m_height - firstKnob->m_height, PAINT_BAR_WIDTH * ONE, 0);
    }
}

void SceneMenu::initCareerTunerShopPaintJob() {
    QuadEffectManager& quads = m_engine->m_quads;
    initCareerTunerShopUpgradeCommon();
    cameraRotate(false, ROTATE_FROM_HEIGHT_TUNERSHOP_VISUALS_NOMENU,
                 ROTATE_AT_HEIGHT_TUNERSHOP_VISUALS_NOMENU, CAMERA_RADIUS_SHOP);
    createPaintBars();
    for (int i = 0; i < m_paintBars.length; ++i) {
        if (m_paintBars[i] == nullptr) continue;
        // Needed on every visit, since leaving the page switches the bars off while keeping them.
        m_paintBars[i]->setRenderingEnable(true);
        QuadEffects::setupQuadRegion(m_paintBars[i], -5 * ONE, -5 * ONE, ONE, ONE, ONE, ONE, ANCHOR_CENTRE);
    }
    m_paintSlider = -1;
    // Back from free look the knobs keep what the player set.
    if (m_previousState != STATE_FREE_LOOK) {
        // The knobs are set from the saved colour first and m_tunerValue is then read back from
        // them, so a purchase made without touching a knob still has a colour to store.
        applyCarColorToPaintJobSliders();
        applyCarColorToLastTunershopValue();
    }
    setPlayerCashString();
    quads.setGroupVisible(GROUP_PAINT_PAGE, true);
    quads.playAnim(ANIM_PAINT_PAGE, QUAD_MODE_RESTART);
}

void SceneMenu::updateTunerShopPaintJob(int dt) {
    QuadEffectManager& quads = m_engine->m_quads;
    quads.updateAnim(ANIM_CAR_PANEL, dt);
    // The bars are plain meshes that the quad animation does not move, so they are laid out again
    // each frame while the page slides in or out. In between the tracks stand still and the layout
    // holds.
    if (m_statePhase == PHASE_ENTERING || m_statePhase == PHASE_LEAVING) {
        quads.updateAnim(ANIM_PAINT_PAGE, dt);
        layPaintBars();
    }
    if (m_statePhase == PHASE_ENTERING) {
        // Unlike the other visual pages, this one waits until its animation has ended before it
        // becomes active, so that the tracks have come to rest before a knob is dragged along
        // them.
        if (!isPlaying(quads, ANIM_PAINT_PAGE)) stateActive();
    } else if (m_statePhase == PHASE_LEAVING && !isPlaying(quads, ANIM_CAR_PANEL) &&
               !isPlaying(quads, ANIM_PAINT_PAGE) && !quads.getGroupVisible(GROUP_TITLE)) {
        quads.setMeshVisible(MESH_CASH_BACKING, false);
        quads.setGroupVisible(GROUP_ITEM_BACKING, false);
        quads.setGroupVisible(GROUP_PAINT_PAGE, false);
        for (int i = 0; i < m_paintBars.length; ++i) {
            // Hiding the paint group does not cover the bars, which were added to the world on
            // their own, so each is switched off here.
            if (m_paintBars[i] != nullptr) m_paintBars[i]->setRenderingEnable(false);
        }
        stateTransitionIn();
    }
    if (m_garage.isLoaded()) updateCarSelect(dt);
}

void SceneMenu::renderCareerTunerShopPaintJob(midp::Graphics* g) {
    AppEngine& engine = *m_engine;
    const QuadEffectManager& quads = engine.m_quads;
    renderCarWindow(g);
    engine.m_quads.render(g);
    renderCareerTunerShopVisualsCommon(g, GROUP_PAINT, 0);
    // The labels are drawn as text over the quads and would otherwise stay on screen once the page
    // is hidden. Each takes its x from its track, so it follows the slide.
    if (!quads.getGroupVisible(GROUP_PAINT_PAGE)) return;
    const int y = quads.getMeshBottom(MESH_PAINT_TRACKS[0]);
    for (int i = 0; i < 3; ++i)
        engine.drawString(g, TEXT_PAINT_LABELS[i], FONT, quads.getMeshX(MESH_PAINT_TRACKS[i]), y,
                          ANCHOR_CENTRE_TOP);
}

// ---- texts

void SceneMenu::renderPurseCostTextOnBacking(midp::Graphics* g, int name, int second, int cost) {
    AppEngine& engine = *m_engine;
    const QuadEffectManager& quads = engine.m_quads;
    const int w = framework::engineCanvasWidth();
    const int h = framework::engineCanvasHeight();
    // The buffers are made at first use and then reused on every frame. m_backingText serves each
    // line in turn, so a line has to be drawn before the next copyString overwrites it.
    if (m_backingText.m_stringData == nullptr) m_backingText = SDKStringIM(TEXT_BUFFER_CAPACITY, 0);
    if (m_costText.m_stringData == nullptr) m_costText = SDKStringIM(TEXT_BUFFER_CAPACITY, 0);
    if (quads.getMeshVisible(MESH_CASH_BACKING)) {
        engine.copyString(m_backingText, TEXT_CASH);
        engine.appendString(m_backingText, TEXT_SEPARATOR);
        engine.appendString(m_backingText, " ");
        if (cashText().m_stringData != nullptr) engine.appendString(m_backingText, cashText());
        engine.drawString(g, m_backingText, FONT, quads.getMeshLeft(MESH_CASH_BACKING) + 6 * w / 480,
                          quads.getMeshY(MESH_CASH_BACKING) + 5 * h / 320, ANCHOR_LEFT_BASELINE);
    }
    // The cash line and the item line depend on separate backings, so each text appears and goes
    // with the panel beneath it.
    if (!quads.getGroupVisible(GROUP_ITEM_BACKING)) return;
    const int y = quads.getMeshY(MESH_ITEM_STRIP) + 4 * h / 320;
    engine.copyString(m_backingText, name);
    if (second != TEXT_NONE) {
        engine.appendString(m_backingText, TEXT_SEPARATOR);
        engine.appendString(m_backingText, " ");
        engine.appendString(m_backingText, second);
    }
    engine.drawString(g, m_backingText, FONT, quads.getMeshX(MESH_ITEM_NAME), y, ANCHOR_CENTRE_BASELINE);
    if (cost >= 0) {
        // The money text is made only when the cost changes.
        if (cost != m_costTextValue) {
            engine.moneyToSDKString(cost, m_costText);
            m_costTextValue = cost;
        }
        engine.copyString(m_backingText, TEXT_COST);
        engine.appendString(m_backingText, TEXT_SEPARATOR);
        engine.appendString(m_backingText, " ");
        engine.appendString(m_backingText, m_costText);
        engine.drawString(g, m_backingText, FONT, quads.getMeshX(MESH_ITEM_COST), y, ANCHOR_CENTRE_BASELINE);
    } else if (cost == COST_FREE) {
        // Built once and kept, since this text does not depend on any price: the free text is put
        // into the money pattern.
        if (m_cashTextFree.m_stringData == nullptr) {
            SDKStringIM free = engine.getString(TEXT_FREE);
            m_cashTextFree = engine.getString(TEXT_MONEY).concat(" ").replaceFirst(free);
        }
        engine.drawString(g, m_cashTextFree, FONT, quads.getMeshX(MESH_ITEM_COST), y, ANCHOR_CENTRE_BASELINE);
    }
}

void SceneMenu::renderCareerTunerShopVisualsCommon(midp::Graphics* g, int group, int item) {
    AppEngine& engine = *m_engine;
    const int car = engine.rmsGetActiveCarIndex();
    const UpgradeGroup* record = upgradeGroup(engine, UpgradeType::VISUAL, group);
    if (record != nullptr && validCar(engine, car)) {
        // An index outside the item list falls back to the group's own name, so the panel still
        // has something to show.
        int name =
            item >= 0 && item < record->m_items.length ? record->m_items[item].m_nameId : record->m_nameId;
        // One catalogue name is meant to be followed by the car's make; for every other name the
        // second part is left out.
        int second =
            name == TEXT_WITH_CAR_MAKE ? engine.getCarMakeStringID(static_cast<short>(car)) : TEXT_NONE;
        int cost = engine.getCarAccessoryCost(car, UpgradeType::VISUAL, group, item);
        if (group == GROUP_BODY_KIT) {
            // The sale shows while a kit is installed; a purchase or sale just made keeps the
            // panel's last look while it slides out.
            const int installed = installedLevel(engine, UpgradeType::VISUAL, GROUP_BODY_KIT);
            const bool justChanged = m_statePhase == PHASE_LEAVING && m_tunerValue != installed;
            // Without a recent change the sale shows exactly when a kit is installed. After a
            // purchase the entry level is 0 and the installed one 1, so both sides are true and
            // the purchase text stays. After a sale the values are 1 and 0, the sides differ, and
            // the sale text stays.
            if ((installed > 0) != justChanged) {
                name = TEXT_SELL_BODY_KIT;
                second = TEXT_NONE;
                // A sale is shown at half the purchase price, with the division dropping an odd
                // unit: 4501 shows as 2250.
                cost /= 2;
            }
        }
        renderPurseCostTextOnBacking(g, name, second, cost);
    }
    engine.renderTitle(g);
}

// ---- purchases and back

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
            if (upgradeGroup(engine, UpgradeType::PERFORMANCE, group) == nullptr || !selectedUpgradesLeft())
                return;
            // Has to be read before the purchase, which changes it. The engine is given the level
            // reached afterwards, so buying the first step passes 1 although its price was looked
            // up with item 0.
            const int level = installedLevel(engine, UpgradeType::PERFORMANCE, group) + 1;
            playTunershopPurchaseSfx(groupSound(UpgradeType::PERFORMANCE, group));
            engine.purchaseCareerTunerAccessory(car, UpgradeType::PERFORMANCE, group,
                                                static_cast<signed char>(level));
            // Gives the statistics the car again, so that the bars take in the new level.
            setCarStatsCar(car);
            setPlayerCashString();
            return;  // the page stays open for the next level
        }
        case CONFIRM_BUY_BODY_KIT:
            engine.purchaseCareerTunerAccessory(car, UpgradeType::VISUAL, GROUP_BODY_KIT, 1);
            playTunershopPurchaseSfx(groupSound(UpgradeType::VISUAL, GROUP_BODY_KIT));
            // Comes after the purchase and names the new state itself, so the height is fitted to
            // the body the car has from now on.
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
            engine.purchaseCareerTunerAccessory(car, UpgradeType::VISUAL, GROUP_PAINT, 0);
            setPlayerCashString();
            // The purchase only records item 0 of the group; the chosen colour travels separately,
            // from m_tunerValue to the saved car. Ride height below works in the same way.
            engine.rmsSetCarColor(car, m_tunerValue);
            break;
        case CONFIRM_BUY_SUS_HEIGHT:
            playTunershopPurchaseSfx(groupSound(UpgradeType::VISUAL, GROUP_SUS_HEIGHT));
            engine.purchaseCareerTunerAccessory(car, UpgradeType::VISUAL, GROUP_SUS_HEIGHT, 0);
            setPlayerCashString();
            engine.rmsSetCurrentCarSusHeight(m_tunerValue);
            break;
        case CONFIRM_BUY_VISUAL: {
            const int group = visualGroupOfState(m_state);
            if (group != GROUP_SPOILER && group != GROUP_VINYLS && group != GROUP_WHEELS) return;
            // Checked before the cast below, which narrows the index to a signed char.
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
    stateTransitionOut(STATE_TUNER_SHOP_SUBMENU);
}

// Undoes a preview by loading what the saved game says is installed, leaving the saved data itself
// untouched. Previews live only in the models and m_tunerValue, so nothing else has to be
// reversed. States without a preview fall through to the default and change nothing.
void SceneMenu::restoreInstalledTuning(int state) {
    AppEngine& engine = *m_engine;
    const int car = engine.rmsGetActiveCarIndex();
    switch (state) {
        case STATE_BODY_KIT: {
            const bool installed = installedLevel(engine, UpgradeType::VISUAL, GROUP_BODY_KIT) > 0;
            // The body kit page may also have moved the chassis to suit the previewed body, so the
            // height is put back along with the kit.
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
        case STATE_SPOILER: {
            // For spoilers, vinyls and wheels the installed level is the item index itself, so it
            // can be handed straight to the model.
            const int spoiler = installedLevel(engine, UpgradeType::VISUAL, GROUP_SPOILER);
            onBothCarModels(m_garage, [spoiler](CarModel& model) { model.loadSpoiler(spoiler); });
            break;
        }
        case STATE_SUS_HEIGHT: {
            const int height = savedRideHeight();
            onBothCarModels(m_garage, [height](CarModel& model) { model.setChassisYF(height); });
            break;
        }
        case STATE_VINYLS: {
            const int vinyl = installedLevel(engine, UpgradeType::VISUAL, GROUP_VINYLS);
            onBothCarModels(m_garage, [vinyl](CarModel& model) { model.setVinyls(vinyl); });
            break;
        }
        case STATE_WHEELS: {
            const int wheels = installedLevel(engine, UpgradeType::VISUAL, GROUP_WHEELS);
            onBothCarModels(m_garage, [wheels](CarModel& model) { model.loadWheels(wheels); });
            break;
        }
        default:
            break;
    }
}
