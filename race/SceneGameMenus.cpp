// The pause overlay menus over the race: entering each screen, the pause and options icon menus
// with their selection and toggles, the back key, the touches of every screen and their drawing.
// The per-frame work of the volume, help and confirmation screens is the core's
// (SceneGame::updateOverlayMenu); the icon menus' frame is updateRotateMenu here.
#include "engine/loop/AppEngine.h"
#include "framework/QuadEffectManager.h"
#include "framework/QuadEngine.h"
#include "media/MediaManager.h"
#include "race/SceneGame.h"
#include "runtime/device/EAGLView.h"

namespace {

// Pause menu items (each also the text id of its label) and their icons (quad textures).
constexpr int PAUSE_ITEM_RESTART = 7;
constexpr int PAUSE_ITEM_QUIT = 10;
constexpr int PAUSE_ITEM_OPTIONS = 24;
constexpr int PAUSE_ITEM_HELP = 27;
constexpr int MENU_ICON_RESTART = 215;
constexpr int MENU_ICON_QUIT = 216;
constexpr int MENU_ICON_OPTIONS = 213;
constexpr int MENU_ICON_HELP = 214;
// Options menu items: the volume sliders, then the two toggles at button positions 1 and 2,
// whose icon meshes show the setting.
constexpr int OPTIONS_ITEM_SOUND = 87;
constexpr int OPTIONS_ITEM_CAR_MARKERS = 89;
constexpr int OPTIONS_ITEM_MILES = 465;
// Positions in the model, fixed by the order in which initOptionsMenu appends the items; they also
// index m_optionsMenuIcons.
constexpr int OPTIONS_INDEX_CAR_MARKERS = 1;
constexpr int OPTIONS_INDEX_MILES = 2;
constexpr int MENU_ICON_SOUND = 221;
constexpr int MENU_ICON_CAR_MARKERS_ON = 218;
constexpr int MENU_ICON_CAR_MARKERS_OFF = 217;
constexpr int MENU_ICON_MILES = 219;
constexpr int MENU_ICON_KILOMETRES = 220;
constexpr int MESH_OPTIONS_CAR_MARKERS_ICON = 416;
constexpr int MESH_OPTIONS_MILES_ICON = 418;
// Title bar texts: the pause menu's bar without text, options, help and about (2: no text).
constexpr int MENU_TEXT_NONE = 2;
constexpr int MENU_TEXT_OPTIONS = 24;
constexpr int MENU_TEXT_HELP_TITLE = 27;
constexpr int MENU_TEXT_HELP = 422;
constexpr int MENU_TEXT_ABOUT_TITLE = 26;
constexpr int MENU_TEXT_ABOUT_SUBTITLE = 24;
constexpr int MENU_TEXT_ABOUT = 34;
constexpr int MENU_TEXT_CONFIRM_QUIT = 11;
constexpr int MENU_TEXT_CONFIRM_RESTART = 9;
// The help pages: the window frame doubles as the next-page arrow; a turn shows the touch
// ripple (group 60, animation 132) where the finger left. The Korean notice is group 72 with
// mesh 431.
constexpr int MESH_HELP_NEXT_PAGE = 426;
constexpr int QUAD_GROUP_HELP_NOTICE = 72;
constexpr int MESH_HELP_NOTICE = 431;
constexpr int MENU_LANGUAGE_KOREAN = 14;
constexpr int SOUND_VOLUMES_BACK = 5;  // on the interface group, at full volume

}  // namespace

// Places the icons at the same share of the canvas height: 320 gives 154 and 480 gives 231.
// Multiplying before dividing keeps the fraction from being lost.
int SceneGame::iconMenuY() {
    return framework::engineCanvasHeight() * 154 / 320;
}

