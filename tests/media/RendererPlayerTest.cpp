// The music and video players over the scripted multimedia renderer: contexts and their names,
// seeks, durations, volumes, the channel limit, the life cycle and the end of a medium.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "MediaFixture.h"
#include "media/Manager.h"
#include "platform/mmr/MmrTest.h"
#include "platform/pps/Pps.h"
#include "runtime/lang/String.h"

namespace mmrtest = platform::mmr::test;
using midp::Manager;
using midp::Player;
using midp::PlayerIPhoneCoreAudio;
using midp::PlayerIPhoneVideo;
using midp::PlayerListener;

namespace {

using mediatest::MediaTest;
using mediatest::RecordingListener;

// The arguments of every logged call of `name` on the context, in order.
std::vector<std::string> argumentsOf(const std::string& name, const std::string& context) {
    std::vector<std::string> out;
    for (const mmrtest::Call& call : mmrtest::calls()) {
        if (call.name == name && call.context == context) out.push_back(call.arguments);
    }
    return out;
}

// The names of the context's logged calls, in order.
std::vector<std::string> callNames(const std::string& context) {
    std::vector<std::string> out;
    for (const mmrtest::Call& call : mmrtest::calls()) {
        if (call.context == context) out.push_back(call.name);
    }
    return out;
}

// Returns a copy of the name, so a test can take it before a close and still look the context up
// afterwards.
std::string nameOf(PlayerIPhoneCoreAudio* player) {
    return player->getContextName()->c_str();
}
std::string nameOf(PlayerIPhoneVideo* player) {
    return player->getContextName()->c_str();
}

// The number that follows `prefix` in `name`.
int numberAfter(const std::string& name, const std::string& prefix) {
    // rfind with position 0 can match at the start alone, so 0 means that `name` begins with
    // `prefix`. The rest must then start with a number: "ZVTQ7" after "ZVTQ" gives 7, while
    // "ZVTQVideo3" after "ZVTQ" makes stoi throw.
    EXPECT_EQ(name.rfind(prefix, 0), 0u) << name;
    return std::stoi(name.substr(prefix.size()));
}

class RendererPlayerTest : public MediaTest {
protected:
    // Players live on in the global list (a closed video still STARTED ends at a later update), so
    // the listener lives as long as a player holds it.
    RendererPlayerTest() : listener(*new RecordingListener()) { listener._incRef(); }
    ~RendererPlayerTest() override { DECREF(&listener); }

    // Prefetched and started.
    template <typename P>
    P* playing(P* player) {
        // The order matters: prefetch attaches the input that start plays. After a prefetch that
        // attached nothing, start still reaches STARTED but no medium plays.
        player->prefetch();
        player->start();
        return player;
    }

