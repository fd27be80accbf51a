// The front end's touches: what a press, a drag and a release do in each state. The engine's
// widgets (icon menu, car carousel, soft keys, message window) hit-test and animate themselves;
// this file says when they are called and what the scene does with their answers. The choice of
// an item is in SceneMenuSelect.cpp, the back action in SceneMenuBack.cpp.
#include <cstdlib>

#include "engine/loop/AppEngine.h"
#include "framework/QuadEffectManager.h"
#include "framework/QuadEngine.h"
#include "frontend/MenuIds.h"
#include "frontend/SceneMenu.h"
#include "media/MediaManager.h"
#include "runtime/lang/Integer.h"

namespace {

// The car window between the title and the soft keys: free look and the tuner pages take taps there.
constexpr int CAR_WINDOW_TOP = 90;
// Both limits are exclusive. On a canvas 320 high the window takes y from 91 to 269, as 320 - 50 =
// 270 is already outside.
constexpr int CAR_WINDOW_BOTTOM_MARGIN = 50;
// The lower part of the car screens (below height x 75 / 320) taps the carousel's select button.
constexpr int CAROUSEL_TAP_TOP_320 = 75;
// tapCarouselSelect reads this mesh's position and uses it as the touch point, so it must be the
// button that carMenuPressed tests for.
constexpr int CAROUSEL_SELECT_MESH = 154;
// A horizontal swipe: slope below 0.5 (16.16), at least 20 pixels across, any vertical distance.
constexpr int SWIPE_MAX_SLOPE = 0x8000;
// Given to swipeDrag together with the slope limit. As 0x8000 / 0x10000 is 0.5, a drag 40 pixels
// across counts as a swipe while it is less than 20 pixels off the horizontal.
constexpr int SWIPE_MIN_DISTANCE = 20;

// The about menu's four buttons: hit mesh, two pressed meshes and press animation.
constexpr int ABOUT_BUTTON_COUNT = 4;
// The three tables share one index. Button 0 opens the about page, while 1 to 3 are passed to
// openLegalLink as they are, so reordering the buttons changes which link opens.
constexpr int ABOUT_HIT_MESHES[ABOUT_BUTTON_COUNT] = {25, 30, 35, 40};
// Both meshes are shown on a press. The visibility of the second also tells the release code that
// the button is down.
constexpr int ABOUT_PRESSED_MESHES[ABOUT_BUTTON_COUNT][2] = {{27, 28}, {32, 33}, {37, 38}, {42, 43}};
// Played forwards on the press and backwards on the release.
constexpr int ABOUT_PRESS_ANIMS[ABOUT_BUTTON_COUNT] = {21, 22, 23, 24};

// The help and about pages: the window frame turns the page; the touch ripple shows where.
constexpr int ANCHOR_CENTRE = QuadEffectManager::ANCHOR_HCENTER | QuadEffectManager::ANCHOR_VCENTER;

// The ride-height page takes a drag that starts between these two meshes.
constexpr int SUS_BAND_TOP_MESH = 383;
// The limits are the lower edge of the first mesh and the upper edge of this one, both exclusive.
constexpr int SUS_BAND_BOTTOM_MESH = 387;

// The event select: a tap within this many pixels of a marker (both axes, strictly) hits it.
constexpr int EVENT_MARKER_REACH = 25;
constexpr int SOUND_EVENT_CHANGED = 4;

// A tap on the lower part of a car screen presses and releases the carousel's select button.
bool tapCarouselSelect(AppEngine& engine, int y, int id) {
    // Multiplied before dividing, since 75 / 320 alone is 0 in integers. On a canvas 480 high the
    // limit is 36000 / 320 = 112, so y = 112 is refused and 113 counts. A carousel that isn't idle
    // refuses the tap too.
    if (y <= framework::engineCanvasHeight() * CAROUSEL_TAP_TOP_320 / 320 ||
        engine.m_carMenuState != AppEngine::CAR_MENU_IDLE)
        return false;
    // The button's own position replaces the finger's, so a tap anywhere in the lower part counts
    // as one on the button.
    const int bx = engine.m_quads.getMeshX(CAROUSEL_SELECT_MESH);
    const int by = engine.m_quads.getMeshY(CAROUSEL_SELECT_MESH);
    engine.carMenuPressed(bx, by, id);
    // The release repeats the point and id of the press, which makes the pair one complete tap.
    // The caller gets true and decides on sound and selection.
    engine.carMenuReleased(bx, by, id);
    return true;
}

}  // namespace

