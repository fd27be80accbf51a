// The event rules over races loaded from the sample folder: how each event type ends, its results
// table, what the career gains (read back from the saved career store), the record window, the
// records a race without a result leaves alone, the busted meter, the timed events' clock, the
// helicopter show, the highway lead and the prize; and a table row's value as text.
#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

#include "framework/AnimPlayerQuad.h"
#include "framework/QuadEffectManager.h"
#include "framework/QuadRecords.h"
#include "framework/SignalFilter.h"
#include "m3g/Node.h"
#include "tests/engine/SavedCareer.h"
#include "tests/race/SceneFixture.h"
#include "track/NonUniformSpline.h"

struct SceneGameTestAccess::Rules {
    static signed char& lapCount(SceneGame& s) { return s.m_lapCount; }
    static int& bountyScore(SceneGame& s) { return s.m_bountyScore; }
    static int& bountyHits(SceneGame& s) { return s.m_bountyHits; }
    static int& driftScore(SceneGame& s) { return s.m_stylePointStats.m_entries[1].m_value; }
    static StylePointStats& style(SceneGame& s) { return s.m_stylePointStats; }
    static int& raceStylePoints(SceneGame& s) { return s.m_raceStylePoints; }
    static int& chopperShowTimer(SceneGame& s) { return s.m_chopperShowTimer; }
    static bool& chopperShowOn(SceneGame& s) { return s.m_chopperShowOn; }
    static bool& chopperShown(SceneGame& s) { return s.m_helicopterAnimRunning; }
    static bool& cameraAnimPlaying(SceneGame& s) { return s.m_cameraAnimPlaying; }
    static m3g::Node* helicopterNode(SceneGame& s) { return s.m_helicopterNode; }
    static SignalFilter* policeFilter(SceneGame& s) { return s.m_policeFilter; }
    static int& chasedownWreckTarget(SceneGame& s) { return s.m_chasedownWreckTarget; }
    static TrackObject*& chasedownTarget(SceneGame& s) { return s.m_chasedownTarget; }
    // Puts another spline in the scene's place (counted).
    static void setSpline(SceneGame& s, NonUniformSpline* spline) {
        midp::assignRef(s.m_trackSpline, spline);
    }
};

// While it lives, the scene's chopper-show walk reads splines the test gives (setSpline); the cars
// go on driving the loaded road, which comes back at the end.
class RoadKept {
public:
    explicit RoadKept(SceneGame& scene) : m_scene(scene), m_road(scene.getTrackSpline()) {
        midp::INCREF(m_road);
    }
    ~RoadKept() {
        SceneGameTestAccess::Rules::setSpline(m_scene, m_road);
        midp::DECREF(m_road);
    }
    RoadKept(const RoadKept&) = delete;
    RoadKept& operator=(const RoadKept&) = delete;

private:
    SceneGame& m_scene;
    NonUniformSpline* m_road;
};

namespace {

using S = SceneGame;
using P = SceneGameTestAccess::Rules;
constexpr int ONE = 1 << 16;

// One row of a results or record table.
struct Row {
    int id, value, type;
    bool operator==(const Row& o) const {
        return std::tie(id, value, type) == std::tie(o.id, o.value, o.type);
    }
};
std::ostream& operator<<(std::ostream& out, const Row& r) {
    return out << "(" << r.id << ", " << r.value << ", " << r.type << ")";
}
std::vector<Row> rowsOf(const midp::array<StatEntry>& table) {
    std::vector<Row> rows;
    for (int i = 0; i < table.length; ++i)
        rows.push_back({table[i].m_stringId, table[i].m_value, table[i].m_valueType});
    return rows;
}

// The characters of a text.
std::u16string text(const SDKStringIM& s) {
    std::u16string out;
    for (int i = 0; s.m_stringData && i < s.m_stringData->length(); ++i)
        out += static_cast<char16_t>(s.m_stringData->charAt(i));
    return out;
}

// Sample career events (sector, event) by type.
constexpr int HARBOUR = 0;
constexpr int CIRCUIT_EVENT = 0, SPRINT_EVENT = 1, BOUNTY_EVENT = 4, CHASEDOWN_EVENT = 5, HOT_CAR_EVENT = 6,
              KNOCK_OUT_EVENT = 7;
constexpr int DOWNTOWN = 1, TAKEOUT_EVENT = 1, HIGHWAY_EVENT = 5;
constexpr int DRIFT_EVENT = 0;
constexpr int TUTORIAL_SECTOR = 4;

// The player's times when the deciding moment comes: the lap it is on and the laps before it.
constexpr int LAP_TIME = 41000;
constexpr int EARLIER_LAPS = 150000;
constexpr int RACE_TIME = EARLIER_LAPS + LAP_TIME;  // once the last lap is done
// Stands for the player's current lap time at the end (the time of the one-lap events).
constexpr int THIS_LAP = -1000;

class RulesTest : public SceneFixture {
protected:
    void SetUp() override {
        SceneFixture::SetUp();
        if (HasFatalFailure()) return;
        AppEngine& e = engine();
        loadStores();  // the career is saved
        loadTexts();
        newCareerInFirstCar();
        for (int group : {71, 72, 73, 74, 18, 5, 17}) e.m_quads.loadQuads(group);  // the window
    }

