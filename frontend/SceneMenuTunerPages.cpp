// The tuner shop's group pages: the performance page (state 31) with its statistics, and the
// visual pages (32-37) with their previews on the garage car and its reflection, the next option
// on a tap, the ride-height drag and the paint page's frame; and the cash, name and cost texts
// the pages draw on their backings.
#include <algorithm>
#include <initializer_list>

#include "engine/loop/AppEngine.h"
#include "engine/tables/UpgradeTree.h"
#include "framework/QuadEffectManager.h"
#include "framework/QuadEffects.h"
#include "framework/QuadEngine.h"
#include "frontend/MenuIds.h"
#include "frontend/SceneMenu.h"
#include "frontend/TunerShared.h"
#include "m3g/Mesh.h"
#include "sdk/SDKTextUtils.h"
#include "track/CarModel.h"

using namespace tuner;

namespace {

// The cars whose tall wings the spoiler page looks at from their own camera point.
constexpr int CAR_DESCRIPTION_TALL[2] = {74, 76};

// Quads of the pages.
constexpr int MESH_ITEM_NAME = 367;
constexpr int MESH_ITEM_STRIP = 368;
constexpr int MESH_ITEM_COST = 369;
constexpr int GROUP_VISUALS = 26;
constexpr int GROUP_PAINT_PAGE = 28;
constexpr int MESH_SUS_ARROWS[2] = {363, 364};
constexpr int ANIM_PAINT_PAGE = 101;
constexpr int ANIM_SUS_ARROWS = 99;
constexpr int QUAD_MODE_ONCE = 0;
constexpr int QUAD_MODE_RESTART = QuadEffectManager::QUAD_PLAY_RESTART;
constexpr int QUAD_MODE_LOOP = QuadEffectManager::QUAD_PLAY_LOOP | QuadEffectManager::QUAD_PLAY_RESTART;

// Interface sounds (media group 1).
constexpr int SOUND_NEXT_OPTION = 28;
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
// Negative costs are markers, not prices: this one leaves the cost text out and COST_FREE draws
// the word for free. Real prices start at 0.
constexpr int COST_NONE = -1;
constexpr int COST_FREE = -2;

// A ride-height drag moves 1/1024 of a unit per pixel (16.16).
constexpr int RIDE_HEIGHT_PER_PIXEL = 64;

// A group that is not in the table gives TEXT_NONE, so callers can pass the result on without a
// check of their own.
int groupNameId(AppEngine& engine, int type, int group) {
    const UpgradeGroup* g = upgradeGroup(engine, type, group);
    return g != nullptr ? g->m_nameId : TEXT_NONE;
}

// The first preview of a page that offers any item but the installed one: 1 over an installed 0,
// else 0; with fewer than two items there is nothing else to offer and the installed one shows.
int firstOtherItem(AppEngine& engine, int group) {
    // With level 2 installed out of 4 the page opens on item 0, and with level 0 installed it
    // opens on item 1.
    const int installed = installedLevel(engine, UpgradeType::VISUAL, group);
    if (levelCount(engine, UpgradeType::VISUAL, group) <= 1) return installed;
    return installed == 0 ? 1 : 0;
}

// The next item after current, modulo count, that is not the installed one.
int nextOtherItem(int current, int installed, int count) {
    // This also keeps the loop below finite: with one item, and that one installed, it would never
    // find another.
    if (count <= 1) return current;
    // The double modulo brings a negative or too large value into range: for a count of 4, -1
    // becomes 3 and 5 becomes 1.
    int item = ((current % count) + count) % count;
    do {
        // With 4 items, 2 installed and 1 on show, the step to 2 is skipped and 3 is returned; the
        // next call wraps to 0. With 2 items the search comes back to the one already on show.
        item = (item + 1) % count;
    } while (item == installed);
    return item;
}

}  // namespace

// ---- the pages' common entry and the performance page

void SceneMenu::initCareerTunerShopUpgradeCommon() {
    AppEngine& engine = *m_engine;
    QuadEffectManager& quads = engine.m_quads;
    // Each group page calls this first on entry. The backings shown here are hidden again by that
    // page's update once its leaving phase has finished, so the two must stay paired.
    quads.setMeshVisible(MESH_CASH_BACKING, true);
    quads.setGroupVisible(GROUP_ITEM_BACKING, true);
    // The panel's animation is only started here. Each page's update has to advance it, and the
    // leaving phases wait until it no longer plays.
    quads.playAnim(ANIM_CAR_PANEL, QUAD_MODE_ONCE);
    engine.initTitle(groupNameId(engine, m_upgradeType, getCurrentUpgradeGroupIndex()),
                     typeNameId(engine, m_upgradeType));
}

