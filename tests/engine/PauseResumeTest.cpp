// Pause, resume and exit with a recording sound manager, jukebox and scene, on the audio layer's
// null device with channels held by other applications.
#include <string>
#include <vector>

#include "engine/career/EngineThread.h"
#include "engine/career/SavedRecords.h"
#include "media/JukeboxBGM.h"
#include "media/MediaManager.h"
#include "platform/audio/Audio.h"
#include "platform/audio/AudioTest.h"
#include "platform/pps/Pps.h"
#include "tests/engine/EngineFixture.h"
#include "tests/engine/HeldChannels.h"
#include "tests/framework/SceneDoubles.h"

namespace audio = platform::audio;

namespace {

using Calls = std::vector<std::string>;

// Drives the engine through pause, resume, hiding, showing and ending, and compares the calls it
// makes with an expected list. The media manager, the jukebox and the scene here do no real work:
// they append a line to one shared list, so the order between sound, music and scene is checked as
// well. The fixture plugs them into the engine in SetUp and unplugs them in TearDown. A test calls
// take() to drop the lines of a step it is not checking, then again to read those of the step it
// is.
class RecordingMedia : public MediaManager {
public:
    explicit RecordingMedia(Calls& calls) : MediaManager(12), m_calls(calls) {}
    // Fades end before the overrides they call are gone.
    ~RecordingMedia() override { endFades(); }
    void suspend() override { m_calls.push_back("media suspend"); }
    void resume() override { m_calls.push_back("media resume"); }
    void freeAllMedia() override { m_calls.push_back("media free all"); }
    void stopAllMedia() override { m_calls.push_back("media stop all"); }
    bool loadMedia(int group, int id, int) override {
        m_calls.push_back("load " + std::to_string(group) + " " + std::to_string(id));
        return true;
    }
    void freeMedia(int group, int id) override {
        m_calls.push_back("free " + std::to_string(group) + " " + std::to_string(id));
    }
    // Lets a test choose how many channels the game seems to hold, through inUse, without playing
    // anything.
    int getNumberChannelInUsed() override { return inUse; }
    int inUse = 0;

private:
    Calls& m_calls;
};

class RecordingJukebox : public JukeboxBGM {
public:
    RecordingJukebox(MediaManager* media, Calls& calls) : JukeboxBGM(media, 0), m_calls(calls) {}
    void suspend() override { m_calls.push_back("music suspend"); }
    void resume() override { m_calls.push_back("music resume"); }

private:
    Calls& m_calls;
};

class RecordingScene : public frameworktest::PlainScene {
public:
    RecordingScene(AppEngine* engine, Calls& calls) : PlainScene(engine), m_calls(calls) {}
    void pause() override { m_calls.push_back("scene pause"); }
    void resume() override { m_calls.push_back("scene resume"); }
    void end() override { m_calls.push_back("scene end"); }

private:
    Calls& m_calls;
};

class PauseResumeTest : public EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        audio::test::reset();
        EngineTestAccess::setMediaManager(engine(), &media);
        EngineTestAccess::setJukebox(engine(), &jukebox);
        EngineTestAccess::setScene(engine(), new RecordingScene(&engine(), calls));
    }
    // The media manager and the jukebox are members of this fixture, so the engine must let go of
    // them before they are destroyed. The base TearDown comes last, as engine() is still needed
    // here.
    void TearDown() override {
        EngineTestAccess::setScene(engine(), nullptr);
        EngineTestAccess::setJukebox(engine(), nullptr);
        EngineTestAccess::setMediaManager(engine(), nullptr);
        audio::test::reset();
        EngineFixture::TearDown();
    }
    // Returns the lines recorded since the last take and leaves the list empty.
    Calls take() {
        Calls out;
        out.swap(calls);
        return out;
    }
    EngineThread& saver() { return *engine().getSaver(); }

    // The order of these three members matters. The doubles keep a reference to calls and the
    // jukebox is given media, so calls is built first and destroyed last, after the fades that
    // media ends in its destructor could still have recorded a line.
    Calls calls;
    RecordingMedia media{calls};
    RecordingJukebox jukebox{&media, calls};
};

TEST_F(PauseResumeTest, APauseStopsTheSceneTheSoundAndTheSaver) {
    // Set to busy first, so that the idle flag found below must come from the pause.
    saver().m_idle = false;
    engine().pauseGame();
    EXPECT_EQ(take(), (Calls{"scene pause", "media suspend", "music suspend"}));
    EXPECT_TRUE(engine().isPaused());
    EXPECT_TRUE(saver().m_idle);
}

