#pragma once

#include <cerrno>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/audio/Audio.h"

// Test controls of the PCM audio layer. Channels are numbered 1, 2, 3... in the order they were
// opened since the last reset. While recording, a closed channel keeps its record (and what it
// played) until then; otherwise, as in the program, its record goes when it closes.
namespace platform::audio::test {

// Back to a fresh device on the tests' clock: every channel and mixer handle closed and forgotten,
// the null backend, the clock at 0 and stopped, default geometry and channel limit, no planned
// failures, and the calls and what the channels play recorded from now on (the program itself
// keeps neither).
void reset();

// Whether the calls, the bytes played and the records of closed channels are kept (on after a
// reset; off as in the program). Turning it off drops what was kept.
void setRecording(bool on);

// Moves the tests' clock on: every RUNNING channel consumes its queue meanwhile.
void advance(int64_t microseconds);

// Geometry of the channels configured from now on: maximum fragment size and fragment count.
void setGeometry(int fragmentSize, int fragmentCount);
// How many channels may hold parameters at once.
void setChannelLimit(int limit);

// The next call of `call` (a function name such as "snd_pcm_plugin_params") fails with -error.
void failNext(const std::string& call, int error = EIO);
// The device behind a channel goes away: its status becomes SND_PCM_STATUS_CHANGE.
void raiseChange(int channel);

// One call of the layer: its name, the channel it was about (0: none) and its result.
struct Call {
    std::string name;
    int channel;
    long result;
};
std::vector<Call> calls();
// The names of the calls, in order, for compact comparisons.
std::vector<std::string> callNames();
void clearCalls();

// A channel as it is now.
struct Channel {
    int id = 0;
    bool open = false;
    bool configured = false;  // holds parameters (counts against the limit)
    std::string device;       // the device path it was opened on
    std::string name;         // the parameters' sw_mixer_subchn_name
    bool nonblock = false;
    int status = SND_PCM_STATUS_NOTREADY;
    int startMode = 0;
    int format = 0;
    int rate = 0;
    int voices = 0;
    int fragSize = 0;
    int frags = 0;
    int srcMode = 0;
    int srcLevel = 0;         // the last snd_pcm_plugin_update_src level
    double rateFactor = 1.0;  // 1 + level / 1000, as played
    int queuedBytes = 0;
    int64_t consumedBytes = 0;  // every byte played since the channel opened
    int underruns = 0;
    int levels[SND_MIXER_CHN_LAST + 1] = {};  // the mixer group's volumes
    uint32_t mixerChannels = 0;               // the group's channel mask
    float gain = 1.0f;                        // the amplitude factor of the first present channel
};

// Every channel opened since the reset, in order (while not recording: those still open).
std::vector<int> channelIds();
// The channel's record; id 0 when there is no such channel.
Channel channel(int id);
// The number of a channel handle, 0 for an unknown one.
int channelOf(const snd_pcm_t* pcm);
// The last channel opened whose name is `name` (0: none).
int findChannel(const std::string& name);
// The bytes a channel has played, in order, since the reset.
std::vector<uint8_t> played(int id);
int openChannelCount();
int configuredChannelCount();
int openMixerCount();

// The amplitude factor of a mixer level: 1 at MIXER_MAX, halved every MIXER_STEPS_PER_HALVING
// steps below it, 0 at MIXER_MIN.
float gainOfLevel(int level);

}  // namespace platform::audio::test
