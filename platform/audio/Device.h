#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "platform/FailurePlan.h"
#include "platform/audio/Audio.h"
#include "platform/audio/Output.h"

// The audio device's state, shared by the channel, mixer and test calls under one mutex (the
// effect players' fade threads set volumes while the main thread writes).
namespace platform::audio {

struct snd_pcm_t {
    int id;
};

struct snd_mixer_t {
    int card;
    int device;
};

// One write still in the ring: its bytes as written, the ring room they take once converted to
// the channel's rate, and how many of the bytes have played.
struct RingWrite {
    size_t bytes = 0;
    size_t room = 0;
    size_t played = 0;

    // The room given back by the first `n` bytes played, in whole bytes; all of it at the end.
    size_t roomPlayed(size_t n) const { return n >= bytes ? room : n * room / bytes; }
};

struct ChannelRecord {
    int id = 0;
    bool open = false;
    bool configured = false;
    std::string device;
    std::string name;
    bool nonblock = false;
    int status = SND_PCM_STATUS_NOTREADY;
    int startMode = 0;
    OutputFormat format;
    int fragSize = 0;
    int frags = 0;
    int fragsMin = 0;
    int fragsMax = 0;
    int srcMode = 0;
    int srcLevel = 0;
    int ratePerMille = 1000;
    // Bytes written per fragment of the ring: the converter's chunk, the fragment size without it.
    int writePerFragment = 0;
    size_t queued = 0;             // bytes written and not yet played, as written
    size_t ringQueued = 0;         // the room they take in the ring, at the channel's rate
    int64_t sincePrepare = 0;      // ring bytes played since prepare
    int64_t consumed = 0;          // bytes played since open, as written
    std::deque<RingWrite> writes;  // the writes in the ring, oldest first
    int underruns = 0;
    uint32_t mixerChannels = 0;
    int levels[SND_MIXER_CHN_LAST + 1] = {};
    std::deque<uint8_t> queueBytes;  // the ring's bytes, kept only while recording
    std::vector<uint8_t> played;     // what was played, kept only while recording
    std::unique_ptr<Output> output;

    size_t capacity() const { return static_cast<size_t>(fragSize) * static_cast<size_t>(frags); }
    size_t freeRoom() const { return capacity() - std::min(ringQueued, capacity()); }
    // How many of `size` bytes written now the ring has room for.
    size_t fits(size_t size) const;
    // Queues the accounting of a write of `bytes` (taken by fits).
    void addWrite(size_t bytes);
    // `n` bytes played, oldest first: the ring room they give back.
    size_t playWrites(size_t n);
};

struct Device {
    std::mutex mutex;
    Backend backend = Backend::Null;
    bool manualClock = false;  // the tests' clock
    int64_t clock = 0;         // microseconds, while manual
    bool recording = false;    // the calls and the bytes played are kept (tests only)
    int fragmentSize = DEFAULT_FRAGMENT_SIZE;
    int fragmentCount = DEFAULT_FRAGMENT_COUNT;
    int channelLimit = DEFAULT_CHANNEL_LIMIT;
    int nextId = 1;
    // The open channels, by number. A closed channel's record leaves it, so a program that opens
    // and closes channels for hours (the free-channel probe) keeps no more than it holds open.
    std::map<int, ChannelRecord> channels;
    // Closed channels, by number, kept only while recording (the tests read them back).
    std::map<int, ChannelRecord> closed;
    std::set<snd_pcm_t*> pcms;
    std::set<snd_mixer_t*> mixers;
    std::vector<std::pair<std::string, std::pair<int, long>>> log;  // name, channel, result
    FailurePlan failures;

    int64_t now() const;
    // The channel of an open handle, else null.
    ChannelRecord* find(snd_pcm_t* pcm);
    // The configured open channel whose mixer group is `gid`, else null.
    ChannelRecord* findGroup(const snd_mixer_gid_t& gid);
    // Lets the output play up to now: queue accounting, recording, underrun.
    void catchUp(ChannelRecord& channel);
    void catchUpAll();
    // Empties the ring (output stopped); the status is left to the caller.
    void dropQueue(ChannelRecord& channel);
    int configuredCount() const;
    // Records a call and its result, and sets errno for a negative one. Returns the result.
    long done(const char* call, int channel, long result);
    // A planned failure of `call`: logged, and its negative error returned through *result.
    bool planned(const char* call, int channel, long* result);
    // Ends an open channel's record: kept among the closed ones while recording, else dropped.
    void retire(ChannelRecord& channel);
    // The record of a channel, open or closed, else null.
    ChannelRecord* anyChannel(int id);
    // Closes every handle, the OpenAL device too, and forgets every channel.
    void closeAll();
};

Device& device();

}  // namespace platform::audio