void SceneMenu::initTunerShopPerformanceUpgrade() {
    initCareerTunerShopUpgradeCommon();
    initCarUpgradeStats(m_engine->rmsGetActiveCarIndex());
    // The camera points of the performance groups lie one after another in group order, so group 2
    // uses the base point plus 2. A change in the order of the groups must be matched in the
    // points.
    cameraMoveToFixedPoint(CARCAMERA_POINT_PERFORMANCE + getCurrentUpgradeGroupIndex(), false);
}

void SceneMenu::updateTunerShopPerformanceUpgrade(int dt) {
    QuadEffectManager& quads = m_engine->m_quads;
    quads.updateAnim(ANIM_CAR_PANEL, dt);
    updateCarStats(dt);
    switch (m_statePhase) {
        case PHASE_ENTERING:
            // Entering lasts a single update: the page turns active at once while the panel may
            // still be moving.
            stateActive();
            break;
        case PHASE_ACTIVE:
            // The target is set again on every active update, so the padlock follows a change of
            // level while the page is open.
            quads.playAnimTo(ANIM_PADLOCK, showPadlock() ? 1 : 0);
            break;
        case PHASE_LEAVING:
            // The panels, the title and the statistics are gone first.
            if (!quads.isAnimPlaying(ANIM_CAR_PANEL) && !quads.getGroupVisible(GROUP_TITLE) &&
                m_carStatsState == CAR_STATS_HIDDEN) {
                // The backings go only in the update that also starts the transition, so the purse
                // and cost texts keep their ground until the end.
                quads.setMeshVisible(MESH_CASH_BACKING, false);
                quads.setGroupVisible(GROUP_ITEM_BACKING, false);
                stateTransitionIn();
            }
            break;
        default:
            break;
    }
    // This stands outside the switch, so the car keeps moving in every phase.
    if (m_garage.isLoaded()) updateCarSelect(dt);
}

void SceneMenu::renderTunerShopPerformanceUpgrade(midp::Graphics* g) {
    // Drawing runs from back to front: the car, then the quads, then the statistics, title and
    // texts on top of them.
    renderCarWindow(g);
    m_engine->m_quads.render(g);
    renderCarStats(g);
    m_engine->renderTitle(g);
    // At the top level there is no next item to name or price, so the message takes the name's
    // place and the cost is left out.
    if (!selectedUpgradesLeft()) {
        renderPurseCostTextOnBacking(g, TEXT_NO_MORE_LEVELS, TEXT_NONE, COST_NONE);
        return;
    }
    const int group = getCurrentUpgradeGroupIndex();
    // The item may be null, in which case the group's name stands alone without a second text.
    const UpgradeItem* next = getCurrentUpgradeItem();
    renderPurseCostTextOnBacking(g, groupNameId(*m_engine, m_upgradeType, group),
                                 next != nullptr ? next->m_nameId : TEXT_NONE, getCurrentCarUpgradePrice());
}

// ---- visual pages

void SceneMenu::initCareerTunerShopBodyKit() {
    AppEngine& engine = *m_engine;
    initCareerTunerShopUpgradeCommon();
    cameraRotate(false, ROTATE_FROM_HEIGHT_TUNERSHOP_VISUALS_NOMENU,
                 ROTATE_AT_HEIGHT_TUNERSHOP_VISUALS_NOMENU, CAMERA_RADIUS_SHOP);
    const int car = engine.rmsGetActiveCarIndex();
    const int installed = installedLevel(engine, UpgradeType::VISUAL, GROUP_BODY_KIT);
    // The page previews the other state: the kit on a car without one, none on a car with one.
    const bool shown = installed == 0;
    // An invalid car index leaves both models untouched, as the height limits are looked up by
    // car.
    if (validCar(engine, car)) {
        // The limits depend on whether the kit is on, so the saved height is fitted to the
        // previewed state and not the installed one. If the kit's lowest height is 3500, a saved
        // 3000 is shown as 3500; only the models receive that value.
        const int height = std::clamp(savedRideHeight(), engine.getCarChassisYMinF(car, shown),
                                      engine.getCarChassisYMaxF(car, shown));
        // The car and its reflection take the same kit and height, or the mirror image would no
        // longer match.
        onBothCarModels(m_garage, [&](CarModel& model) {
            model.setVisibilityBodykit(shown);
            model.setChassisYF(height);
        });
    }
    // The level at entry is kept so that renderCareerTunerShopVisualsCommon can tell, while the
    // page leaves, whether a purchase or sale has changed it.
    m_tunerValue = installed;
    setPlayerCashString();
}