    // The sample event (sector, event) as the race of the mode, loaded and racing: the quick race
    // runs a copy of it at difficulty 1.
    FadeScene& race(int sector, int event, int mode = AppEngine::RACE_MODE_CAREER) {
        AppEngine& e = engine();
        e.setCurrentRaceSectorIndex(sector);
        e.setCurrentRaceEventIndex(event);
        const Event& chosen = e.getEvent(sector, event);
        if (mode == AppEngine::RACE_MODE_QUICK) {
            e.getQuickRaceEvent() = chosen;
            e.getQuickRaceEvent().m_difficulty = 1;
        }
        e.loadTrack(chosen.m_track);
        e.setNextRaceNumLaps(chosen.m_laps);
        FadeScene& scene = makeFadeScene(chosen.m_type, mode);
        loadHere(scene);
        restart(scene);
        return scene;
    }
    // A new start of the loaded race, straight into racing, with the player's times set.
    void restart(FadeScene& scene) {
        engine().seedRandom(3);
        scene.stateTransition(S::STATE_START_RACE);
        Access::state(scene) = S::STATE_MAIN;
        P::cameraAnimPlaying(scene) = false;  // the intro's shot is over
        TrackObject& player = *scene.getPlayerCar();
        player.setCurrentLapTime(LAP_TIME);
        player.setCumulativeLapTimes(EARLIER_LAPS);
        player.setNumLapsCompleted(P::lapCount(scene) - 1);
    }
    // Frames of dt until the race leaves the racing state, at most `most`.
    static void runToEnd(SceneGame& scene, int most = 3, int dt = 16) {
        for (int i = 0; i < most && scene.getState() == S::STATE_MAIN; ++i) scene.update(dt);
    }
    // The career as saved once the race is over: the scene goes, then the career is written as
    // the front end writes it when it starts (a save the race's worker already had under way
    // absorbs the race's last request).
    CareerRecord savedCareer() {
        m_fadeScene.reset();
        EXPECT_TRUE(engine().saveRMSGameData());
        return savedcareer::storedRecord(engine());
    }
    int track(int sector, int event) { return engine().getEvent(sector, event).m_track; }
};

TEST_F(RulesTest, EachEventTypeEndsWithItsTitleRowsAndWhatTheCareerGains) {
    struct Case {
        const char* name;
        int sector, event;
        int mode;
        bool lastOfSector;  // every other event of the sector is cleared before the race
        std::function<void(SceneGame&, TrackObject&)> arrange;
        bool finishLap;  // then the player completes its last lap
        int state, title;
        std::vector<Row> rows;
        bool paid;              // won in the career: purse paid, event cleared
        int bestLap, bestRace;  // the track's records afterwards (0: none)
        int style = 0;          // style points the test gives the kinds the event counts
    };
    const auto nothing = [](SceneGame&, TrackObject&) {};
    const int career = AppEngine::RACE_MODE_CAREER;
    const Case cases[] = {
        {"circuit won",
         HARBOUR,
         CIRCUIT_EVENT,
         career,
         false,
         [](SceneGame&, TrackObject& p) { p.setRacePos(0); },
         true,
         S::STATE_WON,
         S::TEXT_RACE_WON,
         {{243, 1, 0}, {244, RACE_TIME, 1}, {99, LAP_TIME, 1}, {245, 3, 0}, {242, 1000, 2}},
         true,
         LAP_TIME,
         RACE_TIME},
        {"sprint finished third",
         HARBOUR,
         SPRINT_EVENT,
         career,
         false,
         [](SceneGame&, TrackObject& p) { p.setRacePos(2); },
         true,
         S::STATE_LOST,
         S::TEXT_RACE_LOST,
         {{243, 3, 0}, {244, RACE_TIME, 1}},
         false,
         LAP_TIME,
         RACE_TIME},
        // Won and paid, but the title follows the position.
        {"knock-out finished behind a car still racing",
         HARBOUR,
         KNOCK_OUT_EVENT,
         career,
         false,
         [](SceneGame&, TrackObject& p) { p.setRacePos(1); },
         true,
         S::STATE_WON,
         S::TEXT_RACE_LOST,
         {{243, 2, 0}, {244, RACE_TIME, 1}, {99, LAP_TIME, 1}, {245, 4, 0}, {242, 3000, 2}},
         true,
         LAP_TIME,
         RACE_TIME},
        {"cop takeout won",
         DOWNTOWN,
         TAKEOUT_EVENT,
         career,
         false,
         [](SceneGame& s, TrackObject&) {
             Access::wreckCount(s) = 4;
             Access::eventEndTimer(s) = 1;
         },
         false,
         S::STATE_WON,
         S::TEXT_COPS_TAKEN_OUT,
         {{240, 4, 0}, {244, THIS_LAP, 1}, {242, 3500, 2}},
         true,
         0,
         THIS_LAP},
        {"cop takeout busted",
         DOWNTOWN,
         TAKEOUT_EVENT,
         career,
         false,
         [](SceneGame& s, TrackObject&) {
             Access::wreckCount(s) = 1;
             Access::bustedMeter(s) = 9100;
         },
         false,
         S::STATE_BUSTED,
         S::TEXT_BUSTED,
         {{240, 1, 0}},
         false,
         0,
         0},
        {"chasedown won",
         HARBOUR,
         CHASEDOWN_EVENT,
         career,
         false,
         [](SceneGame& s, TrackObject&) { Access::eventEndTimer(s) = 1; },
         false,
         S::STATE_WON,
         S::TEXT_RACE_WON,
         {{244, THIS_LAP, 1}, {242, 2400, 2}},
         true,
         0,
         THIS_LAP},
        {"chasedown out of time",
         HARBOUR,
         CHASEDOWN_EVENT,
         career,
         false,
         [](SceneGame& s, TrackObject&) {
             P::chasedownWreckTarget(s) = 1;
             Access::eventTimer(s) = 1;
         },
         false,
         S::STATE_LOST,
         S::TEXT_RACE_LOST,
         {},
         false,
         0,
         0},
        // The last open event of the harbour, with the style points a car needs: the sector is
        // cleared and the car unlocks.
        {"hot car delivered",
         HARBOUR,
         HOT_CAR_EVENT,
         career,
         true,
         [](SceneGame& s, TrackObject&) {
             P::style(s).m_entries[2] = StatEntry(0, 2500, StatEntry::VALUE_STYLE_POINTS);
         },
         true,
         S::STATE_WON,
         S::TEXT_COPS_TAKEN_OUT,
         {{244, RACE_TIME, 1}, {242, 2700, 2}},
         true,
         LAP_TIME,
         RACE_TIME,
         2500},
        {"hot car wrecked",
         HARBOUR,
         HOT_CAR_EVENT,
         career,
         false,
         [](SceneGame&, TrackObject& p) { p.setHealthPercentageF(30 * ONE); },
         false,
         S::STATE_BUSTED,
         S::TEXT_WRECKED,
         {},
         false,
         0,
         0},
        {"hot car busted",
         HARBOUR,
         HOT_CAR_EVENT,
         career,
         false,
         [](SceneGame& s, TrackObject&) { Access::bustedMeter(s) = 9100; },
         false,
         S::STATE_BUSTED,
         S::TEXT_BUSTED,
         {},
         false,
         0,
         0},
        // The bounty is kept in the track's race-time slot.
        {"bounty met",
         HARBOUR,
         BOUNTY_EVENT,
         career,
         false,
         [](SceneGame& s, TrackObject&) {
             P::bountyScore(s) = 25000;
             P::bountyHits(s) = 7;
         },
         true,
         S::STATE_WON,
         S::TEXT_RACE_WON,
         {{247, 25000, 2}, {248, 7, 0}, {244, RACE_TIME, 1}, {242, 2000, 2}},
         true,
         0,
         25000},
        // A quick race shows the bounty's prize row, though it pays nothing.
        {"quick bounty met",
         HARBOUR,
         BOUNTY_EVENT,
         AppEngine::RACE_MODE_QUICK,
         false,
         [](SceneGame& s, TrackObject&) {
             P::bountyScore(s) = 25000;
             P::bountyHits(s) = 7;
         },
         true,
         S::STATE_WON,
         S::TEXT_RACE_WON,
         {{247, 25000, 2}, {248, 7, 0}, {244, RACE_TIME, 1}, {242, 2000, 2}},
         false,
         0,
         0},
        {"highway battle led by 55 yards",
         DOWNTOWN,
         HIGHWAY_EVENT,
         career,
         false,
         [](SceneGame& s, TrackObject& p) {
             s.getAllObjects()[1]->setSplineDistance(
                 s.getTrackSpline()->normaliseDistance(p.getSplineDistance() - 50 * ONE));
         },
         false,
         S::STATE_WON,
         S::TEXT_RACE_WON,
         {{244, THIS_LAP, 1}, {242, 4800, 2}},
         true,
         0,
         THIS_LAP},
        // The drift points are the style points of the drift kind.
        {"drift met",
         AppEngine::DRIFT_SECTOR,
         DRIFT_EVENT,
         career,
         false,
         [](SceneGame& s, TrackObject&) {
             P::driftScore(s) = 16000;
             P::style(s).m_entries[1].m_counted = true;
         },
         true,
         S::STATE_WON,
         S::TEXT_RACE_WON,
         {{244, RACE_TIME, 1}, {256, 16000, 0}, {116, 15000, 0}, {242, 2000, 2}},
         true,
         0,
         0,
         16000},
        // The tutorial decides its own end; it keeps its lap records and clears its event.
        {"tutorial",
         TUTORIAL_SECTOR,
         0,
         AppEngine::RACE_MODE_TUTORIAL,
         false,
         nothing,
         true,
         S::STATE_WON,
         0,
         {},
         false,
         LAP_TIME,
         RACE_TIME},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AppEngine& e = engine();
        newCareerInFirstCar();
        if (c.lastOfSector) {
            for (int ev = 0; ev < e.getEventCount(c.sector); ++ev) {
                if (ev != c.event) e.setEventCleared(c.sector, ev, 0);
            }
        }
        const int money = e.rmsGetCareerMoney();
        const int track = this->track(c.sector, c.event);
        FadeScene& scene = race(c.sector, c.event, c.mode);
        const int unlockedBefore = e.numCarsUnlocked();
        e.m_quads.stopAnim(S::QUAD_ANIM_WON);
        TrackObject& player = *scene.getPlayerCar();
        c.arrange(scene, player);
        if (c.finishLap) scene.trackObjectFinishedLap(&player);
        if (c.mode == AppEngine::RACE_MODE_TUTORIAL) scene.stateTransition(S::STATE_WON);
        runToEnd(scene);

        const int thisLap = player.getCurrentLapTime();
        const auto resolve = [thisLap](int v) { return v == THIS_LAP ? thisLap : v; };
        std::vector<Row> rows = c.rows;
        for (Row& r : rows) r.value = resolve(r.value);
        EXPECT_EQ(scene.getState(), c.state);
        EXPECT_EQ(scene.getResultTitle(), c.title);
        EXPECT_EQ(rowsOf(scene.getResultsTable()), rows);
        EXPECT_EQ(scene.getNewRecordRows().length, 0) << "no record falls on a first result";
        EXPECT_EQ(Access::sectorCleared(scene), c.lastOfSector);
        const int unlockedAfter = e.numCarsUnlocked();
        EXPECT_EQ(Access::newlyUnlockedCars(scene), unlockedAfter - unlockedBefore);
        if (c.lastOfSector) {
            EXPECT_GT(unlockedAfter, unlockedBefore) << "the harbour's cars unlock";
        }
        // The results window opens with its slide, but not after the tutorial.
        const bool window = c.mode != AppEngine::RACE_MODE_TUTORIAL;
        EXPECT_EQ(e.m_quads.getMeshVisible(S::RESULTS_MESH), window);
        EXPECT_EQ(e.m_quads.getAnim(S::QUAD_ANIM_WON)->m_playing, window);

        // A tenth of the counted style points is paid (exactly so in the prize boundary); the lap's
        // end may have awarded some besides those the test gave.
        const StylePointStats& style = P::style(scene);
        int styleAtEnd = style.m_total;
        for (int i = 0; i < style.m_entries.length; ++i) {
            if (style.m_entries[i].m_counted) styleAtEnd += style.m_entries[i].m_value;
        }
        EXPECT_GE(styleAtEnd, c.style);

        if (c.lastOfSector) {
            restart(scene);
            EXPECT_TRUE(Access::sectorCleared(scene)) << "the cleared sector is kept through a retry";
        }
        const int gained = c.paid ? e.getEvent(c.sector, c.event).m_purse + styleAtEnd / 10 : 0;
        const CareerRecord saved = savedCareer();
        EXPECT_EQ(saved.money, money + gained);
        EXPECT_EQ(saved.stylePoints, c.paid ? styleAtEnd : 0);
        EXPECT_EQ(saved.sectors[c.sector][c.event].cleared,
                  c.paid || c.mode == AppEngine::RACE_MODE_TUTORIAL);
        EXPECT_EQ(saved.hintShown[e.getEvent(c.sector, c.event).m_type], c.paid);
        EXPECT_EQ(saved.tracks[track].bestLap, resolve(c.bestLap));
        EXPECT_EQ(saved.tracks[track].bestRace, resolve(c.bestRace));
        if (c.sector == AppEngine::DRIFT_SECTOR) {
            EXPECT_EQ(saved.driftScores[c.event], 16000);
        }
        EXPECT_FALSE(saved.raceInProgress);
    }
}

TEST_F(RulesTest, TheRecordWindowShowsWhatThisEndingBeatAndNothingElse) {
    struct Case {
        const char* name;
        int oldRace, oldStyle, raceStyle;  // the track's race and style records before, the race's style
        int title;                         // of the record window when it has rows
        std::vector<Row> rows;
    };
    // One loaded circuit run again for each case, in this order: an ending that beats nothing after
    // one that beat a record shows no record window.
    const Case cases[] = {
        {"both records",
         200000,
         10,
         50,
         S::TEXT_NEW_RECORDS,
         {{505, 200000, 0}, {506, RACE_TIME, 0}, {507, 10, 0}, {508, 50, 0}}},
        {"the race record", 200000, 10, 5, S::TEXT_NEW_RECORD, {{505, 200000, 0}, {506, RACE_TIME, 0}}},
        {"the style record", 150000, 10, 50, S::TEXT_NEW_STYLE_RECORD, {{507, 10, 0}, {508, 50, 0}}},
        {"none", 150000, 10, 5, 0, {}},
        // Without a race record before, a style record is not reported either.
        {"a first result", 0, 10, 50, 0, {}},
    };
    FadeScene& scene = race(HARBOUR, CIRCUIT_EVENT);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        newCareerInFirstCar();
        if (c.oldRace > 0) engine().submitBestRaceTime(c.oldRace);
        engine().submitStylepoints(c.oldStyle);
        restart(scene);
        scene.getPlayerCar()->setRacePos(0);
        scene.trackObjectFinishedLap(scene.getPlayerCar());
        P::raceStylePoints(scene) = c.raceStyle;  // with whatever the lap's end awarded
        runToEnd(scene);
        ASSERT_EQ(scene.getState(), S::STATE_WON);
        EXPECT_EQ(rowsOf(scene.getNewRecordRows()), c.rows);
        if (!c.rows.empty()) {
            EXPECT_EQ(scene.getRecordTitle(), c.title);
        }
        const int track = this->track(HARBOUR, CIRCUIT_EVENT);
        EXPECT_EQ(engine().rmsGetTrackBestRaceTime(track),
                  c.oldRace > 0 ? std::min(c.oldRace, RACE_TIME) : RACE_TIME);
        EXPECT_EQ(engine().rmsGetTrackBiggestStylepoints(track), std::max(c.oldStyle, c.raceStyle));
    }
}

