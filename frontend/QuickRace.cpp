// The quick-race chooser: its track list and opponent presets, the event and track pages, their
// touches and their drawing.
#include "frontend/QuickRace.h"

#include <algorithm>
#include <cstdint>

#include "engine/loop/AppEngine.h"
#include "framework/MathExt.h"
#include "framework/QuadEffectManager.h"
#include "framework/QuadEngine.h"
#include "frontend/MenuIds.h"
#include "frontend/SceneMenu.h"
#include "media/MediaManager.h"

namespace {

// Lets the player put together one race from a career track, a race type and a difficulty.
// m_trackList holds copies of the career events that suit the type, and m_selectedEvent is the
// working copy that gets converted to the chosen type and given a preset's rivals. init opens the
// event page, the first update builds the widgets, and only then do touches count. The track page
// lays the list out in six slots around m_firstVisibleTrack. Leaving sets a pressed flag and calls
// finish, while update keeps running until title and fade are done.
constexpr int GROUP_EVENT_PAGE = 3;
constexpr int GROUP_TRACK_PAGE = 4;
constexpr int GROUP_WINDOW_ACCEPT = 71;
constexpr int GROUP_WINDOW_DECLINE = 74;
constexpr int GROUP_TRACK_ARROW_GLOWS = 73;
constexpr int MESH_WINDOW_HEADER = 427;
constexpr int MESH_WINDOW_EXTRA = 425;
constexpr int MESH_TITLE_EXTRA = 432;

// Event page meshes: the list's clip (its left edge bounds the scrollers' side items), the
// scrollers' swipe areas and clips, and the rows whose centres place the row labels.
constexpr int MESH_LIST = 44;
constexpr int MESH_DIFFICULTY_HIT = 46;
constexpr int MESH_DIFFICULTY_CLIP = 48;
constexpr int MESH_TYPE_HIT = 50;
constexpr int MESH_TYPE_CLIP = 52;
// Read in parallel with ROW_LABELS: row r's label takes its height from mesh r.
constexpr int ROW_LABEL_MESHES[3] = {45, 49, 53};
constexpr int ROW_LABELS[3] = {520, 128, 527};

// Track page meshes: per slot 0-5 the button of an open track (54 + s), the locked button and
// its padlock (64 + s, 74 + s); slots 2-5 are the visible grid, whose buttons are the tap targets
// with their highlights 60-63; the arrows and their press glows.
constexpr int MESH_SLOT_OPEN = 54;
constexpr int MESH_SLOT_LOCKED = 64;
constexpr int MESH_SLOT_PADLOCK = 74;
constexpr int MESH_TAP_TARGET = 56;
constexpr int MESH_TAP_HIGHLIGHT = 60;
constexpr int MESH_ARROW_LEFT = 70;
constexpr int MESH_ARROW_RIGHT = 71;
constexpr int MESH_ARROW_LEFT_GLOW = 72;
constexpr int MESH_ARROW_RIGHT_GLOW = 73;
constexpr int MESH_SLIDE_COLUMN = 64;  // the column that slides in
constexpr int VISIBLE_SLOTS = 4;
constexpr int TRACK_SLOTS = 6;

constexpr int ANIM_SLIDE_RIGHT = 26;  // left arrow: the previous two tracks slide in
constexpr int ANIM_SLIDE_LEFT = 27;   // right arrow: the next two tracks slide in
constexpr int ANIM_WINDOW = 127;
constexpr int ANIM_TITLE = 131;

// Texts.
constexpr int TEXT_TITLE = 20;
constexpr int TEXT_TRACK_PAGE = 517;
constexpr int TEXT_RANDOM = 521;
constexpr int TEXT_TRACKS = 528;
// The order of these two tables matters: a scroller's index is stored directly as the difficulty
// or the event type.
constexpr int TEXT_DIFFICULTIES[3] = {522, 523, 524};
constexpr int TEXT_TYPES[3] = {258, 259, 264};
constexpr int TEXT_DISTANCE = 19;
constexpr int TEXT_LAPS = 36;
constexpr int TEXT_BEST_LAP = 99;
constexpr int TEXT_BEST_RACE = 100;

// Fonts and anchors of the texts.
constexpr int FONT_ROW = 1;
constexpr int FONT_LABEL = 3;
constexpr int FONT_TITLE = 12;
constexpr int FONT_BUTTON = 1;
constexpr int FONT_BUTTON_PRESSED = 4;
constexpr int ANCHOR_BASELINE = 0x40;
constexpr int ANCHOR_BASELINE_LEFT = ANCHOR_BASELINE | QuadEffectManager::ANCHOR_LEFT;
constexpr int ANCHOR_BASELINE_HCENTER = ANCHOR_BASELINE | QuadEffectManager::ANCHOR_HCENTER;
constexpr int ANCHOR_CENTRE = QuadEffectManager::ANCHOR_VCENTER | QuadEffectManager::ANCHOR_HCENTER;

// The presets' source events: easy sector 0 event 0, medium sector 1 event (15 mod n) - 1, hard
// sector 2 event (20 mod n) - 1; the medium preset races car 7 third.
constexpr int MEDIUM_EVENT_BASE = 15;
constexpr int HARD_EVENT_BASE = 20;
constexpr int MEDIUM_THIRD_CAR = 7;

// Titles of career events that join every type's track list.
constexpr int ALWAYS_LISTED_TITLES[] = {384, 386, 393, 398, 401, 403};

// Soft-key commands and sounds.
constexpr int COMMAND_BACK = 1;
constexpr int COMMAND_RACE = 2;
constexpr int SOUND_OPEN = 9;
constexpr int SOUND_CLICK = 4;
constexpr int SOUND_RACE = 8;

constexpr int ONE = 65536;
constexpr int MILES_PER_UNIT = 296;  // 16.16 factors from the track length to the shown distance
constexpr int KILOMETRES_PER_UNIT = 477;

// The % operator keeps the sign of its left operand, so the second step brings negatives back into
// range: -1 with 5 entries gives 4. count must not be 0; callers check m_trackCount first.
int wrapIndex(int value, int count) {
    return ((value % count) + count) % count;
}

}  // namespace