// ---- presses and drags

void SceneMenu::pointerPressed(int x, int y, int id, int extra) {
    // Presses and drags are dropped while a question is open; it is answered by the release, in
    // processPointer.
    if (waitingForConfirm()) return;
    AppEngine& engine = *m_engine;
    QuadEffectManager& quads = engine.m_quads;

    // A second finger on the car window opens free look. The touch remembered is forgotten on
    // its release; should a release be lost, a new press of the same id only takes its place.
    if (engine.m_carMenuState == AppEngine::CAR_MENU_IDLE &&
        (engine.m_iconMenuState == AppEngine::ICON_MENU_CLOSED ||
         engine.m_iconMenuState == AppEngine::ICON_MENU_IDLE) &&
        isInFreeLookMenu() && y > CAR_WINDOW_TOP &&
        y < framework::engineCanvasHeight() - CAR_WINDOW_BOTTOM_MARGIN) {
        // -1 means that no finger is remembered. Finger 0 comes down and is stored; if finger 1
        // follows while 0 is still held, the ids differ and free look opens.
        if (m_freeLookTouchId == -1 || m_freeLookTouchId == id) {
            m_freeLookTouchId = id;
        } else {
            stateTransitionOut(STATE_FREE_LOOK);
            // The second press stops here, so it does not also reach the carousel or the icon menu
            // under it.
            return;
        }
    }

    switch (m_state) {
        case STATE_BUY_CAR:
        case STATE_GARAGE_BUY_CAR:
        case STATE_SELL_CAR:
        case STATE_CAR_SELECT:
            if (m_statePhase != PHASE_ACTIVE) break;
            // A swipe needs at least two cars to move between. The array's length is checked
            // first, so menuGetLength only sees a menu that has more than its header.
            if (m_carouselMenu.length > AppEngine::MENU_HEADER &&
                AppEngine::menuGetLength(m_carouselMenu) > 1)
                engine.swipePress(x, y, id);
            // Cleared by each press in the active phase and set by pointerDragged when a swipe
            // turns the carousel. The release reads it to tell a swipe from a tap.
            m_swipeMovedCarousel = false;
            break;
        case STATE_MAIN_MENU:
        case STATE_OPTIONS:
        case STATE_CAREER_GARAGE:
        case STATE_TUNER_SHOP:
        case STATE_TUNER_SHOP_SUBMENU:
            if (m_statePhase == PHASE_ACTIVE) engine.iconMenuPressed(x, y, id);
            break;
        case STATE_OPTIONS_SOUND:
            // The first argument is the kind of touch: 0 for a press, 1 for a drag and 2 for a
            // release, as in m_quickRace.processPointer.
            processPointerOptionsSound(0, x, y, id);
            break;
        case STATE_ABOUT_MENU:
            // Only the first finger works these buttons, both here and on the release.
            if (id > 0) break;
            for (int b = 0; b < ABOUT_BUTTON_COUNT; ++b) {
                if (!quads.isPointWithinMesh(ABOUT_HIT_MESHES[b], x, y)) continue;
                m_aboutButtonReleased[b] = false;
                for (int mesh : ABOUT_PRESSED_MESHES[b]) quads.setMeshVisible(mesh, true);
                quads.playAnim(ABOUT_PRESS_ANIMS[b], QuadEffectManager::QUAD_PLAY_RESTART);
                // Leaves the button loop, so a press takes at most one button, the first in table
                // order.
                break;
            }
            break;
        case STATE_FREE_LOOK:
            if (id == 0) {
                m_freeLookTouch1Down = true;
                // The extra value of a press is used only here, for the first finger.
                m_freeLookTaps = extra;
                // The reference point and the current point start out equal, so the distance
                // between them is 0 until a drag moves the current one.
                m_freeLookRefX = m_freeLookTouch1X = x;
                m_freeLookRefY = m_freeLookTouch1Y = y;
            } else if (id == 1) {
                m_freeLookTouch2Down = true;
                m_freeLookTouch2X = x;
                m_freeLookTouch2Y = y;
            }
            break;
        case STATE_PAINT_JOB:
            // A slider that is held keeps the drag until a release sets m_paintSlider back to -1;
            // a second finger cannot switch to another.
            if (m_paintSlider != -1) break;
            for (int s = 0; s < 3; ++s) {
                if (quads.isPointWithinMesh(PAINT_JOB_SLIDER_IDS[s], x, y)) m_paintSlider = s;
            }
            break;
        case STATE_SUS_HEIGHT:
            // -1 marks that no drag is running, so a second finger does not restart one. The value
            // at the start is kept beside the y of the start, as the drag works from both.
            if (m_susDragStartY == -1 && y > quads.getMeshBottom(SUS_BAND_TOP_MESH) &&
                y < quads.getMeshTop(SUS_BAND_BOTTOM_MESH)) {
                m_susDragStartY = y;
                m_susDragStartValue = m_tunerValue;
            }
            break;
        case STATE_QUICK_RACE:
            m_quickRace.processPointer(0, x, y, id, 1);
            break;
        default:
            break;
    }
}

