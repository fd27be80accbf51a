// The front end's own menus: the main menu, the options with their toggles, the sound options,
// the help and about pages, the about menu with its document buttons, the soft keys of every
// state, and the texts that depend on the language.
#include "engine/loop/AppEngine.h"
#include "framework/QuadEffectManager.h"
#include "framework/QuadEngine.h"
#include "frontend/MenuIds.h"
#include "frontend/SceneMenu.h"
#include "media/MediaManager.h"

namespace {

// The main menu's icons (its items are in MenuIds.h).
constexpr int ICON_QUICK_RACE = 208;
constexpr int ICON_CAREER = 209;
constexpr int ICON_BONUS_EVENTS = 124;
constexpr int ICON_GARAGE = 210;
constexpr int ICON_OPTIONS = 213;
constexpr int ICON_HELP = 214;
// The bonus events open once more than this many events are cleared.
constexpr int BONUS_EVENTS_AFTER_CLEARED = 23;

// The options: the menu indices of the toggles, and the icons.
constexpr int OPTION_CAR_MARKERS = 0;  // menu indices of the two toggles
// The toggles' icons are written by index, so these numbers must follow the append order in
// initStateOptions: markers first at 0, units second at 1, sound third at 2.
constexpr int OPTION_UNITS = 1;
constexpr int OPTION_SOUND = 2;
// The four toggle textures appear again as constants in SceneMenuSelect.cpp, which swaps them when
// a toggle is flipped; a change here has to be made there too.
constexpr int ICON_CAR_MARKERS_ON = 218;
constexpr int ICON_CAR_MARKERS_OFF = 217;
constexpr int ICON_MILES = 219;
constexpr int ICON_KILOMETRES = 220;
constexpr int ICON_SOUND = 221;
constexpr int ICON_TUTORIAL = 222;
constexpr int ICON_NEW_CAREER = 212;
constexpr int ICON_ABOUT = 223;
// Sizes the menu and the icon array of both the main menu and the options. The options fill all
// six places, and so does the main menu once the bonus events are open, so a seventh item needs a
// larger number.
constexpr int MENU_CAPACITY = 6;

// Title texts.
constexpr int TEXT_OPTIONS = 24;
constexpr int TEXT_HELP = 27;
constexpr int TEXT_ABOUT = 26;
constexpr int TEXT_HELP_PAGES = 422;
constexpr int TEXT_ABOUT_PAGES = 34;
constexpr int TEXT_PRICE_LABEL = 130;

// The car-price text among the pooled text slots.
constexpr int TEXT_SLOT_CAR_PRICE = 6;

// The sound that greets the return from the career map.
constexpr int SOUND_BACK_FROM_MAP = 10;

// Quads of the pages and the about menu.
constexpr int ANIM_SOUND_OPTIONS = 130;  // the volume screen's opening
constexpr int GROUP_SOUND_OPTIONS = 58;
constexpr int GROUP_ABOUT_BUTTONS = 2;
constexpr int ANIM_ABOUT_MENU = 25;

// The about menu's buttons: press animation and the two meshes shown while pressed.
struct AboutButton {
    int anim;
    // Both meshes are hidden again when the button has been released and its animation has ended.
    int pressed[2];
};
// The position in this table is also the index into m_aboutButtonReleased, so the order of the
// rows matters.
constexpr AboutButton ABOUT_BUTTONS[4] = {
    {21, {27, 28}},
    {22, {32, 33}},
    {23, {37, 38}},
    {24, {42, 43}},
};
// The label of each button is drawn over its hit mesh.
struct AboutLabel {
    int mesh;
    int text;
};
// Each row pairs the mesh that gives a label its position and available width with the text drawn
// there. For example, text 509 is placed on mesh 30.
constexpr AboutLabel ABOUT_LABELS[4] = {{25, 26}, {30, 509}, {35, 510}, {40, 511}};
constexpr int LABEL_FONT = 8;
constexpr int LABEL_FONT_NARROW = 4;
constexpr int LABEL_ANCHOR = QuadEffectManager::ANCHOR_HCENTER | QuadEffectManager::ANCHOR_VCENTER;

// A closing window counts as well, so a page that enters while a window is still on its way out
// does not become active too early.
bool isWindowOpening(const AppEngine& engine) {
    const int state = engine.getWindowState();
    return state == AppEngine::WINDOW_OPENING || state == AppEngine::WINDOW_CLOSING;
}

}  // namespace