// ---- construction

QuickRace::QuickRace(AppEngine* engine) : m_appEngine(engine) {
    // Screen places are fractions of a 480 by 320 layout: 138 on a 480 pixel canvas, 276 on 960.
    // Multiplying before dividing keeps the integer division from losing the fraction.
    m_listX = framework::engineCanvasWidth() * 138 / 480;
    m_valueText = SDKStringIM(64, 0);
    if (engine == nullptr) return;
    m_quadManager = &engine->m_quads;
    m_mediaManager = engine->getMediaManager();
    // The list's size is fixed here, and fillTrackStrings stops at it.
    m_trackList = midp::array<Event>(std::max(0, std::min(engine->getTotalEvents(), MAX_TRACKS)));
    const int sectors = engine->getNumSectorsInCareer();
    if (sectors > 0)
        buildPreset(m_opponentPresets[DIFFICULTY_EASY], 0, engine->getEventCount(0) > 0 ? 0 : -1);
    if (sectors > 1)
        buildPreset(m_opponentPresets[DIFFICULTY_MEDIUM], 1,
                    presetEventIndex(MEDIUM_EVENT_BASE, engine->getEventCount(1)));
    if (sectors > 2)
        buildPreset(m_opponentPresets[DIFFICULTY_HARD], 2,
                    presetEventIndex(HARD_EVENT_BASE, engine->getEventCount(2)));
    // The medium preset's own copy takes the third car; the career event keeps its rivals.
    OpponentPreset& medium = m_opponentPresets[DIFFICULTY_MEDIUM];
    if (medium.m_present && medium.m_cars.length > 2) medium.m_cars[2] = MEDIUM_THIRD_CAR;
    m_quadManager->loadQuads(GROUP_EVENT_PAGE);
    m_quadManager->loadQuads(GROUP_TRACK_PAGE);
}

QuickRace::~QuickRace() {
    if (m_quadManager == nullptr) return;
    m_quadManager->freeQuads(GROUP_EVENT_PAGE);
    m_quadManager->freeQuads(GROUP_TRACK_PAGE);
}

// Wraps the base into the sector's events and steps back one. For base 15, 8 events give 7 - 1 =
// 6, while 5 events give 0 - 1, which becomes the last index, 4. Without events the result is -1,
// which buildPreset skips.
int QuickRace::presetEventIndex(int base, int count) {
    if (count <= 0) return -1;
    const int index = base % count - 1;
    return index < 0 ? count - 1 : index;
}

void QuickRace::buildPreset(OpponentPreset& preset, int sector, int event) {
    // Returning here leaves m_present unset, which makes updateDifficulty fall back to the event's
    // own rivals.
    if (event < 0) return;
    const Event& source = m_appEngine->getEvent(sector, event);
    preset.m_cars = AppEngine::copyArray(source.m_opponentCars);
    preset.m_colors = AppEngine::copyArray(source.m_opponentColors);
    preset.m_spoilers = AppEngine::copyArray(source.m_opponentSpoilers);
    preset.m_skillMin = source.m_rivalSkillMin;
    preset.m_skillMax = source.m_rivalSkillMax;
    preset.m_present = true;
}

// ---- entry and frame

void QuickRace::init() {
    // The flag is left from the previous visit, so it must be read before it is cleared below. It
    // means the player went off to choose a car, and the race put together so far is kept.
    if (m_garagePressed) m_keepSelection = true;
    m_eventPage = 1;
    m_eventType = m_keepSelection ? m_selectedEvent.m_type : Event::TYPE_CIRCUIT;
    m_running = true;
    m_backPressed = false;
    m_garagePressed = false;
    m_racePressed = false;
    // Makes the next update build the widgets again; until then processPointer ignores touches.
    m_layoutBuilt = false;
    AppEngine& engine = *m_appEngine;
    engine.setRaceParameters(AppEngine::RACE_MODE_QUICK);
    if (m_mediaManager != nullptr)
        m_mediaManager->playMedia(AppEngine::MEDIA_GROUP_UI, SOUND_OPEN, UI_VOLUME);
    engine.initWindowMessageBox(TEXT_NONE);
    QuadEffectManager& quads = *m_quadManager;
    // Hidden after the message box is opened, since the chooser shows its own quads in place of
    // the box's.
    for (int mesh : {MESH_WINDOW_HEADER, MESH_WINDOW_EXTRA, MESH_WINDOW_FRAME})
        quads.setMeshVisible(mesh, false);
    quads.setGroupVisible(GROUP_WINDOW_ACCEPT, false);
    quads.setGroupVisible(GROUP_WINDOW_DECLINE, false);
    quads.playAnim(ANIM_WINDOW, QuadEffectManager::QUAD_PLAY_RESTART);
    engine.initTitle(TEXT_TITLE, TEXT_NONE);
    quads.setGroupVisible(GROUP_EVENT_PAGE, true);
    quads.setGroupVisible(GROUP_TRACK_PAGE, false);
    quads.setGroupVisible(GROUP_TRACK_ARROW_GLOWS, false);
    quads.setMeshVisible(MESH_TITLE_EXTRA, false);
}

