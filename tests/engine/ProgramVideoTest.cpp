// A cutscene video on the program path: the sample folder's generated .m4v decoded by the
// renderer while the game runs headless, a pause in the middle of it, and a video with no file.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/career/EngineThread.h"
#include "engine/loop/AppEngine.h"
#include "media/JukeboxBGM.h"
#include "media/Manager.h"
#include "platform/mmr/Mmr.h"
#include "platform/mmr/MmrTest.h"
#include "runtime/lang/Thread.h"
#include "tests/engine/ProgramRun.h"
#include "tests/engine/TestScenes.h"

namespace {

using enginetest::ProgramRun;
using enginetest::TestScene;
namespace mmr = platform::mmr;

constexpr int MOVIE = 645;    // Movie01.m4v, 3 s
constexpr int MISSING = 647;  // Movie04.m4v, taken out of the resource folder
// How long a frame waits for the video's end, and how many frames the run may take at most.
constexpr int WAIT_MS = 10;
constexpr int FRAME_BOUND = 3000;

// What the engine showed at one moment.
struct Moment {
    bool playing = false;
    bool saverIdle = false;
    bool musicSuspended = false;
    bool replayPending = false;
    bool operator==(const Moment&) const = default;
};

Moment now(AppEngine& engine) {
    return {engine.isVideoPlaying(), engine.getSaver()->m_idle.load(), engine.getJukebox()->isSuspended(),
            engine.isVideoReplayPending()};
}

std::ostream& operator<<(std::ostream& out, const Moment& m) {
    return out << "playing " << m.playing << ", saver idle " << m.saverIdle << ", music suspended "
               << m.musicSuspended << ", replay pending " << m.replayPending;
}

class ProgramVideo : public ProgramRun {
protected:
    void SetUp() override {
        ProgramRun::SetUp();
        mmr::test::reset();  // a fresh layer that keeps its call log
        // The renderer decodes the files; the sanitizer builds preroll slowly. The players get a
        // connection of their own on it (a connection keeps the backend it was made with).
        mmr::Settings renderer = mmr::settings();
        renderer.backend = mmr::Backend::GStreamer;
        renderer.audioSink = mmr::AudioSink::Fake;
        renderer.prerollTimeoutMs = 10000;
        mmr::configure(renderer);
        if (void* earlier = midp::Manager::GetMMRConnection())
            mmr::mmr_disconnect(static_cast<mmr::mmr_connection_t*>(earlier));
        midp::initializeMMR();
        linkResourcesWithout({"Movie04.m4v"});
    }
    void TearDown() override {
        mmr::test::reset();
        ProgramRun::TearDown();
    }

    int runVideo(const std::string& script) {
        return run(FRAME_BOUND, script, {"--mmr", "gstreamer", "--mmr-audio", "fake"});
    }

    // The video's contexts (those its file was attached to), in the order the calls name them:
    // each with whether it was destroyed before the next one was made.
    std::vector<std::string> videoContexts() {
        std::vector<std::string> names;
        for (const mmr::test::Call& call : mmr::test::calls()) {
            if (call.name == "mmr_input_attach" && call.arguments.find("Movie01.m4v") != std::string::npos)
                names.push_back(call.context);
        }
        return names;
    }
};

// The scene starts the video in its second update (frame 1); the script hides the game in the
// middle of it (frames 3 and 4 have no update) and shows it again; the run ends once the replayed
// video has played out.
TEST_F(ProgramVideo, AVideoHoldsTheMusicAndTheSaverAPauseReplaysItAndItsEndResumesThem) {
    std::vector<Moment> seen;
    bool ended = false;
    TestScene::setHook([&](TestScene& scene, const std::string& call) {
        if (call.rfind("update", 0) != 0) return;
        AppEngine& engine = *scene.getEngine();
        const int updates = scene.updates();
        if (updates == 2) {
            engine.playVideo(MOVIE);
            seen.push_back(now(engine));  // started
        } else if (updates == 4) {
            seen.push_back(now(engine));  // the first update after the resume (frame 5): replayed
        } else if (updates < 4) {
            return;
        } else if (engine.isVideoPlaying()) {
            midp::Thread::sleep(WAIT_MS);
        } else if (!ended) {
            ended = true;
            seen.push_back(now(engine));  // played out
            engine.playVideo(MISSING);
            seen.push_back(now(engine));
            engine.quit();
        }
    });
    const int code = runVideo(
        "3 navigator windowState thumbnail\n"
        "5 navigator windowState fullscreen\n");
    EXPECT_EQ(code, 0);
    ASSERT_TRUE(ended) << "the video did not end within " << FRAME_BOUND << " frames\n" << m_stdout;
    const std::vector<Moment> expected = {
        {true, true, true, false},     // started: the music held, the saver idle
        {true, true, true, false},     // replayed after the resume
        {false, false, false, false},  // its end resumed them, nothing to replay
        {false, false, false, false},  // no file: the music goes on
    };
    EXPECT_EQ(seen, expected) << m_stdout;

    const std::vector<std::string> contexts = videoContexts();
    ASSERT_EQ(contexts.size(), 2u) << "played, then played again from its start";
    EXPECT_NE(contexts[0], contexts[1]);
    // The paused player's context was destroyed before the replay made its own.
    int destroyedFirst = -1, madeSecond = -1, index = 0;
    for (const mmr::test::Call& call : mmr::test::calls()) {
        if (call.name == "mmr_context_destroy" && call.context == contexts[0] && destroyedFirst < 0)
            destroyedFirst = index;
        if (call.name == "mmr_context_create" && call.context == contexts[1] && madeSecond < 0)
            madeSecond = index;
        ++index;
    }
    EXPECT_GE(destroyedFirst, 0) << "the paused player was closed";
    EXPECT_LT(destroyedFirst, madeSecond);
    EXPECT_NE(m_stdout.find("Movie04.m4v"), std::string::npos) << m_stdout;
}

}  // namespace
