// Cutscene videos on the scripted renderer: the music and the saver around a video, its replay
// after a pause, and a video that has no file.
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/career/EngineThread.h"
#include "media/JukeboxBGM.h"
#include "media/Manager.h"
#include "media/MediaManager.h"
#include "platform/audio/Audio.h"
#include "platform/audio/AudioTest.h"
#include "platform/mmr/MmrTest.h"
#include "platform/pps/Pps.h"
#include "platform/screen/ScreenTest.h"
#include "tests/engine/EngineFixture.h"

namespace {

using Calls = std::vector<std::string>;

// Both overrides only log and leave the base class uncalled, so a test sees the order of the
// engine's calls and the jukebox's own suspend and resume code never runs. The log is held by
// reference and has to outlive the recorder.
class MusicRecorder : public JukeboxBGM {
public:
    MusicRecorder(MediaManager* media, Calls& calls) : JukeboxBGM(media, 0), m_calls(calls) {}
    void suspend() override { m_calls.push_back("music suspend"); }
    void resume() override { m_calls.push_back("music resume"); }

private:
    Calls& m_calls;
};

constexpr int MOVIE = 645;    // Movie01.m4v
constexpr int MISSING = 647;  // Movie04.m4v

class VideoTest : public EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        // Both movies are cleared first, so Movie04 is sure to have no file. Movie01 is then put
        // back as a single zero byte: the file has to exist, while its playback comes from the
        // medium registered under the same path below.
        removeResources({"Movie01.m4v", "Movie04.m4v"});
        const std::string res = baseFolder() + "/app/native/res/";
        std::ofstream(res + "Movie01.m4v").put('\0');
        platform::audio::test::reset();
        platform::pps::setRoot(baseFolder() + "/pps");
        platform::mmr::test::reset();
        platform::mmr::test::addMedium(res + "Movie01.m4v", 1000);
        // The engine gets bare pointers to members of this fixture, which is why TearDown has to
        // take them back.
        EngineTestAccess::setMediaManager(engine(), &media);
        EngineTestAccess::setJukebox(engine(), &music);
    }
    // The pointers are cleared before the base fixture's TearDown, so the engine no longer refers
    // to the recorder and the media manager when these members are destroyed.
    void TearDown() override {
        EngineTestAccess::setJukebox(engine(), nullptr);
        EngineTestAccess::setMediaManager(engine(), nullptr);
        platform::mmr::test::reset();
        EngineFixture::TearDown();
    }
    // Swapping empties the log, so each check sees just the calls made since the previous take().
    Calls take() {
        Calls out;
        out.swap(calls);
        return out;
    }
    EngineThread& saver() { return *engine().getSaver(); }

    // The declaration order matters: music is constructed from media and calls, so both must come
    // before it, and they are destroyed after it.
    Calls calls;
    MediaManager media{12};
    MusicRecorder music{&media, calls};
};

TEST_F(VideoTest, AVideoHoldsTheMusicAndIdlesTheSaverUntilItEnds) {
    // Starts from a saver that is not idle, so the true below can only come from playVideo and the
    // false at the end shows that the old state is back.
    saver().m_idle = false;
    testing::internal::CaptureStdout();
    engine().playVideo(MOVIE);
    EXPECT_TRUE(engine().isVideoPlaying());
    EXPECT_TRUE(saver().m_idle);
    EXPECT_EQ(take(), Calls{"music suspend"});
    EXPECT_EQ(platform::mmr::test::contextCount(), 1);

    // Advancing by the medium's full 1000 brings the renderer to the end of the video. The
    // engine's state is checked only after the manager's update that follows.
    platform::mmr::test::advance(1000);
    midp::Manager::update();
    testing::internal::GetCapturedStdout();
    EXPECT_FALSE(engine().isVideoPlaying());
    EXPECT_FALSE(saver().m_idle);
    EXPECT_FALSE(engine().isVideoReplayPending());
    EXPECT_EQ(take(), Calls{"music resume"});
    EXPECT_EQ(platform::mmr::test::contextCount(), 0) << "the ended video's renderer context is gone";
}

// The video's first frame on the screen is a state a script can wait on ("video <resource>"),
// reported by the first update that finds it shown, once.
TEST_F(VideoTest, TheFirstFrameOnTheScreenIsReportedAsAState) {
    // The observer lambda captures nothing, so it can reach the list only because the list is
    // static. A static also survives a repeated run of the test, hence the clear.
    static std::vector<std::string> heard;
    heard.clear();
    platform::screen::test::setStateObserver([](const std::string& name) { heard.push_back(name); });
    testing::internal::CaptureStdout();
    engine().playVideo(MOVIE);
    EXPECT_TRUE(heard.empty());
    midp::Manager::update();
    // The second update runs with the video still showing; a state reported on every update would
    // appear twice in the list.
    midp::Manager::update();
    platform::mmr::test::advance(1000);
    midp::Manager::update();
    testing::internal::GetCapturedStdout();
    platform::screen::test::setStateObserver(nullptr);
    EXPECT_EQ(heard, std::vector<std::string>{"video 645"});
}

TEST_F(VideoTest, APauseStopsTheVideoAndItPlaysAgainFromTheStart) {
    testing::internal::CaptureStdout();
    engine().playVideo(MOVIE);
    engine().pauseGame();
    EXPECT_FALSE(engine().isVideoPlaying());
    EXPECT_TRUE(engine().isVideoReplayPending());
    EXPECT_EQ(platform::mmr::test::contextCount(), 0) << "the stopped player is closed";
    // The resource id outlives the pause, so the caller can start the same video again from it.
    // Starting it also clears the pending replay.
    engine().playVideo(engine().getVideoResourceId());
    testing::internal::GetCapturedStdout();
    EXPECT_TRUE(engine().isVideoPlaying());
    EXPECT_FALSE(engine().isVideoReplayPending());
    EXPECT_EQ(platform::mmr::test::contextCount(), 1);
    // An explicit stop releases the renderer context at once, with no update in between.
    engine().stopVideo();
    EXPECT_EQ(platform::mmr::test::contextCount(), 0);
}

TEST_F(VideoTest, AVideoWithoutAFileIsReportedAndTheMusicGoesOn) {
    testing::internal::CaptureStdout();
    engine().playVideo(MISSING);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("Movie04.m4v"), std::string::npos) << out;
    // The music is suspended before the missing file is noticed, so the failed start has to undo
    // it with a resume.
    EXPECT_EQ(take(), (Calls{"music suspend", "music resume"}));
    EXPECT_FALSE(engine().isVideoPlaying());
    EXPECT_FALSE(engine().isVideoReplayPending());
}

TEST_F(VideoTest, TheMusicStaysOffAfterAVideoWhileAnotherApplicationPlaysSound) {
    // The status object is published below the root set in SetUp. The test stops here if that
    // fails, since the engine would then have no reason to keep the music off.
    ASSERT_TRUE(platform::pps::publish(platform::audio::STATUS_OBJECT, "other_audio::1\n"));
    testing::internal::CaptureStdout();
    engine().playVideo(MOVIE);  // ends by itself
    platform::mmr::test::advance(1000);
    midp::Manager::update();
    engine().playVideo(MISSING);
    testing::internal::GetCapturedStdout();
    EXPECT_FALSE(engine().isVideoPlaying());
    // One suspend for each playVideo and no resume, neither after the video that ended nor after
    // the one that could not start.
    EXPECT_EQ(take(), (Calls{"music suspend", "music suspend"}));
}

}  // namespace
