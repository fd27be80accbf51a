// The post-race pages over races loaded from the sample folder: the pages a race's end shows and
// their order, each page's phases driven by the continue key, the retry prompt after a loss and
// its answers, the after-race video, the unlock texts, the tally page's touches and its money line.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <ostream>
#include <vector>

#include "framework/AnimPlayerQuad.h"
#include "framework/QuadEffectManager.h"
#include "m3g/GLRecorder.h"
#include "runtime/lcdui/GraphicsIPhoneGLES.h"
#include "sdk/SDKUtils.h"
#include "tests/m3g/RecordingFixture.h"
#include "tests/race/PagesProbe.h"
#include "tests/race/SceneFixture.h"
#include "tests/sdk/RecordingGraphics.h"
#include "tests/support/AllocationCount.h"

namespace {

using S = SceneGame;
using P = SceneGameTestAccess::Pages;

// Sample career events (sector, event).
constexpr int HARBOUR = 0, CIRCUIT_EVENT = 0;
constexpr int DOWNTOWN = 1, TAKEOUT_EVENT = 1;
constexpr int DRIFT_EVENT = 0;
constexpr int LAP_TIME = 41000;
constexpr int EARLIER_LAPS = 150000;
constexpr int SOFT_KEY_SLIDES[] = {102, 104, 106, 108, 110};
constexpr int MOVIE = 7;

// What the event's after-race slot (7) holds; its outro story (slot 1).
enum class AfterRace { NOTHING, STORY_ONLY, VIDEO };
enum class Outro { NONE, ONE_MESSAGE };

// The page shown and the phases it went through, as the frames and taps left them.
struct PageRun {
    int page;
    std::vector<int> phases;
    bool operator==(const PageRun&) const = default;
};
std::ostream& operator<<(std::ostream& out, const PageRun& r) {
    out << "page " << r.page << ":";
    for (int p : r.phases) out << " " << p;
    return out;
}

std::vector<int> g_moviesStarted;

class PagesTest : public SceneFixture {
protected:
    void SetUp() override {
        SceneFixture::SetUp();
        if (HasFatalFailure()) return;
        AppEngine& e = engine();
        loadTexts();
        newCareerInFirstCar();
        // The window, its title strip and slide, the soft keys.
        for (int group : {71, 72, 73, 74, 18, 5, 17}) e.m_quads.loadQuads(group);
        g_moviesStarted.clear();
        e.setCutsceneVideoHooks([](long) {},
                                [](AppEngine& engine, int movie) {
                                    g_moviesStarted.push_back(movie);
                                    EngineTestAccess::setVideoPlaying(engine, true);
                                });
    }

    QuadEffectManager& quads() { return engine().m_quads; }

    // The sample event as the race of the mode, loaded, its story slots emptied but for the
    // after-race slot and the outro the test asks for.
    FadeScene& race(int sector, int event, int mode, AfterRace after, Outro outro = Outro::NONE) {
        AppEngine& e = engine();
        e.setCurrentRaceSectorIndex(sector);
        e.setCurrentRaceEventIndex(event);
        Event chosen = e.getEvent(sector, event);
        for (int slot = 0; slot < Event::CUTSCENE_SLOTS; ++slot)
            chosen.m_cutscenes[slot].m_steps = midp::array<CutsceneStep>();
        if (after != AfterRace::NOTHING) {
            midp::array<CutsceneStep> steps(1);
            steps[0].m_speaker = after == AfterRace::VIDEO ? CutsceneStep::VIDEO_SPEAKER : 1;
            steps[0].m_textId = after == AfterRace::VIDEO ? MOVIE : 120;
            chosen.m_cutscenes[Event::CUTSCENE_POST_RACE_WIN].m_steps = steps;
        }
        if (outro == Outro::ONE_MESSAGE) {
            midp::array<CutsceneStep> steps(1);
            steps[0].m_speaker = 1;
            steps[0].m_textId = 120;
            chosen.m_cutscenes[Event::CUTSCENE_AFTER].m_steps = steps;
        }
        if (mode == AppEngine::RACE_MODE_QUICK) {
            e.getQuickRaceEvent() = chosen;
            e.getQuickRaceEvent().m_difficulty = 1;
        } else {
            e.getCurrentEvent() = chosen;
        }
        e.loadTrack(chosen.m_track);
        e.setNextRaceNumLaps(chosen.m_laps);
        FadeScene& scene = makeFadeScene(chosen.m_type, mode);
        loadHere(scene);
        e.startFadeIn();
        return scene;
    }