// ---- main menu

void SceneMenu::initStateMainMenu() {
    // The menu is rebuilt on each entry, so the bonus events appear as soon as enough events are
    // cleared, without a restart.
    initMenuMain();
    if (m_previousState == STATE_SECTOR_SELECT || m_previousState == STATE_EVENT_SELECT) {
        cameraMoveToFixedPoint(CARCAMERA_POINT_MAP, true);
        if (MediaManager* media = m_engine->getMediaManager())
            media->playMedia(AppEngine::MEDIA_GROUP_UI, SOUND_BACK_FROM_MAP, UI_VOLUME);
    }
    cameraRotate(false, ROTATE_FROM_HEIGHT_STANDARD, ROTATE_AT_HEIGHT_STANDARD, CAMERA_RADIUS_DEFAULT);
    // These five predecessors need the fade-in started here. Arriving from another state, such as
    // the options, leaves the fade as it is.
    switch (m_previousState) {
        case STATE_INTRO:
        case STATE_PSA:
        case STATE_CALL_TO_ACTION:
        case STATE_SAFEHOUSE_CAREER_COMPLETE:
        case STATE_MORE_GAMES:
            m_engine->startFadeIn();
            break;
        default:
            break;
    }
}

void SceneMenu::initMenuMain() {
    // A length of 0 means the arrays were not made yet. They are allocated once, then cleared and
    // refilled on later visits.
    if (m_menuMain.length == 0) {
        m_menuMain = AppEngine::menuMake(MENU_CAPACITY);
        m_menuMainIcons = midp::array<int>(MENU_CAPACITY);
    }
    AppEngine::menuClear(m_menuMain);
    AppEngine::menuAppendItem(m_menuMain, ITEM_QUICK_RACE, m_menuMainIcons, ICON_QUICK_RACE);
    AppEngine::menuAppendItem(m_menuMain, ITEM_CAREER, m_menuMainIcons, ICON_CAREER);
    // The comparison is strict: 23 cleared events leave the item out, 24 add it. The garage then
    // moves from index 2 to index 3, which is why processMenuSelect works with item ids and not
    // with positions.
    if (m_engine->getEventClearedCount() > BONUS_EVENTS_AFTER_CLEARED)
        AppEngine::menuAppendItem(m_menuMain, ITEM_BONUS_EVENTS, m_menuMainIcons, ICON_BONUS_EVENTS);
    AppEngine::menuAppendItem(m_menuMain, ITEM_GARAGE, m_menuMainIcons, ICON_GARAGE);
    AppEngine::menuAppendItem(m_menuMain, ITEM_OPTIONS, m_menuMainIcons, ICON_OPTIONS);
    AppEngine::menuAppendItem(m_menuMain, ITEM_HELP, m_menuMainIcons, ICON_HELP);
    m_engine->initIconMenu(m_menuMain, m_menuMainIcons, framework::engineCanvasHeight() - m_iconMenuBottom);
    m_engine->initTitle(TEXT_NONE, TEXT_NONE);
}

// Shared frame of the main menu and the options. Entering lasts a single update, the active phase
// waits for a choice, and leaving runs the icon menu until it is closed before the next state is
// taken. With waitForFade set, the switch also waits until the fade has stopped and its colour is
// reached.
void SceneMenu::updateIconMenuState(int dt, bool waitForFade) {
    switch (m_statePhase) {
        case PHASE_ENTERING:
            stateActive();
            break;
        case PHASE_ACTIVE:
            if (m_engine->updateIconMenu(dt)) {
                playSoundSelect();
                // The choice may call stateTransitionOut or open a confirmation, so nothing after
                // this call may assume that the phase is still active.
                processMenuSelect();
            }
            break;
        case PHASE_LEAVING:
            // The icon menu still needs its updates while leaving; without them it could not
            // finish closing and the state would never change.
            if (m_engine->m_iconMenuState != AppEngine::ICON_MENU_CLOSED) {
                m_engine->updateIconMenu(dt);
            } else if (!waitForFade || (!m_engine->isFading() && AppEngine::fadeColourReached())) {
                stateTransitionIn();
            }
            break;
        default:
            break;
    }
    // The car behind the menu is updated in every phase, but only when the garage is loaded.
    if (m_garage.isLoaded()) updateCarSelect(dt);
}

void SceneMenu::updateMainMenu(int dt) {
    updateIconMenuState(dt, true);
}