void SceneMenu::pointerDragged(int x, int y, int id) {
    if (waitingForConfirm()) return;
    AppEngine& engine = *m_engine;
    switch (m_state) {
        case STATE_BUY_CAR:
        case STATE_GARAGE_BUY_CAR:
        case STATE_SELL_CAR:
        case STATE_CAR_SELECT: {
            if (m_statePhase != PHASE_ACTIVE) break;
            // A range test on the state's value: it relies on the moving states standing together
            // in the enumeration, from CAR_MENU_SLIDING_IN to CAR_MENU_DRAGGING.
            const bool carouselMoving = engine.m_carMenuState >= AppEngine::CAR_MENU_SLIDING_IN &&
                                        engine.m_carMenuState <= AppEngine::CAR_MENU_DRAGGING;
            // A carousel already in motion, or a touch not being checked as a swipe, gets the
            // plain drag. Only otherwise is the movement measured as a swipe.
            if (!engine.isCheckingSwipe() || carouselMoving) {
                engine.carMenuDragged(x, y, id);
                break;
            }
            const int swipe =
                engine.swipeDrag(x, y, id, SWIPE_MAX_SLOPE, SWIPE_MIN_DISTANCE, midp::Integer::MAX_VALUE);
            // A finger going left brings in the car from the right, hence processMenuRight
            // together with carMenuSlideLeft. The other direction mirrors this.
            if (swipe == AppEngine::SWIPE_LEFT) {
                m_swipeMovedCarousel = true;
                processMenuRight();
                engine.swipeReset();
                engine.carMenuSlideLeft();
            } else if (swipe == AppEngine::SWIPE_RIGHT) {
                m_swipeMovedCarousel = true;
                processMenuLeft();
                engine.swipeReset();
                engine.carMenuSlideRight();
            }
            break;
        }
        case STATE_MAIN_MENU:
        case STATE_OPTIONS:
        case STATE_CAREER_GARAGE:
        case STATE_TUNER_SHOP:
        case STATE_TUNER_SHOP_SUBMENU:
            engine.iconMenuDragged(x, y, id);
            break;
        case STATE_OPTIONS_SOUND:
            processPointerOptionsSound(1, x, y, id);
            break;
        case STATE_FREE_LOOK:
            // Only the current point moves. The reference point stays as the press left it, so the
            // distance dragged can be taken from the two.
            if (id == 0) {
                m_freeLookTouch1X = x;
                m_freeLookTouch1Y = y;
            } else if (id == 1) {
                m_freeLookTouch2X = x;
                m_freeLookTouch2Y = y;
            }
            break;
        case STATE_PAINT_JOB:
            processPointerDragPaintJob(x, y);
            break;
        case STATE_SUS_HEIGHT:
            processPointerDragSusHeight(x, y);
            break;
        case STATE_QUICK_RACE:
            m_quickRace.processPointer(1, x, y, id, 1);
            break;
        default:
            break;
    }
}

