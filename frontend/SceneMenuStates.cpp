// The front end's state table: for each state its entry step, its frame and its drawing. The
// screens themselves live in the files of their concern; this file only says which runs when.
#include "engine/loop/AppEngine.h"
#include "framework/QuadEffectManager.h"
#include "framework/QuadEngine.h"
#include "frontend/MenuIds.h"
#include "frontend/SceneMenu.h"
#include "runtime/lcdui/Graphics.h"

namespace {

// The quad group of the car-sale page.
constexpr int SELL_CAR_QUADS = 53;
// The suspension page's own animation, advanced with the frame.
constexpr int ANIM_SUS_HEIGHT = 99;

// Story messages of the safehouse states: text, portrait and name.
struct Sms {
    // The fields go to showSms in this order, where a becomes the step's m_speaker and b its
    // m_animation. {432, 8, 7} therefore shows text 432 with speaker 8 and animation 7.
    int text, a, b;
};
constexpr Sms SMS_BUY_FIRST_CAR = {432, 8, 7};
constexpr Sms SMS_SAFEHOUSE = {310, 8, 7};
// This message and the next share speaker 6 and animation 5 and differ only in their text;
// enterState picks between them by the state being entered.
constexpr Sms SMS_CAREER_COMPLETE = {478, 6, 5};
constexpr Sms SMS_BONUS_COMPLETE = {479, 6, 5};

// Titles of the car pages: text and subtitle.
constexpr int TITLE_SELL_CAR[2] = {436, 30};
// Each pair goes to initTitle as element 0 and element 1. The car-select entry picks one of these
// three by two flags, so a new variant needs a pair here and a branch there.
constexpr int TITLE_QUICK_RACE_CAR_LIST[2] = {525, 20};
constexpr int TITLE_QUICK_RACE_CAR[2] = {30, 20};
constexpr int TITLE_CAREER_CAR[2] = {31, 30};

// Covers the whole canvas, whatever its size at the time of the call, since width and height are
// asked for on each draw. Without a graphics context it does nothing.
void fillBlack(midp::Graphics* g) {
    if (g == nullptr) return;
    // 0xFF000000 is larger than the largest int, so it is written as unsigned and cast; the colour
    // bytes are all zero, which is black.
    g->setColor(static_cast<int>(0xFF000000u));
    g->fillRect(0, 0, framework::engineCanvasWidth(), framework::engineCanvasHeight());
}

}  // namespace

