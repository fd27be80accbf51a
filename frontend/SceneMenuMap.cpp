// The career map and the event select: the set-up the front end makes when it is built, the map's
// sectors and start points, the sector select (state 38), the event select with its window of the
// selected event (39), the short state that plays the event's video and launches the race (40),
// and the start of a new career.
#include <algorithm>
#include <climits>

#include "engine/loop/AppEngine.h"
#include "engine/tables/UpgradeTree.h"
#include "framework/AnimPlayerQuad.h"
#include "framework/MathExt.h"
#include "framework/QuadEffectManager.h"
#include "framework/QuadEngine.h"
#include "frontend/MenuIds.h"
#include "frontend/SceneMenu.h"
#include "media/MediaManager.h"
#include "sdk/SDKTextUtils.h"

namespace {

// The career map's meshes: its picture, sector pictures and locks, the next-race marker.
constexpr int MESH_MAP = 235;
// initMapScreen gives this mesh and MESH_SECTOR_PICTURE the same image, so the map and the sector
// view agree on which sectors are open.
constexpr int MESH_MAP_PICTURE = 236;
constexpr int MESH_SECTOR_PICTURE = 358;
constexpr int MESH_SECTOR1_LOCK = 238;
constexpr int MESH_SECTOR2_LOCK = 239;
constexpr int MESH_NEXT_RACE = 240;
constexpr int MESH_FLICKER_A = 355;
constexpr int MESH_FLICKER_B = 356;
constexpr int MESH_MAP_FADE = 300;  // over the map while a sector view is open
constexpr int MESH_PRIZE = 303;     // the event window shows the prize while it is visible
// The map picture by how far the career has come: sector 1 locked, sector 2 locked, all open.
constexpr int IMAGE_MAP_SECTOR0 = 125;
constexpr int IMAGE_MAP_SECTOR1 = 126;
constexpr int IMAGE_MAP_ALL = 127;
// Start-point images of a locked event, and the selected start point of an open and a cleared one.
constexpr int IMAGE_STARTPOINT_LOCKED = 153;
constexpr int IMAGE_SELECTED_OPEN = 146;
constexpr int IMAGE_SELECTED_CLEARED = 152;

// Quad animations.
constexpr int ANIM_NEXT_RACE_PULSE = 81;
constexpr int ANIM_OVERLAY_A = 86;
constexpr int ANIM_OVERLAY_B = 87;
constexpr int ANIM_EVENT_PREVIEW = 98;
constexpr int PLAY_RESTART = QuadEffectManager::QUAD_PLAY_RESTART;

// The sector record's quad ids.
constexpr int SECTOR_MAP_GROUP = 0;
constexpr int SECTOR_EVENT_GROUP = 1;
// Played first on the way into a sector. The transition below follows it, and runs backwards when
// the player comes back to the map.
constexpr int SECTOR_ZOOM_ANIM = 2;
constexpr int SECTOR_TRANSITION_ANIM = 3;
constexpr int SECTOR_INTRO_ANIM = 4;
constexpr int SECTOR_MARKER_OPEN_GROUP = 5;
constexpr int SECTOR_MARKER_CLEARED_GROUP = 6;
constexpr int SECTOR_LOOP_ANIM = 7;
constexpr int SECTOR_BACKGROUND_ANIM = 8;
// The event record's quad ids.
constexpr int EVENT_MAP_MESH = 0;
constexpr int EVENT_PREVIEW_MESH = 1;
constexpr int EVENT_VIEW_MESH = 2;
constexpr int EVENT_SELECTED_MESH = 3;

// Interface sounds (media group 1).
constexpr int SOUND_MAP_IN = 9;
constexpr int SOUND_ZOOM = 11;
constexpr int SOUND_ZOOM_BACK = 12;
constexpr int SOUND_PULSE = 13;
constexpr int VOLUME_PULSE = 80;

// isSectorLocked divides the count of cleared events by this, so sector n opens at 8 * n cleared
// events.
constexpr int EVENTS_PER_SECTOR_OPENED = 8;
constexpr int CUTSCENE_VIDEO_SLOT = 6;
constexpr int NEXT_EVENT_SMS_SLOT = 5;

// Texts.
constexpr int TEXT_MAP_TITLE = 37;
constexpr int TEXT_EVENT = 128;
constexpr int TEXT_NO_RECORD = 105;
constexpr int LABEL_TARGET_COUNT = 431;
constexpr int LABEL_DISTANCE = 19;
constexpr int LABEL_TARGET_MONEY = 373;
constexpr int LABEL_BEST_MONEY = 103;
constexpr int LABEL_LAPS = 36;
constexpr int LABEL_BEST_LAP = 99;
constexpr int LABEL_BEST_TIME = 104;
constexpr int LABEL_BEST_RACE_TIME = 100;
constexpr int LABEL_TARGET_SCORE = 116;
constexpr int LABEL_DRIFT_SCORE = 123;
constexpr int LABEL_PRIZE = 35;
constexpr int FONT_SECTOR_NAME = 13;
constexpr int FONT_EVENT_TITLE = 12;
constexpr int FONT_ROWS = 1;
constexpr int QUAD_SCOPE_LAYER = 1;
constexpr int QUAD_SCOPE_MAP = 0x40;
// Track length (16.16) to miles and to kilometres.
constexpr int DISTANCE_MILES_F = 296;
// Both factors give a 16.16 distance. The whole part and one decimal are taken from it when the
// event window's texts are set.
constexpr int DISTANCE_KILOMETRES_F = 477;

// The text slots of the event window.
constexpr int SLOT_HEADER = 0;
constexpr int SLOT_LAPS = 1;
constexpr int SLOT_BEST_RACE = 2;
constexpr int SLOT_BEST_RACE_AGAIN = 3;
constexpr int SLOT_BEST_LAP = 4;
constexpr int SLOT_DISTANCE = 5;
constexpr int SLOT_PRIZE = 7;
constexpr int SLOT_TARGET_COUNT = 8;
constexpr int SLOT_TARGET_MONEY = 9;
constexpr int SLOT_BEST_MONEY = 10;

constexpr int ANCHOR_TEXT = SDKTextUtils::ANCHOR_BASELINE | SDKTextUtils::ANCHOR_LEFT;
constexpr int ANCHOR_TITLE_CENTRED = SDKTextUtils::ANCHOR_BASELINE | SDKTextUtils::ANCHOR_HCENTER;
constexpr int ANCHOR_CENTRE = QuadEffectManager::ANCHOR_VCENTER | QuadEffectManager::ANCHOR_HCENTER;

// Pixels as the quad layer's 16.16 positions.
int fixed(int pixels) {
    // 240 pixels become 15728640. The result leaves the int range from 32768 pixels on, far beyond
    // a canvas position.
    return pixels * 65536;
}

// Without a media manager the sound is skipped, so the callers need no check of their own.
void playUiSound(AppEngine& engine, int sound, int volume) {
    if (MediaManager* media = engine.getMediaManager())
        media->playMedia(AppEngine::MEDIA_GROUP_UI, sound, volume);
}

// The event window's layout by sector on the 480 x 320 reference.
struct EventWindowLayout {
    // prizeY stands apart from topY: the rows flow down from topY as they are needed, while the
    // prize keeps its fixed place.
    int labelX, valueX, titleX, titleAnchor, topY, prizeY, nameX, nameY;
};

// Scales the 480 x 320 reference to the canvas. Each product is formed before its division, so
// little is lost to integer rounding: at a width of 960, labelX of sector 1 is 960 * 265 / 480 =
// 530. titleX and titleY come from the caller, already in canvas pixels, and pass through unscaled
// where a sector keeps the common title position.
EventWindowLayout eventWindowLayout(int sector, int titleX, int titleY) {
    const int w = framework::engineCanvasWidth();
    const int h = framework::engineCanvasHeight();
    // Shared by the sectors apart from the bonus sector; a height of 320 gives 236.
    const int prizeY = h * 222 / 300;
    switch (sector) {
        case 1:
            return {w * 265 / 480, w * 400 / 480, w * 365 / 480, ANCHOR_TITLE_CENTRED,
                    h * 104 / 320, prizeY,        w * 270 / 480, h * 64 / 320};
        case 2:
            return {w * 265 / 480, w * 400 / 480, w * 365 / 480, ANCHOR_TITLE_CENTRED,
                    h * 104 / 320, prizeY,        titleX,        titleY};
        // The bonus sector starts its rows higher (48 instead of 104 on the reference), and its
        // prize and name move with them.
        case BONUS_SECTOR:
            return {w * 185 / 480, w * 315 / 480, w * 185 / 480, ANCHOR_TEXT,
                    h * 48 / 320,  h * 155 / 320, titleX,        h * 200 / 320};
        // Serves sector 0 and also an index without a case of its own, so a layout is always
        // returned.
        default:
            return {w * 22 / 480,  w * 161 / 480, w * 22 / 480, ANCHOR_TEXT,
                    h * 104 / 320, prizeY,        titleX,       titleY};
    }
}

}  // namespace