TEST_F(RulesTest, AnEndingWithoutALapResultLeavesTheRecordsAlone) {
    struct Case {
        const char* name;
        int sector, event, mode;
        std::function<void(SceneGame&, TrackObject&)> arrange;  // no lap done, no race time yet
        int state;
        int bestLap;  // the lap record afterwards; the race record stays 50000
    };
    const int career = AppEngine::RACE_MODE_CAREER;
    const Case cases[] = {
        // Its time goes in once, as the won event's race time, and only when it is better.
        {"cop takeout won", DOWNTOWN, TAKEOUT_EVENT, career,
         [](SceneGame& s, TrackObject& p) {
             p.setCurrentLapTime(60000);
             Access::wreckCount(s) = 4;
             Access::eventEndTimer(s) = 1;
         },
         S::STATE_WON, 30000},
        // The one lap done is a lap record, not a race time.
        {"hot car wrecked on the second of two laps", HARBOUR, HOT_CAR_EVENT, career,
         [](SceneGame& s, TrackObject& p) {
             P::lapCount(s) = 2;
             p.setNumLapsCompleted(0);
             p.setCurrentLapTime(20000);
             s.trackObjectFinishedLap(&p);
             p.setHealthPercentageF(30 * ONE);
         },
         S::STATE_BUSTED, 20000},
        {"quick cop takeout busted", DOWNTOWN, TAKEOUT_EVENT, AppEngine::RACE_MODE_QUICK,
         [](SceneGame& s, TrackObject&) { Access::bustedMeter(s) = 9100; }, S::STATE_BUSTED, 30000},
        {"tutorial ended before its first lap", TUTORIAL_SECTOR, 0, AppEngine::RACE_MODE_TUTORIAL,
         [](SceneGame& s, TrackObject&) { s.stateTransition(S::STATE_WON); }, S::STATE_WON, 30000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        newCareerInFirstCar();
        const bool quick = c.mode == AppEngine::RACE_MODE_QUICK;
        FadeScene& scene = race(c.sector, c.event, c.mode);
        AppEngine& e = engine();
        const Event& event = e.getCurrentEvent();
        const auto records = [&] {
            if (quick) {
                return std::make_pair(e.rmsGetQuickRaceTrackBestLapTime(event.m_type, event.m_track - 1, 1),
                                      e.rmsGetQuickRaceTrackBestRaceTime(event.m_type, event.m_track - 1, 1));
            }
            return std::make_pair(e.rmsGetTrackBestLapTime(e.getCurrentTrack()),
                                  e.rmsGetTrackBestRaceTime(e.getCurrentTrack()));
        };
        if (quick) {
            e.submitQuickRaceBestLapTime(30000);
            e.submitQuickRaceBestRaceTime(50000);
        } else {
            e.submitBestLapTime(30000);
            e.submitBestRaceTime(50000);
        }
        ASSERT_EQ(records(), std::make_pair(30000, 50000));
        TrackObject& player = *scene.getPlayerCar();
        player.setCumulativeLapTimes(0);
        player.setNumLapsCompleted(0);
        c.arrange(scene, player);
        runToEnd(scene);
        EXPECT_EQ(scene.getState(), c.state);
        EXPECT_EQ(records(), std::make_pair(c.bestLap, 50000));
    }
}

TEST_F(RulesTest, TheRulesDecideAtTheirBoundaries) {
    struct Case {
        const char* name;
        int sector, event;
        std::function<void(SceneGame&, TrackObject&)> arrange;
        int frames;  // of 16 ms
        int state;
        std::function<void(SceneGame&, int)> check;  // further expectations, given the money gained
    };
    // A police car that chases the player from behind.
    const auto pursued = [](SceneGame& s, TrackObject& p) {
        TrackObject* cop =
            s.createObject(TrackObject::TYPE_COP, -1,
                           s.getTrackSpline()->normaliseDistance(p.getSplineDistance() - 8 * ONE), 0);
        ASSERT_NE(cop, nullptr);
        s.startPursuit(cop);
        Access::focusActive(s) = false;  // the camera's look at the first pursuer would slow the world
    };
    const auto meter = [](int ms) {
        return [ms](SceneGame& s, int) { EXPECT_EQ(Access::bustedMeter(s), ms); };
    };
    const auto clock = [](int ms) {
        return [ms](SceneGame& s, int) { EXPECT_EQ(Access::eventTimer(s), ms); };
    };
    // The rival (slot 1) `d` behind the player (ahead when negative), its distance refreshed.
    const auto rivalBehind = [](int d) {
        return [d](SceneGame& s, TrackObject& p) {
            TrackObject* rival = s.getAllObjects()[1];
            rival->setSplineDistance(s.getTrackSpline()->normaliseDistance(p.getSplineDistance() - d));
            rival->setSpeedF(0);
            rival->update(0);
        };
    };
    const Case cases[] = {
        // Busted: the meter counts up only with a pursuer and the player slower than 5.0; the
        // player is caught above 9000.
        {"meter reaches 9000", DOWNTOWN, TAKEOUT_EVENT,
         [&](SceneGame& s, TrackObject& p) {
             pursued(s, p);
             p.setSpeedF(S::BUSTED_SPEED_LIMIT_F);
             Access::bustedMeter(s) = 8984;
         },
         1, S::STATE_MAIN, meter(9000)},
        {"meter passes 9000", DOWNTOWN, TAKEOUT_EVENT,
         [&](SceneGame& s, TrackObject& p) {
             pursued(s, p);
             p.setSpeedF(S::BUSTED_SPEED_LIMIT_F);
             Access::bustedMeter(s) = 8985;
         },
         1, S::STATE_BUSTED, meter(9001)},
        {"no pursuer", DOWNTOWN, TAKEOUT_EVENT,
         [](SceneGame& s, TrackObject&) { Access::bustedMeter(s) = 8985; }, 1, S::STATE_MAIN, meter(8969)},
        {"pursued at 5.0", DOWNTOWN, TAKEOUT_EVENT,
         [&](SceneGame& s, TrackObject& p) {
             pursued(s, p);
             p.setSpeedF(S::BUSTED_SPEED_LIMIT_F + 1);
             Access::bustedMeter(s) = 8985;
         },
         1, S::STATE_MAIN, meter(8969)},
        {"the meter stops at 0", DOWNTOWN, TAKEOUT_EVENT,
         [](SceneGame& s, TrackObject&) { Access::bustedMeter(s) = 5; }, 1, S::STATE_MAIN, meter(0)},
        // The timed events' clock.
        {"spinning out: the clock stands", DOWNTOWN, TAKEOUT_EVENT,
         [](SceneGame& s, TrackObject& p) {
             Access::eventTimer(s) = 5000;
             p.setCollisionAnim(3);
         },
         1, S::STATE_MAIN, clock(5000)},
        {"the clock runs", HARBOUR, CHASEDOWN_EVENT,
         [](SceneGame& s, TrackObject&) { Access::eventTimer(s) = 5000; }, 1, S::STATE_MAIN, clock(4984)},
        {"crashing: the clock stands", HARBOUR, CHASEDOWN_EVENT,
         [](SceneGame& s, TrackObject& p) {
             Access::eventTimer(s) = 5000;
             p.setFlags(TrackObject::FLAG_CRASHING);
         },
         1, S::STATE_MAIN, clock(5000)},
        {"the end timer runs: the clock stands", HARBOUR, CHASEDOWN_EVENT,
         [](SceneGame& s, TrackObject&) {
             Access::eventTimer(s) = 5000;
             Access::eventEndTimer(s) = 3000;
         },
         1, S::STATE_MAIN, clock(5000)},
        // Out of time with its wrecks done the chasedown goes on until its target is wrecked.
        {"the clock stays at 0", HARBOUR, CHASEDOWN_EVENT,
         [](SceneGame& s, TrackObject&) {
             P::chasedownWreckTarget(s) = 1;
             Access::wreckCount(s) = 1;
             Access::eventTimer(s) = 10;
         },
         2, S::STATE_MAIN, clock(0)},
        // A chasedown whose target could not be placed goes on without one.
        {"no chasedown target", HARBOUR, CHASEDOWN_EVENT,
         [](SceneGame& s, TrackObject&) { P::chasedownTarget(s) = nullptr; }, 2, S::STATE_MAIN,
         [](SceneGame& s, int) { EXPECT_EQ(Access::eventEndTimer(s), -1); }},
        // A first win pays the purse and a tenth of the style points of the kinds the event counts.
        {"prize money", HARBOUR, CHASEDOWN_EVENT,
         [](SceneGame& s, TrackObject&) {
             StylePointStats& style = P::style(s);
             for (int i = 0; i < style.m_entries.length; ++i) style.m_entries[i].m_counted = false;
             style.m_entries[0] = StatEntry(0, 2000, StatEntry::VALUE_STYLE_POINTS);
             style.m_entries[3] = StatEntry(0, 300, StatEntry::VALUE_STYLE_POINTS);
             style.m_entries[5] = StatEntry(0, 5000, StatEntry::VALUE_STYLE_POINTS);
             style.m_entries[5].m_counted = false;
             style.m_total = 45;
             AppEngine::getCanvas()->getEvent(HARBOUR, CHASEDOWN_EVENT).m_purse = 10000;
             Access::eventEndTimer(s) = 1;
         },
         1, S::STATE_WON,
         [](SceneGame& s, int gained) {
             EXPECT_EQ(s.getPrizeMoney(), 10000);
             EXPECT_EQ(gained, 10234);
             EXPECT_EQ(s.getEngine()->rmsGetCareerStylepoints(), 2345);
         }},
        // The highway lead in yards, 16.16 rounded down: 2996350 world units are 50.0 yards.
        {"led by exactly 50 yards", DOWNTOWN, HIGHWAY_EVENT, rivalBehind(2996350), 1, S::STATE_MAIN, nullptr},
        {"led by more", DOWNTOWN, HIGHWAY_EVENT, rivalBehind(2996351), 1, S::STATE_WON, nullptr},
        {"behind by exactly 50 yards", DOWNTOWN, HIGHWAY_EVENT, rivalBehind(-2996349), 1, S::STATE_MAIN,
         nullptr},
        {"behind by more", DOWNTOWN, HIGHWAY_EVENT, rivalBehind(-2996350), 1, S::STATE_LOST, nullptr},
    };
    int loaded[2] = {-1, -1};
    FadeScene* scene = nullptr;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        newCareerInFirstCar();
        if (loaded[0] != c.sector || loaded[1] != c.event) {
            scene = &race(c.sector, c.event);
            loaded[0] = c.sector;
            loaded[1] = c.event;
        } else {
            restart(*scene);
        }
        Access::copsInPlay(*scene) = 4;  // no police car joins
        const int money = engine().rmsGetCareerMoney();
        c.arrange(*scene, *scene->getPlayerCar());
        for (int i = 0; i < c.frames; ++i) scene->update(16);
        EXPECT_EQ(scene->getState(), c.state);
        if (c.check) c.check(*scene, engine().rmsGetCareerMoney() - money);
    }
}