// Runs the one-time step of the state given as argument. The switch goes by that argument and not
// by m_state, which updateState and renderState use, so a new state usually needs a case in all
// three functions.
void SceneMenu::enterState(int state) {
    // Reported before the switch, so states that have no entry step are reported too.
    m_engine->reportSceneState("menu", state);
    switch (state) {
        case STATE_LOADING:
            m_engine->initLoadingCycling();
            break;
        case STATE_SPLASH_LOGO:
            initStateZQLogo();
            break;
        case STATE_RESOURCES_ERROR:
            initStateResourcesError();
            break;
        case STATE_INTRO:
            initIntro();
            break;
        case STATE_FILE_SAVE_ERROR:
            initStateFileSaveError();
            break;
        case STATE_CONFIRM_BLANK_BG:
            initConfirmBlankBg();
            break;
        case STATE_PSA:
            initStatePSA();
            break;
        case STATE_CALL_TO_ACTION:
            initStateCallToAction();
            break;
        // The same purchase page as STATE_BUY_CAR with a fade-in and a story message on top. The
        // message comes last, when the page behind it has been set up; while its window is open,
        // updateSMS works on the window.
        case STATE_BUY_CAR_INITIAL_SMS:
            m_currentCarOwned = false;
            initMenuCareerBuyCar();
            initStateCareerBuyCar();
            m_engine->startFadeIn();
            cameraMoveToFixedPoint(CARCAMERA_POINT_CAR, true);
            // Runs the camera's update once during entry with no time passed, ahead of the state's
            // first frame.
            updateCamera(0);
            showSms(SMS_BUY_FIRST_CAR.text, SMS_BUY_FIRST_CAR.a, SMS_BUY_FIRST_CAR.b);
            break;
        // Entered without fade or message, and with false instead of true for the camera move,
        // unlike the two other purchase states.
        case STATE_BUY_CAR:
            m_currentCarOwned = false;
            initMenuCareerBuyCar();
            initStateCareerBuyCar();
            cameraMoveToFixedPoint(CARCAMERA_POINT_CAR, false);
            break;
        case STATE_NEW_CAREER_TRANSITION:
            m_engine->playVideo(VIDEO_NEW_CAREER);
            break;
        // The environment is set before the car drives in. showSms sets m_smsShowing, and
        // updateSafehouseIntro stays in this state until updateSMS has cleared that flag, then
        // leaves for the main menu.
        case STATE_SAFEHOUSE_INTRO:
            m_currentCarOwned = true;
            m_garage.setEnvironment(0);
            m_garage.driveIn(m_engine->rmsGetActiveCarIndex());
            showSms(SMS_SAFEHOUSE.text, SMS_SAFEHOUSE.a, SMS_SAFEHOUSE.b);
            m_engine->startFadeIn();
            break;
        case STATE_SAFEHOUSE_CAREER_COMPLETE:
        case STATE_SAFEHOUSE_BONUS_COMPLETE: {
            // The message first; the main menu is entered once its window has closed.
            const Sms& sms =
                state == STATE_SAFEHOUSE_CAREER_COMPLETE ? SMS_CAREER_COMPLETE : SMS_BONUS_COMPLETE;
            m_engine->startFadeIn();
            showSms(sms.text, sms.a, sms.b);
            // The exit is asked for during entry here, whereas STATE_SAFEHOUSE_INTRO leaves it to
            // updateSafehouseIntro to ask once the message is gone.
            stateTransitionOut(STATE_MAIN_MENU);
            break;
        }
        case STATE_MAIN_MENU:
            initStateMainMenu();
            break;
        case STATE_OPTIONS:
            initStateOptions();
            break;
        case STATE_OPTIONS_SOUND:
            initStateOptionsSound();
            break;
        // Built on the help page: its own step runs first, then the help entry. updateState pairs
        // the two in the same order, so a change to the help page's entry or frame reaches this
        // state as well.
        case STATE_MORE_GAMES:
            initMoreGames();
            initStateHelp();
            break;
        case STATE_HELP:
            initStateHelp();
            break;
        case STATE_ABOUT:
            initStateAbout();
            break;
        case STATE_ABOUT_MENU:
            initStateAboutMenu();
            break;
        case STATE_CAREER_GARAGE:
            initStateCareerGarage();
            break;
        // Shares its frame and its drawing with STATE_BUY_CAR; only the entry differs, with a
        // fade-in and true for the camera move.
        case STATE_GARAGE_BUY_CAR:
            initMenuCareerBuyCar();
            initStateCareerBuyCar();
            m_engine->startFadeIn();
            cameraMoveToFixedPoint(CARCAMERA_POINT_CAR, true);
            break;
        // The car-select page with a sale panel added: the owned cars in the carousel, the extra
        // quad group, the player's cash and the price of the selected car.
        case STATE_SELL_CAR:
            initStateCarSelect();
            cameraMoveToFixedPoint(CARCAMERA_POINT_CAR, false);
            m_engine->initCarMenu(m_ownedCarMenu, true);
            m_engine->initTitle(TITLE_SELL_CAR[0], TITLE_SELL_CAR[1]);
            m_engine->m_quads.setGroupVisible(SELL_CAR_QUADS, true);
            m_engine->m_quads.playAnim(ANIM_CAR_PANEL, 0);
            setPlayerCashString();
            // The price belongs to the item selected in m_ownedCarMenu, so this has to come after
            // the calls that set that menu up.
            setCarPrice(AppEngine::menuGetSelectedItem(m_ownedCarMenu));
            break;
        case STATE_CAR_SELECT:
        case STATE_NETWORK_CAR_SELECT: {
            initStateCarSelect();
            cameraMoveToFixedPoint(CARCAMERA_POINT_CAR, false);
            m_engine->initCarMenu(m_ownedCarMenu, true);
            // The quick-race flag is tested first, so a career choice gets {31, 30} whatever
            // m_quickRaceCarList says. With the flag set, the list gives {525, 20} and otherwise
            // the title is {30, 20}.
            const int* title = !m_quickRaceCarChoice            ? TITLE_CAREER_CAR
                               : m_quickRace.m_quickRaceCarList ? TITLE_QUICK_RACE_CAR_LIST
                                                                : TITLE_QUICK_RACE_CAR;
            m_engine->initTitle(title[0], title[1]);
            break;
        }
        // m_previousState must already name the state being left when this runs. Coming from the
        // sale page or the car choice, the selected item is kept in m_carBeforeFreeLook; coming
        // from elsewhere, that field keeps its earlier value.
        case STATE_FREE_LOOK:
            if (m_previousState == STATE_SELL_CAR || m_previousState == STATE_CAR_SELECT)
                m_carBeforeFreeLook = AppEngine::menuGetSelectedItem(m_ownedCarMenu);
            cameraFreeLook();
            break;
        case STATE_TUNER_SHOP:
            initCareerTunerShop();
            break;
        case STATE_TUNER_SHOP_SUBMENU:
            initCareerTunerShopSubMenu();
            break;
        case STATE_PERFORMANCE_UPGRADE:
            initTunerShopPerformanceUpgrade();
            break;
        case STATE_BODY_KIT:
            initCareerTunerShopBodyKit();
            break;
        case STATE_PAINT_JOB:
            initCareerTunerShopPaintJob();
            break;
        case STATE_SPOILER:
            initCareerTunerShopSpoiler();
            break;
        case STATE_SUS_HEIGHT:
            initCareerTunerShopSusHeight();
            break;
        case STATE_VINYLS:
            initCareerTunerShopVinyls();
            break;
        case STATE_WHEELS:
            initCareerTunerShopWheels();
            break;
        // updateState and renderState have a case for STATE_SECTOR_SELECT alone. The other two
        // states get their frames and drawing only because the map's entry changes the state, so
        // that change must stay in place.
        case STATE_SECTOR_SELECT:
        case STATE_SECTOR_SELECT_UNUSED:
        case STATE_SECTOR_SELECT_AFTER_RACE:  // the map's entry makes the state 38
            initSectorSelect();
            break;
        case STATE_EVENT_SELECT:
            initEventSelect();
            break;
        case STATE_LEADERBOARD:
            initLeaderboard();
            break;
        case STATE_GAME_COMPLETE:
            initGameComplete();
            break;
        case STATE_QUICK_RACE:
            initQuickRace();
            break;
        default:  // 2, 22, 23, 40, 43, 45, 50: no entry step
            break;
    }
}

