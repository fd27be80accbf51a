// The car window behind the menus and the car pages of the garage: the garage menu (24), the car
// choice (27, also the quick race's), buying (9, 10, 25) and selling (26), the car lists and the
// carousel over them, the statistics panel, and the cash and price texts.
#include "engine/loop/AppEngine.h"
#include "framework/AnimPlayerQuad.h"
#include "framework/MathExt.h"
#include "framework/QuadEffectManager.h"
#include "framework/QuadEngine.h"
#include "frontend/MenuIds.h"
#include "frontend/SceneMenu.h"
#include "m3g/Background.h"
#include "m3g/Camera.h"
#include "m3g/Graphics3D.h"
#include "m3g/Group.h"
#include "runtime/lcdui/Graphics.h"
#include "track/CarModel.h"

namespace {

// One in 16.16 fixed point. Bar positions and adjustment factors use this scale, so one half is
// 32768 and two thirds is 43690.
constexpr int ONE = 0x10000;

// The car shown while there is no career.
constexpr int CAR_WITHOUT_CAREER = 11;

// Quads: the carousel, the purse backing, the quick-race pages' title animation.
constexpr int GROUP_CAROUSEL = 20;
constexpr int GROUP_PURSE = 53;
constexpr int MESH_PURSE_CASH = 372;
constexpr int MESH_PURSE_MIDDLE = 373;
constexpr int MESH_PURSE_PRICE = 374;
constexpr int ANIM_CAR_SELECT_IN = 42;
constexpr int QUAD_PLAY_ONCE = 0;
constexpr int QUAD_PLAY_RESTART = QuadEffectManager::QUAD_PLAY_RESTART;
constexpr int QUAD_PLAY_LOOPED = QuadEffectManager::QUAD_PLAY_LOOP | QuadEffectManager::QUAD_PLAY_RESTART;
constexpr int ANCHOR_CENTRE = QuadEffectManager::ANCHOR_HCENTER | QuadEffectManager::ANCHOR_VCENTER;

// The garage menu: its size and its items' icons.
constexpr int GARAGE_MENU_CAPACITY = 4;
constexpr int ICON_QUICK_RACE_CARS = 228;
constexpr int ICON_QUICK_RACE_LIST = 229;
constexpr int ICON_MY_CARS = 224;
constexpr int ICON_BUY_CAR = 225;
constexpr int ICON_SELL_CAR = 226;
constexpr int ICON_TUNER_SHOP = 227;
constexpr int TITLE_GARAGE = 30, TITLE_GARAGE_QUICK_RACE = 519;
constexpr int SUBTITLE_NONE = 2, SUBTITLE_CAREER = 30, SUBTITLE_QUICK_RACE = 20;
constexpr int TITLE_CAR_LIST = 129, TITLE_SELL_LIST = 436, TITLE_BUY_CAR = 132;

// Texts: the statistics rows' labels, the purse, the unlock conditions.
constexpr int TEXT_TOP_SPEED = 300, TEXT_ACCELERATION = 301, TEXT_HANDLING = 303, TEXT_NITRO = 302;
constexpr int TEXT_UNLOCK_BY_POINTS = 495, TEXT_UNLOCK_BY_EVENT = 496;
constexpr int FONT_LABEL = 1;
constexpr int ANCHOR_LEFT_BASELINE = 65;
constexpr int ANCHOR_CENTRE_BASELINE = 66;

constexpr int PURSE_TEXT_CAPACITY = 96;

// moveCarousel asks this before it touches the selection, so a left or right press in any other
// state changes no car.
bool isCarPage(int state) {
    return state == SceneMenu::STATE_BUY_CAR || state == SceneMenu::STATE_GARAGE_BUY_CAR ||
           state == SceneMenu::STATE_SELL_CAR || state == SceneMenu::STATE_CAR_SELECT ||
           state == SceneMenu::STATE_NETWORK_CAR_SELECT;
}

// The argument is 64 bits wide so that a level shifted by 16 cannot overflow before it is cut. One
// level past the top of three gives 4 * 65536 / 3 = 87381, which comes back as 65536.
int clampFraction(long long f) {
    return static_cast<int>(f < 0 ? 0 : f > ONE ? ONE : f);
}

}  // namespace

// ---- the car window

