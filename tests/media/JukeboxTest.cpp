// The music jukebox on the scripted renderer and the tests' media clock: what the renderer is asked
// to do, and when, against expected call logs.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "SoundManagerFixture.h"
#include "media/JukeboxBGM.h"
#include "media/Manager.h"
#include "media/SoundEnd.h"
#include "media/SoundFiles.h"
#include "media/TrackStartThread.h"
#include "platform/mmr/MmrTest.h"

namespace mmrtest = platform::mmr::test;

namespace {

constexpr long long FRAME_MS = 50;
constexpr long long SEED = 7;  // its first track is 2

class JukeboxTest : public mediatest::SoundManagerTest {
protected:
    void SetUp() override {
        SoundManagerTest::SetUp();
        manager->setVolume(1.0f);
        jukebox = std::make_unique<JukeboxBGM>(manager, MUSIC, SEED);
    }
    void TearDown() override {
        jukebox.reset();
        SoundManagerTest::TearDown();
    }

    // Four tracks (sound ids 0 to 3) of `durationMs` each.
    void addTracks(int64_t durationMs = 5000) {
        for (int id = 0; id < 4; ++id) {
            addMusic(id, durationMs);
            jukebox->addTrack(id);
        }
    }

    // One frame: the clocks on by 50 ms, the jukebox's tick, the players' update; then every fade
    // and track start has done what the time allows.
    void frame() {
        auto idle = [this] { return !jukebox->isStartingTrack(); };
        clock.advance(FRAME_MS);
        settle(idle);
        mmrtest::advance(FRAME_MS);
        jukebox->update();
        midp::Manager::update();
        settle(idle);
        collect();
    }
    // Frames until the media clock reads `ms`.
    void runTo(long long ms) {
        while (clock.nowMillis() < ms) frame();
    }

    // The renderer's calls since the last look, as "time call sound-id" lines: loading, seeking,
    // playing, stopping and freeing, and the volume when it reaches 0 or 100.
    void collect() {
        std::vector<mmrtest::Call> calls = mmrtest::calls();
        long long now = clock.nowMillis();
        for (; seen < calls.size(); ++seen) {
            const mmrtest::Call& call = calls[seen];
            std::string at = std::to_string(now) + " ";
            if (call.name == "mmr_input_attach") {
                for (int id = 0; id < 4; ++id) {
                    if (call.arguments.find(media::soundFileName(id)) != std::string::npos)
                        sounds[call.context] = id;
                }
            }
            std::string sound = std::to_string(sounds[call.context]);
            if (call.name == "mmr_input_attach") log.push_back(at + "load " + sound);
            if (call.name == "mmr_seek") log.push_back(at + "seek " + sound + " " + call.arguments);
            if (call.name == "mmr_play") log.push_back(at + "play " + sound);
            if (call.name == "mmr_stop") log.push_back(at + "stop " + sound);
            if (call.name == "mmr_context_destroy") log.push_back(at + "free " + sound);
            if (call.name == "mmr_output_parameters" &&
                (call.arguments == "volume=0" || call.arguments == "volume=100") &&
                volumes[call.context] != call.arguments) {
                volumes[call.context] = call.arguments;
                log.push_back(at + call.arguments + " " + sound);
            }
        }
    }