    // Racing from a new start (the one the retry made, else the test's), the player on its last lap.
    void racing(FadeScene& scene, int earlierLaps) {
        engine().seedRandom(3);
        if (scene.getState() != S::STATE_INTRO) scene.stateTransition(S::STATE_START_RACE);
        Access::state(scene) = S::STATE_MAIN;
        P::cameraAnimPlaying(scene) = false;
        TrackObject& player = *scene.getPlayerCar();
        player.setCurrentLapTime(LAP_TIME);
        player.setCumulativeLapTimes(earlierLaps);
        player.setNumLapsCompleted(P::lapCount(scene) - 1);
    }

    // The soft keys come to rest as the engine's frame moves them.
    void restSoftKeys() {
        for (int anim : SOFT_KEY_SLIDES) quads().updateAnim(anim, 1000);
    }
    // A release on the middle of the continue key, whose flash then ends.
    void tapContinue(SceneGame& scene) {
        restSoftKeys();
        const int mesh = AppEngine::getCommandMeshId(AppEngine::COMMAND_ACCEPT);
        const int x = quads().getMeshX(mesh), y = quads().getMeshY(mesh);
        ASSERT_EQ(engine().getSoftKeyCommandIDAt(x, y), AppEngine::COMMAND_ACCEPT) << "the key is there";
        engine().updateSoftKeys(1000);
        scene.pointerReleased(x, y, 0);
        engine().updateSoftKeys(1000);
    }

    // Frames until the race has left the racing state and its end shot, under which the results
    // window opens.
    void runToPages(SceneGame& scene) {
        bool opened = false;
        for (int i = 0; i < 3000 && scene.getState() != S::STATE_POST_RACE; ++i) {
            scene.update(50);
            opened = opened || engine().getWindowState() == AppEngine::WINDOW_OPEN;
        }
        ASSERT_EQ(scene.getState(), S::STATE_POST_RACE);
        EXPECT_TRUE(opened) << "the results window opened during the end shot";
    }

    // Frames of the post-race state, the continue key tapped whenever a page waits for the
    // player and a playing video ended after a few frames; the pages as they were shown.
    std::vector<PageRun> runPages(FadeScene& scene) {
        std::vector<PageRun> runs;
        const auto note = [&] {
            const int page = scene.getCurrentPage();
            if (page == 0) return;
            if (runs.empty() || runs.back().page != page) runs.push_back({page, {}});
            std::vector<int>& phases = runs.back().phases;
            if (phases.empty() || phases.back() != scene.getPagePhase())
                phases.push_back(scene.getPagePhase());
        };
        int videoFrames = 0;
        for (int frame = 0;
             frame < 2000 && scene.getState() == S::STATE_POST_RACE && scene.getPendingFadedState() == -1;
             ++frame) {
            scene.update(16);
            note();
            const int page = scene.getCurrentPage();
            if (page == S::PAGE_AFTER_STORY && engine().isVideoPlaying()) {
                EXPECT_EQ(engine().getFadeDir(), -1) << "the race fades out under the video";
                if (++videoFrames == 3) EngineTestAccess::setVideoPlaying(engine(), false);
            }
            // A window page waits for the continue key; the story for its accept key while its
            // message shows.
            const bool waits = page == S::PAGE_STORY ? engine().getWindowState() == AppEngine::WINDOW_SPEAKING
                                                     : page != S::PAGE_AFTER_STORY;
            if (scene.getPagePhase() == S::PAGE_PHASE_OPEN && waits) {
                tapContinue(scene);
                note();
            }
        }
        return runs;
    }