void SceneMenu::initializeCarSelect() {
    const int width = framework::engineCanvasWidth();
    const int height = framework::engineCanvasHeight();
    m_carViewport[0] = 0;
    m_carViewport[1] = 0;
    m_carViewport[2] = width;
    m_carViewport[3] = height;
    // Both sides are shifted to 16.16 before the division, so the ratio keeps its fraction: a
    // canvas of 480 by 320 gives 98304, which is 1.5.
    m_carAspect = MathExt::Fdiv(width << 16, height << 16);
    midp::assignRef(m_carCamera, new m3g::Camera());
    AppEngine::setPerspectivex(m_carCamera, CAMERA_FOV_NORMAL, m_carAspect, CARCAM_NEARCLIP, CARCAM_FARCLIP);
    m_carCameraTransform.setIdentity();
    m_hemisphereTransform.setIdentity();
    midp::assignRef(m_carBackground, new m3g::Background());
    // The garage is drawn over whatever colours the target holds, but depth left from an earlier
    // frame would hide parts of it, so depth is the one buffer to clear.
    m_carBackground->setColorClearEnable(false);
    m_carBackground->setDepthClearEnable(true);
    // The standard orbit, placed at once. This runs on the loading thread while the main thread
    // counts the state time and plays the quads: only the camera, which nothing else reads before
    // the load ends, takes its first step here; the garage and the padlock move from the first
    // frame after loading.
    cameraRotate(true, ROTATE_FROM_HEIGHT_STANDARD, ROTATE_AT_HEIGHT_STANDARD, CAMERA_RADIUS_SHOP);
    updateCamera(1);
}

// The camera and the background are what initializeCarSelect creates on the heap; the two
// transforms are plain members and need no release.
void SceneMenu::releaseCarWindow() {
    midp::releaseRef(m_carCamera);
    midp::releaseRef(m_carBackground);
}

void SceneMenu::renderCarWindow(midp::Graphics* g) {
    CarModel* car = m_garage.getCarModel();
    m3g::Graphics3D* g3d = m_engine->getGraphics3D();
    m3g::Group* garage = car != nullptr ? car->getRenderGroup() : nullptr;
    // Only depth is cleared below: without a garage to cover the window, the plain background.
    if (g == nullptr || g3d == nullptr || m_carCamera == nullptr || garage == nullptr) {
        clearScreen(g);
        return;
    }
    car->updateHemisphereMap(&m_hemisphereTransform);
    // The early return above comes before the bind, so every bind made here reaches the
    // releaseTarget at the end.
    g3d->bindTarget(g);
    g3d->setViewport(m_carViewport[0], m_carViewport[1], m_carViewport[2], m_carViewport[3]);
    AppEngine::setPerspectivex(m_carCamera, CAMERA_FOV_NORMAL, m_carAspect, CARCAM_NEARCLIP, CARCAM_FARCLIP);
    g3d->setCamera(m_carCamera, &m_carCameraTransform);
    g3d->clear(m_carBackground);
    // This draws a node and not a whole world, so the view comes from the camera set above. A null
    // transform stands for the identity.
    g3d->render(garage, nullptr);
    g3d->releaseTarget();
}

void SceneMenu::updateCarSelect(int dt) {
    // Every state that calls this has already counted dt once: its time runs at double speed.
    m_stateTime += dt;
    m_garage.update(dt);
    // The orbit moves on only while the car is parked; during a drive in or out the camera holds
    // its place.
    if (m_garage.getTransState() == SceneMenuGarage::TRANS_PARKED) updateCamera(dt);
    m_engine->m_quads.updateAnim(ANIM_PADLOCK, dt);
}

bool SceneMenu::showPadlock() const {
    if (m_state == STATE_NETWORK_CAR_SELECT) return false;
    // The garage's loaded car decides, not the selected row of a list. The range test comes first
    // because the unlock query needs a valid index.
    const int car = m_garage.getLoadedCar();
    return car >= 0 && car < m_engine->getNumCars() && !m_engine->isCarUnlocked(car);
}

// ---- the car lists

void SceneMenu::initStateCarSelect() {
    // These two pages take their car from the list they build, so they skip the choice of a
    // default car below.
    if (m_state == STATE_SELL_CAR || m_state == STATE_CAR_SELECT) {
        initMenuCarSelect();
        return;
    }
    if (m_state == STATE_NETWORK_CAR_SELECT) return;
    // The menu's loading: the career's active car, or the show car without a career.
    const int active = m_engine->rmsGetActiveCarIndex();
    // Both tests are needed: a saved game can exist without an active car, which is reported as
    // -1.
    if (m_engine->rmsGameExists() && active != -1) {
        m_currentCarOwned = true;
        m_garage.loadCar(active);
    } else {
        m_currentCarOwned = false;
        // With fewer than twelve cars, index 11 does not exist and car 0 is shown instead.
        m_garage.loadCar(CAR_WITHOUT_CAREER < m_engine->getNumCars() ? CAR_WITHOUT_CAREER : 0);
    }
}