// Does the entry work of the new screen. For the icon menus, updateRotateMenu has already run the
// old one's closing slide before it calls this. m_menuState is set first, so calls made below
// already see the new screen.
void SceneGame::menuStateTransition(int state) {
    m_menuState = state;
    switch (state) {
        case MENU_NONE:
            setWorkerIdle(false);
            // The screen is kept awake again only when the race is in its main state; otherwise
            // the setting from the pause stays.
            if (m_state == STATE_MAIN) {
                if (midp::EAGLView* view = midp::EAGLView::getStaticEAGLViewIfMade())
                    view->setKeepAwake(true);
            }
            // A confirmed quit closes the overlay on the way out: the race stays silent.
            if (m_state != STATE_EXIT) setGameSoundEnabled(true);
            setSoftKeys(0, 0);
            hudRedraw(m_lapsOrPosition);
            break;
        case MENU_PAUSE:
            // The worker rests while the pause menu is up. Coming back from the options runs this
            // again, which puts the worker back to idle after processMenuBack woke it.
            setWorkerIdle(true);
            if (midp::EAGLView* view = midp::EAGLView::getStaticEAGLViewIfMade()) view->setKeepAwake(false);
            setGameSoundEnabled(false);
            setSoftKeys(AppEngine::COMMAND_BACK, 0);
            initMainMenu();
            break;
        case MENU_HELP:
            setSoftKeys(AppEngine::COMMAND_BACK, 0);
            m_engine->initWindowMultiPageText(MENU_TEXT_HELP_TITLE, MENU_TEXT_NONE, MENU_TEXT_HELP);
            m_engine->initTitle(MENU_TEXT_HELP_TITLE, MENU_TEXT_NONE);
            break;
        case MENU_ABOUT:
            setSoftKeys(AppEngine::COMMAND_BACK, 0);
            m_engine->initWindowMultiPageText(MENU_TEXT_ABOUT_TITLE, MENU_TEXT_ABOUT_SUBTITLE,
                                              MENU_TEXT_ABOUT);
            m_engine->initTitle(MENU_TEXT_ABOUT_TITLE, MENU_TEXT_ABOUT_SUBTITLE);
            break;
        case MENU_OPTIONS:
            // No soft keys are set here: coming from the pause menu, the back command is still in
            // place.
            initOptionsMenu();
            break;
        case MENU_VOLUMES:
            initVolumesState();
            break;
        case MENU_CONFIRM_QUIT:
            m_engine->initWindowConfirm(MENU_TEXT_CONFIRM_QUIT, m_confirmWindowY, m_confirmWindowH);
            // Back is taken away, so the question is answered in the window itself, through
            // windowPointerReleased.
            setSoftKeys(0, 0);
            break;
        case MENU_CONFIRM_RESTART:
            m_engine->initWindowConfirm(MENU_TEXT_CONFIRM_RESTART, m_confirmWindowY, m_confirmWindowH);
            setSoftKeys(0, 0);
            break;
        default:
            break;
    }
    // A finger that was down when the screen changed drives nothing and presses nothing on it.
    pointerStateTransition(0);
    m_engine->clearPointerEvents();
}

void SceneGame::initMainMenu() {
    // Built at the first pause and reused after that, since its items do not change. Model and
    // icon array have room for the four items appended.
    if (m_pauseMenuModel.length == 0) {
        m_pauseMenuModel = AppEngine::menuMake(4);
        m_pauseMenuIcons = midp::array<int>(4);
        AppEngine::menuClear(m_pauseMenuModel);
        AppEngine::menuAppendItem(m_pauseMenuModel, PAUSE_ITEM_RESTART, m_pauseMenuIcons, MENU_ICON_RESTART);
        AppEngine::menuAppendItem(m_pauseMenuModel, PAUSE_ITEM_QUIT, m_pauseMenuIcons, MENU_ICON_QUIT);
        AppEngine::menuAppendItem(m_pauseMenuModel, PAUSE_ITEM_OPTIONS, m_pauseMenuIcons, MENU_ICON_OPTIONS);
        AppEngine::menuAppendItem(m_pauseMenuModel, PAUSE_ITEM_HELP, m_pauseMenuIcons, MENU_ICON_HELP);
    }
    m_engine->initTitle(MENU_TEXT_NONE, MENU_TEXT_NONE);
    m_engine->initIconMenu(m_pauseMenuModel, m_pauseMenuIcons, m_iconMenuY);
}