// ---- set-up

void SceneMenu::initValues() {
    // The slots hold texts prepared when an event is selected. m_mapNumberText is separate because
    // renderEventSelect rewrites it while drawing.
    for (SDKStringIM& slot : m_textSlots) slot = AppEngine::getStringBuffer();
    m_mapNumberText = SDKStringIM(16, 0);
    const int width = framework::engineCanvasWidth();
    const int height = framework::engineCanvasHeight();
    m_gameCompletePanelY = height * 10 / 320;
    m_gameCompleteWrapWidth = width * 340 / 480;
    m_gameCompleteTextDx = width * 290 / 480;
    m_gameCompleteTextDy = height * 17 / 320;

    // The stat bars' ranges over the buyable cars: the minimums a little below the slowest car,
    // the maximums as far as the top performance upgrade takes the best one.
    AppEngine& engine = *m_engine;
    // INT_MAX marks a minimum that no car has set yet; the test further down relies on it.
    int minimum[3] = {INT_MAX, INT_MAX, INT_MAX};
    int maximum[3] = {0, 0, 0};
    // The buyable count may not exceed the cars present, since the loop index goes straight into
    // the car getters.
    const int cars = std::min(engine.getNumCarsBuyable(), engine.getNumCars());
    for (int car = 0; car < cars; ++car) {
        const int gears = engine.getCarNumGears(car);
        // A car without gears has no top gear, and gears - 1 would be a negative index.
        if (gears <= 0) continue;
        // Top speed in the highest gear, acceleration in the first gear, steering. The order
        // matters: the same index i later picks the performance upgrade group and the pair in
        // m_statRanges.
        const int values[3] = {engine.getCarGearMaxSpeed(car, gears - 1), engine.getCarGearAccel(car, 0),
                               engine.getCarParamSteeringInc(car)};
        for (int i = 0; i < 3; ++i) {
            minimum[i] = std::min(minimum[i], values[i]);
            maximum[i] = std::max(maximum[i], values[i]);
        }
    }
    midp::array<UpgradeType>& upgrades = engine.getUpgradeTypes();
    for (int i = 0; i < 3; ++i) {
        // Takes off one thirty-second, so 3200 becomes 3100, and the weakest car still lies above
        // the bottom of its bar. An untouched INT_MAX is left alone.
        if (minimum[i] != INT_MAX) minimum[i] -= minimum[i] >> 5;
        // If the performance upgrades or one of their groups are absent, the maximum stays at the
        // best car's own value.
        if (upgrades.length > UpgradeType::PERFORMANCE &&
            i < upgrades[UpgradeType::PERFORMANCE].m_groups.length) {
            // The number of items in the group serves as the level, which asks for the adjustment
            // of a fully upgraded car.
            const int levels = upgrades[UpgradeType::PERFORMANCE].m_groups[i].m_items.length;
            maximum[i] = MathExt::Fmul(maximum[i], engine.getUpgradeAdjustment(i, levels));
        }
        // Minimum and maximum lie side by side: stat 0 in entries 0 and 1, stat 1 in 2 and 3, stat
        // 2 in 4 and 5.
        m_statRanges[2 * i] = minimum[i];
        m_statRanges[2 * i + 1] = maximum[i];
    }
}