// ---- releases

void SceneMenu::pointerReleased(int x, int y, int id) {
    // Done before processPointer, which returns early in several cases; the finger must be
    // forgotten in those too, or the next press with another id would open free look.
    if (id == m_freeLookTouchId) m_freeLookTouchId = -1;
    processPointer(2, x, y, id, 0);
    // Reached even when processPointer has dropped the release, so the engine's swipe check hears
    // of every lifted finger.
    m_engine->swipeRelease(x, y, id);
}

// Goes through the possible takers in a fixed order: the message window, then a running
// transition, which swallows the release, then an open question, and last the state's own page.
void SceneMenu::processPointer(int kind, int x, int y, int id, int) {
    // Only releases are handled here; presses and drags have their own operations.
    if (kind != 2) return;
    AppEngine& engine = *m_engine;
    QuadEffectManager& quads = engine.m_quads;

    // The story-message window takes the next-page soft key, one page per press until the
    // window takes the request.
    if (isSmsShowing() && !m_smsPageRequested) {
        if (engine.getSoftKeyCommandIDAt(x, y) & COMMAND_NEXT) {
            // updateSMS clears this once the soft-key animation has stopped; until then no further
            // page is asked for.
            m_smsPageRequested = true;
            engine.nextPage();
        }
        // The release ends here even if it missed the key, so the page behind the message does not
        // react.
        return;
    }
    // A state being entered or left takes no release, so a fast second tap cannot act on it.
    if (inStateTransition()) return;
    // Comes after the transition check, so a question is not answered while a state is being
    // entered or left.
    if (waitingForConfirm()) {
        processPointerReleaseConfirm(x, y, id);
        return;
    }

    switch (m_state) {
        case STATE_SELL_CAR:
        case STATE_GARAGE_BUY_CAR:
            // The code below runs after this as well, but it asks for the active phase again, so a
            // back action that has started to leave the state does not also press the select
            // button.
            if (engine.getSoftKeyCommandIDAt(x, y) & COMMAND_BACK) processMenuBack();
            [[fallthrough]];
        case STATE_BUY_CAR:
            // A release that ends a swipe must not count as a tap, or turning the carousel would
            // also choose a car.
            if (m_statePhase == PHASE_ACTIVE && !m_swipeMovedCarousel) {
                engine.swipeRelease(x, y, id);
                if (tapCarouselSelect(engine, y, id)) playSoundSelect();
            }
            break;
        case STATE_CAR_SELECT:
        case STATE_NETWORK_CAR_SELECT:
            if (engine.getSoftKeyCommandIDAt(x, y) & COMMAND_BACK) processMenuBack();
            if (m_statePhase == PHASE_ACTIVE && !m_swipeMovedCarousel) {
                engine.swipeRelease(x, y, id);
                processPointerRotateMenu(m_ownedCarMenu, x, y, id);
                // Unlike the purchase and sale pages above, this one calls processMenuSelect
                // itself as soon as the tap is accepted.
                if (tapCarouselSelect(engine, y, id)) {
                    playSoundSelect();
                    processMenuSelect();
                }
            }
            break;
        case STATE_MAIN_MENU:
        case STATE_OPTIONS:
        case STATE_CAREER_GARAGE:
        case STATE_TUNER_SHOP:
        case STATE_TUNER_SHOP_SUBMENU:
            // A touch that began on the icon menu is finished by it, even if the finger was lifted
            // over the back key. The soft key counts only for other touches.
            if (engine.m_iconMenuState == AppEngine::ICON_MENU_PRESSED ||
                engine.m_iconMenuState == AppEngine::ICON_MENU_DRAGGED_OFF) {
                engine.iconMenuReleased(x, y, id);
            } else if (engine.getSoftKeyCommandIDAt(x, y) & COMMAND_BACK) {
                processMenuBack();
            }
            break;
        case STATE_OPTIONS_SOUND:
            processPointerOptionsSound(2, x, y, id);
            break;
        case STATE_HELP:
        case STATE_ABOUT:
            if (engine.getSoftKeyCommandIDAt(x, y) & COMMAND_BACK) {
                // For this language the notice group and its mesh are hidden before the page is
                // left.
                if (engine.getOSLanguage() == AppEngine::LANGUAGE_KOREAN) {
                    quads.setGroupVisible(AppEngine::WINDOW_GROUP_NOTICE, false);
                    quads.setMeshVisible(AppEngine::WINDOW_MESH_NOTICE, false);
                }
                processMenuBack();
            } else if (quads.isPointWithinMesh(MESH_WINDOW_FRAME, x, y)) {
                playSoundNavigate();
                engine.nextPage();
                quads.setGroupVisible(GROUP_RIPPLE, true);
                // Quad positions are in 16.16, so the pixel is shifted: x = 100 becomes 6553600.
                // The group is centred on the touch.
                quads.setGroupPosition(GROUP_RIPPLE, x << 16, y << 16, ANCHOR_CENTRE);
                quads.playAnim(ANIM_RIPPLE, QuadEffectManager::QUAD_PLAY_RESTART);
            }
            break;
        case STATE_ABOUT_MENU: {
            if (id > 0) break;
            const int cmd = engine.getSoftKeyCommandIDAt(x, y);
            // Every pressed button animates back, wherever the finger was lifted.
            for (int b = 0; b < ABOUT_BUTTON_COUNT; ++b) {
                // The second pressed mesh stands for the button's state, so buttons that were not
                // pressed play nothing.
                if (!quads.getMeshVisible(ABOUT_PRESSED_MESHES[b][1])) continue;
                quads.playAnimReverse(ABOUT_PRESS_ANIMS[b], QuadEffectManager::QUAD_PLAY_RESTART);
                m_aboutButtonReleased[b] = true;
            }
            if (cmd & COMMAND_BACK) {
                processMenuBack();
            } else if (quads.isPointWithinMesh(ABOUT_HIT_MESHES[0], x, y)) {
                playSoundNavigate();
                stateTransitionOut(STATE_ABOUT);
            } else {
                // Starts at 1 because button 0 was tested above and leads to a state, not a link.
                for (int b = 1; b < ABOUT_BUTTON_COUNT; ++b) {
                    if (quads.isPointWithinMesh(ABOUT_HIT_MESHES[b], x, y)) {
                        openLegalLink(b);
                        break;
                    }
                }
            }
            break;
        }
        case STATE_FREE_LOOK:
            if (engine.getSoftKeyCommandIDAt(x, y) & COMMAND_BACK) {
                processMenuBack();
            } else if (id == 0) {
                // Lifting a finger clears its flag but keeps its last position. The other finger's
                // fields are left alone, so it can go on dragging.
                m_freeLookTouch1Down = false;
                m_freeLookTouch1X = x;
                m_freeLookTouch1Y = y;
            } else if (id == 1) {
                m_freeLookTouch2Down = false;
                m_freeLookTouch2X = x;
                m_freeLookTouch2Y = y;
            }
            break;
        case STATE_PAINT_JOB:
            // The release that ends a slider drag does nothing else, even over a soft key. Only
            // without a held slider does it go on to the buy and back keys below.
            if (m_paintSlider != -1) {
                m_paintSlider = -1;
                break;
            }
            [[fallthrough]];
        case STATE_PERFORMANCE_UPGRADE:
        case STATE_BODY_KIT: {
            const int cmd = engine.getSoftKeyCommandIDAt(x, y);
            if (cmd & COMMAND_BUY) processMenuSelect();
            if (cmd & COMMAND_BACK) processMenuBack();
            break;
        }
        case STATE_SUS_HEIGHT: {
            // As with the paint sliders, the release that ends a drag is used up by it, and buying
            // takes a separate tap.
            if (m_susDragStartY != -1) {
                m_susDragStartY = -1;
                break;
            }
            const int cmd = engine.getSoftKeyCommandIDAt(x, y);
            if (cmd & COMMAND_BUY) processMenuSelect();
            if (cmd & COMMAND_BACK) processMenuBack();
            break;
        }
        case STATE_SPOILER:
        case STATE_VINYLS:
        case STATE_WHEELS: {
            const int cmd = engine.getSoftKeyCommandIDAt(x, y);
            if (cmd & COMMAND_BUY) {
                processMenuSelect();
            } else if (cmd & COMMAND_BACK) {
                processMenuBack();
            } else if (y > CAR_WINDOW_TOP && y < framework::engineCanvasHeight() - CAR_WINDOW_BOTTOM_MARGIN) {
                // A tap on the car itself moves to another option; on a canvas 480 high that is y
                // from 91 to 429. The soft keys are tested first.
                showNextTunerOption(x, y);
            }
            break;
        }
        case STATE_SECTOR_SELECT: {
            const int cmd = engine.getSoftKeyCommandIDAt(x, y);
            if (cmd & COMMAND_MAP_BACK) {
                processMenuBack();
            } else if (cmd & COMMAND_LEADERBOARD) {
                stateTransitionOut(STATE_LEADERBOARD);
            } else {
                releaseOnSectorMap(x, y);
            }
            break;
        }
        case STATE_EVENT_SELECT: {
            const int cmd = engine.getSoftKeyCommandIDAt(x, y);
            if (cmd & COMMAND_NEXT) {
                processMenuSelect();
            } else if (cmd & (COMMAND_BACK | COMMAND_MAP_BACK)) {
                // Either back command leaves the page, as the mask holds both bits.
                processMenuBack();
            } else if (cmd & COMMAND_LEADERBOARD) {
                stateTransitionOut(STATE_LEADERBOARD);
            } else {
                releaseOnEventMarkers(x, y);
            }
            break;
        }
        case STATE_LEADERBOARD:
            // The leaderboard goes back to the screen it was opened from.
            if (engine.getSoftKeyCommandIDAt(x, y) & COMMAND_BACK) {
                engine.clearTitle();
                // m_previousState decides where the page returns to, so it must still name the
                // screen that opened the leaderboard.
                stateTransitionOut(static_cast<signed char>(m_previousState));
            } else if (quads.isPointWithinMesh(MESH_LEADERBOARD_PANEL, x, y)) {
                nextLeaderboardPage(x, y);
            }
            break;
        case STATE_GAME_COMPLETE:
            // updateGameComplete sets this key only after its last wait, so earlier taps find no
            // command and the sequence cannot be skipped.
            if (engine.getSoftKeyCommandIDAt(x, y) == COMMAND_NEXT) {
                stateTransitionOut(STATE_SAFEHOUSE_CAREER_COMPLETE);
                // updateGameComplete does not look at m_statePhase and never completes a
                // transition, so the second half is called right here.
                stateTransitionIn();
            }
            break;
        case STATE_QUICK_RACE:
            m_quickRace.processPointer(2, x, y, id, 1);
            break;
        default:
            break;
    }
}