void SceneGame::initOptionsMenu() {
    const bool markers = m_engine->areCarMarkersEnabled();
    const bool miles = m_engine->areUnitsMiles();
    // The three items are appended once, in the order the index constants rely on; the sound item
    // is no toggle.
    if (m_optionsMenuModel.length == 0) {
        m_optionsMenuModel = AppEngine::menuMake(3);
        m_optionsMenuIcons = midp::array<int>(3);
        AppEngine::menuClear(m_optionsMenuModel);
        AppEngine::menuAppendItem(m_optionsMenuModel, OPTIONS_ITEM_SOUND, false, false);
        AppEngine::menuAppendItem(m_optionsMenuModel, OPTIONS_ITEM_CAR_MARKERS, true, markers);
        AppEngine::menuAppendItem(m_optionsMenuModel, OPTIONS_ITEM_MILES, true, miles);
    }
    // The settings may have changed since the menu was built: the toggles and icons follow them.
    AppEngine::menuSetItemToggled(m_optionsMenuModel, OPTIONS_INDEX_CAR_MARKERS, markers);
    AppEngine::menuSetItemToggled(m_optionsMenuModel, OPTIONS_INDEX_MILES, miles);
    m_optionsMenuIcons[0] = MENU_ICON_SOUND;
    m_optionsMenuIcons[OPTIONS_INDEX_CAR_MARKERS] =
        markers ? MENU_ICON_CAR_MARKERS_ON : MENU_ICON_CAR_MARKERS_OFF;
    m_optionsMenuIcons[OPTIONS_INDEX_MILES] = miles ? MENU_ICON_MILES : MENU_ICON_KILOMETRES;
    m_engine->initTitle(MENU_TEXT_OPTIONS, MENU_TEXT_NONE);
    m_engine->initIconMenu(m_optionsMenuModel, m_optionsMenuIcons, m_iconMenuY);
}

// While the menu slides out, only the slide goes on, and once it has closed the screen changes to
// the state stored in m_menuStateAfterVolumes. Otherwise a true result of updateIconMenu means an
// item was chosen. A choice that leaves the menu thus takes effect later, when the slide has
// ended.
void SceneGame::updateRotateMenu(midp::array<short>& model, int dt) {
    if (m_engine->m_iconMenuState == AppEngine::ICON_MENU_SLIDING_OUT) {
        m_engine->updateIconMenu(dt);
        // Read again after updateIconMenu, which can have closed the menu in this very call.
        if (m_engine->m_iconMenuState == AppEngine::ICON_MENU_CLOSED)
            menuStateTransition(m_menuStateAfterVolumes);
    } else if (m_engine->updateIconMenu(dt)) {
        playSoundSelect();
        processMenuSelect(model);
    }
}

