#pragma once

#include "engine/tables/Event.h"
#include "framework/UIButton.h"
#include "framework/UIScroller.h"
#include "runtime/util/array.h"
#include "sdk/SDKStringIM.h"

class AppEngine;
class QuadEffectManager;
class MediaManager;
namespace midp {
class Graphics;
}

// The quick-race chooser of the front end: the event type, the difficulty, the track and the car
// of a single race outside the career. Two pages share one panel: the event page (quad group 3)
// with two scrollers, three buttons and the selected track's map and facts, and the track page
// (quad group 4) with the career's tracks for the chosen type, four at a time in a two-by-two grid
// scrolled two at a time. The chooser builds the Event the race runs. Main thread only; held by
// value in the front end scene, which builds a new one each time it is built.
class QuickRace {
public:
    // The list holds at most this many tracks (the counts are signed bytes).
    static constexpr int MAX_TRACKS = 127;
    static constexpr int DIFFICULTY_EASY = 0;
    static constexpr int DIFFICULTY_MEDIUM = 1;
    static constexpr int DIFFICULTY_HARD = 2;
    // Milliseconds from a tap on a track to its choice.
    static constexpr int TRACK_TAP_DELAY_MS = 500;

    // Takes the engine's quad and media managers, sizes the track list by the career's events,
    // builds the three opponent presets and loads quad groups 3 and 4.
    explicit QuickRace(AppEngine* engine);
    ~QuickRace();
    QuickRace(const QuickRace&) = delete;
    QuickRace& operator=(const QuickRace&) = delete;

    // Entry: the event page, opened fresh or (back from the car choice) with the last selection.
    void init();
    // Per frame: the scrollers, the track page's slides and pending tap, the widgets on the first
    // frame after entry; the chooser stops running once it was left and the title has closed.
    void update(int dt);
    void render(midp::Graphics* g);
    // kind: 0 press, 1 drag, 2 release.
    void processPointer(int kind, int x, int y, int id, int extra);
    void resetButtons();
    // The selected race into out, its source sector, type and source event index into the
    // references; true when the player asked to race it.
    bool getSelectedRace(int& sector, int& type, int& eventIndex, Event& out);
    // The car choice hands the engine's quick-race event back: it becomes the selected race.
    void setNewTrack(const Event& event);
    // Every car may race a quick race.
    static bool isCarAllowed(int) { return true; }

    // The race key is offered on the event page once a track is selected.
    bool offersRace() const { return m_eventPage == 1 && m_selectedTrack >= 0; }
    bool isRunning() const { return m_running; }
    bool isBackPressed() const { return m_backPressed; }
    bool isGaragePressed() const { return m_garagePressed; }
    void clearBackPressed() { m_backPressed = false; }

    // Set by the garage's quick-race item: the car select lists the cars allowed in the quick
    // race.
    bool m_quickRaceCarList = false;

private:
    friend struct QuickRaceTestAccess;  // the tests' access class (tests/frontend/QuickRaceTestAccess.h)

    // The opponents of one difficulty: the three parallel opponent arrays and the AI bounds.
    struct OpponentPreset {
        bool m_present = false;
        midp::array<int> m_cars;
        midp::array<int> m_colors;
        midp::array<int> m_spoilers;
        int m_skillMin = 0;
        int m_skillMax = 0;
    };

    // The event index a preset is taken from: (base mod count) - 1, the last event when that is
    // -1, and -1 (no preset) for a sector without events.
    static int presetEventIndex(int base, int count);
    void buildPreset(OpponentPreset& preset, int sector, int event);

    void fillTrackStrings();
    void updateTrackInfo(int index);
    // The laps and type of the selected event for a new type (circuit, sprint or lap knock-out).
    void convertTrackEvent(short type);
    static void convertEvent(Event& event, int type);
    void updateDifficulty(signed char difficulty);
    // A difficulty without a preset: the selected event races its career event's own opponents.
    void restoreOwnOpponents();
    void generateRandomEvent();
    void selectTrack(signed char slot);
    void initTrackSelector();
    void setEventButtonVisible(bool visible);
    void updateAllTracksPosition();
    void layOutTrackSlots();
    void setAllTracksMapsVisible(bool visible);
    void setTrackMapPosition(int track, signed char position);
    void enableTrackMap(int track, bool enabled);
    void enableButtonTrack(int slot, bool enabled);
    // The track list's entry of track-page slot 0-5 (slots 2-5 are the visible grid).
    int listEntryOfSlot(int slot) const;
    void buildWidgets();
    void finish(bool, bool);
    void renderInfoStrings(midp::Graphics* g);
    void renderTrackInfoStrings(midp::Graphics* g);
    // The race distance of a track over laps (one lap when laps is 0 or less) into out, with its
    // unit: whole part, decimal separator, tenths digit, a blank and the unit.
    void distanceText(int track, int laps, SDKStringIM& out);
    // A best time (one fraction digit) or the no-record text into out.
    void recordText(int ms, SDKStringIM& out);

    static int trackMap(int track);
    static int getTrackMapMeshEnabled(int track);
    static int getTrackMapMeshDisabled(int track);
    static int getEventStatsRenderFlags(int type);

    AppEngine* m_appEngine = nullptr;
    QuadEffectManager* m_quadManager = nullptr;
    MediaManager* m_mediaManager = nullptr;
    bool m_running = false;
    bool m_backPressed = false;
    bool m_garagePressed = false;
    bool m_racePressed = false;
    bool m_keepSelection = false;
    bool m_swipedRight = false;
    bool m_swipedLeft = false;
    signed char m_eventPage = 1;
    signed char m_eventType = Event::TYPE_CIRCUIT;
    signed char m_chosenDifficulty = DIFFICULTY_MEDIUM;
    int m_selectedTrack = -1;
    signed char m_firstVisibleTrack = 0;
    midp::array<Event> m_trackList;
    bool m_layoutBuilt = false;
    signed char m_trackCount = 0;
    signed char m_unlockedTrackCount = 0;
    UIScroller m_difficultyScroller;
    UIButton m_carButton;
    UIButton m_randomButton;
    UIButton m_trackButton;
    UIScroller m_eventTypeScroller;
    UIButton m_trackMapButton;
    Event m_selectedEvent;
    OpponentPreset m_opponentPresets[3];
    int m_pendingSlot = -1;
    int m_pendingStart = -1;
    int m_pendingElapsed = 0;
    // x of both scrollers and of the car button: width x 138 / 480.
    int m_listX = 0;
    // Texts composed while drawing, made once.
    SDKStringIM m_valueText;
};
