/*
 * Checks the mmr_ calls on media declared with test::addMedium and a clock moved by test::advance,
 * so that positions and ends come out exact without waiting. A typical test creates a context on
 * the fixture's connection, attaches outputs and an input, makes its calls, and compares return
 * values, the published objects and the snapshot from test::context. Media, contexts, planned
 * failures and the call log are shared by the whole layer: a medium is declared before its attach
 * succeeds, and the log is cleared just before the calls to be counted. The last tests cover
 * dictionaries and settings, which need no context.
 */
#include <fcntl.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "MmrFixture.h"

using namespace platform::mmr;

namespace {

// The initflags make the window invisible at first, so a test has to set mmf.VideoWriterVisible to
// 1 before a frame can show.
constexpr const char* kVideoUrl =
    "screen:?wingrp=groupZVTQ&dstx=0&dsty=0&dstw=1024&dsth=600&zorder=9&initflags=invisible";

// Helpers for the tests that use the fixture's connection. Tests that make their own connection,
// or need none, are plain TESTs below.
class MmrScripted : public MmrFixture {
protected:
    // A context with an audio output and the scripted medium "/music/a.mp3" of 60 s attached.
    mmr_context_t* trackContext(const char* name = "ZVTQ0") {
        // Declared before the attach, because an undeclared path is refused with ENOENT.
        test::addMedium("/music/a.mp3", 60000);
        // The checks in this method are EXPECTs: an ASSERT returns without a value, which does not
        // compile in a function that returns a pointer.
        mmr_context_t* context = mmr_context_create(m_connection, name, 0, 0777);
        EXPECT_NE(context, nullptr);
        // The first output of the context gets id 0. Tests that send parameters to output 0 rely
        // on this order.
        EXPECT_EQ(mmr_output_attach(context, "audio:default", "audio"), 0);
        EXPECT_EQ(mmr_input_attach(context, "/music/a.mp3", "track"), 0);
        // The caller destroys the context, or leaves it to test::reset.
        return context;
    }