// Serves both icon menus: their item ids differ, so one switch is enough, and the model passed in
// tells whose toggle is changed.
void SceneGame::processMenuSelect(midp::array<short>& model) {
    const int selection = AppEngine::menuGetSelection(model);
    const int item = AppEngine::menuGetSelectedItem(model);
    // Stores where to go and starts the slide-out, without changing m_menuState; updateRotateMenu
    // makes the change when the menu has closed. withBar tells whether the title bar goes too.
    const auto leaveFor = [&](int target, bool withBar) {
        m_menuStateAfterVolumes = target;
        m_engine->clearIconMenu(withBar);
    };
    QuadEffectManager& q = quads();
    switch (item) {
        case PAUSE_ITEM_RESTART:
            leaveFor(MENU_CONFIRM_RESTART, true);
            break;
        case PAUSE_ITEM_QUIT:
            leaveFor(MENU_CONFIRM_QUIT, true);
            break;
        case PAUSE_ITEM_OPTIONS:
            // The options menu opens on the same bar.
            leaveFor(MENU_OPTIONS, false);
            break;
        case PAUSE_ITEM_HELP:
            leaveFor(MENU_HELP, true);
            break;
        case OPTIONS_ITEM_SOUND:
            leaveFor(MENU_VOLUMES, true);
            break;
        case OPTIONS_ITEM_CAR_MARKERS: {
            // The new value is the opposite of the stored one: an item toggled on gives false
            // here. The menu stays open, since leaveFor is not called.
            const bool on = AppEngine::menuItemIsToggled(model, selection) == 0;
            AppEngine::menuSetItemToggled(model, selection, on);
            m_engine->setCarMarkersEnabled(on);
            // The open menu's icon is changed on its mesh directly; m_optionsMenuIcons is left
            // alone and follows when initOptionsMenu next runs.
            q.setMeshTexture(MESH_OPTIONS_CAR_MARKERS_ICON,
                             on ? MENU_ICON_CAR_MARKERS_ON : MENU_ICON_CAR_MARKERS_OFF);
            break;
        }
        case OPTIONS_ITEM_MILES: {
            const bool miles = AppEngine::menuItemIsToggled(model, selection) == 0;
            AppEngine::menuSetItemToggled(model, selection, miles);
            m_engine->setUnitsMiles(miles);
            q.setMeshTexture(MESH_OPTIONS_MILES_ICON, miles ? MENU_ICON_MILES : MENU_ICON_KILOMETRES);
            break;
        }
        default:
            break;
    }
    // Reached for every item, so leaving for another screen asks for a save just as a changed
    // toggle does.
    requestSaveSettings();
}

// Starts leaving the current screen; the change itself comes later. The pause menu closes the
// overlay, options go back to pause and volumes to options, with the target waiting in
// m_menuStateAfterVolumes until the closing has run.
void SceneGame::processMenuBack() {
    switch (m_menuState) {
        case MENU_PAUSE:
            m_menuStateAfterVolumes = MENU_NONE;
            m_engine->clearIconMenu(true);
            break;
        case MENU_OPTIONS:
            m_menuStateAfterVolumes = MENU_PAUSE;
            // false leaves the title bar, which the pause menu uses too.
            m_engine->clearIconMenu(false);
            break;
        case MENU_VOLUMES:
            m_menuStateAfterVolumes = MENU_OPTIONS;
            clearVolumesState();
            break;
        case MENU_HELP:
        case MENU_ABOUT:
        case MENU_CONFIRM_QUIT:
        case MENU_CONFIRM_RESTART:
            // The core returns to the pause menu once the window and its title have gone.
            m_engine->clearWindow(false);
            m_engine->clearTitle();
            break;
        default:
            break;
    }
    // Lets the worker run while the screen closes; entering the pause menu idles it again.
    setWorkerIdle(false);
}

// The window screens ignore presses and drags; they act on the release.
void SceneGame::processPointerPressedMenu(int x, int y, int id) {
    if (m_menuState == MENU_PAUSE || m_menuState == MENU_OPTIONS) {
        m_engine->iconMenuPressed(x, y, id);
    } else if (m_menuState == MENU_VOLUMES) {
        processPointerVolumes(AppEngine::POINTER_PRESSED, x, y, id);
    }
}

void SceneGame::processPointerDraggedMenu(int x, int y, int id) {
    if (m_menuState == MENU_PAUSE || m_menuState == MENU_OPTIONS) {
        m_engine->iconMenuDragged(x, y, id);
    } else if (m_menuState == MENU_VOLUMES) {
        processPointerVolumes(AppEngine::POINTER_DRAGGED, x, y, id);
    }
}