// A closed square of 16 nodes 10.0 apart (corners at nodes 0, 4, 8 and 12), with the node flags
// and lighting flags given for some nodes.
NonUniformSpline* squareTrack(std::vector<std::tuple<int, int, int>> nodeFlags) {
    auto* spline = new NonUniformSpline();
    for (int i = 0; i < 16; ++i) {
        const int side = i / 4, step = i % 4;
        const int along = step * 10 * ONE;
        const int x = side == 0 ? along : side == 1 ? 40 * ONE : side == 2 ? 40 * ONE - along : 0;
        const int z = side == 0 ? 0 : side == 1 ? along : side == 2 ? 40 * ONE : 40 * ONE - along;
        int flags = 0, lighting = 0;
        for (const auto& [node, f, l] : nodeFlags) {
            if (node == i) flags = f, lighting = l;
        }
        spline->addNode(x, 0, z, 0, flags, lighting, 0);
    }
    spline->buildSpline(true);
    return spline;
}

TEST_F(RulesTest, TheHelicopterShowWaitsForOpenSkyAheadAPressedPlayerAndTheLastShowsEnd) {
    struct Case {
        const char* name;
        std::vector<std::tuple<int, int, int>> nodeFlags;  // node, flags, lighting flags
        int distance, speed;                               // the player's (16.16)
        int meter, timer;
        bool cameraShot;
        bool available;
    };
    const Case cases[] = {
        {"open sky", {}, 0, 0, 2250, 0, false, true},
        {"the meter at 2249", {}, 0, 0, 2249, 0, false, false},
        {"a show ended less than 10 s ago", {}, 0, 0, 2250, 1, false, false},
        {"a camera shot plays", {}, 0, 0, 2250, 0, true, false},
        {"a tunnel ahead", {{1, 0, 0x40}}, 0, 0, 2250, 0, false, false},
        {"a covered street ahead", {{1, 0, 0x100}}, 0, 0, 2250, 0, false, false},
        {"the player's own node covered", {{0, 0, 0x80}}, 0, 0, 2250, 0, false, false},
        {"other lighting ahead", {{1, 0, 0x20}}, 0, 0, 2250, 0, false, true},
        {"the sections that keep it away", {{1, 0x4, 0}}, 0, 0, 2250, 0, false, false},
        {"other section flags ahead", {{1, 0x3, 0}}, 0, 0, 2250, 0, false, true},
        {"a tunnel past the look-ahead", {{5, 0, 0x40}}, 0, 0, 2250, 0, false, true},
        {"a tunnel within five seconds at speed", {{5, 0, 0x40}}, 0, 12 * ONE, 2250, 0, false, false},
        {"a tunnel past the lap's end", {{0, 0, 0x40}}, 150 * ONE, 0, 2250, 0, false, false},
        {"a tunnel behind", {{13, 0, 0x40}}, 150 * ONE, 0, 2250, 0, false, true},
    };
    FadeScene& scene = race(DOWNTOWN, TAKEOUT_EVENT);
    const RoadKept road(scene);
    TrackObject& player = *scene.getPlayerCar();
    ASSERT_GT(scene.getTrackSpline()->getMaxDistance(), 160 * ONE)
        << "the player's road is longer than the loop";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        P::setSpline(scene, squareTrack(c.nodeFlags));
        player.setSplineDistance(c.distance);
        player.setSpeedF(c.speed);
        Access::bustedMeter(scene) = c.meter;
        P::chopperShowTimer(scene) = c.timer;
        P::cameraAnimPlaying(scene) = c.cameraShot;
        EXPECT_EQ(scene.chopperShowAvailable(), c.available);
    }

    // A road with fewer than two nodes, or of no length, has no sky to show it over.
    auto* single = new NonUniformSpline();
    single->addNode(0, 0, 0, 0, 0, 0, 0);
    single->buildSpline(true);
    auto* point = new NonUniformSpline();
    point->addNode(0, 0, 0, 0, 0, 0, 0);
    point->addNode(0, 0, 0, 0, 0, 0, 0);
    point->buildSpline(true);
    P::cameraAnimPlaying(scene) = false;
    P::chopperShowTimer(scene) = 0;
    for (NonUniformSpline* road : {single, point, new NonUniformSpline()}) {
        P::setSpline(scene, road);
        player.setSplineDistance(10 * ONE);
        EXPECT_FALSE(scene.chopperShowAvailable());
    }
}

