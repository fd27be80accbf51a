// The channel calls: open and close, parameters, the ring of fragments, status and the rate
// converter.
#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "platform/audio/Device.h"
#include "platform/audio/SampleFormat.h"

namespace platform::audio {

namespace {

using Lock = std::lock_guard<std::mutex>;

// Runs `body` on the open channel of `pcm` after it has played up to now; records the call.
template <typename Body>
long onChannel(const char* call, snd_pcm_t* pcm, Body body) {
    Device& d = device();
    Lock lock(d.mutex);
    // The lookup comes before the planned result so that the call is recorded under the channel's
    // id, or 0 for an unknown handle.
    ChannelRecord* channel = d.find(pcm);
    const int id = channel != nullptr ? channel->id : 0;
    long result = 0;
    // A planned result returns before the handle is checked, the queue is advanced or `body` runs.
    if (d.planned(call, id, &result)) return result;
    if (channel == nullptr) return d.done(call, 0, -EBADF);
    // Brings the queue up to the present first, so that `body` decides on current status and room
    // and not on those left by the previous call.
    d.catchUp(*channel);
    // `body` returns a negative errno, 0 or a byte count, which is passed to done() along with the
    // call. The lock is held throughout, so `body` must not call another function that takes it.
    return d.done(call, id, body(d, *channel));
}

int openChannel(const char* call, snd_pcm_t** pcm, const char* name, int mode) {
    Device& d = device();
    Lock lock(d.mutex);
    long result = 0;
    if (d.planned(call, 0, &result)) return static_cast<int>(result);
    if (pcm == nullptr || name == nullptr) return static_cast<int>(d.done(call, 0, -EINVAL));
    if (mode != SND_PCM_OPEN_PLAYBACK) return static_cast<int>(d.done(call, 0, -EINVAL));
    if (std::strcmp(name, PREFERRED_DEVICE) != 0 && std::strcmp(name, HDMI_DEVICE) != 0) {
        return static_cast<int>(d.done(call, 0, -ENOENT));
    }
    // The record is created under the current id, which the next line stores and then advances, so
    // key and channel.id agree. Nothing is allocated before the arguments have passed.
    ChannelRecord& channel = d.channels[d.nextId];
    channel.id = d.nextId++;
    channel.open = true;
    channel.device = name;
    channel.output = d.backend == Backend::OpenAL ? makeOpenALOutput() : makeNullOutput();
    *pcm = new snd_pcm_t{channel.id};
    // The handle carries only the id; the state lives in the channel record. The set keeps track
    // of the handles that are open.
    d.pcms.insert(*pcm);
    return static_cast<int>(d.done(call, channel.id, 0));
}

void fillSetup(const ChannelRecord& channel, snd_pcm_channel_setup_t* setup) {
    // mixer_gid is input: it points to the caller's own storage, or is null when no group is
    // wanted. It is saved before the struct is cleared and restored below, so a caller must set it
    // before asking for a setup.
    snd_mixer_gid_t* gid = setup->mixer_gid;
    std::memset(setup, 0, sizeof *setup);
    setup->channel = SND_PCM_CHANNEL_PLAYBACK;
    setup->mode = SND_PCM_MODE_BLOCK;
    setup->format.interleave = 1;
    setup->format.format = channel.format.format;
    setup->format.rate = channel.format.rate;
    setup->format.voices = channel.format.voices;
    setup->buf.block.frag_size = channel.fragSize;
    setup->buf.block.frags = channel.frags;
    setup->buf.block.frags_min = channel.fragsMin;
    setup->buf.block.frags_max = channel.fragsMax;
    setup->mixer_gid = gid;
    if (gid != nullptr) {
        std::memset(gid, 0, sizeof *gid);
        std::snprintf(gid->name, sizeof gid->name, "%s", MIXER_GROUP_NAME);
        // The groups share one name, so the channel's id in the index is what tells them apart.
        // The mixer calls take this gid to reach the channel.
        gid->index = channel.id;
    }
}

// Any other status refuses data. A channel that is READY after its parameters were set or after a
// drain needs snd_pcm_plugin_prepare first, while a paused one may be filled before it resumes.
bool acceptsData(int status) {
    return status == SND_PCM_STATUS_PREPARED || status == SND_PCM_STATUS_RUNNING ||
           status == SND_PCM_STATUS_PAUSED;
}

}  // namespace

int snd_pcm_open_name(snd_pcm_t** pcm, const char* name, int mode) {
    return openChannel("snd_pcm_open_name", pcm, name, mode);
}

int snd_pcm_open_preferred(snd_pcm_t** pcm, int* card, int* device, int mode) {
    const int result = openChannel("snd_pcm_open_preferred", pcm, PREFERRED_DEVICE, mode);
    // The numbers are written only on success, and either pointer may be null.
    if (result == 0) {
        if (card != nullptr) *card = 0;
        if (device != nullptr) *device = 0;
    }
    return result;
}

int snd_pcm_close(snd_pcm_t* pcm) {
    Device& d = device();
    Lock lock(d.mutex);
    ChannelRecord* channel = d.find(pcm);
    const int id = channel != nullptr ? channel->id : 0;
    long result = 0;
    if (d.planned("snd_pcm_close", id, &result)) return static_cast<int>(result);
    if (channel == nullptr) return static_cast<int>(d.done("snd_pcm_close", 0, -EBADF));
    // Accounts for what has played until now before the rest of the queue is thrown away.
    d.catchUp(*channel);
    d.dropQueue(*channel);
    d.retire(*channel);
    // The handle leaves the set before it is deleted, so the set does not hold a freed pointer.
    d.pcms.erase(pcm);
    delete pcm;
    return static_cast<int>(d.done("snd_pcm_close", id, 0));
}

int snd_pcm_info(snd_pcm_t* pcm, snd_pcm_info_t* info) {
    return static_cast<int>(onChannel("snd_pcm_info", pcm, [&](Device& d, ChannelRecord&) -> long {
        if (info == nullptr) return -EINVAL;
        std::memset(info, 0, sizeof *info);
        info->card = 0;
        std::snprintf(info->name, sizeof info->name, "%s", "PCM playback");
        std::snprintf(info->id, sizeof info->id, "%s", "pcm");
        // The same limit that snd_pcm_plugin_params enforces on configured channels.
        info->playback = d.channelLimit;
        return 0;
    }));
}

int snd_pcm_nonblock_mode(snd_pcm_t* pcm, int nonblock) {
    return static_cast<int>(
        onChannel("snd_pcm_nonblock_mode", pcm, [&](Device&, ChannelRecord& channel) -> long {
            // Only recorded: snd_pcm_plugin_write does not wait in either mode.
            channel.nonblock = nonblock != 0;
            return 0;
        }));
}

int snd_pcm_plugin_info(snd_pcm_t* pcm, snd_pcm_channel_info_t* info) {
    return static_cast<int>(onChannel("snd_pcm_plugin_info", pcm, [&](Device& d, ChannelRecord&) -> long {
        // `channel` is read as input before the struct is cleared, then written back.
        if (info == nullptr || info->channel != SND_PCM_CHANNEL_PLAYBACK) return -EINVAL;
        std::memset(info, 0, sizeof *info);
        info->channel = SND_PCM_CHANNEL_PLAYBACK;
        info->mode = SND_PCM_MODE_BLOCK;
        for (int format : {SND_PCM_SFMT_U8, SND_PCM_SFMT_S16_LE, SND_PCM_SFMT_S24_LE, SND_PCM_SFMT_S32_LE,
                           SND_PCM_SFMT_A_LAW, SND_PCM_SFMT_MU_LAW}) {
            // The mask has one bit per format, at the position of the format's number.
            info->formats |= 1u << format;
        }
        // These rate and voice limits match those checked in snd_pcm_plugin_params; a change to
        // one needs the same change in the other.
        info->min_rate = 4000;
        info->max_rate = 192000;
        info->min_voices = 1;
        info->max_voices = 2;
        info->min_fragment_size = 1;
        info->max_fragment_size = d.fragmentSize;
        info->fragment_align = 1;
        return 0;
    }));
}

int snd_pcm_plugin_set_src_mode(snd_pcm_t* pcm, int mode, int) {
    return static_cast<int>(
        onChannel("snd_pcm_plugin_set_src_mode", pcm, [&](Device&, ChannelRecord& channel) -> long {
            // The mode is checked and stored, but snd_pcm_plugin_update_src computes the same rate
            // for both.
            if (mode != SND_SRC_MODE_NORMAL && mode != SND_SRC_MODE_PITCH) return -EINVAL;
            channel.srcMode = mode;
            return 0;
        }));
}

// Checks the parameters, then takes a place under the channel limit (a channel that already holds
// one keeps it), sizes the ring and gives the channel its mixer group at full level.
int snd_pcm_plugin_params(snd_pcm_t* pcm, snd_pcm_channel_params_t* params) {
    return static_cast<int>(
        onChannel("snd_pcm_plugin_params", pcm, [&](Device& d, ChannelRecord& channel) -> long {
            // All the checks come before the first change, so a refused call leaves the earlier
            // configuration and queue in place.
            if (params == nullptr || params->channel != SND_PCM_CHANNEL_PLAYBACK ||
                params->mode != SND_PCM_MODE_BLOCK) {
                return -EINVAL;
            }
            const int bytes = sampleBytes(params->format.format);
            const int voices = params->format.voices;
            const int rate = params->format.rate;
            const int startMode = params->start_mode;
            // Refusing a sample size of 0 and fewer than one voice also keeps frameBytes above
            // zero, which the divisions by it rely on.
            if (bytes == 0 || voices < 1 || voices > 2 || rate < 4000 || rate > 192000) return -EINVAL;
            if (startMode < SND_PCM_START_DATA || startMode > SND_PCM_START_GO) return -EINVAL;
            if (params->stop_mode != SND_PCM_STOP_STOP) return -EINVAL;
            if (params->buf.block.frag_size <= 0) return -EINVAL;
            if (channel.status == SND_PCM_STATUS_CHANGE) return -EIO;
            const int frameBytes = bytes * voices;
            // The ring gets the device's count, lowered to frags_max when that is positive. With 8
            // on the device, a maximum of 4 gives 4 fragments; a minimum of 6 could then not be
            // met and is refused.
            int frags = d.fragmentCount;
            if (params->buf.block.frags_max > 0) frags = std::min(frags, params->buf.block.frags_max);
            if (params->buf.block.frags_min > frags) return -EINVAL;
            // Only a channel without a place is held to the limit, so a configured one can change
            // its parameters even when all places are taken.
            if (!channel.configured && d.configuredCount() >= d.channelLimit) return -EBUSY;

            d.dropQueue(channel);
            channel.configured = true;
            channel.status = SND_PCM_STATUS_READY;
            channel.startMode = startMode;
            channel.format = OutputFormat{params->format.format, rate, voices, frameBytes};
            const int fragSize = std::min(params->buf.block.frag_size, d.fragmentSize);
            // Rounds down to whole frames, but to no less than one. With 4-byte frames, 1022 bytes
            // become 255 frames or 1020 bytes, and a request for 3 bytes becomes 4.
            channel.fragSize = std::max(fragSize / frameBytes, 1) * frameBytes;
            channel.frags = frags;
            channel.fragsMin = params->buf.block.frags_min;
            channel.fragsMax = params->buf.block.frags_max;
            // Any earlier rate change is forgotten: at 1000 per mille one fragment of output takes
            // exactly one fragment of input.
            channel.srcLevel = 0;
            channel.ratePerMille = 1000;
            channel.writePerFragment = channel.fragSize;
            // The length is bounded by the array, so a name that fills it without a terminating
            // zero is not read past its end.
            channel.name.assign(params->sw_mixer_subchn_name,
                                strnlen(params->sw_mixer_subchn_name, sizeof params->sw_mixer_subchn_name));
            // Mono has the front left channel alone. This mask decides which levels a mixer write
            // stores and which one sets the gain.
            channel.mixerChannels = voices == 1
                                        ? SND_MIXER_CHN_MASK_FRONT_LEFT
                                        : SND_MIXER_CHN_MASK_FRONT_LEFT | SND_MIXER_CHN_MASK_FRONT_RIGHT;
            // Absent mixer channels stay at 0 and the present ones start at the maximum, which
            // corresponds to the gain of 1 given to the output below.
            std::fill(std::begin(channel.levels), std::end(channel.levels), 0);
            for (int c = 0; c <= SND_MIXER_CHN_LAST; ++c) {
                if (channel.mixerChannels & (1u << c)) channel.levels[c] = MIXER_MAX;
            }
            channel.output->configure(channel.format);
            channel.output->setRateFactor(1000);
            channel.output->setGain(1.0f);
            return 0;
        }));
}

int snd_pcm_plugin_prepare(snd_pcm_t* pcm, int direction) {
    return static_cast<int>(
        onChannel("snd_pcm_plugin_prepare", pcm, [&](Device& d, ChannelRecord& channel) -> long {
            if (direction != SND_PCM_CHANNEL_PLAYBACK) return -EINVAL;
            if (!channel.configured) return -EBADFD;
            if (channel.status == SND_PCM_STATUS_CHANGE) return -EIO;
            // Accepted from any status other than CHANGE, even while running: whatever was queued
            // is lost and the channel starts over with an empty ring.
            d.dropQueue(channel);
            channel.status = SND_PCM_STATUS_PREPARED;
            return 0;
        }));
}

int snd_pcm_plugin_setup(snd_pcm_t* pcm, snd_pcm_channel_setup_t* setup) {
    return static_cast<int>(
        onChannel("snd_pcm_plugin_setup", pcm, [&](Device&, ChannelRecord& channel) -> long {
            if (setup == nullptr || setup->channel != SND_PCM_CHANNEL_PLAYBACK) return -EINVAL;
            if (!channel.configured) return -EBADFD;
            fillSetup(channel, setup);
            return 0;
        }));
}

int snd_pcm_plugin_status(snd_pcm_t* pcm, snd_pcm_channel_status_t* status) {
    return static_cast<int>(
        onChannel("snd_pcm_plugin_status", pcm, [&](Device&, ChannelRecord& channel) -> long {
            if (status == nullptr || status->channel != SND_PCM_CHANNEL_PLAYBACK) return -EINVAL;
            std::memset(status, 0, sizeof *status);
            status->channel = SND_PCM_CHANNEL_PLAYBACK;
            status->mode = SND_PCM_MODE_BLOCK;
            status->status = channel.status;
            // The position is found by dividing by the fragment size and count, which are set by
            // snd_pcm_plugin_params. Before that, these fields stay 0 from the memset.
            if (channel.configured) {
                // Index of the fragment within the ring, from the bytes counted since the prepare.
                // With 4 fragments of 1000 bytes, 5500 bytes give 5, which wraps to fragment 1.
                status->frag = static_cast<int>((channel.sincePrepare / channel.fragSize) % channel.frags);
                status->count = static_cast<int>(std::min(channel.ringQueued, channel.capacity()));
                status->free = static_cast<int>(channel.freeRoom());
            }
            status->underrun = channel.underruns;
            status->scount = channel.sincePrepare;
            return 0;
        }));
}

// Takes what the ring has room for, never waiting; starts the channel by its start mode.
ssize_t snd_pcm_plugin_write(snd_pcm_t* pcm, const void* buffer, size_t size) {
    return onChannel("snd_pcm_plugin_write", pcm, [&](Device& d, ChannelRecord& channel) -> long {
        // A null buffer is accepted with a size of 0; the write then takes nothing but can still
        // reach the start check below.
        if (buffer == nullptr && size > 0) return -EINVAL;
        if (!acceptsData(channel.status)) return -EIO;
        // May be less than `size`, or 0 when the ring is full. That is not an error: the count
        // taken is returned, and the caller has to offer the remaining bytes again.
        const size_t taken = channel.fits(size);
        if (taken > 0) {
            const auto* bytes = static_cast<const uint8_t*>(buffer);
            // The output and the ring's accounting get the same count. If they differed, the bytes
            // reported as played would no longer match those queued.
            channel.output->queue(bytes, taken);
            channel.addWrite(taken);
            if (d.recording) channel.queueBytes.insert(channel.queueBytes.end(), bytes, bytes + taken);
        }
        // Judged after addWrite, so this write counts towards a full ring. Asking whether SIZE_MAX
        // bytes fit tests whether any room is left at all. In the remaining start mode the channel
        // waits for snd_pcm_playback_go.
        const bool start = (channel.startMode == SND_PCM_START_DATA && taken > 0) ||
                           (channel.startMode == SND_PCM_START_FULL && channel.fits(SIZE_MAX) == 0);
        // Only a prepared channel is started here; writing to a paused one adds data without
        // resuming it.
        if (channel.status == SND_PCM_STATUS_PREPARED && start) {
            channel.status = SND_PCM_STATUS_RUNNING;
            // The time passed is where playing begins, so the wait since the prepare does not
            // count as played.
            channel.output->play(d.now());
        }
        return static_cast<long>(taken);
    });
}

// The channel plays at 1 + level / 1000 times its rate; one fragment of output then takes that
// many fragments of input, in whole frames, from one frame up to four fragments.
int snd_pcm_plugin_update_src(snd_pcm_t* pcm, snd_pcm_channel_setup_t* setup, int level) {
    return static_cast<int>(
        onChannel("snd_pcm_plugin_update_src", pcm, [&](Device&, ChannelRecord& channel) -> long {
            if (!channel.configured) return -EBADFD;
            // Widened before the addition so that a level near the int limit cannot overflow. The
            // rate stays between 1 and 4000 per mille: a level of -1000 or lower gives 1, and 3000
            // or higher gives 4000.
            const int64_t perMille = std::clamp<int64_t>(1000 + static_cast<int64_t>(level), 1, 4000);
            channel.srcLevel = level;
            channel.ratePerMille = static_cast<int>(perMille);
            channel.output->setRateFactor(channel.ratePerMille);
            // Optional. The setup describes the ring itself, whose fragment size is not altered by
            // the rate.
            if (setup != nullptr) fillSetup(channel, setup);
            const int64_t frame = channel.format.frameBytes;
            // The last division drops a partial frame. With 1000-byte fragments and 4-byte frames,
            // level 100 gives 1100 bytes or 275 frames, while level 1 gives 1001 bytes and so 250
            // frames, still 1000 bytes.
            const int64_t frames = static_cast<int64_t>(channel.fragSize) * perMille / 1000 / frame;
            // At very low rates the frame count can come out as 0, and the lower bound then makes
            // it one frame.
            channel.writePerFragment = static_cast<int>(
                std::clamp<int64_t>(frames * frame, frame, 4 * static_cast<int64_t>(channel.fragSize)));
            // Success returns this byte count and not 0, so callers must test for a negative value
            // to find an error.
            return channel.writePerFragment;
        }));
}

int snd_pcm_playback_go(snd_pcm_t* pcm) {
    return static_cast<int>(
        onChannel("snd_pcm_playback_go", pcm, [&](Device& d, ChannelRecord& channel) -> long {
            // Works in every start mode, but only once per prepare: a channel already running or
            // paused gets -EBADFD.
            if (channel.status != SND_PCM_STATUS_PREPARED) return -EBADFD;
            channel.status = SND_PCM_STATUS_RUNNING;
            channel.output->play(d.now());
            return 0;
        }));
}

int snd_pcm_playback_pause(snd_pcm_t* pcm) {
    return static_cast<int>(
        onChannel("snd_pcm_playback_pause", pcm, [&](Device&, ChannelRecord& channel) -> long {
            if (channel.status != SND_PCM_STATUS_RUNNING) return -EBADFD;
            channel.status = SND_PCM_STATUS_PAUSED;
            // The queue is kept, so resuming carries on from the same place.
            channel.output->pause();
            return 0;
        }));
}

int snd_pcm_playback_resume(snd_pcm_t* pcm) {
    return static_cast<int>(
        onChannel("snd_pcm_playback_resume", pcm, [&](Device& d, ChannelRecord& channel) -> long {
            if (channel.status != SND_PCM_STATUS_PAUSED) return -EBADFD;
            channel.status = SND_PCM_STATUS_RUNNING;
            // Playing restarts from the present time, so that the length of the pause is not
            // counted as played.
            channel.output->play(d.now());
            return 0;
        }));
}

namespace {

// Both drains stop the channel and drop its queue at once: the game drains only to stop a sound.
long drain(Device& d, ChannelRecord& channel) {
    // Nothing to stop counts as success, so a drain may be called before the parameters are set. A
    // channel in CHANGE status keeps that status.
    if (!channel.configured || channel.status == SND_PCM_STATUS_CHANGE) return 0;
    d.dropQueue(channel);
    // The configuration and the place under the limit are kept; only a prepare is needed before
    // the next write.
    channel.status = SND_PCM_STATUS_READY;
    return 0;
}

}  // namespace

int snd_pcm_plugin_playback_drain(snd_pcm_t* pcm) {
    return static_cast<int>(onChannel("snd_pcm_plugin_playback_drain", pcm, drain));
}

int snd_pcm_playback_drain(snd_pcm_t* pcm) {
    return static_cast<int>(onChannel("snd_pcm_playback_drain", pcm, drain));
}

const char* snd_strerror(int error) {
    // Takes the negative results of these calls as well as plain errno values.
    return std::strerror(error < 0 ? -error : error);
}

}  // namespace platform::audio