// Takes the first unlocked sector whose rectangle holds the point. Edges count: with m_mapX 100
// and m_mapWidth 50, x from 100 to 150 is inside.
void SceneMenu::releaseOnSectorMap(int x, int y) {
    AppEngine& engine = *m_engine;
    for (int s = 0; s < engine.getNumSectorsInCareer(); ++s) {
        const Sector& sector = engine.getSector(s);
        const bool inside = x >= sector.m_mapX && x <= sector.m_mapX + sector.m_mapWidth &&
                            y >= sector.m_mapY && y <= sector.m_mapY + sector.m_mapHeight;
        // A locked sector is passed over without ending the search, so an open one that overlaps
        // it can still be hit.
        if (!inside || isSectorLocked(s)) continue;
        // The selection is set first, because processMenuSelect takes no argument and acts on what
        // is selected.
        selectSector(s);
        playSoundSelect();
        processMenuSelect();
        return;
    }
}

// Works in two taps: the first on a marker makes its event the current one, a tap on the current
// event's marker opens it.
void SceneMenu::releaseOnEventMarkers(int x, int y) {
    AppEngine& engine = *m_engine;
    const int sector = engine.getCurrentRaceSectorIndex();
    // The index must be valid before it is used to ask for events; without a valid current sector
    // the tap is ignored.
    if (sector < 0 || sector >= engine.getNumSectors()) return;
    const int count = engine.getEventCount(sector);
    for (int e = 0; e < count; ++e) {
        // An event without a start point cannot be tapped (a missing mesh reads as the origin).
        const int marker = eventStartPointMesh(engine.getEvent(sector, e));
        // A marker 24 pixels away on both axes is hit, one 25 away on either is not. Where reaches
        // overlap, the event with the lowest index wins, not the nearest. Locked events are
        // skipped.
        if (marker < 0 || std::abs(engine.m_quads.getMeshX(marker) - x) >= EVENT_MARKER_REACH ||
            std::abs(engine.m_quads.getMeshY(marker) - y) >= EVENT_MARKER_REACH ||
            !engine.isEventUnlocked(sector, e))
            continue;
        const int previous = engine.getCurrentRaceEventIndex();
        if (e == previous) {
            playSoundSelect();
            processMenuSelect();
            return;
        }
        // The new index is stored before eventSelectionChanged, which is given the old one so that
        // both are known to it.
        engine.setCurrentRaceEventIndex(e);
        engine.setEventSelectChoice(sector, e);
        eventSelectionChanged(previous);
        // The old index may lie outside this sector's events, for example -1, so it is checked
        // before getEvent uses it below.
        const bool previousValid = previous >= 0 && previous < count;
        // The sound marks a change of title. Moving between two events with the same m_titleId is
        // silent, while a move from an invalid index sounds.
        if (!previousValid ||
            engine.getEvent(sector, previous).m_titleId != engine.getEvent(sector, e).m_titleId) {
            if (MediaManager* media = engine.getMediaManager()) {
                // Stopped before it is played, so quick taps start the sound again from the
                // beginning.
                media->stopMedia(AppEngine::MEDIA_GROUP_UI, SOUND_EVENT_CHANGED);
                media->playMedia(AppEngine::MEDIA_GROUP_UI, SOUND_EVENT_CHANGED, UI_VOLUME);
            }
        }
        return;
    }
}

// Looks only at the back key; the menu and the finger's id are not used.
void SceneMenu::processPointerRotateMenu(midp::array<short>&, int x, int y, int) {
    if (m_engine->getSoftKeyCommandIDAt(x, y) & COMMAND_BACK) processMenuBack();
}

void SceneMenu::processPointerOptionsSound(int kind, int x, int y, int id) {
    if (m_statePhase != PHASE_ACTIVE) return;
    // The save is requested before leaving, so changed volumes are kept. Just the release counts
    // for the key; presses, drags and other releases go to the volume controls.
    if (kind == 2 && (m_engine->getSoftKeyCommandIDAt(x, y) & COMMAND_BACK)) {
        requestSaveSettings();
        processMenuBack();
        return;
    }
    processPointerVolumes(kind, x, y, id);
}