TEST_F(PauseResumeTest, AResumeRestartsTheSoundOnlyWhenEveryNeededChannelIsFree) {
    struct Case {
        const char* name;
        int held;   // channels other applications hold
        int inUse;  // channels the game holds
        Calls expected;
        int available;
        int popup;  // the scene's popup after the resume
    };
    // Sound returns when the available channels and the game's own make up the full 24. With four
    // held elsewhere, 20 + 0 falls short, so the scene resumes alone under the popup; with four in
    // use by the game, 20 + 4 is enough.
    const Case cases[] = {
        {"all free", 0, 0, {"media resume", "music resume", "scene resume"}, 24, Scene::POPUP_NONE},
        {"four held elsewhere", 4, 0, {"scene resume"}, 20, Scene::POPUP_CHANNELS},
        {"the game holds what the others lack",
         4,
         4,
         {"media resume", "music resume", "scene resume"},
         20,
         Scene::POPUP_NONE},
    };
    // Each case resumes with the popup of the case before still up: enough channels hide it.
    for (const Case& c : cases) {
        audio::test::reset();
        // Declared inside the loop, so that it lasts for one case and the next starts with its own
        // number of held channels.
        HeldChannels other(c.held);
        media.inUse = c.inUse;
        engine().pauseGame();
        // Drops the lines of the pause, leaving those of the resume to compare.
        take();
        // Keeps what the resume prints to stderr out of the test output; the captured text is
        // thrown away.
        testing::internal::CaptureStderr();
        engine().resumeGame();
        testing::internal::GetCapturedStderr();
        EXPECT_EQ(take(), c.expected) << c.name;
        EXPECT_EQ(engine().getAvailableChannels(), c.available) << c.name;
        EXPECT_EQ(engine().getCurrentScene()->getPopupKind(), c.popup) << c.name;
        // Holds in the case without sound too: a lack of channels does not keep the game paused or
        // the saver idle.
        EXPECT_FALSE(engine().isPaused()) << c.name;
        EXPECT_FALSE(saver().m_idle) << c.name;
    }
}

TEST_F(PauseResumeTest, AResumeLeavesTheMusicOffWhileAnotherApplicationPlaysSound) {
    platform::pps::setRoot(baseFolder() + "/pps");
    // The status object says that another application is playing. Channels are still free, so the
    // sound effects come back and the music alone stays off.
    ASSERT_TRUE(platform::pps::publish(audio::STATUS_OBJECT, "other_audio::1\n"));
    engine().pauseGame();
    take();
    engine().resumeGame();
    EXPECT_EQ(take(), (Calls{"media resume", "scene resume"}));
    ASSERT_TRUE(platform::pps::publish(audio::STATUS_OBJECT, "other_audio::0\n"));
    // After the status changes, a second pause and resume brings the music back.
    engine().pauseGame();
    take();
    engine().resumeGame();
    EXPECT_EQ(take(), (Calls{"media resume", "music resume", "scene resume"}));
}

TEST_F(PauseResumeTest, HidingAndShowingTheCanvasPauseAndResume) {
    engine().hideNotify();
    EXPECT_TRUE(engine().isPaused());
    take();
    engine().showNotify();
    EXPECT_FALSE(engine().isPaused());
    EXPECT_EQ(take(), (Calls{"media resume", "music resume", "scene resume"}));
    // A second show without a hide before it must record nothing, or the sound and the scene would
    // be resumed twice.
    engine().showNotify();
    EXPECT_TRUE(take().empty()) << "showing a running game changes nothing";
}

TEST_F(PauseResumeTest, TheEndStopsTheSceneFreesTheSoundAndAsksTheSaverToWriteAndStop) {
    AppEngine& e = engine();
    // The cars come before the objects, whose car types are checked against them. The chain stops
    // at the first table that fails to load.
    ASSERT_TRUE(e.loadTrackData() && e.loadSplineData() && e.loadCarData() && e.loadObjectData() &&
                e.loadTunershopData() && e.loadEventSectorData());
    loadStores();
    engine().end();
    EXPECT_EQ(take(), (Calls{"scene end", "media free all"}));
    EXPECT_TRUE(saver().m_exit);
    EXPECT_NE(engine().getCurrentScene(), nullptr) << "the scene stays held";
    // The saver serves both requests before it ends.
    EXPECT_TRUE(saver().finish(10000));
    midp::array<signed char> bytes;
    EXPECT_TRUE(SavedRecords::read("gamesett", bytes));
    EXPECT_TRUE(SavedRecords::read("gamedata", bytes));
}

TEST_F(PauseResumeTest, TheInterfaceSoundsLoadAndUnloadInOrder) {
    engine().loadSounds();
    engine().unloadSounds();
    Calls expected;
    for (const char* verb : {"load 1 ", "free 1 "}) {
        // The sounds are freed in the order they were loaded, not in reverse: "load 1 23" to "load
        // 1 15", then "free 1 23" to "free 1 15".
        for (int id : {23, 4, 5, 7, 6, 19, 20, 14, 15}) expected.push_back(verb + std::to_string(id));
    }
    EXPECT_EQ(take(), expected);
}

}  // namespace