    // Sends one key in a dictionary of its own. The dictionary is handed over to the call, and no
    // pointer to it is kept here.
    int setParameter(mmr_context_t* context, unsigned output, const char* key, const char* value) {
        return mmr_output_parameters(context, output, strm_dict_set(strm_dict_new(), key, value));
    }
};

// The accepted contexts stay alive through the loop, so that the duplicate name and the count are
// checked while all of them exist.
TEST_F(MmrScripted, ContextNamesAreCheckedAndUnique) {
    // The two lengths pin the limit from both sides: 63 characters are still accepted, 64 are
    // refused.
    const std::string longest(63, 'a');
    const std::string tooLong(64, 'a');
    struct Case {
        const char* name;
        bool made;
    } cases[] = {{"ZVTQ0", true}, {"ZVTQVideo_12", true}, {longest.c_str(), true}, {tooLong.c_str(), false},
                 {"", false},     {nullptr, false},       {"bad/name", false},     {"..", false},
                 {"a b", false}};
    std::vector<mmr_context_t*> made;
    for (const Case& c : cases) {
        mmr_context_t* context = mmr_context_create(m_connection, c.name, 0, 0777);
        EXPECT_EQ(context != nullptr, c.made) << (c.name != nullptr ? c.name : "null");
        if (context != nullptr) made.push_back(context);
    }
    EXPECT_EQ(mmr_context_create(m_connection, "ZVTQ0", 0, 0777), nullptr);  // in use
    EXPECT_EQ(mmr_context_create(nullptr, "ZVTQ9", 0, 0777), nullptr);
    // Three of the nine names are accepted. The refused ones, the duplicate and the creation
    // without a connection must leave nothing behind in the count.
    EXPECT_EQ(test::contextCount(), 3);
    for (mmr_context_t* context : made) EXPECT_EQ(mmr_context_destroy(context), 0);
    EXPECT_EQ(mmr_context_destroy(nullptr), -1);
    EXPECT_EQ(test::contextCount(), 0);
    // A destroyed context's name can be used again.
    mmr_context_t* again = mmr_context_create(m_connection, "ZVTQ0", 0, 0777);
    EXPECT_NE(again, nullptr);
    mmr_context_destroy(again);
}

// The state and status objects exist as soon as the context does, the metadata object appears with
// the first attach, and all three go when the context is destroyed.
TEST_F(MmrScripted, ObjectsLiveAsLongAsTheContext) {
    mmr_context_t* context = mmr_context_create(m_connection, "ZVTQ0", 0, 0777);
    EXPECT_EQ(object("ZVTQ0", "state"), "@state\nstate::stopped\n");
    EXPECT_EQ(object("ZVTQ0", "status"), "@status\nposition::0\n");
    EXPECT_FALSE(objectExists("ZVTQ0", "metadata"));

    test::addMedium("/music/a.mp3", 215000);
    ASSERT_EQ(mmr_input_attach(context, "file:///music/a.mp3", "track"), 0);
    EXPECT_EQ(object("ZVTQ0", "metadata"), "@metadata\nmd_title_duration::215000\n");
    EXPECT_EQ(test::context("ZVTQ0").input, "/music/a.mp3");

    // A medium of unknown length publishes no duration.
    test::addMedium("/music/stream.mp3", -1);
    // There is no detach in between: the new input replaces the old one, and the 215000 published
    // for the first must not linger in the metadata.
    ASSERT_EQ(mmr_input_attach(context, "/music/stream.mp3", "track"), 0);
    EXPECT_EQ(object("ZVTQ0", "metadata"), "@metadata\n");

    // The objects can be opened and read as the players do.
    int fd = platform::pps::open(objectPath("ZVTQ0", "state").c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    // The zeroed buffer and the read of one byte less than its size keep the text terminated,
    // which the std::string made from it needs.
    char buffer[300] = {};
    EXPECT_GT(platform::pps::read(fd, buffer, sizeof buffer - 1), 0);
    EXPECT_NE(std::string(buffer).find("state::stopped"), std::string::npos);
    platform::pps::close(fd);

    ASSERT_EQ(mmr_context_destroy(context), 0);
    for (const char* name : {"state", "status", "metadata"})
        EXPECT_FALSE(objectExists("ZVTQ0", name)) << name;
}

TEST_F(MmrScripted, PlaysOnTheClockAndStopsAtTheEnd) {
    mmr_context_t* context = trackContext();
    test::advance(5000);  // not playing: nothing moves
    EXPECT_EQ(test::context("ZVTQ0").positionMs, 0);

    ASSERT_EQ(mmr_play(context), 0);
    EXPECT_EQ(object("ZVTQ0", "state"), "@state\nstate::playing\n");
    test::advance(1500);
    EXPECT_EQ(object("ZVTQ0", "status"), "@status\nposition::1500\n");
    EXPECT_TRUE(test::context("ZVTQ0").playing);

    // Stopping keeps the position: the clock moves on by 1000 below, yet the position stays at
    // 1500.
    ASSERT_EQ(mmr_stop(context), 0);
    EXPECT_EQ(object("ZVTQ0", "state"), "@state\nstate::stopped\n");
    test::advance(1000);
    EXPECT_EQ(test::context("ZVTQ0").positionMs, 1500);

    ASSERT_EQ(mmr_play(context), 0);
    // This step alone is as long as the medium, so the end is surely reached. The position is held
    // at the length: 1500 + 60000 would give 61500, but 60000 is published.
    test::advance(60000);
    EXPECT_EQ(object("ZVTQ0", "state"), "@state\nstate::stopped\n");
    EXPECT_EQ(object("ZVTQ0", "status"), "@status\nposition::60000\n");
    EXPECT_FALSE(test::context("ZVTQ0").playing);

    // Rewound, it plays again; a test can end it at once.
    ASSERT_EQ(mmr_seek(context, "0"), 0);
    ASSERT_EQ(mmr_play(context), 0);
    test::endMedium("ZVTQ0");
    EXPECT_EQ(object("ZVTQ0", "state"), "@state\nstate::stopped\n");
    mmr_context_destroy(context);
}

// A whole number outside the medium is moved to its nearest end and succeeds. Text that is not a
// plain number fails with EINVAL and leaves the position alone.
TEST_F(MmrScripted, SeeksAreClampedToTheMedium) {
    mmr_context_t* context = trackContext();
    // The long rows mark the edge of 64 bits: eighteen nines still fit and are clamped to 60000,
    // while nineteen nines exceed 9223372036854775807 and are refused instead of clamped.
    struct Case {
        const char* position;
        int result;
        int64_t landed;
    } cases[] = {
        {"30000", 0, 30000},
        {"-1500", 0, 0},
        {"0", 0, 0},
        {"60000", 0, 60000},
        {"999999999", 0, 60000},
        {"999999999999999999", 0, 60000},
        {"", -1, 0},
        {"12a", -1, 0},
        {"1e5", -1, 0},
        {" 5", -1, 0},
        {"-", -1, 0},
        {"9999999999999999999", -1, 0},
        {nullptr, -1, 0},
    };
    for (const Case& c : cases) {
        // Each case starts from 100, where no successful case lands, so a position left alone can
        // be told from one that was moved to 0.
        ASSERT_EQ(mmr_seek(context, "100"), 0);
        const char* shown = c.position != nullptr ? c.position : "null";
        EXPECT_EQ(mmr_seek(context, c.position), c.result) << shown;
        const int64_t expected = c.result == 0 ? c.landed : 100;
        EXPECT_EQ(test::context("ZVTQ0").positionMs, expected) << shown;
        if (c.result == 0) {
            EXPECT_EQ(object("ZVTQ0", "status"), "@status\nposition::" + std::to_string(c.landed) + "\n")
                << shown;
            // A success leaves no error record behind.
            EXPECT_EQ(mmr_error_info(context), nullptr);
        } else {
            ASSERT_NE(mmr_error_info(context), nullptr);
            EXPECT_EQ(mmr_error_info(context)->error_code, EINVAL) << shown;
        }
    }
    // Without an input there is nothing to seek in.
    ASSERT_EQ(mmr_input_detach(context), 0);
    EXPECT_EQ(mmr_seek(context, "0"), -1);
    mmr_context_destroy(context);
}

// The rows run in order on one context, so volume and visible are the state built up so far. A
// refused or ignored row repeats the values of the row before it: "loud" fails and the volume
// stays at the 100 that "250" was clamped to.
TEST_F(MmrScripted, OutputParameters) {
    mmr_context_t* context = trackContext();
    // The audio output made by trackContext has id 0, so the video output gets 1. The output
    // column of the table depends on these ids, and 7 stands for one that was never given.
    ASSERT_EQ(mmr_output_attach(context, kVideoUrl, "video"), 1);
    EXPECT_FALSE(test::context("ZVTQ0").videoVisible);
    struct Case {
        unsigned output;
        const char* key;
        const char* value;
        int result;
        int volume;
        bool visible;
    } cases[] = {
        {0, "volume", "33", 0, 33, false},
        {0, "volume", "0", 0, 0, false},
        {0, "volume", "-32", 0, 0, false},
        {0, "volume", "250", 0, 100, false},
        {0, "volume", "loud", -1, 100, false},
        {0, "volume", "", -1, 100, false},
        {0, "balance", "3", 0, 100, false},  // other keys are accepted and ignored
        {1, "mmf.VideoWriterVisible", "1", 0, 100, true},
        {1, "mmf.VideoWriterVisible", "yes", -1, 100, true},
        {1, "mmf.VideoWriterVisible", "0", 0, 100, false},
        {1, "volume", "10", 0, 100, false},  // a video output has no volume
        {7, "volume", "10", -1, 100, false},
    };
    for (const Case& c : cases) {
        const std::string shown = std::to_string(c.output) + ":" + c.key + "=" + c.value;
        EXPECT_EQ(setParameter(context, c.output, c.key, c.value), c.result) << shown;
        EXPECT_EQ(test::context("ZVTQ0").volume, c.volume) << shown;
        EXPECT_EQ(test::context("ZVTQ0").videoVisible, c.visible) << shown;
    }
    EXPECT_EQ(mmr_output_parameters(context, 0, nullptr), -1);
    // The rows above were calls too. Once they are cleared, the next call is the only entry, with
    // its dictionary written as key=value.
    test::clearCalls();
    setParameter(context, 0, "volume", "33");
    ASSERT_EQ(test::calls().size(), 1u);
    EXPECT_EQ(test::calls()[0].arguments, "volume=33");
    mmr_context_destroy(context);
}

// A frame shows only while the output is visible and an input is attached. The test turns the two
// conditions on one by one and then takes each away on its own; playing is not a condition.
TEST_F(MmrScripted, AVideoShowsAFrameWhileVisibleWithAnInput) {
    test::addMedium("/m/film.m4v", 1000);
    mmr_context_t* context = mmr_context_create(m_connection, "ZVTQVideo0", 0, 0777);
    ASSERT_EQ(mmr_output_attach(context, kVideoUrl, "video"), 0);
    EXPECT_FALSE(mmr_video_shows_frame(context));  // created invisible, no input
    setParameter(context, 0, "mmf.VideoWriterVisible", "1");
    EXPECT_FALSE(mmr_video_shows_frame(context));  // visible, nothing to show
    ASSERT_EQ(mmr_input_attach(context, "/m/film.m4v", "track"), 0);
    EXPECT_TRUE(mmr_video_shows_frame(context));  // the first frame, before play
    test::clearCalls();
    mmr_play(context);
    EXPECT_TRUE(mmr_video_shows_frame(context));
    EXPECT_EQ(test::calls().size(), 1u) << "the question is not a logged call";
    setParameter(context, 0, "mmf.VideoWriterVisible", "0");
    EXPECT_FALSE(mmr_video_shows_frame(context));
    // Made visible again, so that the detach alone accounts for the answer turning false.
    setParameter(context, 0, "mmf.VideoWriterVisible", "1");
    mmr_input_detach(context);
    EXPECT_FALSE(mmr_video_shows_frame(context));
    mmr_context_destroy(context);
    EXPECT_FALSE(mmr_video_shows_frame(nullptr));
}

// Output ids are given in rising order and are not used again: audio gets 0, video gets 1, and the
// video output attached after the detach gets 2.
TEST_F(MmrScripted, OutputsAndTheirUrls) {
    mmr_context_t* context = mmr_context_create(m_connection, "ZVTQVideo0", 0, 0777);
    struct Case {
        const char* url;
        const char* type;
        bool attached;
    } cases[] = {
        {"audio:default", "audio", true}, {"audio:", "audio", false},  {"snd:default", "audio", false},
        {kVideoUrl, "video", true},       {kVideoUrl, "video", false},  // one video output per context
        {"audio:default", "midi", false}, {nullptr, "audio", false},
    };
    // The rows build on each other: the video URL is refused the second time only because the
    // first one is still attached. Refused attaches take no id, so video gets 1 although two
    // attaches failed before it.
    for (const Case& c : cases) {
        const int id = mmr_output_attach(context, c.url, c.type);
        EXPECT_EQ(id >= 0, c.attached) << (c.url != nullptr ? c.url : "null") << " " << c.type;
    }
    EXPECT_EQ(test::context("ZVTQVideo0").outputs, (std::vector<std::string>{"audio", "video"}));
    EXPECT_EQ(mmr_output_detach(context, 1), 0);
    // An id that was already detached fails in the same way as one that was never given.
    EXPECT_EQ(mmr_output_detach(context, 1), -1);
    EXPECT_EQ(mmr_output_detach(context, 5), -1);
    // A detached output leaves an empty entry in its place, so the ids of the other outputs keep
    // their meaning.
    EXPECT_EQ(test::context("ZVTQVideo0").outputs, (std::vector<std::string>{"audio", ""}));
    EXPECT_EQ(mmr_output_attach(context, kVideoUrl, "video"), 2);  // the window can come back
    mmr_context_destroy(context);
}

// Each URL breaks one rule: the group is missing, empty or holds a slash, a size is not positive,
// a number overflows, is empty or has trailing text, a flag is unknown, a pair is empty or lacks
// its value, or the scheme is another one. This test does not use the fixture, so it makes and
// releases its own connection.
TEST(MmrVideoUrl, QueryIsParsedSafely) {
    // Every one of these fails the attach.
    const char* bad[] = {
        "screen:",  // no group
        "screen:?dstx=0",
        "screen:?wingrp=",
        "screen:?wingrp=g/../x",
        "screen:?wingrp=g&dstw=0",
        "screen:?wingrp=g&dstw=-5",
        "screen:?wingrp=g&dsth=99999999999999999999",
        "screen:?wingrp=g&dstx=1x",
        "screen:?wingrp=g&zorder=",
        "screen:?wingrp=g&initflags=sideways",
        "screen:?wingrp=g&&dstx=0",
        "screen:?wingrp=g&dstx",
        "window:?wingrp=g",
    };
    auto session = mmr_connect(nullptr);
    // The connection outlives the reset and makes scripted contexts from then on, whatever backend
    // it was made with.
    test::reset();
    mmr_context_t* context = mmr_context_create(session, "urls", 0, 0777);
    ASSERT_NE(context, nullptr);
    for (const char* url : bad) {
        EXPECT_EQ(mmr_output_attach(context, url, "video"), -1) << url;
        ASSERT_NE(mmr_error_info(context), nullptr);
        EXPECT_EQ(mmr_error_info(context)->error_code, EINVAL) << url;
    }
    // The group alone is enough; position, size, order and flags can be left out. The id 0 also
    // shows that the refused attaches used up none.
    EXPECT_EQ(mmr_output_attach(context, "screen:?wingrp=g", "video"), 0);
    // This destroys the context, so there is no mmr_context_destroy here.
    test::reset();
    mmr_disconnect(session);
}

// The error record follows the last call on the context: a new failure replaces it and a success
// clears it.
TEST_F(MmrScripted, FailuresAreRecordedUntilTheNextCall) {
    mmr_context_t* context = mmr_context_create(m_connection, "ZVTQ0", 0, 0777);
    EXPECT_EQ(mmr_input_attach(context, "/missing.mp3", "track"), -1);
    const mmr_error_info_t* error = mmr_error_info(context);
    ASSERT_NE(error, nullptr);
    EXPECT_EQ(error->error_code, ENOENT);
    EXPECT_NE(std::string(error->extra_text).find("/missing.mp3"), std::string::npos);
    // A failed attach leaves the context without an input and publishes metadata without a
    // duration.
    EXPECT_EQ(test::context("ZVTQ0").input, "");
    EXPECT_EQ(object("ZVTQ0", "metadata"), "@metadata\n");
    EXPECT_EQ(mmr_play(context), -1);  // nothing attached
    EXPECT_EQ(mmr_error_info(context)->error_code, EINVAL);

    test::addMedium("/music/a.mp3", 1000);
    // The medium is declared by now, so this refusal comes from the type: the same path is
    // accepted as "track" on the next line.
    EXPECT_EQ(mmr_input_attach(context, "/music/a.mp3", "video"), -1);
    EXPECT_EQ(mmr_input_attach(context, "/music/a.mp3", "track"), 0);
    EXPECT_EQ(mmr_error_info(context), nullptr);

    // Each planned failure is used by the next call of its name only.
    test::failNext("mmr_play", EIO);
    test::failNext("mmr_output_attach", ENODEV);
    EXPECT_EQ(mmr_output_attach(context, "audio:default", "audio"), -1);
    EXPECT_EQ(mmr_error_info(context)->error_code, ENODEV);
    EXPECT_EQ(mmr_play(context), -1);
    EXPECT_EQ(mmr_error_info(context)->error_code, EIO);
    // A planned failure changes nothing in the context, even though an input is attached and the
    // play could have started.
    EXPECT_FALSE(test::context("ZVTQ0").playing);
    EXPECT_EQ(object("ZVTQ0", "state"), "@state\nstate::stopped\n");
    // The plan is used up, so the same call now succeeds.
    EXPECT_EQ(mmr_play(context), 0);

    // No context comes out of these two calls that could hold an error record, so the null result
    // is all there is to check.
    test::failNext("mmr_context_create");
    EXPECT_EQ(mmr_context_create(m_connection, "ZVTQ1", 0, 0777), nullptr);
    test::failNext("mmr_connect");
    EXPECT_EQ(mmr_connect(nullptr), nullptr);
    EXPECT_EQ(mmr_error_info(nullptr), nullptr);
    mmr_context_destroy(context);
}

// A failure read on one thread while another thread's calls on the context record theirs: the
// reader keeps the description of the failure it saw.
TEST_F(MmrScripted, AFailureReadStaysWhileAnotherThreadCallsTheContext) {
    mmr_context_t* context = mmr_context_create(m_connection, "ZVTQ0", 0, 0777);
    ASSERT_EQ(mmr_input_attach(context, "/missing.mp3", "track"), -1);
    const mmr_error_info_t* error = mmr_error_info(context);
    ASSERT_NE(error, nullptr);
    // The other thread first replaces the record with the failure of its seek and then clears it
    // with a successful attach, the two ways in which the text read earlier could be lost.
    std::thread other([context] {
        test::addMedium("/music/a.mp3", 1000);
        EXPECT_EQ(mmr_seek(context, "x"), -1);
        EXPECT_EQ(mmr_input_attach(context, "/music/a.mp3", "track"), 0);
    });
    // Joined before the record is read again, so the test is about how long the record lives, not
    // about reading it during the other thread's calls.
    other.join();
    EXPECT_EQ(error->error_code, ENOENT);
    ASSERT_NE(error->extra_text, nullptr);
    EXPECT_NE(std::string(error->extra_text).find("/missing.mp3"), std::string::npos);
    // Asked again, the context reports the other thread's success. Only the pointer taken earlier
    // still describes the old failure.
    EXPECT_EQ(mmr_error_info(context), nullptr);
    mmr_context_destroy(context);
}

TEST_F(MmrScripted, CallLog) {
    mmr_context_t* context = trackContext();
    // Drops the calls made by trackContext, so that the indices below start at mmr_play.
    test::clearCalls();
    mmr_play(context);
    mmr_seek(context, "30000");
    // Failed calls are logged as well: without a context the entry has an empty context name and
    // the result -1.
    mmr_seek(nullptr, "5");
    const std::vector<test::Call> calls = test::calls();
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[0].name, "mmr_play");
    EXPECT_EQ(calls[0].context, "ZVTQ0");
    EXPECT_EQ(calls[0].result, 0);
    EXPECT_EQ(calls[1].name, "mmr_seek");
    EXPECT_EQ(calls[1].arguments, "30000");
    EXPECT_EQ(calls[2].context, "");
    EXPECT_EQ(calls[2].result, -1);
    mmr_context_destroy(context);
}

// The program (which never resets the layer) keeps no log: its music fades would grow it for as
// long as it runs. A fresh process stands for the program.
TEST(MmrCallLogDeathTest, TheProgramKeepsNoCallLog) {
    // The threadsafe style runs the test program anew for the child instead of only forking it, so
    // the child does not inherit a layer that earlier tests have reset.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    auto body = [] {
        mmr_connection_t* connection = mmr_connect(nullptr);
        // CallLog shows that such a seek without a context is logged once the layer keeps a log,
        // so a hundred of them would leave entries.
        for (int i = 0; i < 100; ++i) mmr_seek(nullptr, "5");
        mmr_disconnect(connection);
        // The answer leaves the child as its exit status, 0 for an empty log. _Exit skips the exit
        // handlers and static destructors, so nothing runs after the check.
        std::_Exit(test::calls().empty() ? 0 : 1);
    };
    EXPECT_EXIT(body(), ::testing::ExitedWithCode(0), "");
}