    std::unique_ptr<JukeboxBGM> jukebox;
    std::vector<std::string> log;
    size_t seen = 0;
    std::map<std::string, int> sounds;
    std::map<std::string, std::string> volumes;
};

using Log = std::vector<std::string>;

TEST_F(JukeboxTest, NothingPlaysBeforeTheFirstResume) {
    addTracks();
    runTo(3000);
    EXPECT_EQ(log, Log{});
    EXPECT_EQ(jukebox->getCurrentTrack(), -1);
}

TEST_F(JukeboxTest, TracksFollowInListOrderWithFadesBetween) {
    addTracks();
    jukebox->resume();
    runTo(11000);
    // A random first track 500 ms after the resume; each track fades in over 1500 ms, fades out
    // from 1500 ms before its end, counted from the first tick that knew its duration (550 for the
    // first; the next ones start on a fade thread before the tick of their frame), and the next
    // starts when that fade has ended. Track 3 is followed by 0.
    EXPECT_EQ(log, (Log{"500 load 2", "500 volume=0 2", "500 play 2", "2000 volume=100 2",  //
                        "5550 volume=0 2", "5550 stop 2", "5550 free 2",                    //
                        "5550 load 3", "5550 volume=0 3", "5550 play 3", "7050 volume=100 3",
                        "10550 volume=0 3", "10550 stop 3", "10550 free 3",  //
                        "10550 load 0", "10550 volume=0 0", "10550 play 0"}));
    EXPECT_EQ(jukebox->getCurrentTrack(), 0);
}

TEST_F(JukeboxTest, AFadeEndingAboveZeroChangesNothing) {
    addTracks();
    jukebox->resume();
    runTo(3000);
    jukebox->soundFadedTo(manager, MUSIC, 2, 100);
    jukebox->soundFadedTo(manager, MUSIC, 2, 0);  // no fade-out was asked for
    runTo(4000);
    EXPECT_EQ(jukebox->getCurrentTrack(), 2);
    EXPECT_EQ(log.back(), "2000 volume=100 2");
    EXPECT_TRUE(manager->isMediaPlaying(MUSIC, 2));
}

TEST_F(JukeboxTest, SuspendDuringATrackReplaysItFromItsStart) {
    addTracks();
    jukebox->resume();
    runTo(3000);
    jukebox->suspend();
    collect();
    runTo(4000);
    jukebox->resume();
    runTo(9000);
    EXPECT_EQ(log, (Log{"500 load 2", "500 volume=0 2", "500 play 2", "2000 volume=100 2",  //
                        "3000 stop 2", "3000 free 2",                                       //
                        "4500 load 2", "4500 volume=0 2", "4500 play 2", "6000 volume=100 2"}));
    runTo(10000);  // faded out from 3500 ms after its first tick that knew the duration (4550)
    ASSERT_GE(log.size(), 6u);
    EXPECT_EQ(Log(log.end() - 6, log.end()), (Log{"9550 volume=0 2", "9550 stop 2", "9550 free 2",
                                                  "9550 load 3", "9550 volume=0 3", "9550 play 3"}));
}

TEST_F(JukeboxTest, SuspendDuringTheFadeOutReplaysWithAnOffset) {
    addTracks();
    jukebox->resume();
    runTo(4500);  // the fade-out began at 4050
    jukebox->suspend();
    collect();
    runTo(5000);
    jukebox->resume();
    runTo(12050);
    EXPECT_EQ(log,
              (Log{"500 load 2", "500 volume=0 2", "500 play 2", "2000 volume=100 2",  //
                   "4500 stop 2", "4500 free 2",                                       //
                   "5500 load 2", "5500 volume=0 2", "5500 play 2", "5500 seek 2 -1500", "7000 volume=100 2",
                   // The offset lengthens the time to the change by 1500 ms: the fade-out
                   // begins at 5550 + 5000 - 1500 + 1500 and ends 1500 ms later.
                   "12050 volume=0 2", "12050 stop 2", "12050 free 2", "12050 load 3", "12050 volume=0 3",
                   "12050 play 3"}));
}

TEST_F(JukeboxTest, ATrackOfUnknownLengthPlaysToItsEndWithoutAChange) {
    for (int id = 0; id < 4; ++id) {
        addMusic(id, -1);
        jukebox->addTrack(id);
    }
    jukebox->resume();
    runTo(20000);
    EXPECT_EQ(log, (Log{"500 load 2", "500 volume=0 2", "500 play 2", "2000 volume=100 2"}));
    EXPECT_EQ(jukebox->getCurrentTrack(), 2);
}

// ---- races

// Holds every track start before it takes the track lock until released.
struct StartGate {
    static std::mutex mutex;
    static std::condition_variable changed;
    static bool arrived, open;
    static void hold() {
        std::unique_lock<std::mutex> lock(mutex);
        arrived = true;
        changed.notify_all();
        changed.wait(lock, [] { return open; });
    }
};
std::mutex StartGate::mutex;
std::condition_variable StartGate::changed;
bool StartGate::arrived = false;
bool StartGate::open = false;

TEST_F(JukeboxTest, ASuspendBeforeTheTrackStartLeavesNothingPlaying) {
    addTracks();
    StartGate::arrived = StartGate::open = false;
    jukeboxtest::setBeforeTrackStart(&StartGate::hold);
    jukebox->resume();
    clock.advance(500);
    jukebox->update();  // the start thread waits at the gate
    {
        std::unique_lock<std::mutex> lock(StartGate::mutex);
        StartGate::changed.wait(lock, [] { return StartGate::arrived; });
    }
    jukebox->suspend();
    {
        std::lock_guard<std::mutex> lock(StartGate::mutex);
        StartGate::open = true;
        StartGate::changed.notify_all();
    }
    settle([this] { return !jukebox->isStartingTrack(); });
    jukeboxtest::setBeforeTrackStart(nullptr);
    collect();
    EXPECT_EQ(log, Log{});
    EXPECT_FALSE(manager->isMediaPlaying(MUSIC, 2));
    EXPECT_EQ(jukebox->getCurrentTrack(), -1);
    // The resume plays that track.
    jukebox->resume();
    runTo(1500);
    EXPECT_EQ(log, (Log{"1000 load 2", "1000 volume=0 2", "1000 play 2"}));
}

TEST_F(JukeboxTest, AFadeOutOvertakenBySuspendAndResumeLeavesTheResumedTrack) {
    addTracks();
    jukebox->resume();
    runTo(4100);  // the fade-out began at 4050
    jukebox->suspend();
    collect();
    jukebox->resume();
    runTo(8000);  // past the old fade-out's end (5550)
    EXPECT_EQ(log, (Log{"500 load 2", "500 volume=0 2", "500 play 2", "2000 volume=100 2",  //
                        "4100 stop 2", "4100 free 2",                                       //
                        "4600 load 2", "4600 volume=0 2", "4600 play 2", "4600 seek 2 -1500",
                        "6100 volume=100 2"}));
    EXPECT_TRUE(manager->isMediaPlaying(MUSIC, 2));
    EXPECT_EQ(manager->getMediaVolume(MUSIC, 2), 100);
    // Only the resumed track's fade-in wrote its volume: once audible, it never went down.
    std::string resumed = mmrtest::calls().back().context;
    int last = 0;
    for (const mmrtest::Call& call : mmrtest::calls()) {
        if (call.context != resumed || call.name != "mmr_output_parameters") continue;
        int volume = std::stoi(call.arguments.substr(std::string("volume=").size()));
        if (last > 0) {
            EXPECT_GE(volume, last) << call.arguments;
        }
        last = std::max(last, volume);
    }
}

// ---- a track that prerolls holds up no frame

TEST_F(JukeboxTest, FramesGoOnWhileATrackPrerolls) {
    addTracks();
    loadEffect(RACE, 10);
    mediatest::HeldAttaches held;
    jukebox->resume();
    clock.advance(500);
    jukebox->update();  // track 2's start thread attaches it and waits at the gate
    ASSERT_TRUE(held.waitFor(1));
    // A frame's calls from the main thread: the jukebox's tick, the players' update, volumes and
    // the channel check. None of them waits for the attach.
    jukebox->update();
    midp::Manager::update();
    manager->setMediaVolume(RACE, 10, 80);
    manager->setMediaVolume(MUSIC, 2, 30);
    manager->setMusicVolume(0.5f);
    manager->setVolume(1.0f);
    EXPECT_FALSE(manager->isMediaPlaying(MUSIC, 2));
    manager->checkRefusedChannel();
    EXPECT_TRUE(held.stillHeld());
    EXPECT_EQ(mmrtest::heldAttaches(), 1);
    held.release();
    settle([this] { return !jukebox->isStartingTrack(); });
    collect();
    // Once attached the track plays as ever: at volume 0, faded in from there.
    EXPECT_EQ(log, (Log{"500 load 2", "500 volume=0 2", "500 play 2"}));
    EXPECT_TRUE(manager->isMediaPlaying(MUSIC, 2));
    EXPECT_EQ(level(RACE, 10), 80);
    runTo(2500);
    EXPECT_EQ(manager->getMediaVolume(MUSIC, 2), 100);
    EXPECT_EQ(level(MUSIC, 2), 50);
}

TEST_F(JukeboxTest, ASuspendWhileATrackPrerollsStopsItOnceStarted) {
    addTracks();
    {
        mediatest::HeldAttaches held;
        jukebox->resume();
        clock.advance(500);
        jukebox->update();
        ASSERT_TRUE(held.waitFor(1));
        jukebox->suspend();  // the game pauses: the stop is left to the start
        EXPECT_TRUE(held.stillHeld());
        EXPECT_EQ(jukebox->getCurrentTrack(), -1);
    }
    settle([this] { return !jukebox->isStartingTrack(); });
    collect();
    EXPECT_EQ(log, (Log{"500 load 2", "500 volume=0 2", "500 play 2", "500 stop 2", "500 free 2"}));
    EXPECT_EQ(midp::Player::m_numChannelInUsed.load(), 0);
    // The resume plays that track again.
    jukebox->resume();
    runTo(1500);
    ASSERT_GE(log.size(), 3u);
    EXPECT_EQ(Log(log.end() - 3, log.end()), (Log{"1000 load 2", "1000 volume=0 2", "1000 play 2"}));
}

// The music's slot freed while its track-start thread prerolls the track: the start's reference
// keeps the closed player until the start has let go of it; only then does update free it.
TEST_F(JukeboxTest, ATrackFreedWhileItPrerollsOutlivesItsStart) {
    addTracks();
    std::unique_ptr<mediatest::PlayerEndWatch> end;
    {
        mediatest::HeldAttaches held;
        jukebox->resume();
        clock.advance(500);
        jukebox->update();
        ASSERT_TRUE(held.waitFor(1));
        end = std::make_unique<mediatest::PlayerEndWatch>(player(MUSIC, 2));
        manager->freeMedia(MUSIC, 2);
        midp::Manager::update();
        EXPECT_FALSE(end->playerFreed());
        EXPECT_TRUE(held.stillHeld());
    }
    settle([this] { return !jukebox->isStartingTrack(); });
    midp::Manager::update();
    EXPECT_TRUE(end->playerFreed());
    EXPECT_FALSE(manager->isMediaPlaying(MUSIC, 2));
    EXPECT_EQ(mmrtest::contextCount(), 0);
}

// Counts the track starts that have let go of everything.
struct StartsEnded {
    static void ended() {
        std::lock_guard<std::mutex> lock(mutex);
        ++count;
        changed.notify_all();
    }
    static bool waitFor(int n) {
        std::unique_lock<std::mutex> lock(mutex);
        return changed.wait_for(lock, std::chrono::seconds(20), [n] { return count >= n; });
    }
    static inline std::mutex mutex;
    static inline std::condition_variable changed;
    static inline int count = 0;
};

// The owner's end while a track prerolls for longer than the jukebox waits: the start goes on
// into the manager, which is kept for it rather than deleted under it.
TEST_F(JukeboxTest, ATrackStartPastTheEndBoundStillFindsItsManager) {
    addTracks();
    MediaManager* kept = manager;
    const int ended = StartsEnded::count;
    jukeboxtest::setAfterTrackStart(StartsEnded::ended);
    {
        mediatest::HeldAttaches held;
        jukebox->resume();
        clock.advance(500);
        jukebox->update();
        ASSERT_TRUE(held.waitFor(1));
        // A bound of 0 gives up at once, with the start in its preroll.
        EXPECT_FALSE(media::endSound(jukebox.release(), manager, 0));
        manager = nullptr;
    }
    // Released: the start plays its track and fades it in through the kept manager.
    ASSERT_TRUE(StartsEnded::waitFor(ended + 1));
    jukeboxtest::setAfterTrackStart(nullptr);
    EXPECT_TRUE(kept->isMediaPlaying(MUSIC, 2));
    // The fade runs on the test's clock, which goes with the test.
    EXPECT_TRUE(kept->endFades());
    kept->freeAllMedia();
}

TEST_F(JukeboxTest, DeletingJukeboxAndManagerWhileFadesRun) {
    for (long long at : {1000LL, 4500LL}) {  // during the fade-in, during the fade-out
        SCOPED_TRACE(at);
        addTracks();
        jukebox->resume();
        runTo(clock.nowMillis() + at);
        ASSERT_GT(manager->getRunningFadeCount(), 0);
        jukebox.reset();
        delete manager;
        manager = new MediaManager(12);
        manager->setVolume(1.0f);
        jukebox = std::make_unique<JukeboxBGM>(manager, MUSIC, SEED);
    }
}

}  // namespace