// The order counts. The reset comes first so that it can't undo what follows, the start position
// and the game-exists flag are set before the save, and the map is rebuilt last because it reads
// the new career's progress.
void SceneMenu::startNewCareer() {
    AppEngine& engine = *m_engine;
    engine.resetRMSGameData();
    engine.setCurrentRaceSectorAndEvent(0, 0);
    engine.rmsSetGameExists(true);
    engine.saveRMSGameData();
    // The menu may still be empty, and an empty one has no entry 0 to select.
    if (m_buyCarMenu.length > 0) AppEngine::menuSetSelection(m_buyCarMenu, 0);
    // The events remembered belong to the old career.
    engine.clearEventSelectChoices();
    // The quads keep their textures and visibility, so without this the map would go on showing
    // the old career's locks and cleared events.
    initMapScreen();
}

// Integer division gives the highest open sector: 7 cleared events give 0, so sector 1 is locked;
// 8 open it, and 16 open sector 2. Sector 0 is open from the start. The events are counted over
// the whole career, not within the sector before.
bool SceneMenu::isSectorLocked(int sector) const {
    return m_engine->getEventClearedCount() / EVENTS_PER_SECTOR_OPENED < sector;
}

// The sector view's own start point if the event has one, otherwise the one on the map. Hiding and
// showing both go through here, so the mesh that was hidden for a selection is the one that comes
// back.
int SceneMenu::eventStartPointMesh(const Event& event) {
    const int view = event.m_quadIds[EVENT_VIEW_MESH];
    return view >= 0 ? view : event.m_quadIds[EVENT_MAP_MESH];
}

// Looks the sector up afresh from the engine's current index and gives null when that index is out
// of range. Callers must test the result before they read quad ids from it.
Sector* SceneMenu::currentMapSector() {
    const int sector = m_engine->getCurrentRaceSectorIndex();
    return sector >= 0 && sector < m_engine->getNumSectors() ? &m_engine->getSector(sector) : nullptr;
}

// Null when either the sector or the event index is out of range, which includes a sector without
// events. The sector is tested first, so its event array is read only when it exists.
Event* SceneMenu::currentMapEvent() {
    Sector* sector = currentMapSector();
    const int event = m_engine->getCurrentRaceEventIndex();
    return sector != nullptr && event >= 0 && event < sector->m_events.length ? &sector->m_events[event]
                                                                              : nullptr;
}

// ---- the career map

void SceneMenu::initMapScreen() {
    // Derives the whole look of the map from the engine's progress, with nothing carried over from
    // the last call. It can therefore be run again whenever progress has changed.
    AppEngine& engine = *m_engine;
    QuadEffectManager& quads = engine.m_quads;
    const bool sector1Locked = isSectorLocked(1);
    const bool sector2Locked = isSectorLocked(2);
    quads.setMeshVisible(MESH_SECTOR1_LOCK, sector1Locked);
    quads.setMeshVisible(MESH_SECTOR2_LOCK, sector2Locked);
    quads.setMeshVisible(MESH_MAP, true);
    // Sector 1 is tested first. With 10 events cleared it is open and sector 2 is still locked,
    // which selects IMAGE_MAP_SECTOR1.
    const int picture = sector1Locked ? IMAGE_MAP_SECTOR0 : sector2Locked ? IMAGE_MAP_SECTOR1 : IMAGE_MAP_ALL;
    quads.setMeshTexture(MESH_MAP_PICTURE, picture);
    quads.setMeshTexture(MESH_SECTOR_PICTURE, picture);
    // Hidden before the loop, which only ever turns it on. When no open career event is left, the
    // marker stays away.
    quads.setMeshVisible(MESH_NEXT_RACE, false);

    const int sectors = std::min(engine.getNumSectorsInCareerIncludingBonuses(), engine.getNumSectors());
    for (int s = 0; s < sectors; ++s) {
        const Sector& sector = engine.getSector(s);
        const bool locked = isSectorLocked(s);
        // A locked sector's start points are hidden as a group, so the textures of its events need
        // no update.
        quads.setGroupVisible(sector.m_quadIds[SECTOR_MAP_GROUP], !locked);
        if (locked) continue;
        // The bonus sector takes the second entry of the start-point image tables.
        const int look = s == BONUS_SECTOR ? 1 : 0;
        for (int e = 0; e < sector.m_events.length; ++e) {
            const Event& event = sector.m_events[e];
            const bool unlocked = engine.isEventUnlocked(s, e);
            const bool cleared = engine.getEventClearedStatus(s, e);
            // Locked is tested before cleared, so an event that is not unlocked shows the lock
            // whatever its cleared status says.
            const int startPoint = !unlocked ? IMAGE_STARTPOINT_LOCKED
                                   : cleared ? QUAD_STARTPOINT_CLEARED[look]
                                             : QUAD_STARTPOINT_INCOMPLETE[look];
            const int selected = !unlocked ? IMAGE_STARTPOINT_LOCKED
                                 : cleared ? IMAGE_SELECTED_CLEARED
                                           : IMAGE_SELECTED_OPEN;
            quads.setMeshTexture(event.m_quadIds[EVENT_MAP_MESH], startPoint);
            quads.setMeshTexture(event.m_quadIds[EVENT_VIEW_MESH], startPoint);
            quads.setMeshTexture(event.m_quadIds[EVENT_SELECTED_MESH], selected);
            // Bonus sectors lie beyond getNumSectorsInCareer and so never attract the marker,
            // though their start points are updated like the others.
            if (unlocked && !cleared && s < engine.getNumSectorsInCareer()) {
                // The next race waits in this sector; the last such sector wins.
                quads.setMeshVisible(MESH_NEXT_RACE, true);
                // The middle of the sector's rectangle on the map: with an m_mapX of 100 and a
                // width of 60 the marker sits at 130.
                quads.setMeshPosition(MESH_NEXT_RACE, fixed(sector.m_mapX + sector.m_mapWidth / 2),
                                      fixed(sector.m_mapY + sector.m_mapHeight / 2), ANCHOR_CENTRE);
            }
        }
    }
}