// Advances the current state by dt milliseconds. A handler may change m_state during the call, and
// renderState, which reads m_state afresh, then draws the new state.
void SceneMenu::updateState(int dt) {
    switch (m_state) {
        // Two different methods of the same name: the engine's loading step runs first, then this
        // scene's own.
        case STATE_LOADING:
            m_engine->updateLoading(dt);
            updateLoading(dt);
            break;
        case STATE_SPLASH_LOGO:
            updateZQLogo(dt);
            break;
        case STATE_BB_LOGO:
            updateBBLogo(dt);
            break;
        case STATE_RESOURCES_ERROR:
            updateResourcesError(dt);
            break;
        case STATE_INTRO:
            updateIntro(dt);
            break;
        case STATE_FILE_SAVE_ERROR:
            updateFileSaveError(dt);
            break;
        case STATE_CONFIRM_BLANK_BG:
            updateConfirmBlankBg(dt);
            break;
        case STATE_PSA:
            updatePSA(dt);
            break;
        case STATE_CALL_TO_ACTION:
            updateCallToAction(dt);
            break;
        case STATE_BUY_CAR_INITIAL_SMS:
            updateBuyCarInitialSms(dt);
            break;
        // One frame handler for both purchase states, so what it does must hold for the first
        // purchase as well as for one made from the garage.
        case STATE_BUY_CAR:
        case STATE_GARAGE_BUY_CAR:
            updateBuyCar(dt);
            break;
        case STATE_NEW_CAREER_TRANSITION:
            updateNewCareerTransition(dt);
            break;
        // The handler goes by m_statePhase: entering becomes active at once, active waits for the
        // message to close and then asks for the main menu, and the remaining phase calls
        // stateTransitionIn.
        case STATE_SAFEHOUSE_INTRO:
        case STATE_SAFEHOUSE_CAREER_COMPLETE:
        case STATE_SAFEHOUSE_BONUS_COMPLETE:
            updateSafehouseIntro(dt);
            break;
        case STATE_MAIN_MENU:
            updateMainMenu(dt);
            break;
        case STATE_OPTIONS:
            updateOptions(dt);
            break;
        case STATE_OPTIONS_SOUND:
            updateOptionsSound(dt);
            break;
        case STATE_MORE_GAMES:
            updateMoreGames(dt);
            updateHelpAbout(dt);
            break;
        case STATE_HELP:
        case STATE_ABOUT:
            updateHelpAbout(dt);
            break;
        case STATE_ABOUT_MENU:
            updateAboutMenu(dt);
            break;
        case STATE_ABOUT_BROWSER:
            updateAboutBrowser(dt);
            break;
        // Asked again each frame, so the game ends on the first frame without a running fade. If
        // no fade was started, that is the state's first frame.
        case STATE_EXIT:
            if (!m_engine->isFading()) m_engine->endGame();
            break;
        case STATE_CAREER_GARAGE:
            updateCareerGarage(dt);
            break;
        case STATE_SELL_CAR:
            updateSellCar(dt);
            break;
        case STATE_CAR_SELECT:
        case STATE_NETWORK_CAR_SELECT:
            updateQuickRaceCarSelect(dt);
            break;
        case STATE_FREE_LOOK:
            updateFreeLook(dt);
            break;
        case STATE_TUNER_SHOP:
            updateTunerShop(dt);
            break;
        case STATE_TUNER_SHOP_SUBMENU:
            updateTunerShopSubmenu(dt);
            break;
        case STATE_PERFORMANCE_UPGRADE:
            updateTunerShopPerformanceUpgrade(dt);
            break;
        case STATE_PAINT_JOB:
            updateTunerShopPaintJob(dt);
            break;
        // Only this page has an animation advanced here. It moves by dt before the menu handler it
        // shares with the body kit, spoiler, vinyl and wheel pages.
        case STATE_SUS_HEIGHT:
            m_engine->m_quads.updateAnim(ANIM_SUS_HEIGHT, dt);
            updateTunerShopVisualsMenu(dt);
            break;
        case STATE_BODY_KIT:
        case STATE_SPOILER:
        case STATE_VINYLS:
        case STATE_WHEELS:
            updateTunerShopVisualsMenu(dt);
            break;
        case STATE_SECTOR_SELECT:
            updateSectorSelect(dt);
            break;
        case STATE_EVENT_SELECT:
            updateEventSelect(dt);
            break;
        case STATE_EVENT_SELECT_MOVIE:
            updateEventSelectPlayMovie(dt);
            break;
        // Waits for the fade in the same way as STATE_EXIT, then hands over to the game scene.
        // Until then renderState only clears the screen.
        case STATE_START_RACE:
            if (!m_engine->isFading()) m_engine->changeScene(AppEngine::SCENE_GAME);
            break;
        case STATE_LEADERBOARD:
            updateLeaderboard(dt);
            break;
        case STATE_GAME_COMPLETE:
            updateGameComplete(dt);
            break;
        case STATE_QUICK_RACE:
            updateQuickRace(dt);
            break;
        // Lasts for a single update. Both state fields are set directly, without enterState, so
        // that m_nextState does not keep an older target, and then the question is put. From then
        // on the blank confirm state is updated and drawn.
        case STATE_RESUME_RACE_PROMPT:
            m_state = STATE_CONFIRM_BLANK_BG;
            m_nextState = STATE_CONFIRM_BLANK_BG;
            confirm(CONFIRM_RESUME_RACE);
            break;
        default:  // 41, 42, 45: nothing per frame
            break;
    }
}