void SceneMenu::initMenuCarSelect() {
    AppEngine& engine = *m_engine;
    const int buyable = engine.getNumCarsBuyable();
    // The array is made once and reused. Its length is the storage, zero until menuMake has run;
    // the number of items in it is what menuGetLength returns.
    if (m_ownedCarMenu.length == 0) m_ownedCarMenu = AppEngine::menuMake(buyable);
    AppEngine::menuClear(m_ownedCarMenu);
    // The quick race list offers every allowed car whether owned or not. Otherwise the list holds
    // the cars the career owns.
    const bool quickRaceList = m_quickRace.isGaragePressed() && m_quickRace.m_quickRaceCarList;
    if (quickRaceList) {
        for (int car = 0; car < buyable; ++car) {
            if (QuickRace::isCarAllowed(car)) AppEngine::menuAppendItem(m_ownedCarMenu, car);
        }
    } else {
        // The menu was made for the number of buyable cars, so the owned count is cut to that to
        // keep the appends within its capacity.
        const int owned = std::min(engine.getCareerNumCarsOwned(), buyable);
        for (int n = 0; n < owned; ++n) {
            AppEngine::menuAppendItem(m_ownedCarMenu, engine.getNthOwnedCar(static_cast<signed char>(n)));
        }
    }
    // Coming back from the free look returns to the car shown before it; any other way in starts
    // at the career's active car.
    const int wanted =
        m_previousState == STATE_FREE_LOOK ? m_carBeforeFreeLook : engine.rmsGetActiveCarIndex();
    const int length = AppEngine::menuGetLength(m_ownedCarMenu);
    int row = -1;
    for (int i = 0; i < length && row < 0; ++i) {
        if (AppEngine::menuGetItem(m_ownedCarMenu, i) == wanted) row = i;
    }
    // The wanted car may be missing from the list, for example when the quick race does not allow
    // it. The first row is taken then, and the quick race list also starts the switch to that car.
    if (row < 0) {
        row = 0;
        if (quickRaceList && length > 0) m_garage.switchCar(AppEngine::menuGetItem(m_ownedCarMenu, 0), 1);
    }
    // moveCarousel and renderCarSelect work through m_carouselMenu, so a page has to put its own
    // list here before they run.
    m_carouselMenu = m_ownedCarMenu;
    AppEngine::menuSetSelection(m_ownedCarMenu, static_cast<short>(row));
    // An empty list has no selected item: no car is loaded and the statistics panel is not
    // started.
    if (length > 0) {
        const int car = AppEngine::menuGetSelectedItem(m_ownedCarMenu);
        m_garage.loadCar(car);
        initCarStats(car);
    }
    engine.initTitle(m_state == STATE_CAR_SELECT ? TITLE_CAR_LIST : TITLE_SELL_LIST, SUBTITLE_CAREER);
}

void SceneMenu::initMenuCareerBuyCar() {
    AppEngine& engine = *m_engine;
    const int buyable = engine.getNumCarsBuyable();
    int keptRow = 0;
    int keptLength = 0;
    // Row and length are read before menuClear empties the list, because they are compared with
    // the refilled one further down.
    if (m_buyCarMenu.length > 0) {
        keptRow = AppEngine::menuGetSelection(m_buyCarMenu);
        keptLength = AppEngine::menuGetLength(m_buyCarMenu);
    } else {
        m_buyCarMenu = AppEngine::menuMake(buyable);
    }
    AppEngine::menuClear(m_buyCarMenu);
    for (int car = 0; car < buyable; ++car) {
        if (!engine.careerCarOwned(static_cast<signed char>(car)))
            AppEngine::menuAppendItem(m_buyCarMenu, car);
    }
    m_carouselMenu = m_buyCarMenu;
    // An unchanged list keeps the car that was on show.
    const int length = AppEngine::menuGetLength(m_buyCarMenu);
    // Lengths are compared, not contents. With five cars before and after, row 3 stays selected;
    // once a purchase leaves four, the old row is not restored.
    if (length == keptLength) AppEngine::menuSetSelection(m_buyCarMenu, static_cast<short>(keptRow));
    // initStateCareerBuyCar and moveCarousel read this flag to skip the price or to disable the
    // select button, so the list must be built before they run.
    m_noCarToBuy = length == 0;
    if (!m_noCarToBuy) {
        m_garage.setEnvironment(1);
        m_currentCarOwned = false;
        m_garage.loadCar(AppEngine::menuGetSelectedItem(m_buyCarMenu));
    }
    setupSoftkeys();
}

void SceneMenu::initStateCareerBuyCar() {
    AppEngine& engine = *m_engine;
    QuadEffectManager& quads = engine.m_quads;
    // This relies on the menu and the flag that initMenuCareerBuyCar has filled. With nothing to
    // buy there is no selected car to price or to measure.
    if (!m_noCarToBuy) {
        const int car = AppEngine::menuGetSelectedItem(m_buyCarMenu);
        setCarPrice(car);
        initCarStats(car);
    }
    // The button follows the car standing in the garage. An index outside the car table counts as
    // locked, which keeps isCarUnlocked from being asked about it.
    const int shown = m_garage.getLoadedCar();
    const bool unlocked = shown >= 0 && shown < engine.getNumCars() && engine.isCarUnlocked(shown);
    engine.initCarMenu(m_buyCarMenu, unlocked && !m_noCarToBuy);
    engine.initTitle(TITLE_BUY_CAR, SUBTITLE_CAREER);
    setPlayerCashString();
    quads.setGroupVisible(GROUP_PURSE, true);
    quads.playAnim(ANIM_CAR_PANEL, QUAD_PLAY_ONCE);
    // The padlock animation is sent towards 1 when the loaded car is locked and towards 0 when it
    // is not.
    quads.playAnimTo(ANIM_PADLOCK, showPadlock() ? 1 : 0);
}