TEST_F(RulesTest, AHelicopterShowFliesOverThePressedPlayerThenWaitsTenSeconds) {
    FadeScene& scene = race(DOWNTOWN, TAKEOUT_EVENT);
    ASSERT_NE(P::helicopterNode(scene), nullptr);
    ASSERT_NE(P::policeFilter(scene), nullptr);
    const RoadKept road(scene);
    P::setSpline(scene, squareTrack({}));
    scene.getPlayerCar()->setSplineDistance(0);
    Access::bustedMeter(scene) = 5000;

    scene.updateBustedTimer(16);
    EXPECT_TRUE(P::chopperShowOn(scene));
    EXPECT_TRUE(P::chopperShown(scene));
    EXPECT_TRUE(P::helicopterNode(scene)->renderingEnabled);
    EXPECT_EQ(P::chopperShowTimer(scene), S::CHOPPER_SHOW_TIME - 16);
    P::policeFilter(scene)->update(5000);
    EXPECT_GT(P::policeFilter(scene)->getFilteredValue(), 90.0f) << "the rotors swell";

    // Until its animation ends; the meter is held up by the test.
    int frames = 0;
    for (; P::chopperShown(scene) && frames < 2000; ++frames) {
        Access::bustedMeter(scene) = 5000;
        EXPECT_FALSE(scene.chopperShowAvailable() && P::chopperShowTimer(scene) > 0);
        scene.updateBustedTimer(16);
    }
    EXPECT_FALSE(P::chopperShown(scene)) << "the show ends with its animation";
    EXPECT_FALSE(P::helicopterNode(scene)->renderingEnabled);
    P::policeFilter(scene)->update(5000);
    EXPECT_LT(P::policeFilter(scene)->getFilteredValue(), 10.0f) << "the rotors fade";

    // No other show until ten seconds after the first began.
    P::chopperShowTimer(scene) = 1;
    Access::bustedMeter(scene) = 5000;
    EXPECT_FALSE(scene.chopperShowAvailable());
    scene.updateBustedTimer(1);
    EXPECT_EQ(P::chopperShowTimer(scene), 0);
    Access::bustedMeter(scene) = 5000;
    EXPECT_TRUE(scene.chopperShowAvailable());
}