TEST_F(MmrScripted, ResetDestroysEverythingAndTurnsConnectionsScripted) {
    // The returned pointer is dropped on purpose of the check below: the reset has to destroy a
    // context that nobody else destroys.
    trackContext();
    Settings gst;
    gst.backend = Backend::GStreamer;
    configure(gst);
    // Made while GStreamer is configured, so that the change to the scripted backend can be seen
    // on this connection.
    mmr_connection_t* connection = mmr_connect("other");
    // The reset destroys contexts but not connections, so this one is still used and disconnected
    // below.
    test::reset();
    EXPECT_EQ(test::contextCount(), 0);
    EXPECT_FALSE(objectExists("ZVTQ0", "state"));
    EXPECT_EQ(settings().backend, Backend::Scripted);
    // The connection made before the reset now makes scripted contexts.
    test::addMedium("/music/b.mp3", 10);
    mmr_context_t* context = mmr_context_create(connection, "after", 0, 0777);
    ASSERT_NE(context, nullptr);
    // The path is known through addMedium only, so this attach succeeds because the context is
    // scripted.
    EXPECT_EQ(mmr_input_attach(context, "/music/b.mp3", "track"), 0);
    mmr_context_destroy(context);
    mmr_disconnect(connection);
}

// Players call from several threads (the track-start, main and fade threads) while the clock
// moves; the thread sanitizer checks this.
TEST_F(MmrScripted, CallsFromSeveralThreads) {
    mmr_context_t* context = trackContext();
    std::atomic<bool> done{false};
    // Moves the clock and takes snapshots until the main thread sets done, which is atomic because
    // the two threads share it. The snapshot's value is not used; taking it adds a reader beside
    // the calls.
    std::thread clock([&] {
        while (!done.load()) {
            test::advance(10);
            test::context("ZVTQ0");
        }
    });
    // The name ZVTQ1 is used again in each round, which works only because the destroy at the end
    // of a round frees it. The attach relies on the medium that trackContext declared before the
    // threads began.
    std::thread other([&] {
        for (int i = 0; i < 100; i++) {
            mmr_context_t* extra = mmr_context_create(m_connection, "ZVTQ1", 0, 0777);
            mmr_input_attach(extra, "/music/a.mp3", "track");
            mmr_play(extra);
            mmr_context_destroy(extra);
        }
    });
    for (int i = 0; i < 200; i++) {
        mmr_play(context);
        mmr_seek(context, "100");
        mmr_output_parameters(context, 0, strm_dict_set(strm_dict_new(), "volume", "50"));
        mmr_stop(context);
        mmr_error_info(context);
    }
    // The clock keeps running until the other thread has finished. It must be told to stop before
    // it is joined, or the join would wait for ever.
    other.join();
    done = true;
    clock.join();
    // Each ZVTQ1 was destroyed in its own round, so only the context of trackContext is left.
    EXPECT_EQ(test::contextCount(), 1);
    EXPECT_EQ(test::context("ZVTQ0").volume, 50);
    mmr_context_destroy(context);
}

