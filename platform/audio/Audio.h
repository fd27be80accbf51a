#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>

// The tablet's PCM audio service: playback channels through the plug-in interface and one mixer
// group per channel for its volume.
//
// Calls return 0 (or a count) on success and a negative error number on failure, also left in
// errno; snd_strerror gives its text.
//
// A channel goes through these states (snd_pcm_channel_status_t::status):
//   NOTREADY  opened, no parameters yet;
//   READY     parameters set (snd_pcm_plugin_params), or drained: needs snd_pcm_plugin_prepare;
//   PREPARED  queue empty and waiting: writes are queued; it starts on its start mode
//             (START_DATA: at the first write, START_FULL: when a write fills the ring,
//             START_GO: at snd_pcm_playback_go; go starts a PREPARED channel in every mode);
//   RUNNING   the device consumes the queue at the sample rate (times the rate converter's factor);
//   UNDERRUN  the queue ran dry while RUNNING (stop mode STOP): writes are refused until prepare;
//   PAUSED    snd_pcm_playback_pause of a RUNNING channel, until snd_pcm_playback_resume;
//   CHANGE    the device behind the channel went away (its route changed): the channel only
//             closes; writes and prepare are refused.
//
// The queue is a ring of `frags` fragments of `frag_size` bytes (snd_pcm_plugin_setup tells
// both). A write never waits, whether or not non-blocking mode is set: it takes as many bytes as
// the ring has free room for (possibly none) and returns that count. The status's `frag` is the
// fragment the device is playing: bytes consumed since prepare, divided by the fragment size,
// modulo the fragment count. The device offers fragments of DEFAULT_FRAGMENT_SIZE bytes (its
// maximum fragment size, snd_pcm_plugin_info) in a ring of DEFAULT_FRAGMENT_COUNT fragments,
// limited by the parameters' frags_max when that is positive.
//
// Draining (snd_pcm_plugin_playback_drain, snd_pcm_playback_drain) stops the channel and drops
// its queue at once, never waiting for it to play out; the channel is READY afterwards.
//
// At most DEFAULT_CHANNEL_LIMIT channels may hold parameters at once: the limit is enforced by
// snd_pcm_plugin_params (-EBUSY), not by opening; a closed channel gives its place back.
//
// Mixer: every configured channel has a mixer group of its own, named MIXER_GROUP_NAME with the
// channel's number as its index; snd_pcm_plugin_setup writes that id through setup.mixer_gid.
// A group's volumes range from MIXER_MIN (silence) to MIXER_MAX (full level, the default); each
// MIXER_STEPS_PER_HALVING steps below the maximum halve the amplitude. The group has one mixer
// channel per voice: front left for mono; front left and right for stereo.
//
// Sample-rate converter: snd_pcm_plugin_update_src(pcm, setup, level) plays the channel at
// 1 + level / 1000 times its rate (the factor kept between 0.001 and 4) and returns how many
// bytes of input fill one fragment at that speed, in whole frames: at least one frame and at most
// four fragments. The ring holds the converted sound, as the device plays it: from then on a
// write of that many bytes takes one fragment of the ring (a part of it, its share rounded up),
// and the status's frag, count, free and scount count ring bytes. Without the converter a byte
// written is a byte of the ring.
//
// Two backends play the channels: the null device (the default, and the one the tests use), which
// consumes every running queue at its rate on a clock (the steady clock, or the tests' clock), and
// OpenAL Soft, one streaming source per channel with the fragments as queued buffers.
namespace platform::audio {

// Channel directions and open modes.
constexpr int SND_PCM_CHANNEL_PLAYBACK = 0;
constexpr int SND_PCM_CHANNEL_CAPTURE = 1;
constexpr int SND_PCM_OPEN_PLAYBACK = 1;
constexpr int SND_PCM_OPEN_CAPTURE = 2;

// Transfer mode: only block mode is offered.
constexpr int SND_PCM_MODE_BLOCK = 1;

// Start modes.
constexpr int SND_PCM_START_DATA = 1;  // at the first write
constexpr int SND_PCM_START_FULL = 2;  // when a write fills the ring
constexpr int SND_PCM_START_GO = 3;    // at snd_pcm_playback_go

// Stop mode: an underrun stops the channel.
constexpr int SND_PCM_STOP_STOP = 1;

// Sample formats (little-endian where it matters).
constexpr int SND_PCM_SFMT_U8 = 0;
constexpr int SND_PCM_SFMT_S16_LE = 4;
constexpr int SND_PCM_SFMT_S24_LE = 8;  // three bytes per sample
constexpr int SND_PCM_SFMT_S32_LE = 12;
constexpr int SND_PCM_SFMT_A_LAW = 14;
constexpr int SND_PCM_SFMT_MU_LAW = 15;

// Channel statuses.
constexpr int SND_PCM_STATUS_NOTREADY = 0;
constexpr int SND_PCM_STATUS_READY = 1;
constexpr int SND_PCM_STATUS_PREPARED = 2;
constexpr int SND_PCM_STATUS_RUNNING = 3;
constexpr int SND_PCM_STATUS_UNDERRUN = 4;
constexpr int SND_PCM_STATUS_PAUSED = 10;
constexpr int SND_PCM_STATUS_CHANGE = 10001;

// Sample-rate converter modes (snd_pcm_plugin_set_src_mode).
constexpr int SND_SRC_MODE_NORMAL = 0;
constexpr int SND_SRC_MODE_PITCH = 3;  // the rate follows snd_pcm_plugin_update_src

// Mixer channels of a group (indices into volume.values) and their bits in the channel mask.
constexpr int SND_MIXER_CHN_FRONT_LEFT = 0;
constexpr int SND_MIXER_CHN_FRONT_RIGHT = 1;
constexpr int SND_MIXER_CHN_FRONT_CENTER = 2;
constexpr int SND_MIXER_CHN_REAR_LEFT = 3;
constexpr int SND_MIXER_CHN_REAR_RIGHT = 4;
constexpr int SND_MIXER_CHN_WOOFER = 5;
constexpr int SND_MIXER_CHN_LAST = 31;
constexpr uint32_t SND_MIXER_CHN_MASK_FRONT_LEFT = 1u << SND_MIXER_CHN_FRONT_LEFT;
constexpr uint32_t SND_MIXER_CHN_MASK_FRONT_RIGHT = 1u << SND_MIXER_CHN_FRONT_RIGHT;
constexpr uint32_t SND_MIXER_CHN_MASK_FRONT_CENTER = 1u << SND_MIXER_CHN_FRONT_CENTER;
constexpr uint32_t SND_MIXER_CHN_MASK_REAR_LEFT = 1u << SND_MIXER_CHN_REAR_LEFT;
constexpr uint32_t SND_MIXER_CHN_MASK_REAR_RIGHT = 1u << SND_MIXER_CHN_REAR_RIGHT;
constexpr uint32_t SND_MIXER_CHN_MASK_WOOFER = 1u << SND_MIXER_CHN_WOOFER;

// The device's geometry, channel limit and mixer range (see above).
constexpr int DEFAULT_FRAGMENT_SIZE = 4096;
constexpr int DEFAULT_FRAGMENT_COUNT = 16;
constexpr int DEFAULT_CHANNEL_LIMIT = 24;
constexpr int MIXER_MIN = 0;
constexpr int MIXER_MAX = 800;
constexpr int MIXER_STEPS_PER_HALVING = 128;
constexpr const char* MIXER_GROUP_NAME = "PCM Subchannel";

// The device paths the channels open by name.
constexpr const char* PREFERRED_DEVICE = "/dev/snd/pcmPreferredp";
constexpr const char* HDMI_DEVICE = "/dev/snd/hdmi_mix";

struct snd_pcm_t;    // a channel handle
struct snd_mixer_t;  // a mixer handle

struct snd_pcm_info_t {
    int type;
    int flags;
    int card;  // the card the channel belongs to (snd_mixer_open takes it)
    char name[80];
    char id[64];
    int playback;  // playback subchannels of the card
    int capture;
    char reserved[64];
};

struct snd_pcm_channel_info_t {
    int channel;  // in: SND_PCM_CHANNEL_PLAYBACK
    int mode;
    int flags;
    uint32_t formats;  // bit (1 << format) for every sample format offered
    int min_rate;
    int max_rate;
    int min_voices;
    int max_voices;
    int min_fragment_size;
    int max_fragment_size;
    int fragment_align;
    char reserved[64];
};

struct snd_pcm_format_t {
    int interleave;  // 1: voices interleaved (the only layout offered)
    int format;      // SND_PCM_SFMT_*
    int rate;        // frames per second
    int voices;      // 1 or 2
    char reserved[16];
};

struct snd_pcm_channel_params_t {
    int channel;  // SND_PCM_CHANNEL_PLAYBACK
    int mode;     // SND_PCM_MODE_BLOCK
    snd_pcm_format_t format;
    union {
        struct {
            int frag_size;  // requested bytes per fragment
            int frags_min;  // the ring must hold at least this many fragments
            int frags_max;  // at most this many; -1 (or 0): as many as the device offers
        } block;
        char reserved[64];
    } buf;
    int start_mode;                 // SND_PCM_START_*
    int stop_mode;                  // SND_PCM_STOP_STOP
    char sw_mixer_subchn_name[32];  // the channel's name, zero-terminated
    char reserved[64];
};

struct snd_mixer_gid_t {
    int type;
    char name[32];
    int index;
};

struct snd_pcm_channel_setup_t {
    int channel;  // in: SND_PCM_CHANNEL_PLAYBACK
    int mode;
    snd_pcm_format_t format;
    union {
        struct {
            int frag_size;  // bytes per fragment
            int frags;      // fragments in the ring
            int frags_min;
            int frags_max;
        } block;
        char reserved[64];
    } buf;
    int mixer_device;            // the mixer device of the channel's group (snd_mixer_open)
    int mixer_card;              // its card
    snd_mixer_gid_t* mixer_gid;  // in: where to write the channel's mixer group id (may be null)
    char reserved[64];
};

struct snd_pcm_channel_status_t {
    int channel;  // in: SND_PCM_CHANNEL_PLAYBACK
    int mode;
    int status;      // SND_PCM_STATUS_*
    int frag;        // the fragment being played, 0 to frags - 1
    int count;       // bytes queued
    int free;        // bytes of free room in the ring
    int underrun;    // underruns since the parameters were set
    int64_t scount;  // bytes played since prepare
    char reserved[64];
};

struct snd_mixer_filter_t {
    uint32_t enable[8];  // bit n: deliver mixer event n (events are never delivered)
    char reserved[32];
};

struct snd_mixer_group_t {
    snd_mixer_gid_t gid;  // in: the group to read or write
    uint32_t channels;    // SND_MIXER_CHN_MASK_* of the mixer channels present
    int min;              // MIXER_MIN
    int max;              // MIXER_MAX
    union {
        int values[SND_MIXER_CHN_LAST + 1];
        struct {
            int front_left;
            int front_right;
            int front_center;
            int rear_left;
            int rear_right;
            int woofer;
        } names;
    } volume;
    int mute;  // SND_MIXER_CHN_MASK_* of muted channels (read back, not applied)
    char reserved[32];
};

// Channels.
int snd_pcm_open_name(snd_pcm_t** pcm, const char* name, int mode);
// Opens a playback channel on the preferred device (card 0, device 0); card and device may be null.
int snd_pcm_open_preferred(snd_pcm_t** pcm, int* card, int* device, int mode);
int snd_pcm_close(snd_pcm_t* pcm);
int snd_pcm_info(snd_pcm_t* pcm, snd_pcm_info_t* info);
int snd_pcm_nonblock_mode(snd_pcm_t* pcm, int nonblock);
int snd_pcm_plugin_info(snd_pcm_t* pcm, snd_pcm_channel_info_t* info);
int snd_pcm_plugin_set_src_mode(snd_pcm_t* pcm, int mode, int quality);
int snd_pcm_plugin_params(snd_pcm_t* pcm, snd_pcm_channel_params_t* params);
int snd_pcm_plugin_prepare(snd_pcm_t* pcm, int channel);
int snd_pcm_plugin_setup(snd_pcm_t* pcm, snd_pcm_channel_setup_t* setup);
int snd_pcm_plugin_status(snd_pcm_t* pcm, snd_pcm_channel_status_t* status);
// Bytes taken (0 to size), or a negative error when the channel takes no data in its state.
ssize_t snd_pcm_plugin_write(snd_pcm_t* pcm, const void* buffer, size_t size);
// Bytes of input per fragment at the new rate (see above), or a negative error; fills *setup.
int snd_pcm_plugin_update_src(snd_pcm_t* pcm, snd_pcm_channel_setup_t* setup, int level);
int snd_pcm_playback_go(snd_pcm_t* pcm);
int snd_pcm_playback_pause(snd_pcm_t* pcm);
int snd_pcm_playback_resume(snd_pcm_t* pcm);
int snd_pcm_plugin_playback_drain(snd_pcm_t* pcm);
int snd_pcm_playback_drain(snd_pcm_t* pcm);

// Mixer.
int snd_mixer_open(snd_mixer_t** mixer, int card, int device);
int snd_mixer_close(snd_mixer_t* mixer);
int snd_mixer_set_filter(snd_mixer_t* mixer, snd_mixer_filter_t* filter);
int snd_mixer_group_read(snd_mixer_t* mixer, snd_mixer_group_t* group);
int snd_mixer_group_write(snd_mixer_t* mixer, snd_mixer_group_t* group);

// The text of an error number (negative or positive).
const char* snd_strerror(int error);

// Backends.
enum class Backend { Null, OpenAL };

// "null" or "openal"; false for anything else.
bool parseBackend(const char* name, Backend* backend);
// Plays the channels opened from now on through `wanted`. OpenAL is taken when its default
// device opens; otherwise one line is printed and the null device plays. Returns the backend in use.
Backend selectBackend(Backend wanted);
// The backend in use: the null device until selectBackend chooses another.
Backend currentBackend();
// At the program's end: closes the OpenAL device and goes back to the null device when no channel
// is open, and returns true. A channel still open (a sound thread kept past its bound) keeps the
// device open, and false is returned.
bool closeBackendIfIdle();

// The audio service's status object (platform/pps): the service rewrites it when another
// application starts or stops playing sound, "other_audio::1" (or "true") while one plays; tests
// publish it. A missing object, a missing attribute or any other value counts as none.
constexpr const char* STATUS_OBJECT = "/pps/services/audio/status";
// Whether the status object says another application plays sound now (read each call).
bool otherAudioPlaying();

}  // namespace platform::audio