void SceneMenu::renderMainMenu(midp::Graphics* g) {
    renderCarWindow(g);
    m_engine->renderIconMenu(g);
}

// ---- options

void SceneMenu::initStateOptions() {
    const bool markers = m_engine->areCarMarkersEnabled();
    const bool miles = m_engine->areUnitsMiles();
    // Unlike the main menu, this list has fixed contents and is filled only once, so the toggle
    // flags set by later choices survive between visits.
    if (m_menuOptions.length == 0) {
        m_menuOptions = AppEngine::menuMake(MENU_CAPACITY);
        m_menuOptionsIcons = midp::array<int>(MENU_CAPACITY);
        AppEngine::menuClear(m_menuOptions);
        AppEngine::menuAppendItem(m_menuOptions, ITEM_CAR_MARKERS, true, markers);
        AppEngine::menuAppendItem(m_menuOptions, ITEM_UNITS, true, miles);
        // The overload with two flags takes no icon array, so the sound icon is stored by hand on
        // the next line, and the icons of the two toggles further down.
        AppEngine::menuAppendItem(m_menuOptions, ITEM_SOUND, false, false);
        m_menuOptionsIcons[OPTION_SOUND] = ICON_SOUND;
        AppEngine::menuAppendItem(m_menuOptions, ITEM_TUTORIAL, m_menuOptionsIcons, ICON_TUTORIAL);
        AppEngine::menuAppendItem(m_menuOptions, ITEM_NEW_CAREER, m_menuOptionsIcons, ICON_NEW_CAREER);
        AppEngine::menuAppendItem(m_menuOptions, ITEM_ABOUT, m_menuOptionsIcons, ICON_ABOUT);
    }
    // The toggles keep their state in the model; the icons follow the settings each time.
    m_menuOptionsIcons[OPTION_CAR_MARKERS] = markers ? ICON_CAR_MARKERS_ON : ICON_CAR_MARKERS_OFF;
    // Both toggle icons have to be in the array before initIconMenu receives it.
    m_menuOptionsIcons[OPTION_UNITS] = miles ? ICON_MILES : ICON_KILOMETRES;
    m_engine->initIconMenu(m_menuOptions, m_menuOptionsIcons,
                           framework::engineCanvasHeight() - m_iconMenuBottom);
    m_engine->initTitle(TEXT_OPTIONS, TEXT_NONE);
}

void SceneMenu::updateOptions(int dt) {
    // Only the tutorial's launch leaves through a fade; the linked menus follow at once.
    updateIconMenuState(dt, m_nextState == STATE_START_RACE);
}

void SceneMenu::renderOptions(midp::Graphics* g) {
    renderCarWindow(g);
    m_engine->renderIconMenu(g);
}

// ---- sound options

void SceneMenu::initStateOptionsSound() {
    initVolumesState();
}

void SceneMenu::updateOptionsSound(int dt) {
    updateVolumes(dt);
    QuadEffectManager& quads = m_engine->m_quads;
    // The screen becomes active when its opening animation has stopped, and is left when its quad
    // group is no longer visible. The volume controls are updated before either test.
    if (m_statePhase == PHASE_ENTERING) {
        if (!quads.isAnimPlaying(ANIM_SOUND_OPTIONS)) stateActive();
    } else if (m_statePhase == PHASE_LEAVING) {
        if (!quads.getGroupVisible(GROUP_SOUND_OPTIONS)) stateTransitionIn();
    }
    if (m_garage.isLoaded()) updateCarSelect(dt);
}

void SceneMenu::renderOptionsSound(midp::Graphics* g) {
    renderCarWindow(g);
    renderVolumes(g);
}

// ---- the pages nothing enters

void SceneMenu::initMoreGames() {}

void SceneMenu::updateMoreGames(int) {}

void SceneMenu::updateAboutBrowser(int) {}

void SceneMenu::renderAboutBrowser(midp::Graphics*) {}

// ---- help and about pages

void SceneMenu::initStateHelp() {
    m_engine->initWindowMultiPageText(TEXT_HELP, TEXT_NONE, TEXT_HELP_PAGES);
    m_engine->initTitle(TEXT_HELP, TEXT_NONE);
}

void SceneMenu::initStateAbout() {
    m_engine->initWindowMultiPageText(TEXT_ABOUT, TEXT_NONE, TEXT_ABOUT_PAGES);
    m_engine->initTitle(TEXT_ABOUT, TEXT_OPTIONS);
}