// ---- the garage menu (state 24)

void SceneMenu::initStateCareerGarage() {
    AppEngine& engine = *m_engine;
    // Both buying states count as a purchase here. The flag starts the fade in now and decides at
    // the end how the camera reaches its orbit.
    const bool fromPurchase = m_previousState == STATE_BUY_CAR || m_previousState == STATE_GARAGE_BUY_CAR;
    if (fromPurchase) engine.startFadeIn();
    m_currentCarOwned = true;
    m_garage.setEnvironment(0);
    const int active = engine.rmsGetActiveCarIndex();
    if (active >= 0) m_garage.loadCar(active);
    if (m_garageMenu.length == 0) {
        // Four places are enough for the longest menu, the career one with buying and selling both
        // offered.
        m_garageMenu = AppEngine::menuMake(GARAGE_MENU_CAPACITY);
        m_garageMenuIcons = midp::array<int>(GARAGE_MENU_CAPACITY);
    }
    AppEngine::menuClear(m_garageMenu);
    // Item and icon go in through one call, so the icon array stays in step with the menu.
    auto add = [this](int item, int icon) {
        AppEngine::menuAppendItem(m_garageMenu, item, m_garageMenuIcons, icon);
    };
    if (m_quickRaceCarChoice) {
        add(ITEM_QUICK_RACE_CARS, ICON_QUICK_RACE_CARS);
        add(ITEM_QUICK_RACE_LIST, ICON_QUICK_RACE_LIST);
    } else {
        const int owned = engine.getCareerNumCarsOwned();
        add(ITEM_MY_CARS, ICON_MY_CARS);
        // Buying is offered while a buyable car is still not owned, and selling from the second
        // car on, so the last car cannot be sold from this menu. A career with one car of twenty
        // gets my cars, buy and tuner shop.
        if (engine.getNumCarsBuyable() - owned > 0) add(ITEM_BUY_CAR, ICON_BUY_CAR);
        if (owned > 1) add(ITEM_SELL_CAR, ICON_SELL_CAR);
        add(ITEM_TUNER_SHOP, ICON_TUNER_SHOP);
    }
    engine.initIconMenu(m_garageMenu, m_garageMenuIcons, framework::engineCanvasHeight() - m_iconMenuBottom);
    if (m_quickRaceCarChoice) {
        engine.initTitle(TITLE_GARAGE_QUICK_RACE, SUBTITLE_QUICK_RACE);
    } else {
        engine.initTitle(TITLE_GARAGE, SUBTITLE_NONE);
    }
    // After a purchase the orbit is placed at once, as in initializeCarSelect, together with the
    // fade in started above.
    cameraRotate(fromPurchase, ROTATE_FROM_HEIGHT_TUNERSHOP, ROTATE_AT_HEIGHT_TUNERSHOP, CAMERA_RADIUS_SHOP);
}

void SceneMenu::updateCareerGarage(int dt) {
    updateIconMenuState(dt, true);
}

// ---- the car pages' frames

void SceneMenu::leaveCarPage(bool waitForFade, int dt) {
    AppEngine& engine = *m_engine;
    QuadEffectManager& quads = engine.m_quads;
    // Leaving goes in two steps. While the carousel is still visible this just lets it play out,
    // and the conditions for the state change are looked at in later frames.
    if (quads.getGroupVisible(GROUP_CAROUSEL)) {
        engine.updateCarMenu(dt);
        return;
    }
    const bool faded = !waitForFade || AppEngine::fadeColourReached();
    // All waits must end in the same frame: the fade if asked for, the statistics panel, and the
    // car. The comparison relies on the order of the transition states, where TRANS_DRIVE_OUT and
    // those after it hold the page back.
    if (faded && m_carStatsState == CAR_STATS_HIDDEN &&
        m_garage.getTransState() < SceneMenuGarage::TRANS_DRIVE_OUT) {
        quads.setGroupVisible(GROUP_PURSE, false);
        quads.setMeshVisible(MESH_CASH_BACKING, false);
        stateTransitionIn();
    }
}

