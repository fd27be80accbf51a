// The front end's life cycle over the engine: the start-up decision, the states entered after a
// race, the transition rules and the order of the frame.
#include <gtest/gtest.h>

#include <iterator>
#include <string>
#include <vector>

#include "engine/career/EngineThread.h"
#include "frontend/SceneMenuThread.h"
#include "media/JukeboxBGM.h"
#include "media/MediaManager.h"
#include "platform/audio/Audio.h"
#include "platform/audio/AudioTest.h"
#include "platform/mmr/MmrTest.h"
#include "platform/pps/Pps.h"
#include "runtime/io/FileSystemTest.h"
#include "tests/engine/SavedCareer.h"
#include "tests/frontend/MenuFixture.h"
#include "tests/frontend/SceneMenuTestAccess.h"

struct SceneMenuTestAccess::Core {
    static int blankBgConfirm(const SceneMenu& m) { return m.m_blankBgConfirm; }
    static void delaySound(SceneMenu& m, int id, int ms) {
        m.m_delayedSoundId = id;
        m.m_delayedSoundTime = ms;
    }
};

namespace {

using Probe = SceneMenuTestAccess::Core;

// A soft-key pair no state of the menu asks for, to see whether the entry set the keys.
constexpr int KEYS_BEFORE_LEFT = AppEngine::COMMAND_PURCHASE;
constexpr int KEYS_BEFORE_RIGHT = AppEngine::COMMAND_LEADERBOARD;

class SceneMenuCoreTest : public MenuFixture {
protected:
    void markKeys() { engine().setSoftKeys(KEYS_BEFORE_LEFT, KEYS_BEFORE_RIGHT); }
    bool keysUntouched() {
        return engine().getLeftCommandID() == KEYS_BEFORE_LEFT &&
               engine().getRightCommandID() == KEYS_BEFORE_RIGHT;
    }
    // Until the saver has served every request made so far and written the stores.
    static void settleSaver(SceneMenu& m) {
        SceneMenuThread& saver = *m.getSaver();
        for (int i = 0; i < 5000 && (saver.m_saveGameData.load() || saver.m_saveSettings.load()); ++i)
            midp::Thread::yield();
        const int passes = saver.passes();
        saver.wake();
        for (int i = 0; i < 5000 && saver.passes() <= passes; ++i) midp::Thread::yield();
        ASSERT_GT(saver.passes(), passes);
    }
    // The game starts at the logo; the career as saved: opening count, active car, mark.
    SceneMenu& startGame(int openingCount, int activeCar, bool raceInProgress) {
        closeMenu();
        engine().setOpeningCount(openingCount);
        engine().rmsSetActiveCarIndex(static_cast<signed char>(activeCar));
        engine().rmsSetRaceInProgress(raceInProgress);
        return startMenu(-1);
    }
};

// After the start-up loading the first matching rule chooses the state: a failed save, then a
// race left unfinished, then the career's progress. The decision leaves the logo through its
// own update, which then enters the chosen state; only a first run plays the new-career video.
TEST_F(SceneMenuCoreTest, StartUpDecisionAfterLoading) {
    const struct {
        const char* name;
        bool saveFailed;
        bool raceInProgress;
        int openingCount;
        int activeCar;
        bool newCareerStartedEarlier;
        int expected;
    } cases[] = {
        {"a failed save wins over all", true, true, 0, 0, false, SceneMenu::STATE_FILE_SAVE_ERROR},
        {"a race left unfinished", false, true, 0, 0, false, SceneMenu::STATE_CONFIRM_BLANK_BG},
        {"later run without a car", false, false, 1, -1, false, SceneMenu::STATE_BUY_CAR_INITIAL_SMS},
        {"later run with a car", false, false, 3, 2, false, SceneMenu::STATE_MAIN_MENU},
        {"new career already started by this process", false, false, 0, 2, true, SceneMenu::STATE_MAIN_MENU},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SceneMenu::m_startupStatesDone =
            c.newCareerStartedEarlier ? SceneMenu::STARTUP_NEW_CAREER_STARTED : 0;
        // Every save fails while the fault is in, the menu's own saver's too.
        if (c.saveFailed) {
            midp::test::injectFault(midp::FileSystem::WRITE_FAULT);
            EXPECT_FALSE(engine().saveRMSGameData());
        }
        SceneMenu& m = startGame(c.openingCount, c.activeCar, c.raceInProgress);
        ASSERT_EQ(m.getState(), SceneMenu::STATE_SPLASH_LOGO);
        m.doneLoading();
        midp::test::injectFault(midp::FileSystem::NO_FAULT);
        EXPECT_EQ(m.getState(), SceneMenu::STATE_SPLASH_LOGO);
        EXPECT_EQ(m.getPhase(), SceneMenu::PHASE_LEAVING);
        EXPECT_EQ(m.getNextState(), c.expected);
        EXPECT_EQ(Probe::blankBgConfirm(m), c.expected == SceneMenu::STATE_CONFIRM_BLANK_BG
                                                ? SceneMenu::CONFIRM_RESUME_RACE
                                                : SceneMenu::CONFIRM_NONE);
        EXPECT_EQ(engine().getVideoResourceId(), -1) << "no new-career video";
        EXPECT_EQ(engine().getOpeningCount(), c.openingCount);
        m.stateTransitionIn();
        EXPECT_EQ(m.getState(), c.expected);
        EXPECT_EQ(m.getPreviousState(), SceneMenu::STATE_SPLASH_LOGO);
        // Both stores written again: no failure left for the next case.
        EXPECT_TRUE(engine().saveRMSGameData());
        EXPECT_TRUE(engine().saveRMSAppSettings());
    }
}

class MusicRecorder : public JukeboxBGM {
public:
    explicit MusicRecorder(MediaManager* media) : JukeboxBGM(media, 0) {}
    void resume() override { ++resumes; }
    int resumes = 0;
};

// The end of the loading brings the music back, unless another application plays sound.
TEST_F(SceneMenuCoreTest, LoadingEndResumesTheMusicUnlessAnotherApplicationPlaysSound) {
    platform::pps::setRoot(baseFolder() + "/pps");
    MediaManager media(12);
    for (bool other : {false, true}) {
        SCOPED_TRACE(other);
        ASSERT_TRUE(platform::pps::publish(platform::audio::STATUS_OBJECT, other ? "other_audio::1\n" : ""));
        MusicRecorder music(&media);
        EngineTestAccess::setJukebox(engine(), &music);
        SceneMenu& m = startGame(3, 2, false);
        m.doneLoading();
        EngineTestAccess::setJukebox(engine(), nullptr);
        EXPECT_EQ(music.resumes, other ? 0 : 1);
    }
}

// The first run of a career plays the new-career video, counts the opening in the saved career
// and launches the tutorial (car 17 on event 0 of sector 4) while the video plays; the player's
// own car comes back when the tutorial ends.
TEST_F(SceneMenuCoreTest, FirstRunPlaysTheVideoAndLaunchesTheTutorial) {
    platform::audio::test::reset();
    platform::pps::setRoot(baseFolder() + "/pps");
    platform::mmr::test::reset();
    platform::mmr::test::addMedium(resourcePath("Movie01.m4v"), 1000);
    SceneMenu& m = startGame(0, 2, false);
    m.doneLoading();
    EXPECT_EQ(engine().getVideoResourceId(), SceneMenu::VIDEO_NEW_CAREER);
    EXPECT_TRUE(engine().isVideoPlaying());
    EXPECT_EQ(engine().getOpeningCount(), 1);
    EXPECT_TRUE(engine().isCurrentRaceTutorial());
    EXPECT_EQ(engine().rmsGetActiveCarIndex(), SceneMenu::TUTORIAL_CAR);
    EXPECT_EQ(engine().getCurrentRaceSectorIndex(), SceneMenu::TUTORIAL_SECTOR);
    EXPECT_EQ(engine().getCurrentRaceEventIndex(), SceneMenu::TUTORIAL_EVENT);
    EXPECT_EQ(engine().getCurrentTrack(), engine().getCurrentEvent().m_track);
    EXPECT_EQ(engine().getNextRaceNumLaps(), engine().getCurrentEvent().m_laps);
    EXPECT_FALSE(engine().rmsRaceInProgress()) << "the tutorial is no career race";
    EXPECT_EQ(m.getNextState(), SceneMenu::STATE_START_RACE);
    m.stateTransitionIn();
    EXPECT_EQ(m.getState(), SceneMenu::STATE_START_RACE);
    EXPECT_EQ(EngineTestAccess::requestedScene(engine()), -1);
    frame();
    EXPECT_EQ(EngineTestAccess::requestedScene(engine()), AppEngine::SCENE_GAME) << "on the first update";
    // The engine's saver writes the counted opening (its last pass serves what is pending).
    ASSERT_TRUE(engine().getSaver()->finish(5000));
    EXPECT_EQ(savedcareer::storedRecord(engine()).openingCount, 1);
    engine().restoreCareerCarAfterTutorial();
    EXPECT_EQ(engine().rmsGetActiveCarIndex(), 2);
    closeMenu();
    engine().stopVideo();  // no player outlives the scripted renderer's contexts
    platform::mmr::test::reset();
}

// A race hands back one of six states: the loading screen shows at once, without an entry step
// or soft keys, and after loading the state is entered with its entry and soft keys (none for
// the career-complete screen). The race is over: its mark is cleared and saved before the scene
// goes.
TEST_F(SceneMenuCoreTest, AfterARaceTheLoadingScreenThenTheHandedState) {
    for (int s : {SceneMenu::STATE_BUY_CAR_INITIAL_SMS, SceneMenu::STATE_SAFEHOUSE_BONUS_COMPLETE,
                  SceneMenu::STATE_MAIN_MENU, SceneMenu::STATE_EVENT_SELECT,
                  SceneMenu::STATE_SECTOR_SELECT_AFTER_RACE, SceneMenu::STATE_GAME_COMPLETE}) {
        SCOPED_TRACE(s);
        closeMenu();
        engine().rmsSetRaceInProgress(true);
        ASSERT_TRUE(engine().saveRMSGameData());
        markKeys();
        SceneMenu& m = startMenu(s);
        EXPECT_EQ(m.getState(), SceneMenu::STATE_LOADING);
        EXPECT_EQ(m.getPhase(), -1) << "no entry step";
        EXPECT_TRUE(keysUntouched());
        EXPECT_TRUE(engine().m_quads.getGroupVisible(AppEngine::LOADING_GROUP));
        ASSERT_TRUE(loadHere());
        EXPECT_FALSE(engine().m_quads.getGroupVisible(AppEngine::LOADING_GROUP));
        // The map's entry turns 42 into 38.
        const int entered = m.getState();
        EXPECT_TRUE(entered == s || (s == SceneMenu::STATE_SECTOR_SELECT_AFTER_RACE &&
                                     entered == SceneMenu::STATE_SECTOR_SELECT))
            << entered;
        EXPECT_EQ(m.getPreviousState(), -1);
        EXPECT_EQ(keysUntouched(), s == SceneMenu::STATE_GAME_COMPLETE);
        // The bonus message first; the main menu once its window has closed.
        if (s == SceneMenu::STATE_SAFEHOUSE_BONUS_COMPLETE) {
            EXPECT_EQ(m.getNextState(), SceneMenu::STATE_MAIN_MENU);
        }
        EXPECT_FALSE(engine().rmsRaceInProgress());
        closeMenu();
        EXPECT_FALSE(savedcareer::storedRecord(engine()).raceInProgress);
    }
}

// A career race marks the career as racing and has it saved before the race, so that quitting
// during it offers the race again at the next start; a quick race leaves the mark alone, and the
// resume prompt's restart of the current event keeps it. Each launch takes the event's track and
// laps and asks for the race at the first update.
TEST_F(SceneMenuCoreTest, RaceLaunch) {
    const struct {
        const char* name;
        int mode;  // -1: the restart of the current event
        bool markBefore;
        bool markAfter;
    } cases[] = {
        {"career race", AppEngine::RACE_MODE_CAREER, false, true},
        {"quick race", AppEngine::RACE_MODE_QUICK, false, false},
        {"restart of the race left unfinished", -1, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        closeMenu();
        SceneMenu& m = startMenu(SceneMenu::STATE_MAIN_MENU);
        ASSERT_TRUE(loadHere());
        engine().rmsSetRaceInProgress(c.markBefore);
        settleSaver(m);  // what is saved from here on is the launch's
        engine().setCurrentRaceSectorIndex(0);
        engine().setCurrentRaceEventIndex(1);
        if (c.mode == -1) {
            m.startRace();
        } else {
            m.startRace(c.mode, false);
        }
        const Event& event = engine().getCurrentEvent();
        EXPECT_EQ(engine().getCurrentTrack(), event.m_track);
        EXPECT_EQ(engine().getNextRaceNumLaps(), event.m_laps);
        EXPECT_EQ(engine().rmsRaceInProgress(), c.markAfter);
        EXPECT_EQ(m.getNextState(), SceneMenu::STATE_START_RACE);
        m.stateTransitionIn();
        frame();
        EXPECT_EQ(EngineTestAccess::requestedScene(engine()), AppEngine::SCENE_GAME);
        engine().changeScene(-1);  // no race built here
        closeMenu();
        if (c.mode == AppEngine::RACE_MODE_CAREER) {
            EXPECT_TRUE(savedcareer::storedRecord(engine()).raceInProgress) << "saved before the race";
        }
    }
}

// The menu loads the engine's nine interface sounds and its own seventeen, and its end frees
// them all again, so that a race finds every channel the menu held free.
TEST_F(SceneMenuCoreTest, SoundsLoadedByTheMenuAreFreedByItsEnd) {
    const std::vector<int> menuSounds = {8, 9, 10, 13, 11, 12, 21, 22, 24, 25, 26, 27, 28, 29, 30, 31, 32};
    startMenu(SceneMenu::STATE_MAIN_MENU);
    sounds.take();
    ASSERT_TRUE(loadHere());
    // The group-1 sounds of each kind of call, in call order.
    auto ids = [](const std::vector<std::string>& calls, const std::string& kind) {
        std::vector<int> out;
        const std::string prefix = kind + " 1 ";
        for (const std::string& call : calls) {
            if (call.rfind(prefix, 0) == 0) out.push_back(std::stoi(call.substr(prefix.size())));
        }
        return out;
    };
    std::vector<int> expected(std::begin(AppEngine::UI_SOUND_IDS), std::end(AppEngine::UI_SOUND_IDS));
    expected.insert(expected.end(), menuSounds.begin(), menuSounds.end());
    EXPECT_EQ(ids(sounds.take(), "load"), expected);
    closeMenu();
    EXPECT_EQ(ids(sounds.take(), "free"), expected);
}

// The game's pause holds a load only on the loading screen (the intro's load goes on under the
// intro) and slows the saver; resume lets both go on.
TEST_F(SceneMenuCoreTest, PauseHoldsTheLoadingScreensLoadOnly) {
    for (const bool intro : {false, true}) {
        SCOPED_TRACE(intro ? "intro" : "loading screen");
        closeMenu();
        SceneMenu& m = startMenu(intro ? -1 : SceneMenu::STATE_MAIN_MENU);
        if (intro) {
            m.stateTransitionOut(SceneMenu::STATE_INTRO);
            m.stateTransitionIn();
        }
        SceneMenuThread& saver = *m.getSaver();
        saver.m_slow.store(false);
        m.pause();
        EXPECT_TRUE(saver.m_slow.load());
        EXPECT_EQ(m.getLoadingControl(), intro ? SceneMenu::LOADING_RUN : SceneMenu::LOADING_PAUSED);
        m.resume();
        EXPECT_FALSE(saver.m_slow.load());
        EXPECT_EQ(m.getLoadingControl(), SceneMenu::LOADING_RUN);
    }
}

// The engine builds the front end for a request of scene 0 and makes it current.
TEST_F(SceneMenuCoreTest, EngineBuildsTheFrontEndAsScene0) {
    SceneMenu& m = startMenu(SceneMenu::STATE_MAIN_MENU);
    EXPECT_EQ(engine().getSceneId(), AppEngine::SCENE_MENU);
    EXPECT_EQ(engine().getCurrentScene(), static_cast<Scene*>(&m));
}

// From no state at all a request enters at once: the game starts at the logo with its entry and
// soft keys in the same call. Later, a request for the current state is ignored (a repeated tap
// restarts nothing); leaving by animation resets the state's time, leaving by fade keeps it and
// dims the screen; every entry sets the soft keys of its state, except 23 and 48.
TEST_F(SceneMenuCoreTest, TransitionRules) {
    markKeys();
    SceneMenu& logo = startMenu(-1);
    EXPECT_EQ(logo.getState(), SceneMenu::STATE_SPLASH_LOGO);
    EXPECT_EQ(logo.getPhase(), SceneMenu::PHASE_ENTERING);
    EXPECT_EQ(logo.getPreviousState(), -1);
    EXPECT_FALSE(keysUntouched());
    closeMenu();

    SceneMenu& m = startMenu(SceneMenu::STATE_MAIN_MENU);
    ASSERT_TRUE(loadHere());
    frames(3, 20);
    int time = m.getStateTime();
    const int phase = m.getPhase();
    m.stateTransitionOut(SceneMenu::STATE_MAIN_MENU);
    m.stateTransitionFade(SceneMenu::STATE_MAIN_MENU);
    EXPECT_EQ(m.getStateTime(), time);
    EXPECT_EQ(m.getPhase(), phase);
    EXPECT_EQ(m.getNextState(), SceneMenu::STATE_MAIN_MENU);

    engine().startFadeIn();
    m.stateTransitionOut(SceneMenu::STATE_OPTIONS);
    EXPECT_EQ(m.getStateTime(), 0);
    EXPECT_EQ(m.getPhase(), SceneMenu::PHASE_LEAVING);
    EXPECT_EQ(engine().getFadeDir(), 1) << "no fade";
    m.stateTransitionIn();
    EXPECT_EQ(m.getState(), SceneMenu::STATE_OPTIONS);
    EXPECT_EQ(m.getPreviousState(), SceneMenu::STATE_MAIN_MENU);
    frames(2, 20);
    time = m.getStateTime();
    m.stateTransitionFade(SceneMenu::STATE_MAIN_MENU);
    EXPECT_EQ(m.getStateTime(), time);
    EXPECT_EQ(m.getPhase(), SceneMenu::PHASE_LEAVING);
    EXPECT_EQ(m.getNextState(), SceneMenu::STATE_MAIN_MENU);
    EXPECT_EQ(engine().getFadeDir(), -1);

    // The career-complete screen's entry makes it active at once.
    const struct {
        int state;
        bool keysSet;
        int phase;
    } entries[] = {{SceneMenu::STATE_GAME_COMPLETE, false, SceneMenu::PHASE_ACTIVE},
                   {SceneMenu::STATE_OPTIONS, true, SceneMenu::PHASE_ENTERING},
                   {SceneMenu::STATE_EXIT, false, SceneMenu::PHASE_ENTERING}};
    for (const auto& e : entries) {
        SCOPED_TRACE(e.state);
        markKeys();
        m.stateTransitionOut(static_cast<signed char>(e.state));
        m.stateTransitionIn();
        EXPECT_EQ(m.getState(), e.state);
        EXPECT_EQ(m.getPhase(), e.phase);
        EXPECT_EQ(keysUntouched(), !e.keysSet);
    }
}

// A confirm window holds the state's update (the race is not launched while it is up), except
// in the exit state, which ends the game under it. A delayed interface sound plays once, when its
// time has run out.
TEST_F(SceneMenuCoreTest, FrameOrder) {
    class StopRecorder : public RaceSounds {
    public:
        void stopAllMedia() override {
            ++stops;
            RaceSounds::stopAllMedia();
        }
        int stops = 0;
    } media;
    EngineTestAccess::setMediaManager(engine(), &media);
    SceneMenu& m = startMenu(SceneMenu::STATE_MAIN_MENU);
    ASSERT_TRUE(loadHere());
    m.confirm(SceneMenu::CONFIRM_QUIT);
    m.stateTransitionOut(SceneMenu::STATE_START_RACE);
    m.stateTransitionIn();
    frames(3);
    EXPECT_EQ(EngineTestAccess::requestedScene(engine()), -1);
    m.stateTransitionOut(SceneMenu::STATE_EXIT);
    m.stateTransitionIn();
    const int stops = media.stops;
    frame();
    EXPECT_EQ(media.stops, stops + 1) << "the exit ends the game under the window";
    closeMenu();
    EngineTestAccess::setMediaManager(engine(), &sounds);

    SceneMenu& menu = startMenu(SceneMenu::STATE_MAIN_MENU);
    ASSERT_TRUE(loadHere());
    auto plays = [this] {
        int n = 0;
        for (const std::string& call : sounds.take()) n += call == "play 1 24 100";
        return n;
    };
    plays();
    Probe::delaySound(menu, 24, 50);
    frame(30);
    EXPECT_EQ(plays(), 0);
    frames(3, 30);
    EXPECT_EQ(plays(), 1);
}

}  // namespace