void SceneMenu::updateHelpAbout(int dt) {
    QuadEffectManager& quads = m_engine->m_quads;
    quads.updateAnim(ANIM_RIPPLE, dt);
    m_engine->updateWindow(dt);
    if (m_statePhase == PHASE_ENTERING) {
        if (!isWindowOpening(*m_engine)) stateActive();
    } else if (m_statePhase == PHASE_LEAVING) {
        // Leaving needs both the window closed and the title gone. The ripple is hidden only then,
        // so it does not vanish while the page is still on its way out.
        if (m_engine->getWindowState() == AppEngine::WINDOW_CLOSED && !quads.getGroupVisible(GROUP_TITLE)) {
            quads.setGroupVisible(GROUP_RIPPLE, false);
            stateTransitionIn();
        }
    }
    if (m_garage.isLoaded()) updateCarSelect(dt);
}

void SceneMenu::renderHelpAbout(midp::Graphics* g) {
    renderCarWindow(g);
    m_engine->renderWindow(g);
    m_engine->m_quads.render(g);
    m_engine->renderTitle(g);
}

// ---- about menu

void SceneMenu::initStateAboutMenu() {
    QuadEffectManager& quads = m_engine->m_quads;
    // No page text is passed: the window serves as the background for the buttons, which are quads
    // of their own.
    m_engine->initWindowMultiPageText(TEXT_ABOUT, TEXT_NONE, TEXT_NONE);
    m_engine->initTitle(TEXT_ABOUT, TEXT_OPTIONS);
    // The group has to be loaded before its visibility, its meshes and its animation are touched.
    quads.loadQuads(GROUP_ABOUT_BUTTONS);
    quads.setGroupVisible(GROUP_ABOUT_BUTTONS, true);
    for (const AboutButton& button : ABOUT_BUTTONS) quads.setMeshVisible(button.pressed[1], false);
    quads.playAnim(ANIM_ABOUT_MENU, QuadEffectManager::QUAD_PLAY_RESTART);
}

void SceneMenu::updateAboutMenu(int dt) {
    QuadEffectManager& quads = m_engine->m_quads;
    quads.updateAnim(ANIM_ABOUT_MENU, dt);
    for (const AboutButton& button : ABOUT_BUTTONS) quads.updateAnim(button.anim, dt);
    m_engine->updateWindow(dt);
    for (int i = 0; i < 4; ++i) {
        // A pressed look stays until the button is released and its animation has ended. If button
        // 0 is released while animation 21 still plays, meshes 27 and 28 are left alone; the first
        // frame that finds it stopped hides both. The animations are advanced above, so an ending
        // is noticed in the same frame.
        if (!m_aboutButtonReleased[i] || quads.isAnimPlaying(ABOUT_BUTTONS[i].anim)) continue;
        quads.setMeshVisible(ABOUT_BUTTONS[i].pressed[0], false);
        quads.setMeshVisible(ABOUT_BUTTONS[i].pressed[1], false);
    }
    if (m_statePhase == PHASE_ENTERING) {
        if (!isWindowOpening(*m_engine)) stateActive();
    } else if (m_statePhase == PHASE_LEAVING) {
        if (m_engine->getWindowState() == AppEngine::WINDOW_CLOSED && !quads.getGroupVisible(GROUP_TITLE)) {
            quads.setGroupVisible(GROUP_ABOUT_BUTTONS, false);
            stateTransitionIn();
        }
    }
    if (m_garage.isLoaded()) updateCarSelect(dt);
}

void SceneMenu::renderAboutMenu(midp::Graphics* g) {
    renderCarWindow(g);
    m_engine->renderWindow(g);
    m_engine->m_quads.render(g);
    m_engine->renderTitle(g);
    // The labels are strings drawn separately from the quads, so they are held back while the menu
    // is entering or leaving.
    if (m_statePhase != PHASE_ACTIVE) return;
    for (const AboutLabel& label : ABOUT_LABELS) renderAboutMenuButtonLabel(g, label.mesh, label.text);
}

// Takes the normal font when the text fits the mesh, and an exact fit counts. On a mesh 100 wide,
// a text of 100 gets font 8 and one of 101 gets font 4. The narrow font is used without measuring
// again.
int SceneMenu::aboutMenuLabelFont(int mesh, int string) {
    return m_engine->m_quads.getMeshWidth(mesh) >= m_engine->getStringWidth(string, LABEL_FONT)
               ? LABEL_FONT
               : LABEL_FONT_NARROW;
}

