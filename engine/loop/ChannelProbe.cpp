// The free-channel probe: how many PCM playback channels the audio device gives the game now.
// Other applications may hold channels the game had; the probe opens and configures up to the
// number asked for, then closes them all again.
#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <string>

#include "engine/loop/AppEngine.h"
#include "platform/audio/Audio.h"

namespace audio = platform::audio;

namespace {

// The parameters of a probe channel: mono 16-bit at 22050 Hz, started by go, 4096-byte fragments.
audio::snd_pcm_channel_params_t probeParams(int index) {
    audio::snd_pcm_channel_params_t params;
    std::memset(&params, 0, sizeof params);
    params.channel = audio::SND_PCM_CHANNEL_PLAYBACK;
    params.mode = audio::SND_PCM_MODE_BLOCK;
    params.format.interleave = 1;
    params.format.format = audio::SND_PCM_SFMT_S16_LE;
    params.format.rate = 22050;
    params.format.voices = 1;
    params.start_mode = audio::SND_PCM_START_GO;
    params.stop_mode = audio::SND_PCM_STOP_STOP;
    params.buf.block.frag_size = 4096;
    params.buf.block.frags_min = 1;
    params.buf.block.frags_max = -1;
    // Indices stay below PROBE_CHANNEL_LIMIT, so the name always fits its field.
    const std::string name = "Wave playback channel: " + std::to_string(index);
    std::strncpy(params.sw_mixer_subchn_name, name.c_str(), sizeof params.sw_mixer_subchn_name - 1);
    return params;
}

}  // namespace

int AppEngine::GetDeviceAvailableChannelCount(int count) {
    if (count <= 0) return 0;
    // The handles are kept until every channel has been tried, so no more are tried than fit.
    count = std::min(count, PROBE_CHANNEL_LIMIT);
    std::array<audio::snd_pcm_t*, PROBE_CHANNEL_LIMIT> handles{};
    int opened = 0;
    for (int i = 0; i < count; ++i) {
        audio::snd_pcm_t* pcm = nullptr;
        int error = audio::snd_pcm_open_preferred(&pcm, nullptr, nullptr, audio::SND_PCM_OPEN_PLAYBACK);
        if (error < 0) {
            std::fprintf(stderr, "snd_pcm_open_preferred failed: %s\n", audio::snd_strerror(error));
            break;
        }
        audio::snd_pcm_channel_params_t params = probeParams(i);
        error = audio::snd_pcm_plugin_params(pcm, &params);
        if (error < 0) {
            std::fprintf(stderr, "snd_pcm_plugin_params failed: %s\n", audio::snd_strerror(error));
            audio::snd_pcm_close(pcm);
            break;
        }
        handles[opened++] = pcm;
    }
    for (int i = 0; i < opened; ++i) {
        const int error = audio::snd_pcm_close(handles[i]);
        if (error < 0)
            std::fprintf(stderr, "snd_pcm_close could not close channel: %s\n", audio::snd_strerror(error));
    }
    return opened;
}