// The common frame of the buying and selling pages, which differ in waitForFade alone. Time passes
// for the panel and the statistics in every phase.
void SceneMenu::updateCarPage(int dt, bool waitForFade) {
    AppEngine& engine = *m_engine;
    engine.m_quads.updateAnim(ANIM_CAR_PANEL, dt);
    // This call turns a panel sliding out into a hidden one, and leaveCarPage waits for exactly
    // that. Without it while leaving, the page would stay open.
    updateCarStats(dt);
    switch (m_statePhase) {
        case PHASE_ENTERING:
            engine.updateCarMenu(dt);
            if (!waitForFade || AppEngine::fadeColourReached()) stateActive();
            break;
        case PHASE_ACTIVE:
            // A result of 1 from the car menu means that the selection was confirmed, and
            // processMenuSelect then acts on it.
            if (engine.updateCarMenu(dt) == 1) processMenuSelect();
            setupSoftkeys();  // the back key only while the car is parked
            break;
        case PHASE_LEAVING:
            leaveCarPage(waitForFade, dt);
            break;
        default:
            break;
    }
    if (m_garage.isLoaded()) updateCarSelect(dt);
}

void SceneMenu::updateBuyCar(int dt) {
    // The buying pages wait for the fade's colour on entering and on leaving.
    updateCarPage(dt, true);
}

void SceneMenu::updateSellCar(int dt) {
    // The sale page waits for no fade.
    updateCarPage(dt, false);
}

// Runs like updateCarPage, but entering ends with the title animation instead of a fade, and
// leaving waits for the car menu to be idle and the statistics to be hidden.
void SceneMenu::updateQuickRaceCarSelect(int dt) {
    AppEngine& engine = *m_engine;
    engine.m_quads.updateAnim(ANIM_CAR_PANEL, dt);
    updateCarStats(dt);
    switch (m_statePhase) {
        case PHASE_ENTERING: {
            engine.updateCarMenu(dt);
            const AnimPlayerQuad* in = engine.m_quads.getAnim(ANIM_CAR_SELECT_IN);
            // A missing animation counts as finished, so the page cannot hang in its entering
            // phase.
            if (in == nullptr || !in->m_playing) stateActive();
            break;
        }
        case PHASE_ACTIVE:
            // The choice itself comes from a tap on the select button.
            engine.updateCarMenu(dt);
            setupSoftkeys();
            break;
        case PHASE_LEAVING:
            if (engine.m_carMenuState != AppEngine::CAR_MENU_IDLE) {
                engine.updateCarMenu(dt);
            } else if (m_carStatsState == CAR_STATS_HIDDEN) {
                stateTransitionIn();
            }
            break;
        default:
            break;
    }
    if (m_garage.isLoaded()) updateCarSelect(dt);
}

void SceneMenu::updateBuyCarInitialSms(int dt) {
    AppEngine& engine = *m_engine;
    switch (m_statePhase) {
        case PHASE_ENTERING:
            if (AppEngine::fadeColourReached()) stateActive();
            break;
        case PHASE_ACTIVE:
            engine.updateWindow(dt);
            // The message window holds the page until it is closed; the buying page follows. The
            // leaving phase below then waits for nothing more.
            if (engine.getWindowState() == AppEngine::WINDOW_CLOSED) stateTransitionOut(STATE_BUY_CAR);
            break;
        case PHASE_LEAVING:
            stateTransitionIn();
            break;
        default:
            break;
    }
    if (m_garage.isLoaded()) updateCarSelect(dt);
}

// ---- the carousel

void SceneMenu::processMenuRight() {
    moveCarousel(1);
}

void SceneMenu::processMenuLeft() {
    moveCarousel(-1);
}

// One step along the current list: the selection moves first, then price, statistics, garage and
// select button all follow the newly selected car.
void SceneMenu::moveCarousel(int step) {
    playSoundNavigate();
    // A negative item means that the list has no selection, as when it is empty, and there is
    // nothing to move to.
    if (!isCarPage(m_state) || selectedItemOf(m_carouselMenu) < 0) return;
    if (step > 0) {
        AppEngine::menuSelectNext(m_carouselMenu);
    } else {
        AppEngine::menuSelectPrev(m_carouselMenu);
    }
    const int car = AppEngine::menuGetSelectedItem(m_carouselMenu);
    setCarPrice(car);
    setCarStatsCar(car);
    // The old car drives away against the move.
    m_garage.switchCar(car, -step);
    AppEngine& engine = *m_engine;
    const bool unlocked = car < engine.getNumCars() && engine.isCarUnlocked(car);
    // Locked cars can still be chosen for the quick race.
    engine.enableCarSelectButton(unlocked && !m_noCarToBuy ? true : m_quickRaceCarChoice);
}

// ---- cash and price

void SceneMenu::setPlayerCashString() {
    m_engine->moneyToSDKString(m_engine->rmsGetCareerMoney(), cashText());
}

