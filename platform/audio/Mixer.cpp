// The mixer calls: one group per configured channel, holding its volume.
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>

#include "platform/audio/AudioTest.h"
#include "platform/audio/Device.h"

namespace platform::audio {

namespace {

using Lock = std::lock_guard<std::mutex>;

// The group of `group->gid` on an open mixer: `body` reads or writes it; records the call.
template <typename Body>
int onGroup(const char* call, snd_mixer_t* mixer, snd_mixer_group_t* group, Body body) {
    Device& d = device();
    Lock lock(d.mutex);
    // Looked up before the arguments are judged, so that a planned or failed call is still
    // recorded under the channel's id; 0 stands for no channel.
    ChannelRecord* channel = group != nullptr ? d.findGroup(group->gid) : nullptr;
    const int id = channel != nullptr ? channel->id : 0;
    long result = 0;
    // A planned result ends the call here: the arguments are not checked and `body` does not run,
    // so neither the group nor the channel changes.
    if (d.planned(call, id, &result)) return static_cast<int>(result);
    // A bad mixer is reported ahead of a null group, and a null group ahead of a gid that matches
    // no channel.
    if (mixer == nullptr || d.mixers.count(mixer) == 0) return static_cast<int>(d.done(call, id, -EBADF));
    if (group == nullptr) return static_cast<int>(d.done(call, 0, -EINVAL));
    if (channel == nullptr) return static_cast<int>(d.done(call, 0, -ENOENT));
    body(*channel);
    return static_cast<int>(d.done(call, id, 0));
}

// The level of the first mixer channel present sets the output's gain.
float groupGain(const ChannelRecord& channel) {
    // Scans from bit 0 upwards, so with unequal left and right levels the lower-numbered one
    // decides; the other is stored and read back but does not change the gain. With no bit set the
    // gain is 0.
    for (int c = 0; c <= SND_MIXER_CHN_LAST; ++c) {
        if (channel.mixerChannels & (1u << c)) return test::gainOfLevel(channel.levels[c]);
    }
    return 0.0f;
}

}  // namespace

int snd_mixer_open(snd_mixer_t** mixer, int card, int deviceNumber) {
    Device& d = device();
    Lock lock(d.mutex);
    long result = 0;
    if (d.planned("snd_mixer_open", 0, &result)) return static_cast<int>(result);
    if (mixer == nullptr) return static_cast<int>(d.done("snd_mixer_open", 0, -EINVAL));
    if (card != 0 || deviceNumber != 0) return static_cast<int>(d.done("snd_mixer_open", 0, -ENODEV));
    *mixer = new snd_mixer_t{card, deviceNumber};
    // The other mixer calls accept a handle only while it is in this set.
    d.mixers.insert(*mixer);
    return static_cast<int>(d.done("snd_mixer_open", 0, 0));
}

int snd_mixer_close(snd_mixer_t* mixer) {
    Device& d = device();
    Lock lock(d.mutex);
    long result = 0;
    if (d.planned("snd_mixer_close", 0, &result)) return static_cast<int>(result);
    // One erase both checks and removes the handle, so closing it again gives -EBADF and not a
    // second delete.
    if (mixer == nullptr || d.mixers.erase(mixer) == 0)
        return static_cast<int>(d.done("snd_mixer_close", 0, -EBADF));
    delete mixer;
    return static_cast<int>(d.done("snd_mixer_close", 0, 0));
}

// Mixer events are never delivered, so the filter is only checked.
int snd_mixer_set_filter(snd_mixer_t* mixer, snd_mixer_filter_t* filter) {
    Device& d = device();
    Lock lock(d.mutex);
    long result = 0;
    if (d.planned("snd_mixer_set_filter", 0, &result)) return static_cast<int>(result);
    if (mixer == nullptr || d.mixers.count(mixer) == 0)
        return static_cast<int>(d.done("snd_mixer_set_filter", 0, -EBADF));
    if (filter == nullptr) return static_cast<int>(d.done("snd_mixer_set_filter", 0, -EINVAL));
    return static_cast<int>(d.done("snd_mixer_set_filter", 0, 0));
}

int snd_mixer_group_read(snd_mixer_t* mixer, snd_mixer_group_t* group) {
    return onGroup("snd_mixer_group_read", mixer, group, [&](ChannelRecord& channel) {
        // The gid is the caller's input and lies inside the struct that is cleared next, so it is
        // saved and put back.
        const snd_mixer_gid_t gid = group->gid;
        std::memset(group, 0, sizeof *group);
        group->gid = gid;
        group->channels = channel.mixerChannels;
        group->min = MIXER_MIN;
        group->max = MIXER_MAX;
        std::copy(std::begin(channel.levels), std::end(channel.levels), group->volume.values);
    });
}

// Stores the volume of every mixer channel present, kept within the group's range.
int snd_mixer_group_write(snd_mixer_t* mixer, snd_mixer_group_t* group) {
    return onGroup("snd_mixer_group_write", mixer, group, [&](ChannelRecord& channel) {
        for (int c = 0; c <= SND_MIXER_CHN_LAST; ++c) {
            if (channel.mixerChannels & (1u << c)) {
                channel.levels[c] = std::clamp(group->volume.values[c], MIXER_MIN, MIXER_MAX);
            }
        }
        // Follows the loop because the gain is worked out from the stored, clamped levels.
        channel.output->setGain(groupGain(channel));
    });
}

float test::gainOfLevel(int level) {
    // The curve below only approaches zero, so the lowest level is cut to true silence here.
    if (level <= MIXER_MIN) return 0.0f;
    level = std::min(level, MIXER_MAX);
    // Each MIXER_STEPS_PER_HALVING steps below MIXER_MAX halve the amplitude: the maximum gives
    // 2^0 = 1, one such stretch lower gives 0.5, two give 0.25. The casts keep the fraction for
    // levels in between.
    return std::exp2(static_cast<float>(level - MIXER_MAX) / static_cast<float>(MIXER_STEPS_PER_HALVING));
}

}  // namespace platform::audio