// Draws by m_state and changes no state itself. Calls within a case are in drawing order, the car
// window before what belongs on top of it.
void SceneMenu::renderState(midp::Graphics* g) {
    switch (m_state) {
        case STATE_SPLASH_LOGO:
            renderZQLogo(g);
            break;
        case STATE_RESOURCES_ERROR:
            renderResourcesError(g);
            break;
        case STATE_INTRO:
            renderIntro(g);
            break;
        case STATE_FILE_SAVE_ERROR:
            renderFileSaveError(g);
            break;
        // A black screen is all that either state needs: one lies behind a question, the other
        // lasts until startNewCareer and startRace are called.
        case STATE_CONFIRM_BLANK_BG:
        case STATE_NEW_CAREER_TRANSITION:
            fillBlack(g);
            break;
        case STATE_PSA:
            renderPSA(g);
            break;
        case STATE_CALL_TO_ACTION:
            renderCallToAction(g);
            break;
        // Just the car window, without the car-selection parts: in the first state the message
        // takes their place, in free look the view of the car is the whole screen.
        case STATE_BUY_CAR_INITIAL_SMS:
        case STATE_FREE_LOOK:
            renderCarWindow(g);
            break;
        case STATE_BUY_CAR:
        case STATE_GARAGE_BUY_CAR:
        case STATE_SELL_CAR:
        case STATE_CAR_SELECT:
        case STATE_NETWORK_CAR_SELECT:
            renderCarWindow(g);
            renderCarSelect(g);
            break;
        // The safehouse states use the main menu's drawing, so the picture stays the same when
        // they hand over to STATE_MAIN_MENU.
        case STATE_SAFEHOUSE_INTRO:
        case STATE_SAFEHOUSE_CAREER_COMPLETE:
        case STATE_SAFEHOUSE_BONUS_COMPLETE:
        case STATE_MAIN_MENU:
            renderMainMenu(g);
            break;
        case STATE_OPTIONS:
            renderOptions(g);
            break;
        case STATE_OPTIONS_SOUND:
            renderOptionsSound(g);
            break;
        case STATE_HELP:
        case STATE_ABOUT:
            renderHelpAbout(g);
            break;
        case STATE_ABOUT_MENU:
            renderAboutMenu(g);
            break;
        case STATE_ABOUT_BROWSER:
            renderAboutBrowser(g);
            break;
        case STATE_CAREER_GARAGE:
            renderCarWindow(g);
            m_engine->renderIconMenu(g);
            break;
        case STATE_TUNER_SHOP:
            renderCareerTunerShop(g);
            break;
        case STATE_TUNER_SHOP_SUBMENU:
            renderCareerTunerShopSubmenu(g);
            break;
        case STATE_PERFORMANCE_UPGRADE:
            renderTunerShopPerformanceUpgrade(g);
            break;
        case STATE_BODY_KIT:
            renderCareerTunerShopBodyKit(g);
            break;
        case STATE_PAINT_JOB:
            renderCareerTunerShopPaintJob(g);
            break;
        case STATE_SPOILER:
            renderCareerTunerShopSpoiler(g);
            break;
        case STATE_SUS_HEIGHT:
            renderCareerTunerShopSusHeight(g);
            break;
        case STATE_VINYLS:
            renderCareerTunerShopVinyls(g);
            break;
        case STATE_WHEELS:
            renderCareerTunerShopWheels(g);
            break;
        // During the camera's move the car window is drawn for both map states. With
        // m_previousState at -1 there is no screen to come from, so the map or the event page is
        // drawn at once even if the camera is still moving.
        case STATE_SECTOR_SELECT:
        case STATE_EVENT_SELECT:
            // The garage stays on screen while the camera moves over to the map.
            if (isCameraInterpolating() && m_previousState != -1) {
                renderCarWindow(g);
            } else if (m_state == STATE_SECTOR_SELECT) {
                renderSectorSelect(g);
            } else {
                renderEventSelect(g);
            }
            break;
        // These states have no picture of their own, so the screen is cleared each frame and
        // nothing of the page before remains.
        case STATE_EVENT_SELECT_MOVIE:
        case STATE_START_RACE:
            clearScreen(g);
            break;
        case STATE_LEADERBOARD:
            renderLeaderboard(g);
            break;
        case STATE_GAME_COMPLETE:
            renderGameComplete(g);
            break;
        case STATE_QUICK_RACE:
            renderQuickRace(g);
            break;
        default:  // 0 (drawn by render), 2, 18, 23, 41, 42, 45, 50: nothing
            break;
    }
}