void QuickRace::update(int dt) {
    QuadEffectManager& quads = *m_quadManager;
    if (m_running) {
        // A scroller returns 1 only on the update that completes a slide, so the choice is applied
        // once per slide and not while the texts still move.
        if (m_difficultyScroller.update(dt))
            updateDifficulty(static_cast<signed char>(m_difficultyScroller.getCurrentIndex()));
        if (m_eventTypeScroller.update(dt)) {
            m_eventType = static_cast<signed char>(m_eventTypeScroller.getCurrentIndex());
            // Only the selected event is converted. The track list stays as built for the earlier
            // type until the track button refills it.
            convertTrackEvent(m_eventType);
        }
        if (m_quadManager->isAnimPlaying(ANIM_SLIDE_RIGHT)) {
            quads.updateAnim(ANIM_SLIDE_RIGHT, dt);
            // The previous two tracks have slid in: they become the first visible column.
            if (!m_quadManager->isAnimPlaying(ANIM_SLIDE_RIGHT) && m_trackCount > 0)
                m_firstVisibleTrack =
                    static_cast<signed char>(wrapIndex(m_firstVisibleTrack - 2, m_trackCount));
            updateAllTracksPosition();
        }
        // The index was already advanced when this slide was started, so nothing is left to shift
        // at its end. The maps are still moved each frame, because their columns are animated.
        if (m_quadManager->isAnimPlaying(ANIM_SLIDE_LEFT)) {
            quads.updateAnim(ANIM_SLIDE_LEFT, dt);
            updateAllTracksPosition();
        }
        if (m_pendingSlot != -1) {
            // The first frame's dt becomes the starting point: with dt 20, start and elapsed are
            // both 20 and the wait begins at 0. The delay leaves the tapped slot's highlight on
            // screen before the page changes.
            if (m_pendingStart == -1) m_pendingStart = dt;
            m_pendingElapsed += dt;
            if (m_pendingElapsed - m_pendingStart >= TRACK_TAP_DELAY_MS) {
                // The slot is copied so that the timer can be cleared for the next tap before the
                // page is switched.
                const int slot = m_pendingSlot;
                m_pendingSlot = -1;
                m_pendingStart = -1;
                m_pendingElapsed = 0;
                selectTrack(static_cast<signed char>(slot));
            }
        }
        if (!m_layoutBuilt) buildWidgets();
    }
    // Leaving waits for both the title animation and the fade, so m_running can stay true for
    // several frames after the press.
    if ((m_garagePressed || m_racePressed || m_backPressed) && !m_quadManager->isAnimPlaying(ANIM_TITLE) &&
        !m_appEngine->isFading())
        m_running = false;
}

void QuickRace::buildWidgets() {
    m_layoutBuilt = true;
    AppEngine& engine = *m_appEngine;
    const int width = framework::engineCanvasWidth();
    const int height = framework::engineCanvasHeight();
    const int listLeft = m_quadManager->getMeshLeft(MESH_LIST);
    m_difficultyScroller.init(m_listX, height * 108 / 320, MESH_DIFFICULTY_HIT, MESH_DIFFICULTY_CLIP, 0,
                              listLeft);
    // Items must be added before setCurrentIndex below, which clamps to the items present.
    for (int text : TEXT_DIFFICULTIES) m_difficultyScroller.addItem(text);
    m_eventTypeScroller.init(m_listX, height * 172 / 320, MESH_TYPE_HIT, MESH_TYPE_CLIP, 0, listLeft);
    for (int text : TEXT_TYPES) m_eventTypeScroller.addItem(text);
    m_trackButton.init(width * 79 / 480, height * 213 / 320, -1, 0, 0, 49, 111, 30, TEXT_TRACKS, TEXT_NONE, 0,
                       0, FONT_BUTTON, FONT_BUTTON_PRESSED, 0.0f, 0);
    m_trackButton.setDownState(50, 132, 54, 0.0f);
    m_randomButton.init(width * 197 / 480, height * 213 / 320, -1, 0, 0, 49, 111, 30, TEXT_RANDOM, TEXT_NONE,
                        0, 0, FONT_BUTTON, FONT_BUTTON_PRESSED, 0.0f, 0);
    m_randomButton.setDownState(50, 132, 54, 0.0f);
    const int car = engine.rmsGetActiveCarIndex();
    const bool validCar = car >= 0 && car < engine.getNumCars();
    // The car's description goes 12 pixels below the centre and its make 12 above. An active index
    // outside the car list shows no text instead of being looked up.
    m_carButton.init(m_listX, height * 288 / 320, -1, 0, 0, 51, 239, 42,
                     validCar ? engine.getCarDescriptionStringID(car) : TEXT_NONE,
                     validCar ? engine.getCarMakeStringID(static_cast<short>(car)) : TEXT_NONE, 12, -12,
                     FONT_BUTTON, FONT_BUTTON_PRESSED, 0.0f, 0);
    m_carButton.setDownState(52, 264, 68, 0.0f);
    // Set before fillTrackStrings, which reaches updateDifficulty through updateTrackInfo and
    // applies this value to the selected event.
    m_chosenDifficulty = m_keepSelection ? m_selectedEvent.m_difficulty : DIFFICULTY_MEDIUM;
    m_difficultyScroller.setCurrentIndex(m_chosenDifficulty);
    m_eventTypeScroller.setCurrentIndex(m_eventType);
    fillTrackStrings();
    // Cleared only after fillTrackStrings: while it is true, updateTrackInfo(0) leaves
    // m_selectedEvent alone instead of replacing it with the first entry.
    m_keepSelection = false;
    // The race key only once the list has given a track.
    m_appEngine->setSoftKeys(COMMAND_BACK, offersRace() ? COMMAND_RACE : 0);
}

// ---- the track list and the selected event