// Rewrites the amount behind the price label. The sale page shows what the owned car is worth, the
// other pages what it costs.
void SceneMenu::setCarPrice(int car) {
    AppEngine& engine = *m_engine;
    SDKStringIM& text = carPriceText();
    // The text must already hold its label. Leaving here also comes before the pooled buffer is
    // taken, so nothing has to be given back.
    if (text.m_stringData == nullptr || car < 0 || car >= engine.getNumCars()) return;
    const int amount = m_state == STATE_SELL_CAR ? engine.getCareerCarWorth(car) : engine.getCarPrice(car);
    SDKStringIM money = AppEngine::getStringBuffer();
    engine.moneyToSDKString(amount, money);
    // The prefix (price label and separator) stays; the amount follows it.
    text.m_stringData->setLength(std::min(m_priceTextPrefixLength, text.m_stringData->length()));
    engine.appendString(text, money);
    AppEngine::releaseStringBuffer(money);
}

// ---- the statistics panel

void SceneMenu::initCarStats(int car) {
    // A panel already on show keeps its layout and gets new bar values only. In any other state,
    // sliding out included, the slide in starts from its beginning.
    if (m_carStatsState != CAR_STATS_SHOWN) {
        m_carStatsLayout = 0;
        m_carStatsState = CAR_STATS_SLIDING_IN;
        m_engine->m_quads.setGroupVisible(CAR_STAT_PANEL_GROUPS[0], true);
        m_engine->m_quads.playAnim(CAR_STAT_TRANS_ANIM[0], QUAD_PLAY_RESTART);
    }
    // This comes after the layout is set, because setCarStatsCar picks the bar animations by
    // m_carStatsLayout.
    setCarStatsCar(car);
}

void SceneMenu::initCarUpgradeStats(int car) {
    if (m_carStatsState != CAR_STATS_SHOWN) {
        QuadEffectManager& quads = m_engine->m_quads;
        m_carStatsLayout = 1;
        m_carStatsState = CAR_STATS_SLIDING_IN;
        quads.setGroupVisible(CAR_STAT_PANEL_GROUPS[1], true);
        quads.playAnim(CAR_STAT_TRANS_ANIM[1], QUAD_PLAY_RESTART);
        const int group = selectedUpgradeGroup();
        // Entries 0 to 3 of a row are the bars that setCarStatsCar positions. Entry 4 is a looped
        // animation for the selected group, moved on by updateCarStats.
        if (group >= 0) quads.playAnim(CAR_STAT_BAR_ANIMS[1][group][4], QUAD_PLAY_LOOPED);
    }
    setCarStatsCar(car);
}

// Any negative result means no group, since a negative menu item passes both upper limits
// unchanged. Callers therefore test for zero or more.
int SceneMenu::selectedUpgradeGroup() const {
    midp::array<UpgradeType>& types = m_engine->getUpgradeTypes();
    if (types.length <= UpgradeType::PERFORMANCE) return -1;
    const int group = selectedItemOf(types[UpgradeType::PERFORMANCE].m_menu);
    return group < CAR_STAT_ROWS && group < types[UpgradeType::PERFORMANCE].m_groups.length ? group : -1;
}

// Turns the car's figures into four bars per row, each from 0 to ONE, and sets the bar animations
// to them. An invalid car leaves the bars as they were.
void SceneMenu::setCarStatsCar(int car) {
    AppEngine& engine = *m_engine;
    midp::array<UpgradeType>& types = engine.getUpgradeTypes();
    if (car < 0 || car >= engine.getNumCars() || types.length <= UpgradeType::PERFORMANCE) return;
    const midp::array<UpgradeGroup>& groups = types[UpgradeType::PERFORMANCE].m_groups;
    // The preview of the performance page: the selected group one level up.
    const int previewed = m_state == STATE_PERFORMANCE_UPGRADE ? selectedUpgradeGroup() : -1;
    int preview = ONE;
    if (previewed >= 0) {
        const int installed = engine.getCarAccessoryLevel(car, UpgradeType::PERFORMANCE, previewed);
        const int count = groups[previewed].m_items.length;
        // The previewed level stops at the top: with 3 levels and the third installed, the preview
        // uses level 3 again.
        preview = engine.getUpgradeAdjustment(previewed, std::min(installed + 1, count));
    }
    const int gears = engine.getCarNumGears(car);
    for (int row = 0; row < CAR_STAT_ROWS; ++row) {
        int bars[4] = {0, 0, 0, 0};  // maximum, base, current, preview
        // The first three rows are measured from the car itself and the fourth, nitro, from its
        // upgrade level. A row without an upgrade group keeps four empty bars.
        if (row < groups.length && row < 3) {
            int value = 0;
            if (row == 0) {
                // Top speed is that of the highest gear, while acceleration below is that of the
                // first. A car without gears gets 0 for both.
                value = gears > 0 ? engine.getCarGearMaxSpeed(car, gears - 1) : 0;
            } else if (row == 1) {
                value = gears > 0 ? engine.getCarGearAccel(car, 0) : 0;
            } else {
                value = engine.getCarParamSteeringInc(car);
            }
            // The ranges lie in pairs, so row 1 reads entries 2 and 3. All four bars of a row use
            // the same pair, which makes their lengths comparable.
            const int low = m_statRanges[2 * row];
            const int high = m_statRanges[2 * row + 1];
            auto step = [low, high](int x) { return MathExt::linearstepF(low, high, x); };
            bars[0] = step(MathExt::Fmul(value, engine.getMaxCareerAccessoryAdjustment(row)));
            bars[1] = step(value);
            bars[2] = step(MathExt::Fmul(value, engine.getCareerAccessoryAdjustment(row, car)));
            // Only the row selected on the performance page has a preview; elsewhere this bar is
            // empty.
            bars[3] = previewed == row ? step(MathExt::Fmul(value, preview)) : 0;
        } else if (row < groups.length) {
            // Nitro in half steps of its level count; a group without levels shows empty bars.
            const long long count = groups[row].m_items.length;
            if (count > 0) {
                const long long level = engine.getCarAccessoryLevel(car, UpgradeType::PERFORMANCE, row);
                // With four levels, half is 8192, half of one level's 16384. Level 0 shows that
                // much, level 2 shows 32768 with a preview of 49152, and a preview beyond level 4
                // is cut to 65536.
                const int half = clampFraction((ONE / 2) / count);
                bars[0] = ONE;
                bars[1] = half;
                bars[2] = level == 0 ? half : clampFraction((level << 16) / count);
                bars[3] = previewed == row ? clampFraction(((level + 1) << 16) / count) : 0;
            }
        }
        for (int k = 0; k < 4; ++k) {
            const int anim = CAR_STAT_BAR_ANIMS[m_carStatsLayout][row][k];
            AnimPlayerQuad* player = anim >= 0 ? engine.m_quads.getAnim(anim) : nullptr;
            // A bar has no length of its own: its animation jumps to the time that equals the
            // fraction. A negative animation number or a missing player is passed over.
            if (player != nullptr) player->snapToTime(bars[k]);
        }
    }
}