    RecordingListener& listener;
};

TEST_F(RendererPlayerTest, ContextNamesCountEachKindOnItsOwn) {
    PlayerIPhoneCoreAudio* a = music("a.mp3", 5000);
    PlayerIPhoneVideo* v1 = video("v1.m4v", 5000);
    PlayerIPhoneCoreAudio* b = music("b.mp3", 5000);
    PlayerIPhoneCoreAudio* c = music("c.mp3", 5000);
    PlayerIPhoneVideo* v2 = video("v2.m4v", 5000);
    // The first number is read, not assumed, so the test does not depend on how many players were
    // made earlier in the process. If `a` is 7, `b` must be 8 and `c` 9, although a video was made
    // between `a` and `b`.
    const int first = numberAfter(nameOf(a), "ZVTQ");
    EXPECT_EQ(nameOf(b), "ZVTQ" + std::to_string(first + 1));
    EXPECT_EQ(nameOf(c), "ZVTQ" + std::to_string(first + 2));
    // The same check for videos: if `v1` is 3, `v2` must be 4, whatever the two tracks made in
    // between took from their own count.
    const int firstVideo = numberAfter(nameOf(v1), "ZVTQVideo");
    EXPECT_EQ(nameOf(v2), "ZVTQVideo" + std::to_string(firstVideo + 1));

    // Each context exists from construction with its outputs.
    EXPECT_EQ(mmrtest::context(nameOf(a)).outputs, std::vector<std::string>{"audio"});
    EXPECT_EQ(mmrtest::context(nameOf(v1)).outputs, (std::vector<std::string>{"video", "audio"}));
    // The call log keeps the order of the attaches: the video output first, then the audio output.
    EXPECT_EQ(argumentsOf("mmr_output_attach", nameOf(v1)),
              (std::vector<std::string>{std::string(PlayerIPhoneVideo::kVideoOutputURL) + ",video",
                                        "audio:default,audio"}));

    // Each player reads the state of its own context.
    playing(a);
    playing(b);
    mmrtest::endMedium(nameOf(b));
    EXPECT_TRUE(a->isPlaying());
    EXPECT_FALSE(b->isPlaying());
}

TEST_F(RendererPlayerTest, MediaTimeSetBeforeStartSeeksAfterPlay) {
    struct Case {
        int64_t micros;
        const char* seek;
        int64_t positionMs;
    };
    // Microseconds become milliseconds by a division that drops the remainder: 1999 us is sent as
    // "1". A negative time is sent as it is, "-1500", and the scripted renderer then stands at
    // position 0.
    const Case cases[] = {{30000000, "30000", 30000}, {-1500000, "-1500", 0}, {1999, "1", 1}};
    for (const Case& c : cases) {
        PlayerIPhoneCoreAudio* track = music("track.mp3", 60000);
        track->setMediaTime(c.micros);
        track->prefetch();
        // Prefetch makes no seek; the time set before it is kept until start.
        EXPECT_TRUE(argumentsOf("mmr_seek", nameOf(track)).empty());
        // Empties the log, so that index 0 below is the first call that start itself makes.
        mmrtest::clearCalls();
        track->start();
        const std::vector<std::string> calls = callNames(nameOf(track));
        // Stops the test here when there are too few calls, because the next two lines index into
        // the vector.
        ASSERT_GE(calls.size(), 2u) << c.micros;
        EXPECT_EQ(calls[0], "mmr_play");
        EXPECT_EQ(calls[1], "mmr_seek");
        EXPECT_EQ(argumentsOf("mmr_seek", nameOf(track)), std::vector<std::string>{c.seek});
        EXPECT_EQ(mmrtest::context(nameOf(track)).positionMs, c.positionMs);
        // The seek is made once.
        track->stop();
        // The log still holds the seek made by start, so a size of 1 means that stop added none.
        EXPECT_EQ(argumentsOf("mmr_seek", nameOf(track)).size(), 1u);
    }
}

TEST_F(RendererPlayerTest, MediaTimeIsTheSeekTimePlusThePositionIn32Bits) {
    PlayerIPhoneCoreAudio* track = playing(music("track.mp3", 600000));
    mmrtest::advance(1500);
    // No media time was set, so this is the position alone: 1500 ms * 1000 = 1,500,000 us.
    EXPECT_EQ(track->getMediaTime(), 1500000);
    // The call returns the media time with the new seek time in it: 2,000,000 + 1,500,000 =
    // 3,500,000 us.
    EXPECT_EQ(track->setMediaTime(2000000), 3500000);
    // 2,147,000 ms of position is 2,147,000,000 us: with the seek time the sum wraps.
    platform::pps::publish(platform::mmr::objectPath(nameOf(track).c_str(), "status"), "position::2147000\n");
    // The sum 2,149,000,000 is above the 32-bit maximum of 2,147,483,647 and comes out as
    // -2,145,967,296. The expected value is added unsigned, because overflow in a signed addition
    // is undefined.
    EXPECT_EQ(track->getMediaTime(), static_cast<int32_t>(2147000000u + 2000000u));
}

TEST_F(RendererPlayerTest, DurationComesFromTheMetadataOnceKnown) {
    PlayerIPhoneCoreAudio* track = music("track.mp3", 215000);
    EXPECT_EQ(track->getDuration(), -1);  // no metadata before the input is attached
    track->prefetch();
    EXPECT_EQ(track->getDuration(), 215000000);
    const std::string metadata = platform::mmr::objectPath(nameOf(track).c_str(), "metadata");
    // Publishes a different length after the first was read. The old value must stay, since a
    // known duration is kept and the metadata is no longer consulted.
    platform::pps::publish(metadata, "md_title_duration::1000\n");
    EXPECT_EQ(track->getDuration(), 215000000);

    // A length the renderer does not know is read again at every call until it is published.
    PlayerIPhoneCoreAudio* stream = music("stream.mp3", -1);
    stream->prefetch();
    EXPECT_EQ(stream->getDuration(), -1);
    platform::pps::publish(platform::mmr::objectPath(nameOf(stream).c_str(), "metadata"),
                           "md_title_duration::4321\n");
    // The earlier -1 was not kept as an answer, so the published 4321 ms now gives 4,321,000 us.
    EXPECT_EQ(stream->getDuration(), 4321000);
}

TEST_F(RendererPlayerTest, DamagedAttributesCountAsAbsent) {
    struct Case {
        const char* attributes;
        int64_t duration, mediaTime;
    };
    // An unusable value reads as -1 for the duration and 0 for the position. That covers trailing
    // letters, a negative number, an empty value and one too large for 64 bits. 9223372036854776
    // fits as milliseconds, but times 1000 it passes the 64-bit maximum by 193, so it counts as
    // absent too. The last row shows that good values still get through: 7 ms is 7000 us.
    const Case cases[] = {
        {"md_title_duration::12x\nposition::12x\n", -1, 0},
        {"md_title_duration::-5\nposition::-5\n", -1, 0},
        {"md_title_duration::\nposition::\n", -1, 0},
        {"md_title_duration::99999999999999999999\nposition::99999999999999999999\n", -1, 0},
        {"md_title_duration::9223372036854776\nposition::9223372036854776\n", -1, 0},
        {"md_title_duration::7\nposition::9\n", 7000, 9000},
    };
    for (const Case& c : cases) {
        PlayerIPhoneCoreAudio* track = music("track.mp3", -1);
        track->prefetch();
        // Both objects get the same text. The duration is read from "metadata" and the position
        // from "status", so each reader also has to pass over the other's attribute.
        platform::pps::publish(platform::mmr::objectPath(nameOf(track).c_str(), "metadata"), c.attributes);
        platform::pps::publish(platform::mmr::objectPath(nameOf(track).c_str(), "status"), c.attributes);
        EXPECT_EQ(track->getDuration(), c.duration) << c.attributes;
        EXPECT_EQ(track->getMediaTime(), c.mediaTime) << c.attributes;
        track->close();
    }
}

TEST_F(RendererPlayerTest, VolumeFollowsTheCurveOnTheAudioOutput) {
    struct Case {
        int level, sent;
    };
    // The curve is not a straight line and goes below zero: level 10 sends 33 and level 1 sends
    // -32, while level 0 sends 0 and not something lower still.
    const Case cases[] = {{10, 33}, {0, 0}, {100, 100}, {1, -32}};
    PlayerIPhoneCoreAudio* track = playing(music("track.mp3", 60000));
    PlayerIPhoneVideo* film = playing(video("film.m4v", 60000));
    track->addPlayerListener(&listener);
    for (const Case& c : cases) {
        // Without this, at(0) below would find the call of an earlier level. If no call was
        // logged, at(0) throws rather than reading past the end.
        mmrtest::clearCalls();
        track->setVolume(c.level);
        film->setVolume(c.level);
        const std::string expected = "volume=" + std::to_string(c.sent);
        EXPECT_EQ(
            argumentsOf("mmr_output_parameters", nameOf(track)).at(0).find(expected) != std::string::npos,
            true)
            << argumentsOf("mmr_output_parameters", nameOf(track)).at(0);
        EXPECT_NE(argumentsOf("mmr_output_parameters", nameOf(film)).at(0).find(expected), std::string::npos);
        // The player reports the level it was given, not the value sent: 10 here, not 33.
        EXPECT_EQ(track->getVolume(), c.level);
    }
    // One event for each of the four levels, all from the track, as the film has no listener.
    // Comparing vectors of const char* compares pointers, so the player has to hand over these
    // very constants and not just equal text.
    EXPECT_EQ(listener.events, std::vector<const char*>(4, PlayerListener::VOLUME_CHANGED));
}

TEST_F(RendererPlayerTest, WithEveryChannelInUsePrefetchAttachesNothing) {
    PlayerIPhoneCoreAudio* track = music("track.mp3", 60000);
    // Sets the shared count straight to the limit instead of creating that many players. The count
    // is static, so the end of the test has to put it back to 0.
    Player::m_numChannelInUsed = Player::MAX_CHANNELS;
    testing::internal::CaptureStdout();
    // Prefetch returns 1 and the state below becomes PREFETCHED even though nothing was attached,
    // so neither tells a caller that the track can be heard.
    EXPECT_EQ(track->prefetch(), 1);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out,
              "PlayerIPhoneCoreAudioWav - PREFECH - Maximum number of used channel(24) has been reach! - "
              "ABORTING SelectSound\n");
    EXPECT_EQ(track->getState(), Player::PREFETCHED);
    EXPECT_TRUE(argumentsOf("mmr_input_attach", nameOf(track)).empty());
    EXPECT_EQ(Player::m_numChannelInUsed.load(), Player::MAX_CHANNELS);
    // Its start plays nothing.
    testing::internal::CaptureStdout();
    // The output is captured only to keep it out of the test log; its text is not checked.
    track->start();
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(track->getState(), Player::STARTED);
    EXPECT_FALSE(mmrtest::context(nameOf(track)).playing);
    // Later tests count channels from 0 and would fail on a value left at the limit.
    Player::m_numChannelInUsed = 0;
}