void QuickRace::fillTrackStrings() {
    AppEngine& engine = *m_appEngine;
    int unlocked = 0;
    int n = 0;
    for (int s = 0; s < engine.getNumSectorsInCareer(); ++s) {
        for (int e = 0; e < engine.getEventCount(s) && n < m_trackList.length; ++e) {
            const Event& event = engine.getEvent(s, e);
            // The career event's own type is compared, since list entries are never converted;
            // only the selected copy is.
            bool listed = event.m_type == m_eventType;
            for (int title : ALWAYS_LISTED_TITLES) listed = listed || event.m_titleId == title;
            if (!listed) continue;
            // Counts open events among the listed ones only, so that generateRandomEvent can draw
            // a number below this count and be sure to find its entry.
            if (engine.isEventUnlocked(s, e)) ++unlocked;
            m_trackList[n++] = event;
        }
    }
    m_unlockedTrackCount = static_cast<signed char>(unlocked);
    m_trackCount = static_cast<signed char>(n);
    // Without a track nothing is selected: the race key stays away and the track page shut.
    m_selectedTrack = n > 0 ? 0 : -1;
    // Every refill moves the selection back to the first entry, unless a kept selection is being
    // restored.
    if (n > 0) updateTrackInfo(0);
}

void QuickRace::updateTrackInfo(int index) {
    if (index < 0 || index >= m_trackCount) return;
    if (!m_keepSelection) m_selectedEvent = m_trackList[index];
    m_appEngine->setCurrentRaceSectorAndEvent(m_selectedEvent.m_sectorIndex, m_selectedEvent.m_eventIndex);
    // The copied entry carries its career type and lap count, so it is converted again after each
    // copy.
    convertTrackEvent(m_eventType);
    const int mapX = m_quadManager->getMeshX(MESH_LIST);
    // Built anew for each track because the map is its backing image; init releases the previous
    // map's quad first.
    m_trackMapButton.init(mapX, framework::engineCanvasHeight() * 208 / 320, -1, 0, 0,
                          trackMap(m_selectedEvent.m_track), 350, 350, TEXT_NONE, TEXT_NONE, 0, 0,
                          FONT_BUTTON, FONT_BUTTON, 0.0f, 0);
    // Copying the entry also brought in its career rivals and difficulty, so the chosen difficulty
    // is applied over them.
    updateDifficulty(m_chosenDifficulty);
    m_eventTypeScroller.setCurrentIndex(m_eventType);
}

void QuickRace::convertTrackEvent(short type) {
    convertEvent(m_selectedEvent, type);
}

// Sets the lap count that goes with the new type. A circuit turned into a sprint gets 1 lap, and a
// sprint turned into a circuit gets 3, but a sprint that stays a sprint keeps its own count. Types
// not listed in the switch keep theirs too.
void QuickRace::convertEvent(Event& event, int type) {
    const bool laps = type == Event::TYPE_CIRCUIT || type == Event::TYPE_LAP_KO;
    switch (event.m_type) {
        case Event::TYPE_CIRCUIT:
        case Event::TYPE_LAP_KO:
        case Event::TYPE_CHASEDOWN:
        case Event::TYPE_HWY_BATTLE:
            event.m_laps = laps ? 3 : 1;
            break;
        case Event::TYPE_SPRINT:
            if (laps) event.m_laps = 3;
            break;
        default:
            break;
    }
    // Written last, because the switch above depends on the old type.
    event.m_type = static_cast<signed char>(type);
}

void QuickRace::updateDifficulty(signed char difficulty) {
    m_chosenDifficulty = difficulty;
    m_selectedEvent.m_difficulty = difficulty;
    // The range is checked before the value is used as an index into the presets.
    if (difficulty >= DIFFICULTY_EASY && difficulty <= DIFFICULTY_HARD) {
        // A difficulty without a preset (its sector has no events) keeps the event's own rivals.
        const OpponentPreset& preset = m_opponentPresets[difficulty];
        if (preset.m_present) {
            m_selectedEvent.m_opponentCars = preset.m_cars;
            m_selectedEvent.m_opponentColors = preset.m_colors;
            m_selectedEvent.m_opponentSpoilers = preset.m_spoilers;
            m_selectedEvent.m_rivalSkillMin = preset.m_skillMin;
            m_selectedEvent.m_rivalSkillMax = preset.m_skillMax;
        } else {
            // Needed because the previously chosen difficulty may have left its preset's rivals in
            // the selected event.
            restoreOwnOpponents();
        }
    }
    // Keeps the scroller in step when the change did not come from it, as after a random draw.
    m_difficultyScroller.setCurrentIndex(difficulty);
}

void QuickRace::restoreOwnOpponents() {
    AppEngine& engine = *m_appEngine;
    const int sector = m_selectedEvent.m_sectorIndex;
    const int event = m_selectedEvent.m_eventIndex;
    // The selected event can also come from setNewTrack, so its indices are checked before the
    // career lookup. When they do not fit, the rivals stay as they are.
    if (sector < 0 || sector >= engine.getNumSectors() || event < 0 || event >= engine.getEventCount(sector))
        return;
    const Event& own = engine.getEvent(sector, event);
    m_selectedEvent.m_opponentCars = own.m_opponentCars;
    m_selectedEvent.m_opponentColors = own.m_opponentColors;
    m_selectedEvent.m_opponentSpoilers = own.m_opponentSpoilers;
    m_selectedEvent.m_rivalSkillMin = own.m_rivalSkillMin;
    m_selectedEvent.m_rivalSkillMax = own.m_rivalSkillMax;
}