void SceneGame::processPointerReleasedMenu(int x, int y, int id) {
    // The soft key under the finger is looked up before the screen is considered; on the
    // confirmation screens the result goes unused, since they are entered with no soft keys.
    const int command = m_engine->getSoftKeyCommandIDAt(x, y);
    const bool back = (command & AppEngine::COMMAND_BACK) != 0;
    switch (m_menuState) {
        case MENU_PAUSE:
            processPointerRotateMenu(m_pauseMenuModel, x, y, id, command);
            break;
        case MENU_OPTIONS:
            processPointerRotateMenu(m_optionsMenuModel, x, y, id, command);
            break;
        case MENU_VOLUMES:
            if (back) {
                if (MediaManager* m = media())
                    m->playMedia(AppEngine::MEDIA_GROUP_UI, SOUND_VOLUMES_BACK, 100);
                processMenuBack();
            } else {
                processPointerVolumes(AppEngine::POINTER_RELEASED, x, y, id);
            }
            break;
        case MENU_CONFIRM_QUIT:
        case MENU_CONFIRM_RESTART:
            m_engine->windowPointerReleased(x, y);
            break;
        case MENU_HELP:
        case MENU_ABOUT: {
            QuadEffectManager& q = quads();
            if (back) {
                // The notice's group and mesh are hidden here, before the window closes, as
                // processMenuBack does not touch them.
                if (m_engine->getOSLanguage() == MENU_LANGUAGE_KOREAN) {
                    q.setGroupVisible(QUAD_GROUP_HELP_NOTICE, false);
                    q.setMeshVisible(MESH_HELP_NOTICE, false);
                }
                processMenuBack();
            } else if (q.isPointWithinMesh(MESH_HELP_NEXT_PAGE, x, y)) {
                q.setGroupVisible(QUAD_GROUP_HELP_FRAME, true);
                // The quad layer takes 16.16 positions: a release at x = 100 is passed as 6553600.
                // The centre anchors put the middle of the ripple on the finger's point.
                q.setGroupPosition(QUAD_GROUP_HELP_FRAME, x << 16, y << 16,
                                   QuadEffectManager::ANCHOR_HCENTER | QuadEffectManager::ANCHOR_VCENTER);
                q.playAnim(QUAD_ANIM_HELP, QuadEffectManager::QUAD_PLAY_RESTART);
                m_engine->nextPage();
            }
            break;
        }
        default:
            break;
    }
}

// A release counts only if the menu was resting, for the back key, or had taken the press; in
// other states, such as a slide, it is dropped.
void SceneGame::processPointerRotateMenu(midp::array<short>&, int x, int y, int id, int softKeyCommand) {
    const int iconState = m_engine->m_iconMenuState;
    // The comparison relies on the order of the state constants: those in which back is taken lie
    // below ICON_MENU_SLIDING_IN.
    if (iconState < AppEngine::ICON_MENU_SLIDING_IN) {
        // Only a resting menu goes back: one still sliding in or out ignores the key.
        if ((softKeyCommand & AppEngine::COMMAND_BACK) != 0) processMenuBack();
    } else if (iconState == AppEngine::ICON_MENU_PRESSED || iconState == AppEngine::ICON_MENU_DRAGGED_OFF) {
        m_engine->iconMenuReleased(x, y, id);
    }
}

// Draws nothing when no overlay is open.
void SceneGame::renderMenu(midp::Graphics* g) {
    switch (m_menuState) {
        case MENU_PAUSE:
        case MENU_OPTIONS:
            m_engine->renderIconMenu(g);
            break;
        case MENU_HELP:
        case MENU_ABOUT:
            // The title is drawn last, over the window and the quad layer with its ripple.
            m_engine->renderWindow(g);
            quads().render(g);
            m_engine->renderTitle(g);
            break;
        case MENU_VOLUMES:
            renderVolumes(g);
            break;
        case MENU_CONFIRM_QUIT:
        case MENU_CONFIRM_RESTART:
            m_engine->renderWindow(g);
            break;
        default:
            break;
    }
}