TEST_F(RendererPlayerTest, AnAttachedInputCountsOneChannelUntilStopped) {
    PlayerIPhoneCoreAudio* a = music("a.mp3", 60000);
    PlayerIPhoneCoreAudio* b = music("b.mp3", 60000);
    a->prefetch();
    b->prefetch();
    EXPECT_EQ(Player::m_numChannelInUsed.load(), 2);
    EXPECT_EQ(mmrtest::context(nameOf(a)).input, assetPath("a.mp3"));
    a->prefetch();  // already PREFETCHED: nothing more
    EXPECT_EQ(Player::m_numChannelInUsed.load(), 2);
    // Stop gives its channel back, 2 to 1, and the first close does so too, 1 to 0. The second
    // close must not subtract again, or the count would read -1.
    a->stop();
    EXPECT_EQ(Player::m_numChannelInUsed.load(), 1);
    b->close();
    b->close();
    EXPECT_EQ(Player::m_numChannelInUsed.load(), 0);
}

TEST_F(RendererPlayerTest, ACloseDuringTheAttachEndsTheContextOnceAttached) {
    PlayerIPhoneCoreAudio* track = music("track.mp3", 60000);
    const std::string name = nameOf(track);
    // From here an input attach blocks until release, so the prefetch needs a thread of its own;
    // on this one the test would hang.
    mediatest::HeldAttaches held;
    std::thread prefetching([track] { track->prefetch(); });
    // Waits until the prefetch is inside the attach. Otherwise the close below could come first
    // and the test would miss the overlap it is about.
    ASSERT_TRUE(held.waitFor(1));
    // Update, volume and close from another thread go on while the attach prerolls.
    Manager::update();
    track->setVolume(40);
    track->close();
    // Update, setVolume and close have all returned while the attach is still blocked, so none of
    // them waits for it.
    EXPECT_TRUE(held.stillHeld());
    EXPECT_EQ(track->getState(), Player::CLOSED);
    // The close gives the channel back at once, but the context must outlive it because the attach
    // is still using it.
    EXPECT_EQ(Player::m_numChannelInUsed.load(), 0);
    EXPECT_TRUE(mmrtest::context(name).exists);
    // Must come before the join, since the prefetching thread cannot finish while its attach is
    // held.
    held.release();
    prefetching.join();
    // The attach's end ended the context, in the order a close ends it; the player stays CLOSED.
    EXPECT_EQ(track->getState(), Player::CLOSED);
    EXPECT_FALSE(mmrtest::context(name).exists);
    EXPECT_EQ(callNames(name),
              (std::vector<std::string>{"mmr_context_create", "mmr_output_attach", "mmr_input_attach",
                                        "mmr_input_detach", "mmr_output_detach", "mmr_context_destroy"}));
    // Checked again after the attach has ended: a second release of the same channel would show
    // here as -1.
    EXPECT_EQ(Player::m_numChannelInUsed.load(), 0);
}