void SceneMenu::renderCareerTunerShopBodyKit(midp::Graphics* g) {
    renderCareerTunerShopVisualsCommon(g, GROUP_BODY_KIT, 0);
}

void SceneMenu::initCareerTunerShopSpoiler() {
    AppEngine& engine = *m_engine;
    initCareerTunerShopUpgradeCommon();
    const int car = engine.rmsGetActiveCarIndex();
    // An invalid car gets -1, which matches neither tall entry, so the normal camera point is
    // used.
    const int description = validCar(engine, car) ? engine.getCarDescriptionStringID(car) : -1;
    const bool tall = description == CAR_DESCRIPTION_TALL[0] || description == CAR_DESCRIPTION_TALL[1];
    cameraMoveToFixedPoint(tall ? CARCAMERA_POINT_SPOILER_TALL : CARCAMERA_POINT_SPOILER, false);
    // The camera choice above depends on the car alone; the preview started here decides which
    // spoiler is shown.
    initTunerShopItemPreview(GROUP_SPOILER);
}

void SceneMenu::renderCareerTunerShopSpoiler(midp::Graphics* g) {
    renderCareerTunerShopVisualsCommon(g, GROUP_SPOILER, m_tunerValue);
}

void SceneMenu::initCareerTunerShopSusHeight() {
    AppEngine& engine = *m_engine;
    QuadEffectManager& quads = engine.m_quads;
    initCareerTunerShopUpgradeCommon();
    cameraRotate(false, ROTATE_FROM_HEIGHT_TUNERSHOP_VISUALS_NOMENU,
                 ROTATE_AT_HEIGHT_TUNERSHOP_VISUALS_NOMENU, CAMERA_RADIUS_SHOP);
    // Coming back from free look the height dragged before is still in m_tunerValue and must not
    // be replaced by the saved one.
    if (m_previousState != STATE_FREE_LOOK) m_tunerValue = savedRideHeight();
    // -1 means that no drag is under way. processPointerDragSusHeight ignores movement until a
    // start position has been stored.
    m_susDragStartY = -1;
    const int w = framework::engineCanvasWidth();
    const int h = framework::engineCanvasHeight();
    // The layout is written for 480 by 320 and scaled to the canvas: x is 412 at a width of 480
    // and 824 at 960.
    const int x = w - 68 * w / 480;
    // The arrows lie at equal distances from the top and bottom edges: 115 and 205 at a height of
    // 320.
    const int ys[2] = {115 * h / 320, h - 115 * h / 320};
    for (int i = 0; i < 2; ++i)
        quads.setMeshPosition(MESH_SUS_ARROWS[i], x << 16, ys[i] << 16, ANCHOR_CENTRE);
    // This group is hidden again in updateTunerShopVisualsMenu when the page leaves.
    quads.setGroupVisible(GROUP_VISUALS, true);
    quads.playAnim(ANIM_SUS_ARROWS, QUAD_MODE_LOOP);
    setPlayerCashString();
}

void SceneMenu::renderCareerTunerShopSusHeight(midp::Graphics* g) {
    renderCareerTunerShopVisualsCommon(g, GROUP_SUS_HEIGHT, 0);
}

void SceneMenu::initCareerTunerShopVinyls() {
    initCareerTunerShopUpgradeCommon();
    cameraMoveToFixedPoint(CARCAMERA_POINT_VINYLS, false);
    initTunerShopItemPreview(GROUP_VINYLS);
}

// The name and cost follow the item being previewed, not the one installed. The spoiler and wheel
// pages do the same, while the body kit, ride height and paint pages pass item 0.
void SceneMenu::renderCareerTunerShopVinyls(midp::Graphics* g) {
    renderCareerTunerShopVisualsCommon(g, GROUP_VINYLS, m_tunerValue);
}

