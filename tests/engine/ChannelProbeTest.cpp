// The free-channel probe on the audio layer's null device, with channels held by other
// applications.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/loop/AppEngine.h"
#include "platform/audio/AudioTest.h"
#include "tests/engine/HeldChannels.h"

namespace audio = platform::audio;

namespace {

// Compares what AppEngine::GetDeviceAvailableChannelCount returns with the traces it leaves: lines
// on standard error, channels opened, and channels still open afterwards. The device's state is
// shared by the whole program, so it is reset around each test, and the table-driven tests reset
// it again before each case so that one case starts without the channels of the last.
class ChannelProbeTest : public ::testing::Test {
protected:
    void SetUp() override { audio::test::reset(); }
    void TearDown() override { audio::test::reset(); }
};

int lineCount(const std::string& text) {
    int lines = 0;
    for (char c : text) lines += c == '\n';
    return lines;
}

TEST_F(ChannelProbeTest, TheProbeCountsTheChannelsThatOpenAndGivesThemBack) {
    struct Case {
        const char* name;
        int held;   // channels other applications hold
        int count;  // asked for
        int result;
        int lines;   // printed to standard error
        int opened;  // channels the probe opened
    };
    // A channel can open and still be refused its parameters, so opened may exceed result by one:
    // with 4 of 24 held, 20 channels are set up, the 21st opens, fails with one printed line and
    // ends the count. Asking for 30 stops at 24 with no failed attempt, hence no line and 24
    // opened.
    const Case cases[] = {
        {"none asked", 0, 0, 0, 0, 0},
        {"a negative count", 0, -5, 0, 0, 0},
        {"all free", 0, 24, 24, 0, 24},
        {"20 of 24 free", 4, 24, 20, 1, 21},
        {"fewer asked than free", 4, 10, 10, 0, 10},
        {"none free", 24, 24, 0, 1, 1},
        {"more than the probe holds", 0, 30, 24, 0, 24},
    };
    for (const Case& c : cases) {
        audio::test::reset();
        HeldChannels other(c.held);
        // Taken after the held channels exist, so the difference below counts the probe's channels
        // alone. The id list keeps closed channels, unlike openChannelCount.
        const size_t before = audio::test::channelIds().size();
        testing::internal::CaptureStderr();
        EXPECT_EQ(AppEngine::GetDeviceAvailableChannelCount(c.count), c.result) << c.name;
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(lineCount(err), c.lines) << c.name << ": " << err;
        if (c.lines) {
            EXPECT_EQ(err.rfind("snd_pcm_plugin_params failed: ", 0), 0u) << c.name;
        }
        EXPECT_EQ(audio::test::channelIds().size() - before, static_cast<size_t>(c.opened)) << c.name;
        EXPECT_EQ(audio::test::openChannelCount(), c.held) << c.name << ": every probe channel closed";
    }
}

TEST_F(ChannelProbeTest, ProbeChannelsAreMonoSixteenBitNamedByIndex) {
    ASSERT_EQ(AppEngine::GetDeviceAvailableChannelCount(2), 2);
    const std::vector<int> ids = audio::test::channelIds();
    ASSERT_EQ(ids.size(), 2u);
    const audio::test::Channel second = audio::test::channel(ids[1]);
    EXPECT_EQ(second.name, "Wave playback channel: 1");
    EXPECT_EQ(second.device, audio::PREFERRED_DEVICE);
    EXPECT_EQ(second.rate, 22050);
    EXPECT_EQ(second.voices, 1);
    EXPECT_EQ(second.format, audio::SND_PCM_SFMT_S16_LE);
    EXPECT_EQ(second.startMode, audio::SND_PCM_START_GO);
    EXPECT_EQ(second.fragSize, 4096);
}

TEST_F(ChannelProbeTest, AFailedOpenOrCloseIsPrintedAndEndsOrKeepsTheCount) {
    struct Case {
        const char* call;
        int result;
        const char* line;
    };
    // A failed open ends the count at once, giving 0, while a failed close comes after the
    // counting and leaves the 3 intact.
    const Case cases[] = {{"snd_pcm_open_preferred", 0, "snd_pcm_open_preferred failed: "},
                          {"snd_pcm_close", 3, "snd_pcm_close could not close channel: "}};
    for (const Case& c : cases) {
        audio::test::reset();
        audio::test::failNext(c.call);
        testing::internal::CaptureStderr();
        EXPECT_EQ(AppEngine::GetDeviceAvailableChannelCount(3), c.result) << c.call;
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(lineCount(err), 1) << c.call;
        EXPECT_EQ(err.rfind(c.line, 0), 0u) << err;
    }
}

}  // namespace