void SceneMenu::flickerMapOverlay() {
    AppEngine& engine = *m_engine;
    // Takes a new random alpha at each update without regard to the elapsed time, so the flicker
    // follows the update rate. The second overlay moves in steps half the size of the first.
    engine.m_quads.setMeshAlpha(MESH_FLICKER_A, engine.rand(1, 4) * 2048);
    engine.m_quads.setMeshAlpha(MESH_FLICKER_B, engine.rand(1, 4) * 1024);
}

// ---- sector select (state 38)

void SceneMenu::initSectorSelect() {
    AppEngine& engine = *m_engine;
    m_state = STATE_SECTOR_SELECT;  // also entered as 41 and 42
    // Entering and leaving both count their stages with m_mapStep, so it has to be back at 0
    // before either begins.
    m_mapStep = 0;
    engine.m_quads.setGroupVisible(GROUP_MAP, true);
    engine.m_quads.setGroupVisible(GROUP_SECTOR_SELECT, true);
    engine.setRaceParameters(AppEngine::RACE_MODE_CAREER);
    // A sector view leaves the map faded out, and the quads keep that across the race it starts.
    // Only the way back from the event select lifts the fade itself (its transition backwards);
    // entered any other way, after a race or from the main menu, the map shows at once.
    if (m_previousState != STATE_EVENT_SELECT) engine.m_quads.setMeshAlpha(MESH_MAP_FADE, 0);
    // From any state other than these two there is no camera move or sound, and updateSectorSelect
    // ends the entry at its first update.
    if (m_previousState == STATE_MAIN_MENU) {
        cameraMoveToFixedPoint(CARCAMERA_POINT_MAP, false);
        playUiSound(engine, SOUND_MAP_IN, 100);
    } else if (m_previousState == STATE_EVENT_SELECT) {
        // Played without PLAY_RESTART, because zoomOutOfSector has already put this animation on
        // its last frame.
        if (const Sector* sector = currentMapSector())
            engine.m_quads.playAnimReverse(sector->m_quadIds[SECTOR_TRANSITION_ANIM], 0);
        playUiSound(engine, SOUND_ZOOM_BACK, 100);
    }
}

// Only starts the zoom. updateSectorSelect advances it in its leaving phase, where step 0 is the
// zoom and step 1 the transition. The current sector must already be the chosen one, since both
// animations are taken from it.
void SceneMenu::zoomIntoSector() {
    m_mapStep = 0;
    if (const Sector* sector = currentMapSector())
        m_engine->m_quads.playAnim(sector->m_quadIds[SECTOR_ZOOM_ANIM], PLAY_RESTART);
}

// Runs the idle animations in every phase, then the steps of entering or leaving. An entry ends in
// stateActive, an exit in stateTransitionIn once its animations are over.
void SceneMenu::updateSectorSelect(int dt) {
    AppEngine& engine = *m_engine;
    QuadEffectManager& quads = engine.m_quads;
    flickerMapOverlay();
    quads.updateAnim(ANIM_OVERLAY_A, dt);
    quads.updateAnim(ANIM_OVERLAY_B, dt);
    // The pulse waits for the camera to come to rest and for a marker to be visible. It is
    // restarted by hand whenever it ends, so that its sound comes with each beat.
    if (!isCameraInterpolating() && quads.getMeshVisible(MESH_NEXT_RACE)) {
        if (!quads.isAnimPlaying(ANIM_NEXT_RACE_PULSE)) {
            quads.playAnim(ANIM_NEXT_RACE_PULSE, PLAY_RESTART);
            playUiSound(engine, SOUND_PULSE, VOLUME_PULSE);
        }
        quads.updateAnim(ANIM_NEXT_RACE_PULSE, dt);
    }
    const Sector* sector = currentMapSector();
    // -1 stands for no animation when there is no current sector.
    const int transition = sector != nullptr ? sector->m_quadIds[SECTOR_TRANSITION_ANIM] : -1;

    if (m_statePhase == PHASE_ENTERING) {
        // While the camera still travels, the car scene is in view and has to keep moving; this
        // needs a loaded garage.
        if (isCameraInterpolating() && m_garage.isLoaded()) updateCarSelect(dt);
        // Stays true for a previous state without an entry animation, so the state becomes active
        // at once.
        bool done = true;
        if (m_previousState == STATE_MAIN_MENU) {
            // The camera arrives over the map, then the map slides in.
            if (m_mapStep == 0) {
                done = false;
                if (!isCameraInterpolating()) {
                    quads.playAnim(ANIM_MAP_SLIDE, PLAY_RESTART);
                    m_mapStep = 1;
                }
            } else {
                quads.updateAnim(ANIM_MAP_SLIDE, dt);
                // The state turns active only when the slide is over, and the soft keys are set up
                // after that.
                done = !quads.isAnimPlaying(ANIM_MAP_SLIDE);
            }
        } else if (m_previousState == STATE_EVENT_SELECT) {
            quads.updateAnim(transition, dt);
            done = !quads.isAnimPlaying(transition);
        }
        if (done) {
            stateActive();
            setupSoftkeys();
            // Coming back from the event select needs no check, as that state made the same one
            // for this slot when it was entered.
            if (m_previousState != STATE_EVENT_SELECT) checkSmsMessage(NEXT_EVENT_SMS_SLOT);
        }
    } else if (m_statePhase == PHASE_LEAVING) {
        if (m_nextState == STATE_EVENT_SELECT) {
            // The zoom into the sector, then its second transition.
            const int zoom = sector != nullptr ? sector->m_quadIds[SECTOR_ZOOM_ANIM] : -1;
            // Two stages, one after the other: the transition starts in the update in which the
            // zoom is found finished, and only its end hands over to the event select.
            if (m_mapStep == 0) {
                quads.updateAnim(zoom, dt);
                if (!quads.isAnimPlaying(zoom)) {
                    quads.playAnim(transition, PLAY_RESTART);
                    playUiSound(engine, SOUND_ZOOM, 100);
                    m_mapStep = 1;
                }
            } else {
                quads.updateAnim(transition, dt);
                if (!quads.isAnimPlaying(transition)) {
                    // Only the sector select's own group goes. GROUP_MAP stays, because the event
                    // select draws over it as well.
                    quads.setGroupVisible(GROUP_SECTOR_SELECT, false);
                    stateTransitionIn();
                }
            }
        } else if (m_nextState == STATE_LEADERBOARD) {
            // Two waits: first for the running soft-key animation, then for the one that clearing
            // the keys may set off.
            if (!quads.isAnimPlaying(ANIM_SOFT_KEYS)) {
                engine.setSoftKeys(0, 0);
                if (!engine.isSoftKeysAnimating()) stateTransitionIn();
            }
        } else {
            // This branch only advances the slide and does not start it. If the slide is not
            // playing, the state is left at once.
            quads.updateAnim(ANIM_MAP_SLIDE, dt);
            if (!quads.isAnimPlaying(ANIM_MAP_SLIDE)) {
                quads.setGroupVisible(GROUP_MAP, false);
                quads.setGroupVisible(GROUP_SECTOR_SELECT, false);
                stateTransitionIn();
            }
        }
    }
}