TEST_F(RendererPlayerTest, AStoppedTrackIsClosedForGood) {
    PlayerIPhoneCoreAudio* track = playing(music("track.mp3", 60000));
    track->addPlayerListener(&listener);
    EXPECT_TRUE(mmrtest::context(nameOf(track)).playing);
    track->stop();
    EXPECT_EQ(listener.events, std::vector<const char*>{PlayerListener::STOPPED});
    EXPECT_EQ(track->getState(), Player::CLOSED);
    // Stopping a track destroys its context, where a video stopped from outside keeps its own.
    EXPECT_FALSE(mmrtest::context(nameOf(track)).exists);
    EXPECT_EQ(Player::m_numChannelInUsed.load(), 0);

    // With the log empty, any renderer call made by the prefetch or start below would show up; a
    // closed track must make none.
    mmrtest::clearCalls();
    track->prefetch();
    track->start();
    EXPECT_EQ(track->getState(), Player::CLOSED);  // so update lets it go
    EXPECT_TRUE(mmrtest::calls().empty());
    // The duration is asked for here for the first time, when there is no context left to read
    // metadata from, so it is -1.
    EXPECT_EQ(track->getDuration(), -1);
}

TEST_F(RendererPlayerTest, ALoopingTrackAtItsEndIsRewoundAndWaitsForStart) {
    PlayerIPhoneCoreAudio* once = music("once.mp3", 1000);
    PlayerIPhoneCoreAudio* loop = music("loop.mp3", 1000);
    loop->setLoopCount(-1);
    playing(once);
    playing(loop);
    // One millisecond short of the 1000 ms medium: the update must not yet take the loop for
    // ended.
    mmrtest::advance(999);
    Manager::update();
    EXPECT_EQ(loop->getState(), Player::STARTED);
    mmrtest::clearCalls();
    mmrtest::advance(1);
    Manager::update();
    // The update seeks to 0 and puts the track back to PREFETCHED. The input stays attached, so
    // the start below plays again without another prefetch.
    EXPECT_EQ(loop->getState(), Player::PREFETCHED);
    EXPECT_EQ(argumentsOf("mmr_seek", nameOf(loop)), std::vector<std::string>{"0"});
    EXPECT_EQ(once->getState(), Player::STARTED);  // ended, left to its owner
    loop->start();
    EXPECT_TRUE(mmrtest::context(nameOf(loop)).playing);
    EXPECT_EQ(mmrtest::context(nameOf(loop)).positionMs, 0);
}

