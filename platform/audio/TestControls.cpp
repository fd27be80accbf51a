// The test controls: the clock, the geometry and limit, planned failures, and what was recorded.
#include <algorithm>

#include "platform/audio/AudioTest.h"
#include "platform/audio/Device.h"

namespace platform::audio::test {

namespace {

using Lock = std::lock_guard<std::mutex>;

}  // namespace

// Everything is set under one hold of the device lock, so no other holder sees half a reset. The
// channels are closed before the numbering restarts at 1. Time is then the manual clock, which
// advance moves.
void reset() {
    Device& d = device();
    Lock lock(d.mutex);
    d.closeAll();
    d.manualClock = true;
    d.clock = 0;
    d.recording = true;
    d.fragmentSize = DEFAULT_FRAGMENT_SIZE;
    d.fragmentCount = DEFAULT_FRAGMENT_COUNT;
    d.channelLimit = DEFAULT_CHANNEL_LIMIT;
    d.nextId = 1;
    d.log.clear();
    d.failures.clear();
}

// Switching off also drops what was kept so far: the queued bytes of live channels and the records
// of closed ones. The queued counts and the call log stay as they are.
void setRecording(bool on) {
    Device& d = device();
    Lock lock(d.mutex);
    d.recording = on;
    if (!on) {
        for (auto& [id, channel] : d.channels) channel.queueBytes.clear();
        d.closed.clear();
    }
}

// A negative step counts as 0, so the clock cannot be turned back here. The clock moves first, so
// that the channels catch up to the new time.
void advance(int64_t microseconds) {
    Device& d = device();
    Lock lock(d.mutex);
    d.clock += std::max<int64_t>(microseconds, 0);
    d.catchUpAll();
}

// Both values are kept at 1 or more. Only the device's settings change here; the sizes already
// stored in a channel's record are left alone.
void setGeometry(int fragmentSize, int fragmentCount) {
    Device& d = device();
    Lock lock(d.mutex);
    d.fragmentSize = std::max(fragmentSize, 1);
    d.fragmentCount = std::max(fragmentCount, 1);
}

// A limit of 0 is accepted, a negative one becomes 0. Channels already open beyond a lowered limit
// are not closed here.
void setChannelLimit(int limit) {
    Device& d = device();
    Lock lock(d.mutex);
    d.channelLimit = std::max(limit, 0);
}

void failNext(const std::string& call, int error) {
    device().failures.failNext(call, error);
}

// An unknown or closed id is ignored. The channel catches up with the clock first, so that what
// was due by now is accounted for before the rest of the queue is dropped.
void raiseChange(int id) {
    Device& d = device();
    Lock lock(d.mutex);
    auto it = d.channels.find(id);
    if (it == d.channels.end() || !it->second.open) return;
    d.catchUp(it->second);
    d.dropQueue(it->second);
    it->second.status = SND_PCM_STATUS_CHANGE;
}

std::vector<Call> calls() {
    Device& d = device();
    Lock lock(d.mutex);
    std::vector<Call> out;
    for (const auto& [name, rest] : d.log) out.push_back({name, rest.first, rest.second});
    return out;
}

// Takes no lock of its own: calls() locks the device's mutex, and a std::mutex must not be locked
// twice by one thread.
std::vector<std::string> callNames() {
    std::vector<std::string> names;
    for (const Call& call : calls()) names.push_back(call.name);
    return names;
}

void clearCalls() {
    Device& d = device();
    Lock lock(d.mutex);
    d.log.clear();
}

// Live and closed channels come from two containers, so the joined list is sorted to give
// ascending ids.
std::vector<int> channelIds() {
    Device& d = device();
    Lock lock(d.mutex);
    std::vector<int> ids;
    for (const auto& [id, channel] : d.channels) ids.push_back(id);
    for (const auto& [id, channel] : d.closed) ids.push_back(id);
    std::sort(ids.begin(), ids.end());
    return ids;
}

// An unknown id gives a default Channel. Otherwise the record is caught up before it is copied, so
// status, queue and counters all belong to the same moment of the clock.
Channel channel(int id) {
    Device& d = device();
    Lock lock(d.mutex);
    Channel out;
    ChannelRecord* record = d.anyChannel(id);
    if (record == nullptr) return out;
    ChannelRecord& c = *record;
    d.catchUp(c);
    out.id = c.id;
    out.open = c.open;
    out.configured = c.configured;
    out.device = c.device;
    out.name = c.name;
    out.nonblock = c.nonblock;
    out.status = c.status;
    out.startMode = c.startMode;
    out.format = c.format.format;
    out.rate = c.format.rate;
    out.voices = c.format.voices;
    out.fragSize = c.fragSize;
    out.frags = c.frags;
    out.srcMode = c.srcMode;
    out.srcLevel = c.srcLevel;
    out.rateFactor = c.ratePerMille / 1000.0;
    out.queuedBytes = static_cast<int>(c.queued);
    out.consumedBytes = c.consumed;
    out.underruns = c.underruns;
    std::copy(std::begin(c.levels), std::end(c.levels), out.levels);
    out.mixerChannels = c.mixerChannels;
    out.gain = 0.0f;
    // The gain is that of the lowest mixer channel in the mask: with bits 1 and 2 set, levels[1]
    // decides. An empty mask leaves it at 0.
    for (int m = 0; m <= SND_MIXER_CHN_LAST; ++m) {
        if (c.mixerChannels & (1u << m)) {
            out.gain = gainOfLevel(c.levels[m]);
            break;
        }
    }
    return out;
}

// The pointer is looked up before it is read, so null or a handle no longer in the table gives 0.
// The const_cast only serves the lookup.
int channelOf(const snd_pcm_t* pcm) {
    Device& d = device();
    Lock lock(d.mutex);
    return d.pcms.count(const_cast<snd_pcm_t*>(pcm)) != 0 ? pcm->id : 0;
}

// Several channels may share a name, and closed ones count too; the highest id wins, so 2 and 5
// give 5. No match gives 0.
int findChannel(const std::string& name) {
    Device& d = device();
    Lock lock(d.mutex);
    int found = 0;
    for (const auto* records : {&d.channels, &d.closed}) {
        for (const auto& [id, channel] : *records) {
            if (channel.name == name) found = std::max(found, id);
        }
    }
    return found;
}

std::vector<uint8_t> played(int id) {
    Device& d = device();
    Lock lock(d.mutex);
    ChannelRecord* record = d.anyChannel(id);
    if (record == nullptr) return {};
    d.catchUp(*record);
    return record->played;
}

int openChannelCount() {
    Device& d = device();
    Lock lock(d.mutex);
    return static_cast<int>(d.pcms.size());
}

int configuredChannelCount() {
    Device& d = device();
    Lock lock(d.mutex);
    return d.configuredCount();
}

int openMixerCount() {
    Device& d = device();
    Lock lock(d.mutex);
    return static_cast<int>(d.mixers.size());
}

}  // namespace platform::audio::test