TEST(MmrDictionary, SetFindAndDestroy) {
    strm_dict_t* dictionary = strm_dict_set(strm_dict_new(), "volume", "33");
    // Setting a key again replaces its value, 33 by 40. The returned pointer is the one to go on
    // with, since a set can also fail and return null.
    dictionary = strm_dict_set(dictionary, "volume", "40");
    ASSERT_NE(dictionary, nullptr);
    EXPECT_STREQ(strm_dict_find_value(dictionary, "volume"), "40");
    EXPECT_EQ(strm_dict_find_value(dictionary, "other"), nullptr);
    EXPECT_EQ(strm_dict_find_value(dictionary, nullptr), nullptr);
    // A failed set destroys the dictionary (the leak checker would see it otherwise).
    EXPECT_EQ(strm_dict_set(dictionary, "key", nullptr), nullptr);
    // A set on a null dictionary gives null again, so a failure inside nested sets carries through
    // to the last result.
    EXPECT_EQ(strm_dict_set(nullptr, "key", "value"), nullptr);
    EXPECT_EQ(strm_dict_destroy(nullptr), -1);
    EXPECT_EQ(strm_dict_destroy(strm_dict_new()), 0);
}

// Names are matched exactly, including case: "gstreamer" is accepted and "GStreamer" is not.
TEST(MmrSettings, NamesAndEnvironment) {
    // Starts as the other backend, so that a parse which returns true without writing its result
    // would be noticed. The sink below starts as Device for the same reason.
    Backend backend = Backend::GStreamer;
    EXPECT_TRUE(parseBackend("scripted", &backend));
    EXPECT_EQ(backend, Backend::Scripted);
    EXPECT_TRUE(parseBackend("gstreamer", &backend));
    EXPECT_EQ(backend, Backend::GStreamer);
    EXPECT_FALSE(parseBackend("GStreamer", &backend));
    EXPECT_FALSE(parseBackend(nullptr, &backend));
    AudioSink sink = AudioSink::Device;
    EXPECT_TRUE(parseAudioSink("fake", &sink));
    EXPECT_EQ(sink, AudioSink::Fake);
    EXPECT_FALSE(parseAudioSink("null", &sink));

    setenv("VOSKET_MMR", "scripted", 1);
    setenv("VOSKET_MMR_AUDIO", "fake", 1);
    EXPECT_EQ(environmentSettings().backend, Backend::Scripted);
    EXPECT_EQ(environmentSettings().audioSink, AudioSink::Fake);
    // An unknown name and a missing variable both give the defaults, GStreamer and Device, and not
    // the values read just before.
    setenv("VOSKET_MMR", "bogus", 1);
    unsetenv("VOSKET_MMR_AUDIO");
    EXPECT_EQ(environmentSettings().backend, Backend::GStreamer);
    EXPECT_EQ(environmentSettings().audioSink, AudioSink::Device);
    // The environment belongs to the whole process, so the unknown name must not stay for tests
    // that run later.
    unsetenv("VOSKET_MMR");
}

}  // namespace