TEST_F(RulesTest, TheBustedMeterShowsWhileItRunsAndWarnsFrom6750) {
    FadeScene& scene = race(DOWNTOWN, TAKEOUT_EVENT);
    QuadEffectManager& q = engine().m_quads;
    AnimPlayerQuad* bar = q.getAnim(S::QUAD_ANIM_POLICE_METER);
    AnimPlayerQuad* warning = q.getAnim(S::QUAD_ANIM_BUSTED_WARNING);
    ASSERT_TRUE(bar && warning);
    struct Step {
        int meter;  // after the step (no pursuer: it falls by the step's 16 ms)
        int barKeyframe;
        bool warning;
    };
    const Step steps[] = {
        {4500, 1, false}, {8984, 1, true}, {6750, 1, true}, {6749, 1, false}, {0, 0, false}};
    for (const Step& step : steps) {
        SCOPED_TRACE(step.meter);
        const bool warned = warning->m_playing;
        Access::bustedMeter(scene) = step.meter + 16;
        scene.updateBustedTimer(16);
        ASSERT_EQ(Access::bustedMeter(scene), step.meter);
        EXPECT_EQ(warning->m_playing, step.warning);
        if (warned && !step.warning) {
            // The warning stops with the meter in full view.
            EXPECT_EQ(q.getMesh(S::BUSTED_WARNING_MESH_ON)->m_alpha, ONE);
            EXPECT_EQ(q.getMesh(S::BUSTED_WARNING_MESH_OFF)->m_alpha, 0);
        }
        q.updateAnim(S::QUAD_ANIM_POLICE_METER, 10000);  // the slide runs to where it heads
        EXPECT_EQ(bar->getCurrentKeyframe(), step.barKeyframe);
    }
}