// The main thread's update between a start's STARTED and its play, while the renderer still reads
// stopped: the looping track is left alone, and plays STARTED.
TEST_F(RendererPlayerTest, ALoopingTrackIsNotRewoundWhileItsStartPlays) {
    PlayerIPhoneCoreAudio* loop = music("loop.mp3", 1000);
    loop->setLoopCount(-1);
    loop->prefetch();
    // Makes mmr_play block, which freezes a start between setting STARTED and the renderer really
    // playing.
    mmrtest::holdPlays();
    std::thread start([loop] { loop->start(); });
    while (mmrtest::heldPlays() == 0) std::this_thread::yield();
    // Here the state says STARTED while the renderer is not playing, which looks just like a loop
    // that has reached its end. Update has to tell the two apart.
    Manager::update();
    EXPECT_EQ(loop->getState(), Player::STARTED);
    mmrtest::releasePlays();
    start.join();
    EXPECT_TRUE(mmrtest::context(nameOf(loop)).playing);
    EXPECT_EQ(loop->getState(), Player::STARTED);
    // A rewind would have left a seek to 0 in the log, as it does in the test above.
    EXPECT_TRUE(argumentsOf("mmr_seek", nameOf(loop)).empty());
}

TEST_F(RendererPlayerTest, AFailedPlayIsReportedAndPlaysNothing) {
    PlayerIPhoneCoreAudio* track = music("track.mp3", 60000);
    // Gives start a seek that it would owe after a successful play. Its absence from the log below
    // shows that a failed play skips it.
    track->setMediaTime(5000000);
    track->prefetch();
    mmrtest::failNext("mmr_play", EIO);
    testing::internal::CaptureStdout();
    track->start();
    const std::string out = testing::internal::GetCapturedStdout();
    // The renderer's words of the failure, not the bare error number's text.
    EXPECT_EQ(out, "mmr_play: failed as planned\nUnable to play the sound \n");
    // The state moves to STARTED although the play failed; isPlaying is what tells that nothing
    // sounds.
    EXPECT_EQ(track->getState(), Player::STARTED);
    EXPECT_TRUE(argumentsOf("mmr_seek", nameOf(track)).empty());
    EXPECT_FALSE(track->isPlaying());
}