void QuickRace::generateRandomEvent() {
    if (m_unlockedTrackCount <= 0) return;  // nothing open to race
    AppEngine& engine = *m_appEngine;
    m_chosenDifficulty = static_cast<signed char>(engine.rand(DIFFICULTY_EASY, DIFFICULTY_HARD));
    // The k-th open entry of the list, wherever the locked ones lie.
    const int k = engine.rand(0, m_unlockedTrackCount - 1);
    // Counts open entries until the k-th: for open, locked, open, open and k = 1, entry 0 raises
    // the count to 1, entry 1 is skipped and entry 2 is taken.
    for (int i = 0, open = 0; i < m_trackCount; ++i) {
        const Event& entry = m_trackList[i];
        if (!engine.isEventUnlocked(entry.m_sectorIndex, entry.m_eventIndex)) continue;
        if (open++ == k) {
            m_selectedTrack = i;
            break;
        }
    }
    // Drawn independently of the track, and the list is not refilled. The track may therefore have
    // been listed for another type, and updateTrackInfo converts it to this one.
    m_eventType = static_cast<signed char>(engine.rand(Event::TYPE_CIRCUIT, Event::TYPE_LAP_KO));
    updateTrackInfo(m_selectedTrack);
}

// Fills all the outputs even when it returns false; the result only tells whether the race key was
// pressed.
bool QuickRace::getSelectedRace(int& sector, int& type, int& eventIndex, Event& out) {
    out = m_selectedEvent;
    sector = m_selectedEvent.m_sectorIndex;
    type = m_selectedEvent.m_type;
    eventIndex = m_selectedEvent.m_eventIndex;
    return m_racePressed;
}

void QuickRace::setNewTrack(const Event& event) {
    m_selectedEvent = event;
}

// ---- the track page

void QuickRace::selectTrack(signed char slot) {
    if (m_trackCount <= 0) return;
    // The slot counts from the first visible track: with 6 tracks, first 4 and slot 3, 7 wraps to
    // entry 1.
    m_selectedTrack = wrapIndex(m_firstVisibleTrack + slot, m_trackCount);
    updateTrackInfo(m_selectedTrack);
    // The event page's title alone: the track page's " - choose a track" goes with it.
    m_appEngine->initTitle(TEXT_TITLE, TEXT_NONE, TEXT_NONE);
    m_eventPage = 1;
    setEventButtonVisible(true);
}

void QuickRace::initTrackSelector() {
    // Clears a waiting tap and stops both slides, so nothing left from an earlier visit can pick a
    // track or shift the list on the newly opened page.
    m_pendingSlot = -1;
    m_pendingStart = -1;
    m_pendingElapsed = 0;
    m_quadManager->stopAnim(ANIM_SLIDE_RIGHT);
    m_quadManager->stopAnim(ANIM_SLIDE_LEFT);
    m_eventPage = 0;
    m_eventType = m_selectedEvent.m_type;
    m_firstVisibleTrack = 0;
    // Done before the slots are laid out, because the layout touches only the maps of the tracks
    // in the six slots.
    setAllTracksMapsVisible(false);
    setEventButtonVisible(false);
    const int name = m_eventType == Event::TYPE_SPRINT   ? TEXT_TYPES[1]
                     : m_eventType == Event::TYPE_LAP_KO ? TEXT_TYPES[2]
                                                         : TEXT_TYPES[0];
    m_appEngine->initTitle(name, TEXT_TRACK_PAGE, TEXT_TITLE);
}

void QuickRace::setEventButtonVisible(bool visible) {
    for (UIButton* button : {&m_carButton, &m_randomButton, &m_trackButton, &m_trackMapButton})
        button->setVisible(visible);
    // Must follow the loop above: setVisible(true) also turns on the pressed highlights, and reset
    // hides them again.
    resetButtons();
    QuadEffectManager& quads = *m_quadManager;
    for (int s = 0; s < VISIBLE_SLOTS; ++s) quads.setMeshVisible(MESH_TAP_HIGHLIGHT + s, false);
    quads.setMeshVisible(MESH_ARROW_LEFT, !visible);
    quads.setMeshVisible(MESH_ARROW_RIGHT, !visible);
    quads.setGroupVisible(GROUP_EVENT_PAGE, visible);
    quads.setGroupVisible(GROUP_TRACK_PAGE, !visible);
    layOutTrackSlots();
    m_appEngine->setSoftKeys(COMMAND_BACK, offersRace() ? COMMAND_RACE : 0);
}

// Slots 0 and 1 are the column before the visible grid. With 8 tracks and first 0, slots 0 to 5
// hold entries 6, 7, 0, 1, 2 and 3; a list of fewer than six repeats entries.
int QuickRace::listEntryOfSlot(int slot) const {
    return wrapIndex(m_firstVisibleTrack - 2 + slot, m_trackCount);
}

void QuickRace::updateAllTracksPosition() {
    // Hides the maps of tracks that have just left the slots; the layout then shows the current
    // ones.
    setAllTracksMapsVisible(false);
    layOutTrackSlots();
}

void QuickRace::layOutTrackSlots() {
    if (m_trackCount <= 0) return;
    for (int s = 0; s < TRACK_SLOTS; ++s) {
        const Event& entry = m_trackList[listEntryOfSlot(s)];
        const bool unlocked = m_appEngine->isEventUnlocked(entry.m_sectorIndex, entry.m_eventIndex);
        enableTrackMap(entry.m_track, unlocked);
        setTrackMapPosition(entry.m_track, static_cast<signed char>(s - 2));
        enableButtonTrack(s, unlocked);
    }
}

void QuickRace::setAllTracksMapsVisible(bool visible) {
    // Runs up to 20, the highest track number with map meshes of its own.
    for (int track = 1; track <= 20; ++track) {
        m_quadManager->setMeshVisible(getTrackMapMeshEnabled(track), visible);
        m_quadManager->setMeshVisible(getTrackMapMeshDisabled(track), visible);
    }
}