// The title is drawn between the two quad passes, so quads of the map pass can cover it.
void SceneMenu::renderSectorSelect(midp::Graphics* g) {
    AppEngine& engine = *m_engine;
    engine.m_quads.render(g, QUAD_SCOPE_LAYER);
    engine.drawString(g, TEXT_MAP_TITLE, FONT_SECTOR_NAME, m_titleX, m_titleY, ANCHOR_TEXT);
    engine.m_quads.render(g, QUAD_SCOPE_MAP);
}

// ---- event select (state 39)

void SceneMenu::initEventSelect() {
    AppEngine& engine = *m_engine;
    QuadEffectManager& quads = engine.m_quads;
    m_mapStep = 0;
    Sector* sector = currentMapSector();
    if (sector != nullptr) {
        // Must come before the window texts and the track display are set, since both read the
        // engine's current event.
        engine.setCurrentRaceEventIndex(eventToOpenIn(engine.getCurrentRaceSectorIndex()));
        quads.setGroupVisible(sector->m_quadIds[SECTOR_EVENT_GROUP], true);
    }
    quads.setGroupVisible(GROUP_MAP, true);
    quads.setGroupVisible(GROUP_SECTOR_VIEW, true);
    setEventSelectWindowValues();
    resetEventSelectTrackDisplay();
    // Returning from anywhere else, such as a race, shows the sector at once without camera move,
    // sound or intro.
    const bool fromMenu = m_previousState == STATE_MAIN_MENU;
    if (fromMenu || m_previousState == STATE_SECTOR_SELECT) {
        if (fromMenu) cameraMoveToFixedPoint(CARCAMERA_POINT_MAP, false);
        playUiSound(engine, fromMenu ? SOUND_MAP_IN : SOUND_ZOOM, 100);
        if (sector != nullptr) quads.playAnim(sector->m_quadIds[SECTOR_INTRO_ANIM], PLAY_RESTART);
    }
}

// Gives the event remembered for the sector, or its first incomplete one when the stored index no
// longer fits, and stores that in turn. With 8 events a stored 8 or -1 is replaced, while 7 is
// kept. An invalid sector gives 0 and stores nothing.
int SceneMenu::eventToOpenIn(int s) {
    AppEngine& engine = *m_engine;
    if (s < 0 || s >= engine.getNumSectors()) return 0;
    int event = engine.getEventSelectChoice(s);
    if (event < 0 || event >= engine.getEventCount(s)) {
        event = engine.getFirstIncompleteEventIndex(s);
        engine.setEventSelectChoice(s, event);
    }
    return event;
}

// Sets sector and event together, so an event index from the previous sector is never paired with
// the new one.
void SceneMenu::selectSector(int s) {
    m_engine->setCurrentRaceSectorAndEvent(s, eventToOpenIn(s));
}

// Shows the current event as selected: preview, marker and start point. It hides nothing of an
// earlier selection; eventSelectionChanged or the exit in updateEventSelect has to do that.
void SceneMenu::resetEventSelectTrackDisplay() {
    QuadEffectManager& quads = m_engine->m_quads;
    const Sector* sector = currentMapSector();
    const Event* event = currentMapEvent();
    if (sector == nullptr || event == nullptr) return;
    const int preview = event->m_quadIds[EVENT_PREVIEW_MESH];
    if (preview != -1) {
        quads.setMeshVisible(preview, true);
        // A single pulse animation serves all events, so it is pointed at the preview of the one
        // now selected.
        if (AnimPlayerQuad* pulse = quads.getAnim(ANIM_EVENT_PREVIEW)) pulse->setMesh(quads.getMesh(preview));
    }
    const int startPoint = eventStartPointMesh(*event);
    const int x = quads.getMeshX(startPoint);
    const int y = quads.getMeshY(startPoint);
    const bool cleared = m_engine->getEventClearedStatus(m_engine->getCurrentRaceSectorIndex(),
                                                         m_engine->getCurrentRaceEventIndex());
    const int openMarker = sector->m_quadIds[SECTOR_MARKER_OPEN_GROUP];
    const int clearedMarker = sector->m_quadIds[SECTOR_MARKER_CLEARED_GROUP];
    // Both markers are moved to the start point although just one is shown, the open or the
    // cleared one. Neither can be left behind at another event.
    quads.setGroupPosition(openMarker, fixed(x), fixed(y), ANCHOR_CENTRE);
    quads.setGroupPosition(clearedMarker, fixed(x), fixed(y), ANCHOR_CENTRE);
    quads.setGroupVisible(openMarker, !cleared);
    quads.setGroupVisible(clearedMarker, cleared);
    // An event without a selected start point keeps its plain one in sight.
    const int selected = event->m_quadIds[EVENT_SELECTED_MESH];
    if (selected != -1) {
        quads.setMeshVisible(startPoint, false);
        quads.setMeshVisible(selected, true);
    }
}