void SceneMenu::renderAboutMenuButtonLabel(midp::Graphics* g, int mesh, int string) {
    const QuadEffectManager& quads = m_engine->m_quads;
    m_engine->drawString(g, string, aboutMenuLabelFont(mesh, string), quads.getMeshX(mesh),
                         quads.getMeshY(mesh), LABEL_ANCHOR);
}

// ---- soft keys

void SceneMenu::setupSoftkeys() {
    // A 0 means no command on that side. States that are not listed below therefore end up with
    // both keys empty, as does any state while a confirmation or the SMS window is showing.
    int left = 0;
    int right = 0;
    // The keys depend on the phase and on the garage's transition at the moment of the call, so
    // this method has to run again when either changes.
    const bool active = m_statePhase == PHASE_ACTIVE;
    if (waitingForConfirm() || m_smsShowing) {
        // the window's own buttons answer
    } else {
        switch (m_state) {
            case STATE_OPTIONS:
                // Back disappears as soon as the options start to leave, whereas the pages in the
                // next group keep it through all phases.
                if (m_statePhase != PHASE_LEAVING) left = COMMAND_BACK;
                break;
            case STATE_OPTIONS_SOUND:
            case STATE_HELP:
            case STATE_ABOUT:
            case STATE_ABOUT_MENU:
            case STATE_CAREER_GARAGE:
            case STATE_FREE_LOOK:
            case STATE_TUNER_SHOP:
            case STATE_TUNER_SHOP_SUBMENU:
            case STATE_NETWORK_CAR_SELECT:
                left = COMMAND_BACK;
                break;
            case STATE_GARAGE_BUY_CAR:
            case STATE_SELL_CAR:
            case STATE_CAR_SELECT:
                // Going back is offered only while the car stands parked, so it cannot interrupt a
                // car that is still moving in or out.
                if (m_garage.getTransState() == SceneMenuGarage::TRANS_PARKED) left = COMMAND_BACK;
                break;
            case STATE_PERFORMANCE_UPGRADE:
                left = COMMAND_BACK;
                // The same test guards the purchase in processMenuSelect, so the key and the
                // choice agree at the top level.
                if (selectedUpgradesLeft()) right = COMMAND_BUY;
                break;
            case STATE_BODY_KIT:
            case STATE_PAINT_JOB:
            case STATE_SPOILER:
            case STATE_SUS_HEIGHT:
            case STATE_VINYLS:
            case STATE_WHEELS:
                left = COMMAND_BACK;
                right = COMMAND_BUY;
                break;
            case STATE_SECTOR_SELECT:
                if (active) {
                    left = COMMAND_MAP_BACK;
                    right = COMMAND_LEADERBOARD;
                }
                break;
            case STATE_EVENT_SELECT:
                // The bonus sector is entered straight from the main menu, without the sector map,
                // so its event list carries the keys of the map itself. In the other sectors the
                // list has a plain back and next.
                if (active && m_engine->getCurrentRaceSectorIndex() == BONUS_SECTOR) {
                    left = COMMAND_MAP_BACK;
                    right = COMMAND_LEADERBOARD;
                } else if (active) {
                    left = COMMAND_BACK;
                    right = COMMAND_NEXT;
                }
                break;
            case STATE_NETWORK_LOBBY:
            case STATE_QUICK_RACE:
                left = COMMAND_BACK;
                right = COMMAND_NEXT;
                break;
            case STATE_GAME_COMPLETE:
                right = COMMAND_NEXT;
                break;
            default:
                break;
        }
    }
    m_engine->setSoftKeys(left, right);
}

// ---- language-dependent texts

void SceneMenu::initLanguageDependantValues() {
    // Builds the fixed front part of the car price. The slot is overwritten first, so running this
    // again after a change of language does not append to the old label.
    SDKStringIM& price = m_textSlots[TEXT_SLOT_CAR_PRICE];
    m_engine->copyString(price, "");
    m_engine->appendString(price, TEXT_PRICE_LABEL);
    m_engine->appendString(price, TEXT_SEPARATOR);
    m_engine->appendString(price, " ");
    // Remembers where the fixed part ends and the amount can begin. A label of 5 characters with a
    // separator of 1 and the space gives 7; a slot without string data gives 0.
    m_priceTextPrefixLength = price.m_stringData ? price.m_stringData->length() : 0;
}