void SceneMenu::initCareerTunerShopWheels() {
    initCareerTunerShopUpgradeCommon();
    cameraMoveToFixedPoint(CARCAMERA_POINT_WHEEL, false);
    initTunerShopItemPreview(GROUP_WHEELS);
}

void SceneMenu::renderCareerTunerShopWheels(midp::Graphics* g) {
    renderCareerTunerShopVisualsCommon(g, GROUP_WHEELS, m_tunerValue);
}

void SceneMenu::initTunerShopItemPreview(int group) {
    // Back from free look the item on show stays.
    if (m_previousState != STATE_FREE_LOOK) {
        // On a fresh entry the preview starts with something other than the installed item where
        // there is a choice, and the models are changed to match it.
        m_tunerValue = firstOtherItem(*m_engine, group);
        showVisualItem(m_garage, group, m_tunerValue);
    }
    setPlayerCashString();
}

void SceneMenu::updateTunerShopVisualsMenu(int dt) {
    QuadEffectManager& quads = m_engine->m_quads;
    quads.updateAnim(ANIM_CAR_PANEL, dt);
    quads.updateAnim(ANIM_RIPPLE, dt);
    if (m_statePhase == PHASE_ENTERING) {
        // As on the performance page, entering ends with the first update and does not wait for
        // the panel.
        stateActive();
    } else if (m_statePhase == PHASE_LEAVING && !quads.isAnimPlaying(ANIM_CAR_PANEL) &&
               !quads.getGroupVisible(GROUP_TITLE)) {
        quads.setMeshVisible(MESH_CASH_BACKING, false);
        // The ripple and the arrows are hidden whether or not this page showed them, so one
        // leaving path can serve different visual pages.
        for (int group : {GROUP_ITEM_BACKING, GROUP_RIPPLE, GROUP_VISUALS})
            quads.setGroupVisible(group, false);
        stateTransitionIn();
    }
    if (m_garage.isLoaded()) updateCarSelect(dt);
}

void SceneMenu::showNextTunerOption(int x, int y) {
    AppEngine& engine = *m_engine;
    QuadEffectManager& quads = engine.m_quads;
    // The group comes from the current state. Only the spoiler, vinyl and wheel pages step through
    // items, so a tap in another state has no effect here.
    const int group = visualGroupOfState(m_state);
    if (group != GROUP_SPOILER && group != GROUP_VINYLS && group != GROUP_WHEELS) return;
    const int count = levelCount(engine, UpgradeType::VISUAL, group);
    // With one item or none there is no other to show: the preview stays.
    if (count > 1) {
        // Repeated taps go round the list and pass over the installed item, so what is shown is
        // always something the player could change to.
        m_tunerValue = nextOtherItem(m_tunerValue, installedLevel(engine, UpgradeType::VISUAL, group), count);
        showVisualItem(m_garage, group, m_tunerValue);
    }
    // The ripple and the sound answer the tap even when there was no other item to show.
    quads.setGroupVisible(GROUP_RIPPLE, true);
    // The tap is in pixels and the quads take 16.16 fixed point, hence the shift.
    quads.setGroupPosition(GROUP_RIPPLE, x << 16, y << 16, ANCHOR_CENTRE);
    quads.playAnim(ANIM_RIPPLE, QUAD_MODE_RESTART);
    // Asked after m_tunerValue has changed, so an answer that depends on it concerns the item now
    // on show.
    quads.playAnimTo(ANIM_PADLOCK, showPadlock() ? 1 : 0);
    playUiSound(engine, SOUND_NEXT_OPTION, true);
}

// ---- ride height