// Called with the old index after the engine has taken the new one. The old event's meshes must be
// reset before the new ones are shown: if both are the same event, the reverse order would hide
// the selection again. An index out of range, such as -1, means there is nothing to clear.
void SceneMenu::eventSelectionChanged(int previousEvent) {
    QuadEffectManager& quads = m_engine->m_quads;
    if (const Sector* sector = currentMapSector();
        sector != nullptr && previousEvent >= 0 && previousEvent < sector->m_events.length) {
        const Event& previous = sector->m_events[previousEvent];
        quads.setMeshVisible(previous.m_quadIds[EVENT_PREVIEW_MESH], false);
        quads.setMeshVisible(previous.m_quadIds[EVENT_SELECTED_MESH], false);
        quads.setMeshVisible(eventStartPointMesh(previous), true);
    }
    resetEventSelectTrackDisplay();
    setEventSelectWindowValues();
}

// Starts the way out, which updateEventSelect then advances. toMap is for the sector select, whose
// entry needs the transition placed on its last frame; without it only the intro runs backwards.
void SceneMenu::zoomOutOfSector(bool toMap) {
    m_mapStep = 0;
    const Sector* sector = currentMapSector();
    if (sector == nullptr) return;
    QuadEffectManager& quads = m_engine->m_quads;
    quads.playAnimReverse(sector->m_quadIds[SECTOR_INTRO_ANIM], PLAY_RESTART);
    // The map's entry plays the transition back from its end.
    if (AnimPlayerQuad* transition = quads.getAnim(sector->m_quadIds[SECTOR_TRANSITION_ANIM]);
        toMap && transition)
        transition->snapToFrame(transition->keyframeCount() - 1);
}

// Runs the sector's animations in every phase. An entry waits for the camera and then the intro,
// an exit for the reversed intro or for the fade, and the car scene is updated last unless the
// state has just been handed over.
void SceneMenu::updateEventSelect(int dt) {
    AppEngine& engine = *m_engine;
    QuadEffectManager& quads = engine.m_quads;
    const Sector* sector = currentMapSector();
    // Gives -1 for each id when there is no current sector, so the code below can ask for ids
    // without a check.
    auto sectorQuad = [sector](int i) {
        return sector != nullptr ? static_cast<int>(sector->m_quadIds[i]) : -1;
    };
    flickerMapOverlay();
    quads.updateAnim(ANIM_OVERLAY_A, dt);
    quads.updateAnim(ANIM_OVERLAY_B, dt);
    quads.updateAnim(ANIM_EVENT_PREVIEW, dt);
    quads.updateAnim(sectorQuad(SECTOR_BACKGROUND_ANIM), dt);
    const int loop = sectorQuad(SECTOR_LOOP_ANIM);
    // The test for a missing animation is needed: one that doesn't exist never counts as playing,
    // and the pulse sound would start again at every update.
    if (quads.getAnim(loop) != nullptr && !quads.isAnimPlaying(loop)) {
        quads.playAnim(loop, PLAY_RESTART);
        playUiSound(engine, SOUND_PULSE, VOLUME_PULSE);
    }
    quads.updateAnim(loop, dt);

    const int intro = sectorQuad(SECTOR_INTRO_ANIM);
    if (m_statePhase == PHASE_ENTERING) {
        bool done = true;
        // Only these two entries started the intro in initEventSelect; after any other, the state
        // becomes active at the first update.
        if (m_previousState == STATE_SECTOR_SELECT || m_previousState == STATE_MAIN_MENU) {
            done = false;
            if (!isCameraInterpolating()) {
                quads.updateAnim(intro, dt);
                done = !quads.isAnimPlaying(intro);
            }
        }
        if (done) {
            stateActive();
            setupSoftkeys();
            checkSmsMessage(NEXT_EVENT_SMS_SLOT);
        }
    } else if (m_statePhase == PHASE_LEAVING) {
        bool done;
        if (m_nextState == STATE_SECTOR_SELECT || m_nextState == STATE_MAIN_MENU) {
            quads.updateAnim(intro, dt);
            done = !quads.isAnimPlaying(intro);
        } else {
            // The movie state or the leaderboard: the soft keys go and the fade is awaited.
            if (!quads.isAnimPlaying(ANIM_SOFT_KEYS)) engine.setSoftKeys(0, 0);
            // Both must have finished, or the next state would begin with the fade or the soft
            // keys still in motion.
            done = AppEngine::fadeColourReached() && !engine.isSoftKeysAnimating();
        }
        if (done) {
            // Undoes what initEventSelect and resetEventSelectTrackDisplay made visible. The quads
            // outlive the state, so a preview or marker left on would still be there in the next
            // view. initSectorSelect shows GROUP_MAP again for itself.
            quads.setGroupVisible(GROUP_MAP, false);
            quads.setGroupVisible(GROUP_SECTOR_VIEW, false);
            quads.setGroupVisible(sectorQuad(SECTOR_EVENT_GROUP), false);
            quads.setGroupVisible(sectorQuad(SECTOR_MARKER_OPEN_GROUP), false);
            quads.setGroupVisible(sectorQuad(SECTOR_MARKER_CLEARED_GROUP), false);
            if (const Event* event = currentMapEvent()) {
                quads.setMeshVisible(event->m_quadIds[EVENT_PREVIEW_MESH], false);
                quads.setMeshVisible(event->m_quadIds[EVENT_SELECTED_MESH], false);
                quads.setMeshVisible(eventStartPointMesh(*event), true);
            }
            stateTransitionIn();
            // Returns early so that the car scene is not updated on behalf of a state that has
            // already ended.
            return;
        }
    }
    if (m_garage.isLoaded()) updateCarSelect(dt);
}

