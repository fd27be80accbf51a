/*
 * Keeps the byte accounts of the playback channels and the tables of their handles, in one Device
 * shared by the whole process. A write is measured with fits and booked with addWrite; catchUp
 * later asks the channel's output how much has played, takes that off the queue and turns an
 * emptied queue into an underrun. Nothing runs on a timer, so a channel's counts and status are
 * only as fresh as its last catchUp. The functions here take no lock themselves: the caller must
 * hold Device::mutex.
 */
#include "platform/audio/Device.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>

namespace platform::audio {

Device& device() {
    static Device d;
    return d;
}

int64_t Device::now() const {
    if (manualClock) return clock;
    return std::chrono::duration_cast<std::chrono::microseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// The pointer is looked up in pcms before it is dereferenced, so a handle already removed from the
// set gives null instead of a read of freed memory.
ChannelRecord* Device::find(snd_pcm_t* pcm) {
    if (pcm == nullptr || pcms.count(pcm) == 0) return nullptr;
    auto it = channels.find(pcm->id);
    return it == channels.end() || !it->second.open ? nullptr : &it->second;
}

ChannelRecord* Device::findGroup(const snd_mixer_gid_t& gid) {
    // strnlen bounds the read, as a caller's name may fill its array without a terminating zero.
    if (std::string(gid.name, strnlen(gid.name, sizeof gid.name)) != MIXER_GROUP_NAME) return nullptr;
    auto it = channels.find(gid.index);
    if (it == channels.end() || !it->second.open || !it->second.configured) return nullptr;
    return &it->second;
}

// A write of `writePerFragment` bytes fills one fragment of the ring, whatever the converter's rate:
// the ring holds what the device plays, at the channel's rate. A part of such a write takes its
// share of the fragment, rounded up, so that the room of what was taken never exceeds the room there was.
size_t ChannelRecord::fits(size_t size) const {
    // Needs fragSize set, as it divides by it. With 4096-byte fragments, 6144 bytes written per
    // fragment and 4097 bytes free, 6145 bytes fit (6145.5 rounded down); addWrite then books
    // 4097, exactly the free room.
    const size_t perFragment = static_cast<size_t>(writePerFragment);
    return std::min(size, freeRoom() * perFragment / static_cast<size_t>(fragSize));
}

void ChannelRecord::addWrite(size_t bytes) {
    const size_t perFragment = static_cast<size_t>(writePerFragment);
    const size_t room = (bytes * static_cast<size_t>(fragSize) + perFragment - 1) / perFragment;
    writes.push_back(RingWrite{bytes, room, 0});
    queued += bytes;
    ringQueued += room;
}

size_t ChannelRecord::playWrites(size_t n) {
    size_t freed = 0;
    while (n > 0 && !writes.empty()) {
        RingWrite& w = writes.front();
        const size_t step = std::min(n, w.bytes - w.played);
        // Taking the difference of two running totals keeps rounding from losing room: a write of
        // 3 bytes with room 2, played byte by byte, frees 0, 1 and 1.
        freed += w.roomPlayed(w.played + step) - w.roomPlayed(w.played);
        w.played += step;
        n -= step;
        if (w.played == w.bytes) writes.pop_front();
    }
    ringQueued -= std::min(freed, ringQueued);
    return freed;
}

void Device::catchUp(ChannelRecord& channel) {
    if (!channel.open || channel.status != SND_PCM_STATUS_RUNNING) return;
    const size_t n = std::min(channel.output->played(channel.queued, now()), channel.queued);
    channel.queued -= n;
    // sincePrepare counts ring bytes while consumed counts bytes as written; the two differ when
    // the rate converter is in use.
    channel.sincePrepare += static_cast<int64_t>(channel.playWrites(n));
    channel.consumed += static_cast<int64_t>(n);
    if (recording) {
        // Recording may have been switched on with bytes already queued, so queueBytes can hold
        // fewer than n.
        const size_t kept = std::min(n, channel.queueBytes.size());
        channel.played.insert(channel.played.end(), channel.queueBytes.begin(),
                              channel.queueBytes.begin() + static_cast<std::ptrdiff_t>(kept));
        channel.queueBytes.erase(channel.queueBytes.begin(),
                                 channel.queueBytes.begin() + static_cast<std::ptrdiff_t>(kept));
    }
    if (channel.queued == 0) {
        channel.status = SND_PCM_STATUS_UNDERRUN;
        ++channel.underruns;
        channel.output->drop();
    }
}

void Device::catchUpAll() {
    for (auto& [id, channel] : channels) catchUp(channel);
}

void Device::dropQueue(ChannelRecord& channel) {
    channel.queued = 0;
    channel.ringQueued = 0;
    channel.writes.clear();
    channel.queueBytes.clear();
    channel.sincePrepare = 0;
    if (channel.output) channel.output->drop();
}

int Device::configuredCount() const {
    int count = 0;
    for (const auto& [id, channel] : channels) count += channel.open && channel.configured;
    return count;
}

long Device::done(const char* call, int channel, long result) {
    if (recording) log.push_back({call, {channel, result}});
    if (result < 0) errno = static_cast<int>(-result);
    return result;
}

bool Device::planned(const char* call, int channel, long* result) {
    // done is given the error from errno, so nothing that could change errno may come between this
    // check and that call.
    if (!failures.shouldFail(call)) return false;
    *result = done(call, channel, -errno);
    return true;
}

// The caller's reference is dead on return, since the record is erased from channels.
void Device::retire(ChannelRecord& channel) {
    const int id = channel.id;
    channel.output.reset();
    channel.open = false;
    channel.configured = false;
    if (recording) closed[id] = std::move(channel);
    channels.erase(id);
}

ChannelRecord* Device::anyChannel(int id) {
    auto open = channels.find(id);
    if (open != channels.end()) return &open->second;
    auto gone = closed.find(id);
    return gone != closed.end() ? &gone->second : nullptr;
}

void Device::closeAll() {
    // The outputs go before closeOpenAL, so none outlives the device; records in closed already
    // gave theirs up in retire.
    for (auto& [id, channel] : channels) channel.output.reset();
    for (snd_pcm_t* pcm : pcms) delete pcm;
    for (snd_mixer_t* mixer : mixers) delete mixer;
    pcms.clear();
    mixers.clear();
    channels.clear();
    closed.clear();
    closeOpenAL();
    backend = Backend::Null;
}

}  // namespace platform::audio