void SceneMenu::processPointerDragSusHeight(int, int y) {
    AppEngine& engine = *m_engine;
    const int car = engine.rmsGetActiveCarIndex();
    if (m_susDragStartY == -1 || !validCar(engine, car)) return;
    // The installed kit decides the limits here, since this page shows the car as it is fitted.
    const bool bodykit = installedLevel(engine, UpgradeType::VISUAL, GROUP_BODY_KIT) > 0;
    // The value is worked out from the start of the drag, not from the last event, so rounding or
    // clamping never adds up. Moving up lowers y and raises the result: 10 pixels up add 640.
    // Distance dragged beyond a limit has to be dragged back before the height moves again.
    const long long raw = static_cast<long long>(m_susDragStartValue) -
                          static_cast<long long>(y - m_susDragStartY) * RIDE_HEIGHT_PER_PIXEL;
    // Clamping is done in 64 bits, so a very long drag cannot overflow before it is cut to the
    // range, and the cast afterwards always fits.
    const int value = static_cast<int>(std::clamp<long long>(raw, engine.getCarChassisYMinF(car, bodykit),
                                                             engine.getCarChassisYMaxF(car, bodykit)));
    // Both comparisons need the old m_tunerValue, so the sounds come before the assignment. At a
    // limit the value no longer changes and no sound is started.
    if (value < m_tunerValue) playUiSound(engine, SOUND_RIDE_DOWN, false);
    if (value > m_tunerValue) playUiSound(engine, SOUND_RIDE_UP, false);
    m_tunerValue = value;
    onBothCarModels(m_garage, [value](CarModel& model) { model.setChassisYF(value); });
}

// ---- paint page

void SceneMenu::initCareerTunerShopPaintJob() {
    QuadEffectManager& quads = m_engine->m_quads;
    initCareerTunerShopUpgradeCommon();
    cameraRotate(false, ROTATE_FROM_HEIGHT_TUNERSHOP_VISUALS_NOMENU,
                 ROTATE_AT_HEIGHT_TUNERSHOP_VISUALS_NOMENU, CAMERA_RADIUS_SHOP);
    // This builds the bars on the first visit and returns at once if they exist. The loop below
    // then turns on bars that the last leaving phase had switched off.
    createPaintBars();
    for (int i = 0; i < m_paintBars.length; ++i) {
        if (m_paintBars[i] == nullptr) continue;
        m_paintBars[i]->setRenderingEnable(true);
        // A starting place only: layPaintBars moves each bar to its knob's track during the
        // entering updates.
        QuadEffects::setupQuadRegion(m_paintBars[i], -5 * ONE, -5 * ONE, ONE, ONE, ONE, ONE, ANCHOR_CENTRE);
    }
    // -1 lies outside the slider indices 0 to 2, so the page opens with none chosen.
    m_paintSlider = -1;
    // Back from free look the knobs keep what the player set.
    if (m_previousState != STATE_FREE_LOOK) {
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
    if (m_statePhase == PHASE_ENTERING || m_statePhase == PHASE_LEAVING) {
        // The bars are not part of the animated group, so they are laid again after each animation
        // step to follow the tracks and knobs. In the other order they would trail one update
        // behind.
        quads.updateAnim(ANIM_PAINT_PAGE, dt);
        layPaintBars();
    }
    if (m_statePhase == PHASE_ENTERING) {
        // Unlike the other pages this one stays in the entering phase until its frame has
        // finished, so the bars have reached their final place when it turns active.
        if (!quads.isAnimPlaying(ANIM_PAINT_PAGE)) stateActive();
    } else if (m_statePhase == PHASE_LEAVING && !quads.isAnimPlaying(ANIM_CAR_PANEL) &&
               !quads.isAnimPlaying(ANIM_PAINT_PAGE) && !quads.getGroupVisible(GROUP_TITLE)) {
        quads.setMeshVisible(MESH_CASH_BACKING, false);
        quads.setGroupVisible(GROUP_ITEM_BACKING, false);
        quads.setGroupVisible(GROUP_PAINT_PAGE, false);
        // The bars are only switched off and kept for the next visit; releasePaintBars is what
        // gives them up.
        for (int i = 0; i < m_paintBars.length; ++i) {
            if (m_paintBars[i] != nullptr) m_paintBars[i]->setRenderingEnable(false);
        }
        stateTransitionIn();
    }
    if (m_garage.isLoaded()) updateCarSelect(dt);
}

void SceneMenu::renderCareerTunerShopPaintJob(midp::Graphics* g) {
    AppEngine& engine = *m_engine;
    const QuadEffectManager& quads = engine.m_quads;
    renderCareerTunerShopVisualsCommon(g, GROUP_PAINT, 0);
    // The labels hang on the tracks, so they are drawn only while the tracks' group is visible.
    if (!quads.getGroupVisible(GROUP_PAINT_PAGE)) return;
    // All three labels share the bottom of the first track, which keeps them on one line, while
    // each takes its x from its own track.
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
    // Both buffers are made on the first draw and reused, so drawing does not allocate them every
    // frame.
    if (m_backingText.m_stringData == nullptr) m_backingText = SDKStringIM(TEXT_BUFFER_CAPACITY, 0);
    if (m_costText.m_stringData == nullptr) m_costText = SDKStringIM(TEXT_BUFFER_CAPACITY, 0);
    // The two backings are tested separately, so the cash can be drawn while the item panel is
    // hidden.
    if (quads.getMeshVisible(MESH_CASH_BACKING)) {
        engine.copyString(m_backingText, TEXT_CASH);
        engine.appendString(m_backingText, TEXT_SEPARATOR);
        engine.appendString(m_backingText, " ");
        // Until setPlayerCashString has made a text there may be none, and then only the label and
        // separator appear.
        if (cashText().m_stringData != nullptr) engine.appendString(m_backingText, cashText());
        engine.drawString(g, m_backingText, FONT, quads.getMeshLeft(MESH_CASH_BACKING) + 6 * w / 480,
                          quads.getMeshY(MESH_CASH_BACKING) + 5 * h / 320, ANCHOR_LEFT_BASELINE);
    }
    if (!quads.getGroupVisible(GROUP_ITEM_BACKING)) return;
    // The name and the cost stand on this one baseline, which is lowered by 4 pixels for every 320
    // of canvas height.
    const int y = quads.getMeshY(MESH_ITEM_STRIP) + 4 * h / 320;
    // The buffer is filled again for each text, so each must be drawn before the next one is
    // copied in.
    engine.copyString(m_backingText, name);
    if (second != TEXT_NONE) {
        engine.appendString(m_backingText, TEXT_SEPARATOR);
        engine.appendString(m_backingText, " ");
        engine.appendString(m_backingText, second);
    }
    engine.drawString(g, m_backingText, FONT, quads.getMeshX(MESH_ITEM_NAME), y, ANCHOR_CENTRE_BASELINE);
    // A price of 0 still counts as money and is written out. COST_NONE matches neither branch, so
    // the name stands without a cost.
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
        // The text for free is put together once, by replacing the placeholder in the money text
        // with the word, and is kept for later draws.
        if (m_cashTextFree.m_stringData == nullptr) {
            SDKStringIM free = engine.getString(TEXT_FREE);
            m_cashTextFree = engine.getString(TEXT_MONEY).concat(" ").replaceFirst(free);
        }
        engine.drawString(g, m_cashTextFree, FONT, quads.getMeshX(MESH_ITEM_COST), y, ANCHOR_CENTRE_BASELINE);
    }
}