TEST_F(RendererPlayerTest, AVideoEndsWithEndOfMediaThenStoppedInOneUpdate) {
    PlayerIPhoneVideo* film = video("film.m4v", 2000);
    film->prefetch();
    film->addPlayerListener(&listener);
    film->setVolume(80);
    film->start();
    EXPECT_EQ(listener.events,
              (std::vector<const char*>{PlayerListener::VOLUME_CHANGED, PlayerListener::STARTED}));
    // A copy of the context as it stands now; later changes in the renderer do not reach it.
    const mmrtest::Context context = mmrtest::context(nameOf(film));
    EXPECT_TRUE(context.playing);
    EXPECT_TRUE(context.videoVisible);
    // The expected volume goes through the player's own curve, so this checks that level 80
    // reached the output, not the shape of the curve.
    EXPECT_EQ(context.volume, Player::getQNXVolume(80, 10));
    EXPECT_EQ(Player::m_numChannelInUsed.load(), 0);  // a video counts no channel

    // The first update sees the window showing the video's first frame, and says so once.
    listener.events.clear();
    Manager::update();
    EXPECT_EQ(listener.events, std::vector<const char*>{PlayerListener::FRAME_SHOWN});
    listener.events.clear();
    // With 1999 of the 2000 ms gone the update must stay silent; the next millisecond brings both
    // closing events in a single update.
    mmrtest::advance(1999);
    Manager::update();
    EXPECT_TRUE(listener.events.empty());
    mmrtest::advance(1);
    Manager::update();
    EXPECT_EQ(listener.events,
              (std::vector<const char*>{PlayerListener::END_OF_MEDIA, PlayerListener::STOPPED}));
    EXPECT_EQ(film->getState(), Player::REALIZED);
    // A video that ends by itself gives up its context within the update, while one stopped from
    // outside keeps it until close.
    EXPECT_FALSE(mmrtest::context(nameOf(film)).exists);
    Manager::update();
    // Still the same two events: a video that has ended is not reported again by later updates.
    EXPECT_EQ(listener.events.size(), 2u);
}

TEST_F(RendererPlayerTest, AVideoSaysItShowsAFrameOncePerStartWhileItsWindowShows) {
    PlayerIPhoneVideo* film = video("film.m4v", 5000);
    film->addPlayerListener(&listener);
    film->prefetch();
    Manager::update();  // prefetched, not started: the window is still hidden
    // A start whose window the renderer does not show: nothing is on the screen.
    mmrtest::failNext("mmr_output_parameters", EIO);
    testing::internal::CaptureStdout();
    film->start();
    testing::internal::GetCapturedStdout();
    Manager::update();
    // STARTED is the only event, so neither the update before the start nor the one after the
    // failed show reported a frame.
    EXPECT_EQ(listener.events, std::vector<const char*>{PlayerListener::STARTED});

    // Started again with its window shown: the next update says so, and only once.
    film->stop();
    // Stop detached the input, so the film needs its prefetch again before start; playing() does
    // both.
    playing(film);
    // Drops the events of the stop and the new start, leaving just what the updates report.
    listener.events.clear();
    Manager::update();
    EXPECT_EQ(listener.events, std::vector<const char*>{PlayerListener::FRAME_SHOWN});
    Manager::update();
    mmrtest::advance(1000);
    Manager::update();
    EXPECT_EQ(listener.events.size(), 1u) << "once per start";

    // Each start shows its first frame again.
    film->stop();
    playing(film);
    listener.events.clear();
    Manager::update();
    EXPECT_EQ(listener.events, std::vector<const char*>{PlayerListener::FRAME_SHOWN});
    // A film left STARTED would stay in the global list and end during an update of some later
    // test.
    film->close();
}

TEST_F(RendererPlayerTest, AVideoIsSilentUntilItsVolumeIsSet) {
    PlayerIPhoneVideo* film = playing(video("film.m4v", 2000));
    // No setVolume was called, so both the player's level and the volume on the renderer are 0.
    EXPECT_EQ(film->getVolume(), 0);
    EXPECT_EQ(mmrtest::context(nameOf(film)).volume, 0);
}