// Positions -2 and -1 take the slide column, 0 and 1 mesh 56, 2 and 3 mesh 58. Even positions are
// the upper row and odd ones the lower, which holds for negatives too, as -1 & 1 is 1. The x is
// read from the column's button, so a map follows it while it slides.
void QuickRace::setTrackMapPosition(int track, signed char position) {
    const int column = position < 0   ? MESH_SLIDE_COLUMN
                       : position < 2 ? MESH_TAP_TARGET
                                      : MESH_TAP_TARGET + 2;
    const int x = m_quadManager->getMeshX(column) + framework::engineCanvasWidth() * 69 / 480;
    const int y = framework::engineCanvasHeight() * ((position & 1) == 0 ? 117 : 223) / 320;
    for (int mesh : {getTrackMapMeshEnabled(track), getTrackMapMeshDisabled(track)})
        m_quadManager->setMeshPosition(mesh, x * ONE, y * ONE, ANCHOR_CENTRE);
}

void QuickRace::enableTrackMap(int track, bool enabled) {
    m_quadManager->setMeshVisible(getTrackMapMeshEnabled(track), enabled);
    m_quadManager->setMeshVisible(getTrackMapMeshDisabled(track), !enabled);
}

void QuickRace::enableButtonTrack(int slot, bool enabled) {
    m_quadManager->setMeshVisible(MESH_SLOT_OPEN + slot, enabled);
    m_quadManager->setMeshVisible(MESH_SLOT_LOCKED + slot, !enabled);
    m_quadManager->setMeshVisible(MESH_SLOT_PADLOCK + slot, !enabled);
}

// ---- tables

int QuickRace::trackMap(int track) {
    switch (track) {
        case 1:
            return 21;
        case 3:
            return 23;
        case 5:
            return 25;
        case 10:
            return 27;
        case 11:
            return 29;
        case 15:
            return 31;
        case 18:
            return 33;
        case 20:
            return 35;
        default:
            // The other tracks' maps follow one another from image 156 for track 1.
            return track >= 1 && track <= 24 ? 155 + track : -1;
    }
}

// The meshes come in pairs, the open map first and the locked one after it: track 5 is at index 2
// and gives 84, with 85 for the locked map.
int QuickRace::getTrackMapMeshEnabled(int track) {
    static constexpr int TRACKS_WITH_MESHES[] = {1, 3, 5, 10, 11, 15, 18, 20};
    for (int i = 0; i < 8; ++i)
        if (TRACKS_WITH_MESHES[i] == track) return 80 + 2 * i;
    return -1;
}

int QuickRace::getTrackMapMeshDisabled(int track) {
    const int enabled = getTrackMapMeshEnabled(track);
    return enabled < 0 ? -1 : enabled + 1;
}

int QuickRace::getEventStatsRenderFlags(int type) {
    // The rows of the career's event window, for the three types a quick race offers.
    return type >= Event::TYPE_CIRCUIT && type <= Event::TYPE_LAP_KO
               ? SceneMenu::getEventStatsRenderFlags(type)
               : 0;
}

// ---- touches

void QuickRace::resetButtons() {
    m_carButton.reset();
    m_randomButton.reset();
    m_trackButton.reset();
    m_trackMapButton.reset();
}

// Releases the widgets but leaves m_running set, so update goes on while the title and fade
// finish. render then skips the event page's texts because the car button is no longer
// initialised.
void QuickRace::finish(bool, bool) {
    m_difficultyScroller.finish();
    m_eventTypeScroller.finish();
    for (UIButton* button : {&m_carButton, &m_randomButton, &m_trackButton, &m_trackMapButton})
        button->finish();
    setAllTracksMapsVisible(false);
    m_quadManager->setGroupVisible(GROUP_EVENT_PAGE, false);
    m_quadManager->setGroupVisible(GROUP_TRACK_PAGE, false);
}