void SceneMenu::renderCareerTunerShopVisualsCommon(midp::Graphics* g, int group, int item) {
    AppEngine& engine = *m_engine;
    renderCarWindow(g);
    engine.m_quads.render(g);
    const int car = engine.rmsGetActiveCarIndex();
    const UpgradeGroup* record = upgradeGroup(engine, UpgradeType::VISUAL, group);
    // Without a table entry or a valid car the panel texts are skipped, but the car, the quads and
    // the title are still drawn.
    if (record != nullptr && validCar(engine, car)) {
        int name =
            item >= 0 && item < record->m_items.length ? record->m_items[item].m_nameId : record->m_nameId;
        // This one name needs the car's make after it, so the make is passed as the second text.
        // Other names stand alone.
        int second =
            name == TEXT_WITH_CAR_MAKE ? engine.getCarMakeStringID(static_cast<short>(car)) : TEXT_NONE;
        int cost = engine.getCarAccessoryCost(car, UpgradeType::VISUAL, group, item);
        if (group == GROUP_BODY_KIT) {
            // The sale shows while a kit is installed; a purchase or sale just made keeps the
            // panel's last look while it slides out.
            const int installed = installedLevel(engine, UpgradeType::VISUAL, GROUP_BODY_KIT);
            const bool justChanged = m_statePhase == PHASE_LEAVING && m_tunerValue != installed;
            // With a kit at rest this is true and the sale shows. Just after a sale the level is 0
            // and m_tunerValue 1, so it stays true; just after a purchase they are 1 and 0, so it
            // stays false and the purchase remains on the panel.
            if ((installed > 0) != justChanged) {
                name = TEXT_SELL_BODY_KIT;
                second = TEXT_NONE;
                // A kit sells for half its price, rounded down: 5001 becomes 2500.
                cost /= 2;
            }
        }
        renderPurseCostTextOnBacking(g, name, second, cost);
    }
    engine.renderTitle(g);
}