    // The retry prompt answered by a tap on its yes or no button; frames until the race acts.
    void answerRetry(SceneGame& scene, bool yes) {
        ASSERT_EQ(scene.getState(), S::STATE_RETRY);
        for (int i = 0; i < 200 && engine().getWindowState() != AppEngine::WINDOW_OPEN; ++i) scene.update(16);
        const int mesh = yes ? AppEngine::WINDOW_MESH_ACCEPT : AppEngine::WINDOW_MESH_DECLINE;
        scene.pointerReleased(quads().getMeshX(mesh), quads().getMeshY(mesh), 0);
        for (int i = 0; i < 200 && scene.getState() == S::STATE_RETRY; ++i) scene.update(16);
    }
};

// The phases a page of each kind goes through.
std::vector<int> phasesOf(int page) {
    switch (page) {
        case S::PAGE_AFTER_STORY:
        case S::PAGE_STORY:
            return {0, 3, 5};
        case S::PAGE_SECTOR:
        case S::PAGE_CARS_UNLOCKED:
            return {0, 1, 2, 3, 4, 5};
        default:
            return {0, 2, 3, 4, 5};
    }
}

// The last page is seen finished as the race moves on.
std::vector<PageRun> pagesOf(const std::vector<int>& pages) {
    std::vector<PageRun> runs;
    for (int page : pages) runs.push_back({page, phasesOf(page)});
    if (!runs.empty()) runs.back().phases.push_back(S::PAGE_PHASE_DONE);
    return runs;
}

// Points in the first row the event counts.
void giveStylePoints(SceneGame& scene) {
    midp::array<StatEntry>& rows = SceneGameTestAccess::stylePoints(scene).m_entries;
    for (int i = 0; i < rows.length; ++i) {
        if (!rows[i].m_counted) continue;
        rows[i].m_value += 700;
        return;
    }
}

TEST_F(PagesTest, ARaceEndShowsItsPagesInOrderThenTheRetryPromptAfterALossOrTheFrontEnd) {
    constexpr int career = AppEngine::RACE_MODE_CAREER, quick = AppEngine::RACE_MODE_QUICK;
    constexpr int YES = 1, NO = 2, NONE = 0;
    struct Run {
        const char* what;
        std::function<void(SceneGame&, TrackObject&)> arrange;
        bool finishLap;
        int state;  // the end shot's state
        std::vector<int> pages;
        int retry;  // the answer to the retry prompt after a loss
    };
    struct Case {
        const char* name;
        int sector, event, mode;
        AfterRace after;
        Outro outro;
        bool lastOfSector;
        std::vector<Run> runs;
    };
    const auto place = [](int pos) { return [pos](SceneGame&, TrackObject& p) { p.setRacePos(pos); }; };
    const auto winWithPoints = [](SceneGame& s, TrackObject& p) {
        p.setRacePos(0);
        giveStylePoints(s);
    };
    const auto takeoutWon = [](SceneGame& s, TrackObject&) {
        Access::wreckCount(s) = 4;
        Access::eventEndTimer(s) = 1;
        giveStylePoints(s);
    };
    const auto busted = [](SceneGame& s, TrackObject&) {
        Access::wreckCount(s) = 1;
        Access::bustedMeter(s) = 9100;
    };
    const auto drift = [](int score) {
        return [score](SceneGame& s, TrackObject&) {
            P::driftScore(s) = score;
            Access::stylePoints(s).m_entries[1].m_counted = true;
        };
    };
    const int R = S::PAGE_RESULTS, REC = S::PAGE_NEW_RECORD, STY = S::PAGE_STYLE_POINTS,
              VID = S::PAGE_AFTER_STORY, SEC = S::PAGE_SECTOR, CARS = S::PAGE_CARS_UNLOCKED,
              STORY = S::PAGE_STORY;
    const Case cases[] = {
        {"career circuit lost, retried, won as the sector's last with a record and an outro",
         HARBOUR,
         CIRCUIT_EVENT,
         career,
         AfterRace::STORY_ONLY,
         Outro::ONE_MESSAGE,
         true,
         {{"lost", place(2), true, S::STATE_LOST, {R}, YES},
          {"won", winWithPoints, true, S::STATE_WON, {R, REC, STY, STORY, VID, SEC, CARS}, NONE}}},
        {"quick circuit: no story",
         HARBOUR,
         CIRCUIT_EVENT,
         quick,
         AfterRace::NOTHING,
         Outro::ONE_MESSAGE,
         false,
         {{"lost", place(1), true, S::STATE_LOST, {R}, NO},
          {"won", place(0), true, S::STATE_WON, {R}, NONE}}},
        {"career cop takeout busted, retried, won before a video",
         DOWNTOWN,
         TAKEOUT_EVENT,
         career,
         AfterRace::VIDEO,
         Outro::NONE,
         false,
         {{"busted", busted, false, S::STATE_BUSTED, {R}, YES},
          {"won", takeoutWon, false, S::STATE_WON, {R, STY, VID}, NONE}}},
        {"quick cop takeout",
         DOWNTOWN,
         TAKEOUT_EVENT,
         quick,
         AfterRace::VIDEO,
         Outro::NONE,
         false,
         {{"won", takeoutWon, false, S::STATE_WON, {R}, NONE},
          {"busted", busted, false, S::STATE_BUSTED, {R}, NO}}},
        {"career drift",
         AppEngine::DRIFT_SECTOR,
         DRIFT_EVENT,
         career,
         AfterRace::NOTHING,
         Outro::NONE,
         false,
         {{"lost", drift(100), true, S::STATE_LOST, {R}, YES},
          {"won", drift(16000), true, S::STATE_WON, {R, REC, STY}, NONE}}},
        {"quick drift",
         AppEngine::DRIFT_SECTOR,
         DRIFT_EVENT,
         quick,
         AfterRace::NOTHING,
         Outro::NONE,
         false,
         {{"won", drift(16000), true, S::STATE_WON, {R}, NONE},
          {"lost", drift(100), true, S::STATE_LOST, {R}, YES}}},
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
        FadeScene& scene = race(c.sector, c.event, c.mode, c.after, c.outro);
        // Each run is quicker than the one before: its time is a new record in a career.
        int earlierLaps = EARLIER_LAPS;
        for (const Run& run : c.runs) {
            SCOPED_TRACE(run.what);
            racing(scene, earlierLaps);
            earlierLaps -= 10000;
            TrackObject& player = *scene.getPlayerCar();
            run.arrange(scene, player);
            if (run.finishLap) scene.trackObjectFinishedLap(&player);
            for (int i = 0; i < 3 && scene.getState() == S::STATE_MAIN; ++i) scene.update(16);
            ASSERT_EQ(scene.getState(), run.state);
            const bool won = run.state == S::STATE_WON;
            // The tables of this ending, rebuilt after a retry.
            EXPECT_EQ(scene.getResultTitle() == S::TEXT_RACE_LOST || scene.getResultTitle() == S::TEXT_BUSTED,
                      !won);
            runToPages(scene);
            if (HasFatalFailure()) return;

            const std::vector<PageRun> shown = runPages(scene);
            EXPECT_EQ(shown, pagesOf(run.pages));
            EXPECT_FALSE(quads().getMeshVisible(S::RESULTS_MESH))
                << "the title strip goes with the last window";
            if (!won) {
                ASSERT_EQ(scene.getState(), S::STATE_RETRY);
                answerRetry(scene, run.retry == YES);
                // Yes: the race starts again in this scene (its intro runs); no: the front end.
                EXPECT_EQ(scene.getState(), run.retry == YES ? S::STATE_INTRO : S::STATE_EXIT);
                if (run.retry == YES) {
                    EXPECT_EQ(scene.getRaceResult(), S::RESULT_NONE);
                }
                continue;
            }
            // The last page is followed by a fade to the front end.
            for (int i = 0; i < 3 && scene.getState() != S::STATE_EXIT; ++i) scene.update(16);
            EXPECT_EQ(scene.getState(), S::STATE_EXIT);
            const bool video = std::count(run.pages.begin(), run.pages.end(), VID) > 0;
            EXPECT_EQ(P::postRaceView(scene), !video) << "pages after the video page are on the plain screen";
            EXPECT_EQ(g_moviesStarted, std::vector<int>(video && c.after == AfterRace::VIDEO ? 1 : 0, MOVIE));
            g_moviesStarted.clear();
            if (std::count(run.pages.begin(), run.pages.end(), REC) > 0) {
                EXPECT_GT(scene.getNewRecordRows().length, 0);
            }
        }
    }
}

// A career race returns to the event select, which opens on the event just raced: lost and left
// at the retry prompt, or won again; once this race has cleared the event, at the sector's next
// event to clear (no choice). A quick race leaves the choice alone.
TEST_F(PagesTest, TheEventSelectAfterARaceOpensOnTheEventRacedUnlessTheRaceClearedIt) {
    constexpr int career = AppEngine::RACE_MODE_CAREER, quick = AppEngine::RACE_MODE_QUICK;
    constexpr int EARLIER_CHOICE = 3;  // the event the select showed before another was chosen
    struct Case {
        const char* name;
        int mode;
        bool clearedBefore, won;
        int choice;  // the event select's choice in the sector afterwards
    };
    const Case cases[] = {
        {"lost, cleared before", career, true, false, CIRCUIT_EVENT},
        {"lost, never cleared", career, false, false, CIRCUIT_EVENT},
        {"won again", career, true, true, CIRCUIT_EVENT},
        {"won, cleared by this race", career, false, true, -1},
        {"quick race lost", quick, true, false, EARLIER_CHOICE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        newCareerInFirstCar();
        if (c.clearedBefore) engine().setEventCleared(HARBOUR, CIRCUIT_EVENT, 0);
        engine().setEventSelectChoice(HARBOUR, EARLIER_CHOICE);
        FadeScene& scene = race(HARBOUR, CIRCUIT_EVENT, c.mode, AfterRace::NOTHING);
        racing(scene, EARLIER_LAPS);
        TrackObject& player = *scene.getPlayerCar();
        player.setRacePos(c.won ? 0 : 2);
        scene.trackObjectFinishedLap(&player);
        for (int i = 0; i < 3 && scene.getState() == S::STATE_MAIN; ++i) scene.update(16);
        runToPages(scene);
        if (HasFatalFailure()) return;
        runPages(scene);
        if (!c.won) answerRetry(scene, false);
        for (int i = 0; i < 3 && scene.getState() != S::STATE_EXIT; ++i) scene.update(16);
        ASSERT_EQ(scene.getState(), S::STATE_EXIT);
        scene.update(16);  // the exit asks for the front end
        ASSERT_EQ(EngineTestAccess::requestedScene(engine()), AppEngine::SCENE_MENU);
        EXPECT_EQ(EngineTestAccess::requestedSceneArg(engine()),
                  c.mode == career ? S::FRONT_END_EVENT_SELECT : S::FRONT_END_MAIN_MENU);
        EXPECT_EQ(engine().getEventSelectChoice(HARBOUR), c.choice);
        engine().changeScene(-1, 0);
    }
}

TEST_F(PagesTest, AnAfterRaceListWithoutAVideoEndsItsPageAtOnceWithoutFading) {
    FadeScene& scene = race(HARBOUR, CIRCUIT_EVENT, AppEngine::RACE_MODE_CAREER, AfterRace::STORY_ONLY);
    racing(scene, EARLIER_LAPS);
    Access::raceResult(scene) = S::RESULT_WON;
    scene.stateTransition(S::STATE_POST_RACE);
    Access::pagesToShow(scene) = S::PAGE_AFTER_STORY;
    std::vector<int> phases;
    for (int i = 0; i < 3; ++i) {
        scene.update(16);
        phases.push_back(scene.getPagePhase());
        EXPECT_EQ(engine().getFadeDir(), 1) << "no fade";
    }
    EXPECT_EQ(phases, (std::vector<int>{0, 3, 5}));
    // The next frame finishes it, and the race fades out to the front end.
    scene.update(16);
    EXPECT_EQ(scene.getPagePhase(), S::PAGE_PHASE_DONE);
    EXPECT_EQ(scene.getPendingFadedState(), S::STATE_EXIT);
    EXPECT_TRUE(g_moviesStarted.empty());
}

TEST_F(PagesTest, TheUnlockWindowSaysASectorOneCarOrSeveral) {
    FadeScene& scene = race(HARBOUR, CIRCUIT_EVENT, AppEngine::RACE_MODE_QUICK, AfterRace::NOTHING);
    racing(scene, EARLIER_LAPS);
    Access::raceResult(scene) = S::RESULT_WON;
    scene.stateTransition(S::STATE_POST_RACE);
    struct Case {
        int page, cars, text;
    };
    for (const Case& c : {Case{S::PAGE_SECTOR, 1, 475}, Case{S::PAGE_CARS_UNLOCKED, 1, 434},
                          Case{S::PAGE_CARS_UNLOCKED, 2, 435}, Case{S::PAGE_CARS_UNLOCKED, 5, 435}}) {
        SCOPED_TRACE(c.text);
        Access::newlyUnlockedCars(scene) = c.cars;
        Access::pagesToShow(scene) = c.page;
        Access::pagePhase(scene) = S::PAGE_PHASE_DONE;
        engine().startFadeIn();
        for (int i = 0; i < 3; ++i) scene.update(16);
        EXPECT_EQ(scene.getPagePhase(), S::PAGE_PHASE_OPENING);
        EXPECT_EQ(EngineTestAccess::windowTextId(engine()), c.text);
        EXPECT_FALSE(P::postRaceView(scene));
    }
}

TEST_F(PagesTest, AnUnlockPageOverABlackScreenOrOneNeverFadedInStillOpens) {
    FadeScene& scene = race(HARBOUR, CIRCUIT_EVENT, AppEngine::RACE_MODE_QUICK, AfterRace::NOTHING);
    racing(scene, EARLIER_LAPS);
    Access::raceResult(scene) = S::RESULT_WON;
    scene.stateTransition(S::STATE_POST_RACE);
    Access::newlyUnlockedCars(scene) = 1;
    for (bool fadedOut : {true, false}) {
        SCOPED_TRACE(fadedOut);
        // Black already (a page before faded out; the fade stays where it is), or a fade that no
        // fade operation has set.
        if (fadedOut) {
            engine().startFadeOut();
        } else {
            EngineTestAccess::setFadeDir(engine(), 0);
        }
        const int level = engine().getFadeLevel();
        Access::pagesToShow(scene) = S::PAGE_CARS_UNLOCKED;
        Access::pagePhase(scene) = S::PAGE_PHASE_DONE;
        scene.update(16);
        scene.update(16);
        EXPECT_EQ(scene.getPagePhase(), S::PAGE_PHASE_FADING);
        if (fadedOut) {
            EXPECT_EQ(engine().getFadeLevel(), level) << "no second fade";
        }
        scene.update(16);
        EXPECT_EQ(scene.getPagePhase(), S::PAGE_PHASE_OPENING);
    }
}

TEST_F(PagesTest, TheWindowPagesWaitingForThePlayerDrawWithoutAllocating) {
    ASSERT_TRUE(m3gtest::headlessView()->isInitialized());
    newCareerInFirstCar();
    FadeScene& scene = race(HARBOUR, CIRCUIT_EVENT, AppEngine::RACE_MODE_CAREER, AfterRace::NOTHING);
    // A first result, then a quicker one: the results, record and tally pages.
    racing(scene, EARLIER_LAPS);
    scene.getPlayerCar()->setRacePos(0);
    scene.trackObjectFinishedLap(scene.getPlayerCar());
    scene.update(16);
    racing(scene, EARLIER_LAPS - 10000);
    scene.getPlayerCar()->setRacePos(0);
    giveStylePoints(scene);
    scene.trackObjectFinishedLap(scene.getPlayerCar());
    scene.update(16);
    runToPages(scene);
    if (HasFatalFailure()) return;

    m3g::gl::Recorder gl(false);
    auto* target = new midp::GraphicsIPhoneGLES(nullptr);
    target->_incRef();
    SDKUtils::setGraphics(target);
    std::vector<int> pages;
    for (int frame = 0; frame < 2000 && scene.getState() == S::STATE_POST_RACE; ++frame) {
        scene.update(16);
        scene.render(target);
        if (scene.getPagePhase() != S::PAGE_PHASE_OPEN) continue;
        // The tally page composes its money lines while it counts: a tap away from the keys
        // completes the count, and the page then waits without allocating too.
        if (scene.getCurrentPage() == S::PAGE_STYLE_POINTS) scene.pointerReleased(512, 300, 0);
        // The first frames of the open page upload what they draw.
        for (int i = 0; i < 10; ++i) {
            scene.update(16);
            scene.render(target);
        }
        const long long before = testsupport::allocationCount();
        for (int i = 0; i < 20; ++i) {
            scene.update(16);
            scene.render(target);
        }
        EXPECT_EQ(testsupport::allocationCount() - before, 0) << "page " << scene.getCurrentPage();
        pages.push_back(scene.getCurrentPage());
        tapContinue(scene);
    }
    EXPECT_EQ(pages, (std::vector<int>{S::PAGE_RESULTS, S::PAGE_NEW_RECORD, S::PAGE_STYLE_POINTS}));
    SDKUtils::setGraphics(nullptr);
    midp::DECREF(target);
}

class TallyPageTest : public PagesTest {
protected:
    // A won career race on its tally page, the window sliding in: rows of 1000, 2345 and 1300
    // points, 10,000 of prize.
    FadeScene& tallyPage() {
        FadeScene& scene = race(HARBOUR, CIRCUIT_EVENT, AppEngine::RACE_MODE_CAREER, AfterRace::NOTHING);
        racing(scene, EARLIER_LAPS);
        StylePointStats& stats = Access::stylePoints(scene);
        stats.init(Event::TYPE_CIRCUIT);
        stats.m_entries[S::STYLE_CLEAN_LAP].m_value = 1000;
        stats.m_entries[S::STYLE_DRIFT].m_value = 2345;
        stats.m_entries[S::STYLE_NEAR_MISS].m_value = 1300;
        Access::raceResult(scene) = S::RESULT_WON;
        scene.stateTransition(S::STATE_POST_RACE);
        P::prizeMoney(scene) = 10000;
        Access::pagesToShow(scene) = S::PAGE_STYLE_POINTS;
        scene.update(16);
        scene.update(16);
        EXPECT_EQ(scene.getCurrentPage(), S::PAGE_STYLE_POINTS);
        EXPECT_EQ(scene.getPagePhase(), S::PAGE_PHASE_OPENING);
        return scene;
    }
    void openWindow(SceneGame& scene) {
        for (int i = 0; i < 300 && scene.getPagePhase() == S::PAGE_PHASE_OPENING; ++i) scene.update(16);
        ASSERT_EQ(scene.getPagePhase(), S::PAGE_PHASE_OPEN);
    }
    // A release away from the soft keys, in the middle of the window.
    static void tapWindow(SceneGame& scene) { scene.pointerReleased(512, 300, 0); }
};

TEST_F(TallyPageTest, ATapOutsideTheContinueKeyCompletesTheCountAndStaysATapOnItLeaves) {
    FadeScene& scene = tallyPage();
    const StylePointStats& stats = Access::stylePoints(scene);
    // While the window slides in a tap does nothing.
    tapWindow(scene);
    EXPECT_EQ(stats.m_total, 0);
    EXPECT_EQ(stats.m_entries[S::STYLE_DRIFT].m_value, 2345);
    EXPECT_EQ(scene.getPagePhase(), S::PAGE_PHASE_OPENING);

    openWindow(scene);
    if (HasFatalFailure()) return;
    // Counting the first row, the count sound looping.
    for (int i = 0; i < 60 && stats.m_total == 0; ++i) scene.update(16);
    ASSERT_GT(stats.m_total, 0);
    ASSERT_LT(stats.m_total, 1000);
    core.calls.clear();
    tapWindow(scene);
    EXPECT_EQ(stats.m_total, 1000 + 2345 + 1300);
    for (int i = 0; i < stats.m_entries.length; ++i) EXPECT_EQ(stats.m_entries[i].m_value, 0) << i;
    EXPECT_EQ(stats.m_tallyIndex, StylePointStats::TALLY_DONE);
    EXPECT_EQ(engine().getRightCommandID(), AppEngine::COMMAND_ACCEPT);
    EXPECT_EQ(scene.getPagePhase(), S::PAGE_PHASE_OPEN) << "the page stays";
    for (int i = 0; i < 10; ++i) scene.update(16);
    EXPECT_EQ(stats.m_total, 1000 + 2345 + 1300) << "nothing more is counted";
    EXPECT_EQ(scene.getPagePhase(), S::PAGE_PHASE_OPEN);

    tapContinue(scene);
    EXPECT_EQ(scene.getPagePhase(), S::PAGE_PHASE_CLOSING);
}

TEST_F(TallyPageTest, TheMoneyLineReadsATenthOfTheTotalPlusThePrize) {
    FadeScene& scene = tallyPage();
    openWindow(scene);
    if (HasFatalFailure()) return;
    tapWindow(scene);
    // The glyphs drawn for the page, and those of the money expected (graphics are counted).
    auto* pageG = new sdktest::RecordingGraphics;
    auto* expectedG = new sdktest::RecordingGraphics;
    pageG->_incRef();
    expectedG->_incRef();
    SDKUtils::setGraphics(pageG);
    scene.renderPostRace(pageG);
    SDKUtils::setGraphics(expectedG);
    SDKStringIM money = AppEngine::getStringBuffer();
    engine().moneyToSDKString((1000 + 2345 + 1300) / 10 + 10000, money);
    engine().drawString(expectedG, money, 1, 0, 0, 0);
    AppEngine::releaseStringBuffer(money);
    SDKUtils::setGraphics(nullptr);
    const std::vector<sdktest::RecordingGraphics::Region> pageRegions = pageG->regions,
                                                          expectedRegions = expectedG->regions;
    midp::DECREF(pageG);
    midp::DECREF(expectedG);
    ASSERT_FALSE(expectedRegions.empty());
    const auto glyph = [](const sdktest::RecordingGraphics::Region& r) {
        return std::vector<int>{r.srcX, r.srcY, r.width, r.height};
    };
    std::vector<std::vector<int>> drawn, wanted;
    for (const auto& r : pageRegions) drawn.push_back(glyph(r));
    for (const auto& r : expectedRegions) wanted.push_back(glyph(r));
    EXPECT_NE(std::search(drawn.begin(), drawn.end(), wanted.begin(), wanted.end()), drawn.end());
}

}  // namespace