void QuickRace::processPointer(int kind, int x, int y, int id, int extra) {
    // Touches count once the widgets stand (the first frame after entry builds them) and until
    // the chooser has been left.
    if (!m_running || !m_layoutBuilt) return;
    AppEngine& engine = *m_appEngine;
    QuadEffectManager& quads = *m_quadManager;
    if (kind == 2) {
        // Soft keys act on release and are handled before the page's own widgets.
        const int command = engine.getSoftKeyCommandIDAt(x, y);
        if (command == COMMAND_BACK && m_eventPage == 1) {
            engine.rmsClearTempActiveCarIndex();
            m_backPressed = true;
            finish(false, false);
        } else if (command == COMMAND_BACK) {
            // Back on the event page its title stands alone again.
            engine.initTitle(TEXT_TITLE, TEXT_NONE, TEXT_NONE);
            m_eventPage = 1;
            setEventButtonVisible(true);
        } else if (command == COMMAND_RACE && offersRace()) {
            if (m_mediaManager != nullptr) {
                m_mediaManager->stopMedia(AppEngine::MEDIA_GROUP_UI, SOUND_CLICK);
                m_mediaManager->playMedia(AppEngine::MEDIA_GROUP_UI, SOUND_RACE, UI_VOLUME);
            }
            // The race drives the car on show: the chooser's car while its car choice holds one.
            engine.rmsSetActiveCarIndex(engine.rmsGetActiveCarIndex());
            m_racePressed = true;
            engine.startFadeOut();
            engine.clearPointerEvents();
            finish(false, false);
        }
        engine.windowPointerReleased(x, y);
        // Stops the same release from also reaching the page below: the widgets have been
        // released, or the page has just changed under the finger.
        if (command == COMMAND_BACK || m_racePressed) return;
    }
    if (m_eventPage == 1) {
        m_difficultyScroller.processPointer(kind, x, y, id, extra);
        m_eventTypeScroller.processPointer(kind, x, y, id, extra);
        // Each result is stored instead of chaining the calls, so that every button sees every
        // touch and a pressed one always gets its release.
        const bool car = m_carButton.processPointer(kind, x, y, id, extra, 0, 0) != 0;
        const bool random = m_randomButton.processPointer(kind, x, y, id, extra, 0, 0) != 0;
        const bool track = m_trackButton.processPointer(kind, x, y, id, extra, 0, 0) != 0;
        // processPointer also returns 1 for a press, so results are acted on only when the finger
        // lifts.
        if (kind != 2) return;
        if (car) {
            m_garagePressed = true;
            finish(false, false);
        } else if (random) {
            resetButtons();
            generateRandomEvent();
        } else if (track) {
            // Refills the list for the type now chosen, which also selects its first entry. The
            // track page opens only when something was listed.
            fillTrackStrings();
            if (m_trackCount > 0) initTrackSelector();
        }
        return;
    }
    // The track page.
    if (kind == 0) engine.swipePress(x, 0, id);
    // The glow lights on the press alone: any move or release hides it again.
    quads.setMeshVisible(MESH_ARROW_LEFT_GLOW, kind == 0 && quads.isPointWithinMesh(MESH_ARROW_LEFT, x, y));
    quads.setMeshVisible(MESH_ARROW_RIGHT_GLOW, kind == 0 && quads.isPointWithinMesh(MESH_ARROW_RIGHT, x, y));
    const bool sliding =
        m_quadManager->isAnimPlaying(ANIM_SLIDE_RIGHT) || m_quadManager->isAnimPlaying(ANIM_SLIDE_LEFT);
    if (kind == 1 && !sliding && engine.isCheckingSwipe()) {
        // A swipe is only noted here; the page turns on the release. Passing y as 0 leaves just
        // the motion along x to count.
        const int swipe = engine.swipeDrag(x, 0, id, 0x8000, 20, INT32_MAX);
        if (swipe == AppEngine::SWIPE_LEFT) {
            m_swipedLeft = true;
            engine.swipeReset();
        } else if (swipe == AppEngine::SWIPE_RIGHT) {
            m_swipedRight = true;
            engine.swipeReset();
        }
    }
    if (kind != 2 || sliding || m_trackCount <= 0) return;
    // The waiting slot is turned into a track relative to m_firstVisibleTrack, so turning the page
    // before the delay ends would select a different track from the one tapped.
    const bool noPendingTap = m_pendingSlot == -1;
    if ((quads.isPointWithinMesh(MESH_ARROW_RIGHT, x, y) || m_swipedLeft) && noPendingTap) {
        // Moves on before the slide starts: with 8 tracks and first 0, first becomes 2 and the
        // former first column, entries 0 and 1, now fills slots 0 and 1.
        m_firstVisibleTrack = static_cast<signed char>(wrapIndex(m_firstVisibleTrack + 2, m_trackCount));
        updateAllTracksPosition();
        quads.playAnim(ANIM_SLIDE_LEFT, QuadEffectManager::QUAD_PLAY_RESTART);
    } else if ((quads.isPointWithinMesh(MESH_ARROW_LEFT, x, y) || m_swipedRight) && noPendingTap) {
        // Here the index waits for the end of the slide. With first 2, entries 0 and 1 already
        // stand in slots 0 and 1 and slide in; update then sets first to 0, which makes them slots
        // 2 and 3.
        quads.playAnim(ANIM_SLIDE_RIGHT, QuadEffectManager::QUAD_PLAY_RESTART);
        if (!m_quadManager->isAnimPlaying(ANIM_SLIDE_RIGHT)) {  // no slide to wait for
            m_firstVisibleTrack = static_cast<signed char>(wrapIndex(m_firstVisibleTrack - 2, m_trackCount));
            updateAllTracksPosition();
        }
    }
    // A release that ends a swipe must not also count as a tap on the slot under the finger.
    if (m_swipedLeft || m_swipedRight) {
        m_swipedLeft = false;
        m_swipedRight = false;
        return;
    }
    for (int s = 0; s < VISIBLE_SLOTS; ++s) {
        const int mesh = MESH_TAP_TARGET + s;
        // Mesh 56 + s is the open button of slot s + 2. enableButtonTrack hides it for a locked
        // track, so a locked track cannot be tapped.
        if (!quads.getMeshVisible(mesh) || !quads.isPointWithinMesh(mesh, x, y)) continue;
        for (int h = 0; h < VISIBLE_SLOTS; ++h) quads.setMeshVisible(MESH_TAP_HIGHLIGHT + h, h == s);
        // update starts the delay from this. Another tap before it ends replaces the slot without
        // restarting the clock.
        m_pendingSlot = s;
    }
}

// ---- drawing

void QuickRace::render(midp::Graphics* g) {
    AppEngine& engine = *m_appEngine;
    engine.renderWindow(g);
    m_quadManager->render(g, 1);
    engine.renderTitle(g);
    if (m_eventPage == 0) {
        renderTrackInfoStrings(g);
    } else if (m_layoutBuilt && m_carButton.isInitialised()) {
        m_carButton.render(g);
        m_randomButton.render(g);
        m_trackButton.render(g);
        m_eventTypeScroller.render(g);
        m_difficultyScroller.render(g);
        renderInfoStrings(g);
    }
}

