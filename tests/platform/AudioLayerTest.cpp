/*
 * Exercises playback through the snd_pcm and snd_mixer calls on a simulated device whose playing
 * time the tests move with test::advance, so byte counts, fragment numbers and states can be
 * compared exactly. The usual path is to open a channel, give it parameters, prepare it, write to
 * its ring, start it and read its status, and a step taken out of that order is refused with a
 * negative errno. Mixer groups are reached through the gid that a channel's setup fills in. The
 * device's state outlives a single test, so the fixture resets it before and after each one. The
 * closing tests cover sample conversion, backend names and the status object, which need no
 * channel.
 */
#include <stdlib.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "platform/audio/Audio.h"
#include "platform/audio/AudioTest.h"
#include "platform/audio/SampleFormat.h"
#include "platform/pps/Pps.h"
#include "platform/pps/PpsTest.h"
#include "tests/support/TempDir.h"

using namespace platform::audio;

namespace {

// The defaults describe a mono 16-bit channel that waits for an explicit go. A fragsMax of -1
// leaves the ring length to the device, which gives 16 fragments with the usual geometry. Cases
// override single fields by designated initialisers, which must follow the order of declaration
// here.
struct Params {
    int startMode = SND_PCM_START_GO;
    int format = SND_PCM_SFMT_S16_LE;
    int rate = 22050;
    int voices = 1;
    int fragSize = DEFAULT_FRAGMENT_SIZE;
    int fragsMin = 1;
    int fragsMax = -1;
};

snd_pcm_channel_params_t paramsOf(const Params& p, const char* name = "Wave playback channel: test") {
    snd_pcm_channel_params_t params;
    // Zeroed first so that fields not set below hold no stack garbage when the struct reaches the
    // call.
    std::memset(&params, 0, sizeof params);
    params.channel = SND_PCM_CHANNEL_PLAYBACK;
    params.mode = SND_PCM_MODE_BLOCK;
    params.start_mode = p.startMode;
    params.stop_mode = SND_PCM_STOP_STOP;
    params.buf.block.frag_size = p.fragSize;
    params.buf.block.frags_min = p.fragsMin;
    params.buf.block.frags_max = p.fragsMax;
    params.format.interleave = 1;
    params.format.rate = p.rate;
    params.format.voices = p.voices;
    params.format.format = p.format;
    // Cuts a name that is too long for the field and still terminates it, where strcpy would run
    // past the end.
    std::snprintf(params.sw_mixer_subchn_name, sizeof params.sw_mixer_subchn_name, "%s", name);
    return params;
}

snd_pcm_channel_setup_t setupOf(snd_pcm_t* pcm, snd_mixer_gid_t* gid = nullptr) {
    snd_pcm_channel_setup_t setup;
    std::memset(&setup, 0, sizeof setup);
    setup.channel = SND_PCM_CHANNEL_PLAYBACK;
    // The setup call writes the channel's mixer group through this pointer, so the caller's gid
    // must live through the call. With null no group is asked for. The returned copy still holds
    // the pointer.
    setup.mixer_gid = gid;
    // EXPECT rather than ASSERT: a fatal assertion returns without a value, so it compiles only in
    // functions returning void.
    EXPECT_EQ(snd_pcm_plugin_setup(pcm, &setup), 0);
    return setup;
}

snd_pcm_channel_status_t statusOf(snd_pcm_t* pcm) {
    snd_pcm_channel_status_t status;
    std::memset(&status, 0, sizeof status);
    // The channel is an input: it tells the call which direction to report on, so it has to be set
    // again after the memset.
    status.channel = SND_PCM_CHANNEL_PLAYBACK;
    EXPECT_EQ(snd_pcm_plugin_status(pcm, &status), 0);
    return status;
}

// Bytes 0, 1, 2... so that what was played can be compared with what was written.
std::vector<uint8_t> ramp(size_t size, int start = 0) {
    std::vector<uint8_t> bytes(size);
    // The cast wraps at 256, so with start 0 the byte at index 255 is 255 and the one at 256 is 0
    // again.
    for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<uint8_t>(start + static_cast<int>(i));
    return bytes;
}

// The engine's probe of free channels: open and configure channels until one fails, close them.
int probeFreeChannels(int count) {
    // The channels stay open until the loop ends. Closing each one straight away would give its
    // place back, and the count would reach the requested number however few places were free.
    std::vector<snd_pcm_t*> opened;
    for (int i = 0; i < count; ++i) {
        snd_pcm_t* pcm = nullptr;
        int card = -1, dev = -1;
        if (snd_pcm_open_preferred(&pcm, &card, &dev, SND_PCM_OPEN_PLAYBACK) != 0) break;
        const std::string name = "Wave playback channel: " + std::to_string(i);
        snd_pcm_channel_params_t params = paramsOf(Params{}, name.c_str());
        // The channel limit shows up here and not at the open, so a probe that only opened
        // channels would count too many.
        if (snd_pcm_plugin_params(pcm, &params) != 0) {
            // This channel was opened but is not yet in the list, so the loop below would miss it.
            snd_pcm_close(pcm);
            break;
        }
        opened.push_back(pcm);
    }
    for (snd_pcm_t* pcm : opened) EXPECT_EQ(snd_pcm_close(pcm), 0);
    return static_cast<int>(opened.size());
}

// Fixture that owns the channels made through open and prepared. They are kept in m_pcms so that a
// test which stops early at a failed ASSERT still has them closed. A handle opened by a direct
// call is not tracked, and the test has to close it itself.
class AudioLayer : public ::testing::Test {
protected:
    void SetUp() override { test::reset(); }
    void TearDown() override {
        // Closes before the reset, while the handles still belong to the device's current state.
        // The loop reads m_pcms without erasing from it, which is why it calls snd_pcm_close and
        // not the fixture's close.
        for (snd_pcm_t* pcm : m_pcms) snd_pcm_close(pcm);
        test::reset();
    }