// Picks the rows that vary by event type; renderEventSelect adds title, header and prize. An
// unknown type gives 0 and so shows just those. The bits only choose rows, their order on screen
// is fixed by the drawing code.
int SceneMenu::getEventStatsRenderFlags(int type) {
    switch (type) {
        case Event::TYPE_CIRCUIT:
            return EVENT_ROW_DISTANCE | EVENT_ROW_LAPS | EVENT_ROW_BEST_LAP | EVENT_ROW_BEST_RACE_TIME;
        case Event::TYPE_SPRINT:
            return EVENT_ROW_DISTANCE | EVENT_ROW_BEST_RACE_TIME;
        case Event::TYPE_LAP_KO:
            return EVENT_ROW_DISTANCE | EVENT_ROW_BEST_LAP | EVENT_ROW_BEST_RACE_TIME;
        case Event::TYPE_COP_TAKEOUT:
            return EVENT_ROW_TARGET_COUNT | EVENT_ROW_BEST_TIME;
        case Event::TYPE_CHASEDOWN:
        case Event::TYPE_HOT_CAR:
        case Event::TYPE_HWY_BATTLE:
            return EVENT_ROW_BEST_TIME;
        case Event::TYPE_BOUNTY:
            return EVENT_ROW_TARGET_MONEY | EVENT_ROW_BEST_MONEY;
        case Event::TYPE_DRIFT_MODE:
            return EVENT_ROW_TARGET_SCORE | EVENT_ROW_DRIFT_SCORE;
        default:
            return 0;
    }
}

// Builds the window's texts once per selection, so that drawing need not format them every frame.
// It must run again whenever the current event changes. Without a current event the old texts
// stay, but renderEventSelect doesn't draw them then.
void SceneMenu::setEventSelectWindowValues() {
    AppEngine& engine = *m_engine;
    const Event* event = currentMapEvent();
    if (event == nullptr) return;
    const int s = engine.getCurrentRaceSectorIndex();
    const int e = engine.getCurrentRaceEventIndex();
    const int track = event->m_track;
    // An event without a valid track shows no records and a distance of zero instead of reading
    // outside the track tables.
    const bool knownTrack = track >= 0 && track < engine.getNumTracks();

    SDKStringIM& header = m_textSlots[SLOT_HEADER];
    engine.copyString(header, TEXT_EVENT);
    engine.appendString(header, " ");
    // Event indices start at 0, so index 2 is shown as 3.
    engine.appendInt(header, e + 1);
    engine.appendString(header, TEXT_OF);
    engine.appendInt(header, engine.getEventCount(s));
    if (event->m_type != Event::TYPE_DRIFT_MODE) {
        engine.appendString(header, TEXT_SEPARATOR);
        engine.appendString(header, " ");
        engine.appendString(header, AppEngine::getEventName(event->m_type));
    }

    engine.intToSDKString(event->m_laps, false, m_textSlots[SLOT_LAPS]);
    // A time of 0 or less is no record yet.
    auto setTime = [&engine](SDKStringIM& slot, int ms) {
        if (ms > 0) {
            engine.timeToSDKString(ms, 1, slot);
        } else {
            engine.copyString(slot, TEXT_NO_RECORD);
        }
    };
    const int bestRace = knownTrack ? engine.rmsGetTrackBestRaceTime(track) : 0;
    setTime(m_textSlots[SLOT_BEST_RACE], bestRace);
    // The same record fills two slots because two rows with different labels draw it.
    setTime(m_textSlots[SLOT_BEST_RACE_AGAIN], bestRace);
    setTime(m_textSlots[SLOT_BEST_LAP], knownTrack ? engine.rmsGetTrackBestLapTime(track) : 0);

    // The race distance in tenths of a mile or kilometre.
    long long distance =
        knownTrack ? MathExt::Fmul(engine.getTrackDistance(track),
                                   engine.areUnitsMiles() ? DISTANCE_MILES_F : DISTANCE_KILOMETRES_F)
                   : 0;
    // A lap count of 0 or less counts as a single run of the track. The product is a long long, so
    // many laps can't overflow it before the clamp.
    if (event->m_laps > 0) distance *= event->m_laps;
    distance = std::clamp<long long>(distance, 0, INT_MAX);
    SDKStringIM& distanceText = m_textSlots[SLOT_DISTANCE];
    engine.copyString(distanceText, "");
    // The upper 16 bits are the whole part; the lower ones times 10 give one decimal, cut off and
    // not rounded. 477000 gives 7 and a remainder of 18248, hence 182480 >> 16 = 2 as the decimal.
    engine.appendInt(distanceText, static_cast<int>(distance >> 16));
    engine.appendString(distanceText, TEXT_DECIMAL);
    engine.appendInt(distanceText, static_cast<int>(((distance & 0xFFFF) * 10) >> 16));
    // This space separates the number from the unit. It belongs to the text, so the width measured
    // in renderEventSelect already includes it.
    engine.appendString(distanceText, " ");

    engine.moneyToSDKString(engine.getEventPurse(s, e), m_textSlots[SLOT_PRIZE]);
    engine.intToSDKString(event->m_copTarget, false, m_textSlots[SLOT_TARGET_COUNT]);
    // One field serves two kinds of event: here it is formatted as money, and for TYPE_DRIFT_MODE
    // renderEventSelect shows it as a plain number.
    engine.moneyToSDKString(event->m_targetScore, m_textSlots[SLOT_TARGET_MONEY]);
    // The track's best-race record is read as an amount here, for the row that TYPE_BOUNTY shows.
    // As with the times, 0 or less means no record.
    if (bestRace > 0) {
        engine.moneyToSDKString(bestRace, m_textSlots[SLOT_BEST_MONEY]);
    } else {
        engine.copyString(m_textSlots[SLOT_BEST_MONEY], TEXT_NO_RECORD);
    }
}