TEST_F(RendererPlayerTest, AVideoWhosePlayFailsIsStartedAndEndsAtItsNextUpdate) {
    PlayerIPhoneVideo* film = video("film.m4v", 2000);
    film->prefetch();
    film->addPlayerListener(&listener);
    mmrtest::failNext("mmr_play", EIO);
    testing::internal::CaptureStdout();
    film->start();
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("Unable to play the sound \n"), std::string::npos);
    EXPECT_EQ(film->getState(), Player::STARTED);
    // The window is not shown after a failed play, which is why no FRAME_SHOWN appears among the
    // events below.
    EXPECT_FALSE(mmrtest::context(nameOf(film)).videoVisible);
    Manager::update();
    // The context is not playing, so the first update after the start takes the video as ended and
    // reports the full closing sequence.
    EXPECT_EQ(listener.events,
              (std::vector<const char*>{PlayerListener::STARTED, PlayerListener::END_OF_MEDIA,
                                        PlayerListener::STOPPED}));
    EXPECT_FALSE(mmrtest::context(nameOf(film)).exists);
}

// A medium the renderer refuses (here one it has no medium for) is named in the attach's one line;
// the start plays nothing and says nothing more, and a video still ends at its next update.
TEST_F(RendererPlayerTest, ARefusedMediumIsNamedInOneLineAndItsStartSaysNothingMore) {
    for (const char* name : {"refused.mp3", "refused.m4v"}) {
        // Writes the asset file but gives the scripted renderer no medium for it, so the player
        // can be created and its attach is then refused.
        writeAsset(name, "");
        midp::Player* player = create(name);
        ASSERT_NE(player, nullptr) << name;
        const bool film = std::string(name).find(".m4v") != std::string::npos;
        if (film) player->addPlayerListener(&listener);
        // The listener is shared by both rounds, so each one starts from an empty list.
        listener.events.clear();
        testing::internal::CaptureStdout();
        player->prefetch();
        player->start();
        const std::string out = testing::internal::GetCapturedStdout();
        EXPECT_EQ(out, "mmr_input_attach: no such medium: " + assetPath(name) + "\n");
        EXPECT_EQ(player->getState(), Player::STARTED) << name;
        // A track has nothing more to check: update leaves one that is not looping to its owner.
        if (!film) continue;
        Manager::update();
        EXPECT_EQ(listener.events,
                  (std::vector<const char*>{PlayerListener::STARTED, PlayerListener::END_OF_MEDIA,
                                            PlayerListener::STOPPED}));
    }
}

TEST_F(RendererPlayerTest, AVideoStoppedFromOutsideKeepsItsContextUntilClosed) {
    PlayerIPhoneVideo* film = playing(video("film.m4v", 5000));
    film->addPlayerListener(&listener);
    film->stop();
    EXPECT_EQ(listener.events, std::vector<const char*>{PlayerListener::STOPPED});
    EXPECT_EQ(film->getState(), Player::REALIZED);
    mmrtest::Context context = mmrtest::context(nameOf(film));
    EXPECT_TRUE(context.exists);
    EXPECT_FALSE(context.playing);
    // Stop detaches the input but leaves the context, which is why playing again takes a new
    // prefetch and no new player.
    EXPECT_EQ(context.input, "");
    // Stopping again (not STARTED) still tells the listeners.
    film->stop();
    EXPECT_EQ(listener.events.size(), 2u);

    // It plays again from a new prefetch.
    playing(film);
    EXPECT_TRUE(mmrtest::context(nameOf(film)).playing);
    EXPECT_EQ(mmrtest::context(nameOf(film)).input, assetPath("film.m4v"));

    // Close releases everything, and a second close does nothing.
    film->close();
    EXPECT_FALSE(mmrtest::context(nameOf(film)).exists);
    mmrtest::clearCalls();
    film->close();
    EXPECT_TRUE(mmrtest::calls().empty());
}

TEST_F(RendererPlayerTest, AContextTheRendererRefusesLeavesASilentPlayer) {
    // One planned failure is used up by one call, so it is armed again right before the second
    // constructor.
    mmrtest::failNext("mmr_context_create", ENOMEM);
    testing::internal::CaptureStdout();
    PlayerIPhoneCoreAudio* track = music("track.mp3", 1000);
    mmrtest::failNext("mmr_context_create", ENOMEM);
    PlayerIPhoneVideo* film = video("film.m4v", 1000);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out, "Failed to create MMR context \nFailed to create video MMR context \n");
    for (Player* player : {static_cast<Player*>(track), static_cast<Player*>(film)}) {
        player->prefetch();
        player->start();
        // Update is called directly here too: a player without a context has to get through all
        // three calls without counting a channel.
        player->update(false);
    }
    EXPECT_EQ(mmrtest::contextCount(), 0);
    EXPECT_EQ(Player::m_numChannelInUsed.load(), 0);
}

}  // namespace