    snd_pcm_t* open() {
        snd_pcm_t* pcm = nullptr;
        EXPECT_EQ(snd_pcm_open_name(&pcm, PREFERRED_DEVICE, SND_PCM_OPEN_PLAYBACK), 0);
        m_pcms.push_back(pcm);
        return pcm;
    }

    // An open channel with parameters, prepared.
    snd_pcm_t* prepared(const Params& p = Params{}) {
        snd_pcm_t* pcm = open();
        snd_pcm_channel_params_t params = paramsOf(p);
        EXPECT_EQ(snd_pcm_plugin_params(pcm, &params), 0);
        EXPECT_EQ(snd_pcm_plugin_prepare(pcm, SND_PCM_CHANNEL_PLAYBACK), 0);
        return pcm;
    }

    // Closes a tracked channel in the middle of a test. The handle has to leave m_pcms too, or
    // TearDown would close it a second time.
    void close(snd_pcm_t* pcm) {
        EXPECT_EQ(snd_pcm_close(pcm), 0);
        std::erase(m_pcms, pcm);
    }

    std::vector<snd_pcm_t*> m_pcms;
};

TEST_F(AudioLayer, OpensOnlyThePlaybackDevicesAndRefusesStaleHandles) {
    snd_pcm_t* pcm = nullptr;
    // Failures come back as a negative errno value, and errno itself holds the positive one.
    EXPECT_EQ(snd_pcm_open_name(&pcm, "/dev/snd/other", SND_PCM_OPEN_PLAYBACK), -ENOENT);
    EXPECT_EQ(errno, ENOENT);
    EXPECT_EQ(snd_pcm_open_name(&pcm, PREFERRED_DEVICE, SND_PCM_OPEN_CAPTURE), -EINVAL);
    ASSERT_EQ(snd_pcm_open_name(&pcm, HDMI_DEVICE, SND_PCM_OPEN_PLAYBACK), 0);
    EXPECT_EQ(test::channel(test::channelOf(pcm)).device, HDMI_DEVICE);
    snd_pcm_info_t info;
    ASSERT_EQ(snd_pcm_info(pcm, &info), 0);
    EXPECT_EQ(info.card, 0);
    ASSERT_EQ(snd_pcm_close(pcm), 0);
    // The pointer still has its old value after the close, but the handle is stale, so both a
    // second close and an info call must answer -EBADF.
    EXPECT_EQ(snd_pcm_close(pcm), -EBADF);
    EXPECT_EQ(snd_pcm_info(pcm, &info), -EBADF);
    EXPECT_STRNE(snd_strerror(-EBADF), "");
}

TEST_F(AudioLayer, GeometryFollowsTheDeviceAndTheParameters) {
    // The first two fields set up the simulated device, params is what the channel asks for, and
    // the last two are what the setup must report back.
    struct Case {
        int deviceFragSize, deviceFrags;
        Params params;
        int fragSize, frags;
    };
    // The fragment size is capped at the device's maximum, then cut to whole frames, with one
    // frame as the floor. Stereo 16-bit has 4-byte frames, so 1001 becomes 1000; mono 24-bit has
    // 3-byte frames, so 2 becomes 3. The ring is the smaller of the device's count and fragsMax,
    // when that is given.
    const Case cases[] = {
        {4096, 16, Params{}, 4096, 16},                                           // the probe's size
        {4096, 16, Params{.fragsMax = 15}, 4096, 15},                             // limited ring
        {4096, 16, Params{.fragSize = 9000}, 4096, 16},                           // at most the maximum
        {4096, 16, Params{.voices = 2, .fragSize = 1001}, 1000, 16},              // whole frames
        {4096, 16, Params{.format = SND_PCM_SFMT_S24_LE, .fragSize = 2}, 3, 16},  // at least a frame
        {1024, 8, Params{.fragsMax = 32}, 1024, 8},                               // the device's ring
    };
    for (const Case& c : cases) {
        test::reset();
        // Set after the reset and before the open, so the channel is opened on a device that
        // already has this case's geometry.
        test::setGeometry(c.deviceFragSize, c.deviceFrags);
        snd_pcm_t* pcm = open();
        snd_pcm_channel_info_t info;
        std::memset(&info, 0, sizeof info);
        info.channel = SND_PCM_CHANNEL_PLAYBACK;
        ASSERT_EQ(snd_pcm_plugin_info(pcm, &info), 0);
        EXPECT_EQ(info.max_fragment_size, c.deviceFragSize);
        snd_pcm_channel_params_t params = paramsOf(c.params);
        ASSERT_EQ(snd_pcm_plugin_params(pcm, &params), 0);
        const snd_pcm_channel_setup_t setup = setupOf(pcm);
        EXPECT_EQ(setup.buf.block.frag_size, c.fragSize) << c.params.fragSize;
        EXPECT_EQ(setup.buf.block.frags, c.frags) << c.params.fragsMax;
        EXPECT_EQ(statusOf(pcm).status, SND_PCM_STATUS_READY);
        // Closed within the loop so that no tracked handle is left over when the next round resets
        // the device.
        close(pcm);
    }
}

TEST_F(AudioLayer, RefusesParametersItCannotPlay) {
    struct Case {
        const char* what;
        Params params;
    };
    // Each case spoils one field of an otherwise playable set, so a refusal can only come from
    // that field. The last one asks for at least 17 fragments where the device has 16.
    const Case cases[] = {
        {"format", Params{.format = 3}},
        {"voices", Params{.voices = 3}},
        {"rate", Params{.rate = 0}},
        {"start mode", Params{.startMode = 4}},
        {"fragment size", Params{.fragSize = 0}},
        {"fewer fragments than asked", Params{.fragsMin = 17}},
    };
    // One channel serves for all the cases: a refusal leaves it open and still without parameters,
    // which the two checks after the loop confirm.
    snd_pcm_t* pcm = open();
    for (const Case& c : cases) {
        snd_pcm_channel_params_t params = paramsOf(c.params);
        EXPECT_EQ(snd_pcm_plugin_params(pcm, &params), -EINVAL) << c.what;
    }
    EXPECT_EQ(test::configuredChannelCount(), 0);
    // Preparing needs accepted parameters; without them the call reports a bad state, not a bad
    // handle.
    EXPECT_EQ(snd_pcm_plugin_prepare(pcm, SND_PCM_CHANNEL_PLAYBACK), -EBADFD);
}

TEST_F(AudioLayer, WritesTakeOnlyTheFreeRoomOfTheRingAndNeverWait) {
    snd_pcm_t* pcm = prepared();
    ASSERT_EQ(snd_pcm_nonblock_mode(pcm, 1), 0);
    // 16 fragments of 4096 bytes make 65536. The first write takes 1000 of them, so the second,
    // although it offers more, gets 64536.
    const int capacity = 16 * 4096;
    const std::vector<uint8_t> bytes = ramp(capacity + 5000);
    EXPECT_EQ(snd_pcm_plugin_write(pcm, bytes.data(), 1000), 1000);
    EXPECT_EQ(snd_pcm_plugin_write(pcm, bytes.data() + 1000, bytes.size() - 1000), capacity - 1000);
    // A full ring gives a count of 0, not an error, so callers have to tell "no room yet" from a
    // negative result.
    EXPECT_EQ(snd_pcm_plugin_write(pcm, bytes.data(), 100), 0);
    snd_pcm_channel_status_t status = statusOf(pcm);
    EXPECT_EQ(status.count, capacity);
    EXPECT_EQ(status.free, 0);

    // 100 ms at 22050 Hz mono 16-bit free 4410 bytes.
    ASSERT_EQ(snd_pcm_playback_go(pcm), 0);
    test::advance(100000);
    EXPECT_EQ(statusOf(pcm).free, 4410);
    // Offers 5000 bytes and gets just the 4410 that playing has freed; the caller keeps the other
    // 590 for later.
    EXPECT_EQ(snd_pcm_plugin_write(pcm, bytes.data(), 5000), 4410);
}

TEST_F(AudioLayer, StartsByItsStartMode) {
    struct Case {
        int startMode;
        int afterOneFragment;  // status after a write of one fragment
        int afterFullRing;     // status after the ring is full
    };
    // Data mode starts on the first write, full mode once the ring has no room left, and go mode
    // waits for the explicit call however much is queued.
    const Case cases[] = {
        {SND_PCM_START_DATA, SND_PCM_STATUS_RUNNING, SND_PCM_STATUS_RUNNING},
        {SND_PCM_START_FULL, SND_PCM_STATUS_PREPARED, SND_PCM_STATUS_RUNNING},
        {SND_PCM_START_GO, SND_PCM_STATUS_PREPARED, SND_PCM_STATUS_PREPARED},
    };
    const std::vector<uint8_t> bytes = ramp(16 * 4096);
    for (const Case& c : cases) {
        snd_pcm_t* pcm = prepared(Params{.startMode = c.startMode});
        ASSERT_EQ(snd_pcm_plugin_write(pcm, bytes.data(), 4096), 4096);
        EXPECT_EQ(statusOf(pcm).status, c.afterOneFragment) << c.startMode;
        // Offers 16 fragments, but one is already queued and no time has passed, so 15 fit, even
        // in the mode that is already running.
        ASSERT_EQ(snd_pcm_plugin_write(pcm, bytes.data(), bytes.size()), 15 * 4096);
        EXPECT_EQ(statusOf(pcm).status, c.afterFullRing) << c.startMode;
        // go starts a prepared channel in every mode, and only a prepared one.
        const int go = snd_pcm_playback_go(pcm);
        // Where the full ring has started the channel, go finds it running and is refused with
        // -EBADFD. Either way the channel runs afterwards.
        EXPECT_EQ(go, c.afterFullRing == SND_PCM_STATUS_PREPARED ? 0 : -EBADFD);
        EXPECT_EQ(statusOf(pcm).status, SND_PCM_STATUS_RUNNING);
        close(pcm);
    }
}

TEST_F(AudioLayer, PlaysTheQueueAtItsRateThenUnderruns) {
    snd_pcm_t* pcm = prepared();
    const int id = test::channelOf(pcm);
    const std::vector<uint8_t> bytes = ramp(3 * 4096 + 100);  // 6194 frames: 280.9 ms
    ASSERT_EQ(snd_pcm_plugin_write(pcm, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    test::advance(500000);
    EXPECT_EQ(statusOf(pcm).status, SND_PCM_STATUS_PREPARED) << "nothing plays before go";
    ASSERT_EQ(snd_pcm_playback_go(pcm), 0);

    test::advance(200000);  // 4410 frames: into the third fragment
    snd_pcm_channel_status_t status = statusOf(pcm);
    EXPECT_EQ(status.status, SND_PCM_STATUS_RUNNING);
    // 4410 frames are 8820 bytes. Two whole fragments are 8192, so the position is in the third,
    // which has index 2. Of the 12388 bytes written, 3568 are left.
    EXPECT_EQ(status.frag, 2);
    EXPECT_EQ(status.count, static_cast<int>(bytes.size()) - 8820);

    ASSERT_EQ(snd_pcm_playback_pause(pcm), 0);
    // A whole second passes while paused, far more than the queue would last, and the count must
    // not move.
    test::advance(1000000);
    EXPECT_EQ(statusOf(pcm).count, static_cast<int>(bytes.size()) - 8820) << "paused";
    ASSERT_EQ(snd_pcm_playback_resume(pcm), 0);

    test::advance(80000);  // 1764 frames: 1784 were left
    EXPECT_EQ(statusOf(pcm).status, SND_PCM_STATUS_RUNNING);
    // 20 frames are left after the 80 ms, and 1 ms plays 22, so the queue runs dry within this
    // step.
    test::advance(1000);
    status = statusOf(pcm);
    EXPECT_EQ(status.status, SND_PCM_STATUS_UNDERRUN);
    EXPECT_EQ(status.underrun, 1);
    // The recording must match the written bytes exactly: the pause and the underrun neither lose,
    // repeat nor add data.
    EXPECT_EQ(test::played(id), bytes);

    // An underrun channel takes no data until it is prepared again.
    EXPECT_EQ(snd_pcm_plugin_write(pcm, bytes.data(), 10), -EIO);
    ASSERT_EQ(snd_pcm_plugin_prepare(pcm, SND_PCM_CHANNEL_PLAYBACK), 0);
    EXPECT_EQ(snd_pcm_plugin_write(pcm, bytes.data(), 10), 10);
    // Preparing again also puts the position back to the first fragment of the ring.
    EXPECT_EQ(statusOf(pcm).frag, 0);
}

TEST_F(AudioLayer, DrainStopsAndDropsTheQueueAtOnce) {
    // Both drain calls must behave alike. Neither waits for the queue to play out: what is still
    // queued is thrown away.
    for (auto drain : {snd_pcm_plugin_playback_drain, snd_pcm_playback_drain}) {
        snd_pcm_t* pcm = prepared();
        const int id = test::channelOf(pcm);
        const std::vector<uint8_t> bytes = ramp(8192);
        ASSERT_EQ(snd_pcm_plugin_write(pcm, bytes.data(), bytes.size()), 8192);
        ASSERT_EQ(snd_pcm_playback_go(pcm), 0);
        test::advance(10000);  // 220 frames
        ASSERT_EQ(drain(pcm), 0);
        snd_pcm_channel_status_t status = statusOf(pcm);
        EXPECT_EQ(status.status, SND_PCM_STATUS_READY);
        EXPECT_EQ(status.count, 0);
        test::advance(1000000);
        // 10 ms is 220.5 frames, of which 220 whole ones were played, 2 bytes each. The second
        // that passes after the drain adds nothing.
        EXPECT_EQ(test::played(id).size(), 440u);
        EXPECT_EQ(drain(pcm), 0) << "draining a drained channel";
        close(pcm);
    }
}

TEST_F(AudioLayer, EachChannelHasAMixerGroupWithinItsRange) {
    snd_pcm_t* mono = prepared();
    snd_pcm_t* stereo = prepared(Params{.voices = 2});
    // Filled through the setup calls below. The index in a gid is also the id that test::channel
    // takes, which is how the gains are looked up further down.
    snd_mixer_gid_t monoGid, stereoGid;
    setupOf(mono, &monoGid);
    setupOf(stereo, &stereoGid);
    EXPECT_STREQ(monoGid.name, MIXER_GROUP_NAME);
    EXPECT_NE(monoGid.index, stereoGid.index);

    snd_mixer_t* mixer = nullptr;
    ASSERT_EQ(snd_mixer_open(&mixer, 0, 0), 0);
    snd_mixer_filter_t filter;
    std::memset(&filter, 0, sizeof filter);
    EXPECT_EQ(snd_mixer_set_filter(mixer, &filter), 0);

    snd_mixer_group_t group;
    std::memset(&group, 0, sizeof group);
    // The gid is the key of the read, and the call fills in the rest of the group.
    group.gid = stereoGid;
    ASSERT_EQ(snd_mixer_group_read(mixer, &group), 0);
    EXPECT_EQ(group.channels, SND_MIXER_CHN_MASK_FRONT_LEFT | SND_MIXER_CHN_MASK_FRONT_RIGHT);
    EXPECT_EQ(group.min, MIXER_MIN);
    EXPECT_EQ(group.max, MIXER_MAX);
    EXPECT_EQ(group.volume.names.front_left, MIXER_MAX) << "full level at first";

    struct Case {
        int written, stored;
        float gain;
    };
    // Gain halves for every MIXER_STEPS_PER_HALVING steps below the top and is exactly 0 at the
    // bottom. Levels outside the range are stored as the nearest end: 50 above the top is kept as
    // the maximum, and -40 as the minimum.
    const Case cases[] = {{MIXER_MAX, MIXER_MAX, 1.0f},
                          {MIXER_MAX - MIXER_STEPS_PER_HALVING, MIXER_MAX - MIXER_STEPS_PER_HALVING, 0.5f},
                          {MIXER_MAX + 50, MIXER_MAX, 1.0f},
                          {-40, MIXER_MIN, 0.0f}};
    std::memset(&group, 0, sizeof group);
    group.gid = monoGid;
    ASSERT_EQ(snd_mixer_group_read(mixer, &group), 0);
    EXPECT_EQ(group.channels, SND_MIXER_CHN_MASK_FRONT_LEFT);
    for (const Case& c : cases) {
        group.volume.names.front_left = c.written;
        group.volume.names.rear_left = 7;  // not present: ignored
        ASSERT_EQ(snd_mixer_group_write(mixer, &group), 0);
        const test::Channel channel = test::channel(monoGid.index);
        EXPECT_EQ(channel.levels[SND_MIXER_CHN_FRONT_LEFT], c.stored) << c.written;
        EXPECT_EQ(channel.levels[SND_MIXER_CHN_REAR_LEFT], 0);
        EXPECT_FLOAT_EQ(channel.gain, c.gain) << c.written;
    }
    EXPECT_FLOAT_EQ(test::channel(stereoGid.index).gain, 1.0f) << "groups are separate";

    // A closed channel's group is gone; a closed mixer handle is refused.
    close(mono);
    EXPECT_EQ(snd_mixer_group_read(mixer, &group), -ENOENT);
    // This open fails, and it must leave mixer as it was: the next line closes the first handle
    // through the same variable.
    EXPECT_EQ(snd_mixer_open(&mixer, 1, 0), -ENODEV);
    ASSERT_EQ(snd_mixer_close(mixer), 0);
    // Uses the group of a channel that is still open, so the refusal can only come from the closed
    // mixer handle.
    group.gid = stereoGid;
    EXPECT_EQ(snd_mixer_group_read(mixer, &group), -EBADF);
    EXPECT_EQ(snd_mixer_close(mixer), -EBADF);
}

TEST_F(AudioLayer, TheChannelLimitIsEnforcedAtParameters) {
    std::vector<snd_pcm_t*> held;
    // A channel takes its place when its parameters are accepted, so this loop uses up all of
    // them.
    for (int i = 0; i < DEFAULT_CHANNEL_LIMIT; ++i) held.push_back(prepared());
    snd_pcm_t* extra = open();  // opening is not limited
    snd_pcm_channel_params_t params = paramsOf(Params{});
    EXPECT_EQ(snd_pcm_plugin_params(extra, &params), -EBUSY);
    EXPECT_EQ(test::configuredChannelCount(), DEFAULT_CHANNEL_LIMIT);
    // Setting parameters again on a configured channel must not count it twice, even with every
    // place taken.
    EXPECT_EQ(snd_pcm_plugin_params(held[3], &params), 0) << "a configured channel keeps its place";

    close(held[0]);
    EXPECT_EQ(snd_pcm_plugin_params(extra, &params), 0) << "a closed channel gives its place back";

    // The limit drops below the number already configured, so a new channel is refused.
    test::setChannelLimit(2);
    EXPECT_EQ(snd_pcm_plugin_params(open(), &params), -EBUSY);
}

TEST_F(AudioLayer, TheProbeCountsTheChannelsStillFree) {
    EXPECT_EQ(probeFreeChannels(24), 24);
    EXPECT_EQ(test::openChannelCount(), 0) << "the probe closes what it opened";
    for (int i = 0; i < 20; ++i) prepared();
    // With 20 places held, 4 of the 24 are left. The fifth probe channel still opens but is
    // refused at its parameters.
    EXPECT_EQ(probeFreeChannels(24), 4);
    // The planned failure hits the probe's first open, which ends the loop before anything is
    // counted.
    test::failNext("snd_pcm_open_preferred");
    EXPECT_EQ(probeFreeChannels(24), 0);
    // The probe has already closed this channel. Its record can still be found by name because
    // recording is on after a reset.
    const test::Channel probe = test::channel(test::findChannel("Wave playback channel: 3"));
    EXPECT_EQ(probe.device, PREFERRED_DEVICE);
    EXPECT_EQ(probe.fragSize, 4096);
    EXPECT_FALSE(probe.open);
}

// A long channel popup probes 24 channels a second for as long as it shows: without recording, as
// in the program, the device keeps no record of a closed channel, so what it holds, and the time
// a probe takes, do not grow.
TEST_F(AudioLayer, ClosedChannelsLeaveNoRecordUnlessRecording) {
    snd_pcm_t* held = prepared();
    const int heldId = test::channelOf(held);
    // Two probe channels and the held one make the three records expected next.
    probeFreeChannels(2);
    EXPECT_EQ(test::channelIds().size(), 3u) << "recording keeps the closed probe channels";

    test::setRecording(false);
    EXPECT_EQ(test::channelIds(), std::vector<int>{heldId}) << "turning recording off drops them";
    // The held channel takes one place, so each of the 200 probes finds 23.
    for (int i = 0; i < 200; ++i) EXPECT_EQ(probeFreeChannels(24), 23);
    EXPECT_EQ(test::channelIds(), std::vector<int>{heldId});
    // An id without a record gives a Channel whose id is 0, not an error.
    EXPECT_EQ(test::channel(heldId + 1).id, 0);
    EXPECT_TRUE(test::channel(heldId).open) << "the channel still open keeps its record";
    EXPECT_EQ(test::configuredChannelCount(), 1);
}

TEST_F(AudioLayer, RateConverterSetsTheRateAndReturnsWholeFramesWithinFourFragments) {
    const Params mono{};
    const Params stereo{.voices = 2};
    const Params stereo32{.format = SND_PCM_SFMT_S32_LE, .voices = 2};
    struct Case {
        Params params;
        int level, chunk;
        double factor;
    };
    // The factor is 1 + level / 1000, kept between 0.001 and 4. The chunk is 4096 times the
    // factor, cut to whole frames and at least one frame. Stereo at level 1 gives 4100.096, so
    // 4100. At 0.001 the product is 4.096: 4 bytes hold two mono frames, but not one 8-byte frame
    // of 32-bit stereo, so that case gives 8.
    const Case cases[] = {
        {mono, 0, 4096, 1.0},     {mono, 500, 6144, 1.5},   {mono, -500, 2048, 0.5},
        {stereo, 1, 4100, 1.001}, {mono, 3000, 16384, 4.0}, {mono, 9000, 16384, 4.0},
        {mono, -999, 4, 0.001},   {mono, -1000, 4, 0.001},  {stereo32, -2000, 8, 0.001},
    };
    for (const Case& c : cases) {
        snd_pcm_t* pcm = prepared(c.params);
        ASSERT_EQ(snd_pcm_plugin_set_src_mode(pcm, SND_SRC_MODE_PITCH, 0), 0);
        snd_pcm_channel_setup_t setup = setupOf(pcm);
        EXPECT_EQ(snd_pcm_plugin_update_src(pcm, &setup, c.level), c.chunk) << c.level;
        // The converter changes how much to write per chunk; the ring's own fragment keeps its
        // size.
        EXPECT_EQ(setup.buf.block.frag_size, 4096);
        const test::Channel channel = test::channel(test::channelOf(pcm));
        // The level is kept as it was given, even where the factor had to be limited.
        EXPECT_EQ(channel.srcLevel, c.level);
        EXPECT_DOUBLE_EQ(channel.rateFactor, c.factor) << c.level;
        close(pcm);
    }

    // Level 500 plays one and a half times as fast.
    snd_pcm_t* pcm = prepared();
    snd_pcm_channel_setup_t setup = setupOf(pcm);
    ASSERT_EQ(snd_pcm_plugin_update_src(pcm, &setup, 500), 6144);
    const std::vector<uint8_t> bytes = ramp(8192);
    ASSERT_EQ(snd_pcm_plugin_write(pcm, bytes.data(), bytes.size()), 8192);
    ASSERT_EQ(snd_pcm_playback_go(pcm), 0);
    test::advance(100000);  // 2205 frames at the rate, 3307.5 at the converted rate
    // Only whole frames leave the queue: 3307 of the 3307.5, or 6614 bytes, which leaves 1578.
    EXPECT_EQ(test::channel(test::channelOf(pcm)).queuedBytes, 8192 - 3307 * 2);
}

// The engine sounds' streaming: the converter's chunk is one fragment of the ring whatever the
// rate, so a player that counts its writes in fragments and reads the fragment being played never
// writes into a full ring. Each step plays one chunk, on cumulative times so no rounding builds up.
TEST_F(AudioLayer, WithTheConverterEachChunkTakesOneFragmentOfTheRing) {
    for (int level : {0, 500, 1234, -50, 1200}) {
        SCOPED_TRACE(level);
        // 15 fragments, so the ring holds 61440 bytes, and the channel starts by itself when the
        // fifteenth chunk goes in.
        snd_pcm_t* pcm = prepared(Params{.startMode = SND_PCM_START_FULL, .fragsMax = 15});
        ASSERT_EQ(snd_pcm_plugin_set_src_mode(pcm, SND_SRC_MODE_PITCH, 0), 0);
        snd_pcm_channel_setup_t setup = setupOf(pcm);
        const int chunk = snd_pcm_plugin_update_src(pcm, &setup, level);
        const std::vector<uint8_t> bytes = ramp(static_cast<size_t>(chunk));
        for (int i = 0; i < 15; ++i) {
            // Free room is counted in fragments of the ring, not in bytes written. At level 500 a
            // chunk is 6144 bytes, and it still takes just 4096 of the room.
            ASSERT_EQ(statusOf(pcm).free, (15 - i) * 4096) << i;
            ASSERT_EQ(snd_pcm_plugin_write(pcm, bytes.data(), bytes.size()), chunk) << i;
        }
        snd_pcm_channel_status_t status = statusOf(pcm);
        EXPECT_EQ(status.status, SND_PCM_STATUS_RUNNING) << "a full ring starts the channel";
        EXPECT_EQ(status.free, 0);
        EXPECT_EQ(snd_pcm_plugin_write(pcm, bytes.data(), bytes.size()), 0);

        const int64_t frames = chunk / 2;
        const int64_t perMille = 1000 + level;
        int64_t clock = 0;
        for (int64_t k = 1; k <= 40; ++k) {
            // Time in microseconds at which k chunks have been played, rounded up so that the last
            // frame is surely done. At level 0 a chunk is 2048 frames, so the first is due after
            // 92879.8, hence 92880. The thousandths of the rate factor stay in the divisor, which
            // keeps the sum in integers.
            const int64_t due = (k * frames * 1000000000 + 22050 * perMille - 1) / (22050 * perMille);
            test::advance(due - clock);
            clock = due;
            status = statusOf(pcm);
            // The position moves on by one fragment per chunk and wraps after the fifteenth, so k
            // = 15 is back at 0.
            ASSERT_EQ(status.frag, k % 15) << k;
            // One fragment has been freed, and the write below fills it again, so the ring is full
            // at the start of each step.
            ASSERT_EQ(status.free, 4096) << k;
            ASSERT_EQ(snd_pcm_plugin_write(pcm, bytes.data(), bytes.size()), chunk) << k;
        }
        EXPECT_EQ(statusOf(pcm).underrun, 0);
        close(pcm);
    }
}

TEST_F(AudioLayer, APlannedFailureFailsTheNextCallOfThatNameOnce) {
    snd_pcm_t* pcm = prepared();
    snd_mixer_t* mixer = nullptr;
    ASSERT_EQ(snd_mixer_open(&mixer, 0, 0), 0);
    snd_mixer_gid_t gid;
    setupOf(pcm, &gid);
    snd_pcm_channel_params_t params = paramsOf(Params{});
    snd_mixer_group_t group;
    std::memset(&group, 0, sizeof group);
    group.gid = gid;
    const uint8_t bytes[4] = {};

    struct Case {
        const char* call;
        // Wide enough for both the int results and the byte count of a write, so that all the
        // calls fit one table.
        std::function<long()> run;
    };
    // Each entry runs twice, first failing and then succeeding. The order matters: the close comes
    // last because its second run ends the channel that the entries before it use.
    const Case cases[] = {
        {"snd_pcm_open_name",
         [&] {
             snd_pcm_t* p = nullptr;
             return snd_pcm_open_name(&p, PREFERRED_DEVICE, 1);
         }},
        {"snd_pcm_plugin_params", [&] { return snd_pcm_plugin_params(pcm, &params); }},
        {"snd_pcm_plugin_prepare", [&] { return snd_pcm_plugin_prepare(pcm, SND_PCM_CHANNEL_PLAYBACK); }},
        {"snd_pcm_plugin_write", [&] { return static_cast<long>(snd_pcm_plugin_write(pcm, bytes, 4)); }},
        {"snd_mixer_group_write", [&] { return snd_mixer_group_write(mixer, &group); }},
        {"snd_pcm_close", [&] { return snd_pcm_close(pcm); }},
    };
    for (const Case& c : cases) {
        test::failNext(c.call, EAGAIN);
        // Clearing the log must not cancel the failure planned on the line above. It leaves room
        // for exactly one entry, the failed call.
        test::clearCalls();
        EXPECT_EQ(c.run(), -EAGAIN) << c.call;
        EXPECT_EQ(errno, EAGAIN);
        const std::vector<test::Call> calls = test::calls();
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_EQ(calls[0].name, c.call);
        EXPECT_EQ(calls[0].result, -EAGAIN);
        // Not compared with 0, since a successful write returns its byte count.
        EXPECT_GE(c.run(), 0) << c.call << " fails only once";
    }
    std::erase(m_pcms, pcm);  // closed by the last case
    EXPECT_EQ(snd_mixer_close(mixer), 0);
}

TEST_F(AudioLayer, TheCallLogNamesEveryCallWithItsChannel) {
    snd_pcm_t* pcm = prepared();
    const std::vector<uint8_t> bytes = ramp(100);
    snd_pcm_plugin_write(pcm, bytes.data(), bytes.size());
    snd_pcm_playback_go(pcm);
    // The list starts with the three calls made by prepared, so entry 3 is the write. The test's
    // own helpers, such as channelOf, do not show up in it.
    EXPECT_EQ(test::callNames(), (std::vector<std::string>{"snd_pcm_open_name", "snd_pcm_plugin_params",
                                                           "snd_pcm_plugin_prepare", "snd_pcm_plugin_write",
                                                           "snd_pcm_playback_go"}));
    const std::vector<test::Call> calls = test::calls();
    EXPECT_EQ(calls[3].channel, test::channelOf(pcm));
    EXPECT_EQ(calls[3].result, 100);
}

TEST_F(AudioLayer, AChangedChannelOnlyCloses) {
    snd_pcm_t* pcm = prepared();
    const std::vector<uint8_t> bytes = ramp(4096);
    ASSERT_EQ(snd_pcm_plugin_write(pcm, bytes.data(), bytes.size()), 4096);
    ASSERT_EQ(snd_pcm_playback_go(pcm), 0);
    // From here on the channel cannot be brought back: unlike after an underrun, preparing it
    // fails as well.
    test::raiseChange(test::channelOf(pcm));
    const snd_pcm_channel_status_t status = statusOf(pcm);
    EXPECT_EQ(status.status, SND_PCM_STATUS_CHANGE);
    EXPECT_EQ(status.count, 0);
    EXPECT_EQ(snd_pcm_plugin_write(pcm, bytes.data(), bytes.size()), -EIO);
    EXPECT_EQ(snd_pcm_plugin_prepare(pcm, SND_PCM_CHANNEL_PLAYBACK), -EIO);
    // Draining reports success but does not return the channel to READY, so a caller must look at
    // the status and not at this result.
    EXPECT_EQ(snd_pcm_plugin_playback_drain(pcm), 0);
    EXPECT_EQ(statusOf(pcm).status, SND_PCM_STATUS_CHANGE);
    close(pcm);
    // The close still gives the channel's place back.
    EXPECT_EQ(test::configuredChannelCount(), 0);
}

TEST(AudioSampleFormat, ConvertsWhatOpenALLacksToSigned16) {
    struct Case {
        int format;
        std::vector<uint8_t> bytes;
        std::vector<int16_t> samples;
    };
    // Wider samples keep their top 16 bits without rounding: 0x123456 becomes 0x1234. Unsigned
    // 8-bit is moved to a centre of 0 and scaled by 256, so 0xFF gives 127 * 256 = 32512. Mu-law
    // has two codes for zero, and both must give 0.
    const Case cases[] = {
        {SND_PCM_SFMT_U8, {0x00, 0x80, 0xFF}, {-32768, 0, 32512}},
        {SND_PCM_SFMT_S16_LE, {0x34, 0x12, 0x00, 0x80}, {0x1234, -32768}},
        {SND_PCM_SFMT_S24_LE, {0x56, 0x34, 0x12, 0xFF, 0xFF, 0xFF}, {0x1234, -1}},
        {SND_PCM_SFMT_S32_LE, {0x78, 0x56, 0x34, 0x12, 0x00, 0x00, 0x00, 0x80}, {0x1234, -32768}},
        {SND_PCM_SFMT_A_LAW, {0xD5, 0x55, 0xAA, 0x2A}, {8, -8, 32256, -32256}},
        {SND_PCM_SFMT_MU_LAW, {0xFF, 0x7F, 0x80, 0x00}, {0, 0, 32124, -32124}},
    };
    for (const Case& c : cases) {
        std::vector<int16_t> out;
        // The length is a number of samples, not of bytes; 24-bit samples are packed into 3 bytes
        // each.
        toS16(c.format, c.bytes.data(), c.samples.size(), &out);
        EXPECT_EQ(out, c.samples) << c.format;
        EXPECT_EQ(sampleBytes(c.format) * c.samples.size(), c.bytes.size());
    }
    // An unknown format has a size of 0, which a caller must check before dividing by it.
    EXPECT_EQ(sampleBytes(3), 0);
}

// A fade thread sets a channel's volume while the main thread feeds and polls it.
TEST_F(AudioLayer, VolumesMayBeSetWhileAnotherThreadStreams) {
    snd_pcm_t* pcm = prepared();
    snd_mixer_gid_t gid;
    setupOf(pcm, &gid);
    snd_mixer_t* mixer = nullptr;
    ASSERT_EQ(snd_mixer_open(&mixer, 0, 0), 0);
    // The thread uses gid and mixer by reference, so it has to be joined before either goes away.
    // Until the join the test uses only EXPECT: an ASSERT would return and destroy a running
    // thread, which ends the process.
    std::thread fade([&] {
        snd_mixer_group_t group;
        std::memset(&group, 0, sizeof group);
        group.gid = gid;
        // Steps of 4 have to land exactly on MIXER_MIN, since that is the level checked at the
        // end.
        for (int level = MIXER_MAX; level >= MIXER_MIN; level -= 4) {
            EXPECT_EQ(snd_mixer_group_read(mixer, &group), 0);
            group.volume.names.front_left = level;
            EXPECT_EQ(snd_mixer_group_write(mixer, &group), 0);
        }
    });
    const std::vector<uint8_t> bytes = ramp(4096);
    for (int i = 0; i < 200; ++i) {
        ssize_t n = snd_pcm_plugin_write(pcm, bytes.data(), bytes.size());
        EXPECT_GE(n, 0);
        // The default start mode waits for go, so the first round starts the channel and later
        // rounds find it running.
        if (statusOf(pcm).status == SND_PCM_STATUS_PREPARED) snd_pcm_playback_go(pcm);
        // 5 ms plays about 220 bytes, while a round offers 4096, so the queue cannot run dry. An
        // underrun would turn the next write into -EIO. Once the ring is full, a write takes only
        // what has been freed.
        test::advance(5000);
    }
    // Joined first, so that the last level is in place before it is read and the mixer is no
    // longer in use when it is closed.
    fade.join();
    EXPECT_EQ(test::channel(gid.index).levels[SND_MIXER_CHN_FRONT_LEFT], MIXER_MIN);
    EXPECT_EQ(snd_mixer_close(mixer), 0);
}

TEST(AudioBackend, ParsesItsNames) {
    // Starts with the other value, so the first check shows that parsing really writes the result.
    Backend backend = Backend::OpenAL;
    EXPECT_TRUE(parseBackend("null", &backend));
    EXPECT_EQ(backend, Backend::Null);
    EXPECT_TRUE(parseBackend("openal", &backend));
    EXPECT_EQ(backend, Backend::OpenAL);
    EXPECT_FALSE(parseBackend("alsa", &backend));
    EXPECT_FALSE(parseBackend(nullptr, &backend));
}

// The audio service's status object, as the service would write it.
TEST(AudioStatus, OtherAudioPlaysOnlyWhenTheStatusSaysSo) {
    testsupport::TempDir dir("audio-status");
    ASSERT_TRUE(dir.made());
    const char* folder = dir.c_str();
    // The status object is looked up below this folder, so dir has to stay in scope until the last
    // check.
    platform::pps::setRoot(folder);
    EXPECT_FALSE(otherAudioPlaying()) << "no status object";
    // Only the values 1 and true count, and they must match as a whole: 10 is not 1. The attribute
    // name must match as a whole too, and a type letter between the colons is allowed, as in
    // other_audio:b:true.
    const struct {
        const char* attributes;
        bool playing;
    } cases[] = {
        {"other_audio::1\n", true},
        {"other_audio::true\n", true},
        {"volume::80\nother_audio:b:true\n", true},
        {"other_audio::0\n", false},
        {"other_audio::false\n", false},
        {"other_audio::\n", false},
        {"other_audio::10\n", false},
        {"another_audio::1\n", false},
        {"volume::80\n", false},
        {"", false},
    };
    for (const auto& c : cases) {
        // Publishes the same object each time, so a case replaces the attributes of the one before
        // it.
        ASSERT_TRUE(platform::pps::publish(STATUS_OBJECT, c.attributes));
        EXPECT_EQ(otherAudioPlaying(), c.playing) << c.attributes;
    }
    // No fixture cleans up after this test, so the pps state is reset here, before dir goes out of
    // scope.
    platform::pps::test::reset();
}

}  // namespace