TEST_F(RulesTest, AWreckedCopCountsLeavesPlayAndIsFocusedOn) {
    struct Case {
        int type;
        int copsInPlay;  // afterwards, from 3
    };
    // A chasedown's targets were never counted as cops in play.
    for (const Case& c :
         {Case{Event::TYPE_COP_TAKEOUT, 2}, Case{Event::TYPE_HOT_CAR, 2}, Case{Event::TYPE_CHASEDOWN, 3}}) {
        SCOPED_TRACE(c.type);
        FadeScene& scene = makeFadeScene(c.type);
        makePlayer(scene);
        TrackObject* cop = scene.getAllObjects()[4];
        cop->init(TrackObject::TYPE_COP);
        Access::copsInPlay(scene) = 3;
        Access::wreckCount(scene) = 1;
        scene.signalCopDied(cop);
        EXPECT_EQ(Access::copsInPlay(scene), c.copsInPlay);
        EXPECT_EQ(Access::wreckCount(scene), 2);
        EXPECT_EQ(Access::focusTarget(scene), cop);
        EXPECT_EQ(Access::focusWait(scene), 0) << "the camera turns to the wreck at once";
    }
}

TEST_F(RulesTest, ARowsValueReadsInTheFormOfItsType) {
    AppEngine& e = engine();
    struct Case {
        int type, value;
        std::function<void(SDKStringIM&)> expected;  // writes the expected text
    };
    const Case cases[] = {
        {StatEntry::VALUE_NUMBER, 1234567, [&](SDKStringIM& o) { e.intToSDKString(1234567, true, o); }},
        {StatEntry::VALUE_STYLE_POINTS, 2345, [&](SDKStringIM& o) { e.intToSDKString(2345, true, o); }},
        {StatEntry::VALUE_TIME, 83456, [&](SDKStringIM& o) { e.timeToSDKString(83456, 1, o); }},
        {StatEntry::VALUE_TIME, -1, [&](SDKStringIM& o) { e.copyString(o, StatEntry::TEXT_NO_TIME); }},
        {StatEntry::VALUE_MONEY, 10234, [&](SDKStringIM& o) { e.moneyToSDKString(10234, o); }},
        {StatEntry::VALUE_NONE, 77, [&](SDKStringIM& o) { e.copyString(o, ""); }},
        {9, 77, [&](SDKStringIM& o) { e.copyString(o, ""); }},
    };
    SDKStringIM got = AppEngine::getStringBuffer();
    SDKStringIM want = AppEngine::getStringBuffer();
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.type << " " << c.value);
        e.copyString(got, "left over");
        StatEntry(242, c.value, c.type).setValueToStringBuffer(got);
        c.expected(want);
        EXPECT_EQ(text(got), text(want));
        const bool shown = c.type >= StatEntry::VALUE_NUMBER && c.type <= StatEntry::VALUE_STYLE_POINTS;
        EXPECT_EQ(text(got).empty(), !shown);
    }
    // Copies share the composed text.
    StatEntry row(230, 0, StatEntry::VALUE_NONE);
    row.m_text = got;
    StatEntry copy = row;
    e.copyString(row.m_text, "shared");
    EXPECT_EQ(text(copy.m_text), u"shared");
    AppEngine::releaseStringBuffer(got);
    AppEngine::releaseStringBuffer(want);
}

}  // namespace