// This only starts the slide out. The panel counts as hidden once updateCarStats has seen the
// animation end, so that must go on being called.
void SceneMenu::clearCarStats() {
    if (m_carStatsState == CAR_STATS_HIDDEN) return;
    m_carStatsState = CAR_STATS_SLIDING_OUT;
    m_engine->m_quads.playAnimReverse(CAR_STAT_TRANS_ANIM[m_carStatsLayout], QUAD_PLAY_RESTART);
}

void SceneMenu::updateCarStats(int dt) {
    QuadEffectManager& quads = m_engine->m_quads;
    const int layout = m_carStatsLayout;
    if (m_carStatsState == CAR_STATS_SLIDING_IN || m_carStatsState == CAR_STATS_SLIDING_OUT) {
        const int slide = CAR_STAT_TRANS_ANIM[layout];
        quads.updateAnim(slide, dt);
        // The slide is advanced first, so the bars are placed on the panel's position of this
        // frame and travel along with it.
        const int mesh = CAR_STAT_ORIENTATION_MESH[layout];
        const int x = quads.getMeshLeft(mesh) + CAR_STAT_X_OFFSET[layout];
        const int y0 = quads.getMeshY(mesh);
        const int h = framework::engineCanvasHeight();
        // The offsets are meant for a canvas 320 high and scale with it: on 640 the first row lies
        // 40 above the mesh instead of 20. The product is formed before the division to keep the
        // precision.
        const int rowY[CAR_STAT_ROWS] = {y0 - 20 * h / 320, y0 - 6 * h / 320, y0 + 8 * h / 320,
                                         y0 + 22 * h / 320};
        for (int row = 0; row < CAR_STAT_ROWS; ++row)
            quads.setGroupPosition(CAR_STAT_BAR_GROUPS[layout][row], x << 16, rowY[row] << 16, ANCHOR_CENTRE);
        const AnimPlayerQuad* player = quads.getAnim(slide);
        // A missing slide animation counts as finished too, so the panel still reaches its end
        // state.
        if (player == nullptr || !player->m_playing) {
            if (m_carStatsState == CAR_STATS_SLIDING_IN) {
                m_carStatsState = CAR_STATS_SHOWN;
            } else {
                m_carStatsState = CAR_STATS_HIDDEN;
                // Both panel groups are hidden whichever layout was in use.
                for (int group : CAR_STAT_PANEL_GROUPS) quads.setGroupVisible(group, false);
            }
        }
    }
    if (layout == 1) {
        const int group = selectedUpgradeGroup();
        if (group >= 0) quads.updateAnim(CAR_STAT_BAR_ANIMS[1][group][4], dt);
    }
}