// Draws the window's texts between the two quad passes. Without a sector or event only the quads
// are drawn.
void SceneMenu::renderEventSelect(midp::Graphics* g) {
    AppEngine& engine = *m_engine;
    QuadEffectManager& quads = engine.m_quads;
    quads.render(g, QUAD_SCOPE_LAYER);
    const Sector* sector = currentMapSector();
    const Event* event = currentMapEvent();
    if (sector != nullptr && event != nullptr) {
        const int s = engine.getCurrentRaceSectorIndex();
        const int h = framework::engineCanvasHeight();
        // The row height follows the canvas: 16 pixels at a height of 320, 32 at 640.
        const int row = h * 16 / 320;
        const EventWindowLayout layout = eventWindowLayout(s, m_titleX, m_titleY);
        engine.drawString(g, sector->m_nameId, FONT_SECTOR_NAME, layout.nameX, layout.nameY, ANCHOR_TEXT);

        int flags = getEventStatsRenderFlags(event->m_type) | EVENT_ROW_TITLE | EVENT_ROW_HEADER;
        // Ties the prize text to its picture, so both appear and vanish together as the animations
        // show and hide the mesh.
        if (quads.getMeshVisible(MESH_PRIZE)) flags |= EVENT_ROW_PRIZE;
        int y = layout.topY;
        if (flags & EVENT_ROW_TITLE) {
            engine.drawString(g, event->m_titleId, FONT_EVENT_TITLE, layout.titleX, y + (-2 * h) / 320,
                              layout.titleAnchor);
        }
        y += row;
        // y moves on only when a row is drawn, so left-out rows leave no gap and the order of the
        // calls is the order on screen. A negative label or a null value leaves that half of the
        // row empty.
        auto drawRow = [&](int bit, int label, SDKStringIM* value) {
            if ((flags & bit) == 0) return;
            if (label >= 0) engine.drawString(g, label, FONT_ROWS, layout.labelX, y, ANCHOR_TEXT);
            if (value != nullptr) engine.drawString(g, *value, FONT_ROWS, layout.valueX, y, ANCHOR_TEXT);
            y += row;
        };
        if (flags & EVENT_ROW_HEADER) {
            engine.drawString(g, m_textSlots[SLOT_HEADER], FONT_ROWS, layout.labelX, y, ANCHOR_TEXT);
            y += row;
        }
        drawRow(EVENT_ROW_TARGET_COUNT, LABEL_TARGET_COUNT, &m_textSlots[SLOT_TARGET_COUNT]);
        if (flags & EVENT_ROW_DISTANCE) {
            // The unit follows the number.
            engine.drawString(g, LABEL_DISTANCE, FONT_ROWS, layout.labelX, y, ANCHOR_TEXT);
            SDKStringIM& distance = m_textSlots[SLOT_DISTANCE];
            engine.drawString(g, distance, FONT_ROWS, layout.valueX, y, ANCHOR_TEXT);
            // The unit is chosen while drawing, but the number was converted when the window was
            // filled. A change of units therefore needs setEventSelectWindowValues as well.
            engine.drawString(g, engine.areUnitsMiles() ? TEXT_MILES : TEXT_KILOMETRES, FONT_ROWS,
                              layout.valueX + engine.getStringWidth(distance, FONT_ROWS), y, ANCHOR_TEXT);
            y += row;
        }
        drawRow(EVENT_ROW_TARGET_MONEY, LABEL_TARGET_MONEY, &m_textSlots[SLOT_TARGET_MONEY]);
        drawRow(EVENT_ROW_BEST_MONEY, LABEL_BEST_MONEY, &m_textSlots[SLOT_BEST_MONEY]);
        drawRow(EVENT_ROW_LAPS, LABEL_LAPS, &m_textSlots[SLOT_LAPS]);
        drawRow(EVENT_ROW_BEST_LAP, LABEL_BEST_LAP, &m_textSlots[SLOT_BEST_LAP]);
        drawRow(EVENT_ROW_BEST_TIME, LABEL_BEST_TIME, &m_textSlots[SLOT_BEST_RACE]);
        drawRow(EVENT_ROW_BEST_RACE_TIME, LABEL_BEST_RACE_TIME, &m_textSlots[SLOT_BEST_RACE_AGAIN]);
        if (flags & EVENT_ROW_TARGET_SCORE) {
            // The text is drawn right after it is written, which is why the drift score below can
            // reuse the same buffer.
            engine.intToSDKString(event->m_targetScore, true, m_mapNumberText);
            drawRow(EVENT_ROW_TARGET_SCORE, LABEL_TARGET_SCORE, &m_mapNumberText);
        }
        if (flags & EVENT_ROW_DRIFT_SCORE) {
            // The score is looked up by the event's index alone, without the sector. Only a
            // negative value means no record here; 0 is shown as a score, unlike the times.
            const int score = engine.rmsGetDriftEventScore(engine.getCurrentRaceEventIndex());
            if (score < 0) {
                engine.drawString(g, LABEL_DRIFT_SCORE, FONT_ROWS, layout.labelX, y, ANCHOR_TEXT);
                engine.drawString(g, TEXT_NO_RECORD, FONT_ROWS, layout.valueX, y, ANCHOR_TEXT);
                y += row;
            } else {
                engine.intToSDKString(score, true, m_mapNumberText);
                drawRow(EVENT_ROW_DRIFT_SCORE, LABEL_DRIFT_SCORE, &m_mapNumberText);
            }
        }
        // Drawn at its own height, so the number of rows above does not move it.
        if (flags & EVENT_ROW_PRIZE) {
            engine.drawString(g, LABEL_PRIZE, FONT_ROWS, layout.labelX, layout.prizeY, ANCHOR_TEXT);
            engine.drawString(g, m_textSlots[SLOT_PRIZE], FONT_ROWS, layout.valueX, layout.prizeY,
                              ANCHOR_TEXT);
        }
    }
    quads.render(g, QUAD_SCOPE_MAP);
}

// ---- the event's video and the race (state 40)

void SceneMenu::updateEventSelectPlayMovie(int) {
    // The update time is not needed, as this state only waits for the video. Each phase lasts at
    // least one update.
    AppEngine& engine = *m_engine;
    switch (m_statePhase) {
        case PHASE_ENTERING:
            stateActive();
            break;
        case PHASE_ACTIVE:
            // A video that is still running has to end before the event's own is requested.
            if (engine.isVideoPlaying()) break;
            if (currentMapEvent() == nullptr) {
                // No event to race (a sector without events): back to the map.
                stateTransitionOut(STATE_SECTOR_SELECT);
                break;
            }
            // The video is the career event's, whatever race ran last.
            engine.setRaceParameters(AppEngine::RACE_MODE_CAREER);
            // The video is requested before the race is started, and the last phase then holds the
            // change of state back until it is over.
            engine.checkPlayCutsceneVideo(CUTSCENE_VIDEO_SLOT, true);
            startRace(AppEngine::RACE_MODE_CAREER, false);
            break;
        default:
            // Reached in the leaving phase, for the race as well as for the way back to the map.
            if (!engine.isVideoPlaying()) stateTransitionIn();
            break;
    }
}