void QuickRace::distanceText(int track, int laps, SDKStringIM& out) {
    AppEngine& engine = *m_appEngine;
    const bool miles = engine.areUnitsMiles();
    int d = track >= 0 && track < engine.getNumTracks() ? engine.getTrackDistance(track) : 0;
    // The factors are 16.16, so d is the distance in 16.16 from here on; laps is a plain integer
    // and multiplies it directly.
    d = MathExt::Fmul(d, miles ? MILES_PER_UNIT : KILOMETRES_PER_UNIT);
    if (laps > 0) d *= laps;
    engine.copyString(out, "");
    engine.appendInt(out, d >> 16);
    engine.appendString(out, TEXT_DECIMAL);
    // One decimal, cut off and not rounded: 2.75 is 180224, whose whole part is 2 and whose
    // fraction 49152 gives 491520 >> 16 = 7, shown as 2.7.
    engine.appendInt(out, ((d & 0xFFFF) * 10) >> 16);
    engine.appendString(out, " ");
    engine.appendString(out, miles ? TEXT_MILES : TEXT_KILOMETRES);
}

void QuickRace::recordText(int ms, SDKStringIM& out) {
    // A stored time of 0 or less means no record yet and shows the placeholder text.
    if (ms > 0) {
        m_appEngine->timeToSDKString(ms, 1, out);
    } else {
        m_appEngine->copyString(out, AppEngine::TEXT_NO_RECORD);
    }
}

void QuickRace::renderInfoStrings(midp::Graphics* g) {
    AppEngine& engine = *m_appEngine;
    const int width = framework::engineCanvasWidth();
    const int height = framework::engineCanvasHeight();
    for (int r = 0; r < 3; ++r) {
        engine.drawString(g, ROW_LABELS[r], FONT_LABEL, width * 24 / 480,
                          m_quadManager->getMeshY(ROW_LABEL_MESHES[r]) + height * 4 / 320,
                          ANCHOR_BASELINE_LEFT);
    }
    // The row labels above appear even without a track; the event's details need a selected one.
    if (m_selectedTrack < 0) return;
    const Event& event = m_selectedEvent;
    const int row = height * 16 / 320;
    engine.drawString(g, event.m_titleId, FONT_TITLE, width * 373 / 480, height * 85 / 320,
                      ANCHOR_BASELINE_HCENTER);
    const int labelX = width * 283 / 480;
    const int valueX = width * 407 / 480;
    int y = height * 85 / 320 + 2 * row;
    const int flags = getEventStatsRenderFlags(event.m_type);
    // Prints whatever m_valueText holds, so it must be filled before each call. y is captured by
    // reference and moves down per drawn row, so a row left out by the flags leaves no gap: at
    // height 320 the rows stand at 117, 133 and so on.
    const auto drawRow = [&](int label) {
        engine.drawString(g, label, FONT_ROW, labelX, y, ANCHOR_BASELINE_LEFT);
        engine.drawString(g, m_valueText, FONT_ROW, valueX, y, ANCHOR_BASELINE_LEFT);
        y += row;
    };
    if (flags & SceneMenu::EVENT_ROW_DISTANCE) {
        distanceText(event.m_track, event.m_laps, m_valueText);
        drawRow(TEXT_DISTANCE);
    }
    if (flags & SceneMenu::EVENT_ROW_LAPS) {
        engine.intToSDKString(event.m_laps, false, m_valueText);
        drawRow(TEXT_LAPS);
    }
    if (flags & SceneMenu::EVENT_ROW_BEST_LAP) {
        recordText(
            engine.rmsGetQuickRaceTrackBestLapTime(event.m_type, event.m_track - 1, event.m_difficulty),
            m_valueText);
        drawRow(TEXT_BEST_LAP);
    }
    if (flags & SceneMenu::EVENT_ROW_BEST_RACE_TIME) {
        recordText(
            engine.rmsGetQuickRaceTrackBestRaceTime(event.m_type, event.m_track - 1, event.m_difficulty),
            m_valueText);
        drawRow(TEXT_BEST_RACE);
    }
}

void QuickRace::renderTrackInfoStrings(midp::Graphics* g) {
    if (m_trackCount <= 0) return;
    AppEngine& engine = *m_appEngine;
    const int width = framework::engineCanvasWidth();
    const int height = framework::engineCanvasHeight();
    // The mesh whose left edge each slot's text starts from. It is read on every frame, so the
    // texts move with the columns during a slide.
    static constexpr int SLOT_MESHES[TRACK_SLOTS] = {54, 64, 56, 56, 58, 58};
    static constexpr int SLOT_Y[TRACK_SLOTS] = {89, 195, 89, 195, 89, 195};
    // The same counts that convertEvent sets when it changes the type, so the distance below
    // covers the whole race.
    const int laps = m_eventType == Event::TYPE_SPRINT ? 1 : 3;
    const int line = engine.getLineHeight(FONT_ROW);
    for (int s = 0; s < TRACK_SLOTS; ++s) {
        const Event& entry = m_trackList[listEntryOfSlot(s)];
        if (!engine.isEventUnlocked(entry.m_sectorIndex, entry.m_eventIndex)) continue;
        const int left = m_quadManager->getMeshLeft(SLOT_MESHES[s]);
        const int x = left + width * 7 / 480;
        const int valueX = left + width * 87 / 480;
        int y = height * SLOT_Y[s] / 320;
        engine.drawString(g, entry.m_titleId, FONT_TITLE, x, y, ANCHOR_BASELINE_LEFT);
        y += 2 * line;
        engine.drawString(g, TEXT_LAPS, FONT_ROW, x, y, ANCHOR_BASELINE_LEFT);
        engine.intToSDKString(laps, false, m_valueText);
        engine.drawString(g, m_valueText, FONT_ROW, valueX, y, ANCHOR_BASELINE_LEFT);
        y += line;
        engine.drawString(g, TEXT_DISTANCE, FONT_ROW, x, y, ANCHOR_BASELINE_LEFT);
        // Reuses m_valueText, which is possible because the lap count has already been drawn.
        distanceText(entry.m_track, laps, m_valueText);
        engine.drawString(g, m_valueText, FONT_ROW, valueX, y, ANCHOR_BASELINE_LEFT);
    }
}