void SceneMenu::renderCarStats(midp::Graphics* g) {
    // No labels without the panel under them.
    if (m_carStatsState == CAR_STATS_HIDDEN) return;
    AppEngine& engine = *m_engine;
    const QuadEffectManager& quads = engine.m_quads;
    const int mesh = CAR_STAT_ORIENTATION_MESH[m_carStatsLayout];
    const int w = framework::engineCanvasWidth();
    const int h = framework::engineCanvasHeight();
    // The labels take their place from the same mesh as the bars, so they slide with the panel.
    // Their baselines lie 4 units of a 320-high canvas below the bar centres, as with -16 against
    // -20.
    const int x = quads.getMeshLeft(mesh) + 15 * w / 480;
    const int y0 = quads.getMeshY(mesh);
    engine.drawString(g, TEXT_TOP_SPEED, FONT_LABEL, x, y0 - 16 * h / 320, ANCHOR_LEFT_BASELINE);
    engine.drawString(g, TEXT_ACCELERATION, FONT_LABEL, x, y0 - 2 * h / 320, ANCHOR_LEFT_BASELINE);
    engine.drawString(g, TEXT_HANDLING, FONT_LABEL, x, y0 + 12 * h / 320, ANCHOR_LEFT_BASELINE);
    engine.drawString(g, TEXT_NITRO, FONT_LABEL, x, y0 + 26 * h / 320, ANCHOR_LEFT_BASELINE);
}

// ---- texts

void SceneMenu::renderCarSelect(midp::Graphics* g) {
    AppEngine& engine = *m_engine;
    engine.renderCarMenu(g);
    renderCarStats(g);
    renderCarPurseCostTextOnBacking(g);
    const int car = selectedItemOf(m_carouselMenu);
    // The unlock condition is for a locked car in the career; the quick race choice shows none.
    if (car < 0 || car >= engine.getNumCars() || m_quickRaceCarChoice || engine.isCarUnlocked(car)) return;
    // The text is built when the car changes and not for each frame. Another text for the same car
    // appears only after m_unlockTextCar has been given a different value.
    if (car != m_unlockTextCar) buildUnlockText(car);
    engine.drawString(g, m_unlockText, FONT_LABEL, framework::engineCanvasWidth() / 2,
                      237 * framework::engineCanvasHeight() / 320, ANCHOR_CENTRE_BASELINE);
}

void SceneMenu::buildUnlockText(int car) {
    AppEngine& engine = *m_engine;
    m_unlockTextCar = car;
    const int required = engine.getRequiredStylePointsForCar(car);
    // A car that asks for no style points is tied to an event instead.
    if (required < 1) {
        // The event that unlocks it and its sector; names of a sector or event outside the
        // career table stay empty.
        midp::array<SDKStringIM> names(2);
        const int sector = engine.getCarUnlockSector(car);
        const int event = engine.getCarUnlockEvent(car);
        if (sector >= 0 && sector < engine.getNumSectors()) {
            // The event is checked inside the sector test because its count can be asked only of a
            // valid sector. The order matters for the text: event name first, sector name second.
            if (event >= 0 && event < engine.getEventCount(sector))
                names[0] = engine.getString(engine.getEvent(sector, event).m_titleId);
            names[1] = engine.getString(engine.getSector(sector).m_nameId);
        }
        m_unlockText = engine.getString(TEXT_UNLOCK_BY_EVENT).replace(names);
    } else {
        SDKStringIM points = AppEngine::getStringBuffer();
        // The text names the points still missing: 500 required and 320 earned shows 180.
        engine.intToSDKString(required - engine.rmsGetCareerStylepoints(), true, points);
        m_unlockText = engine.getString(TEXT_UNLOCK_BY_POINTS).replaceFirst(points);
        AppEngine::releaseStringBuffer(points);
    }
}

void SceneMenu::renderCarPurseCostTextOnBacking(midp::Graphics* g) {
    AppEngine& engine = *m_engine;
    const QuadEffectManager& quads = engine.m_quads;
    // The group's visibility switches the texts as well: initStateCareerBuyCar turns it on and
    // leaveCarPage turns it off.
    if (!quads.getGroupVisible(GROUP_PURSE)) return;
    const int y = quads.getMeshY(MESH_PURSE_MIDDLE) + framework::engineCanvasHeight() / 80;
    // The purse line is composed once per frame into a buffer made once.
    if (m_purseText.m_stringData == nullptr) m_purseText = SDKStringIM(PURSE_TEXT_CAPACITY, 0);
    // Copying replaces last frame's line, and the appends then build on it. The price needs no
    // such work here because setCarPrice keeps its text complete with the label.
    engine.copyString(m_purseText, TEXT_CASH);
    engine.appendString(m_purseText, TEXT_SEPARATOR);
    engine.appendString(m_purseText, " ");
    engine.appendString(m_purseText, cashText());
    engine.drawString(g, m_purseText, FONT_LABEL, quads.getMeshX(MESH_PURSE_CASH), y, ANCHOR_CENTRE_BASELINE);
    engine.drawString(g, carPriceText(), FONT_LABEL, quads.getMeshX(MESH_PURSE_PRICE), y,
                      ANCHOR_CENTRE_BASELINE);
}
