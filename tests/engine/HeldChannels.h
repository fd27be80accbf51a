#pragma once

// Another application on the audio layer's device: it opens and configures playback channels and
// keeps them until it is destroyed, so the game finds fewer free.

#include <vector>

#include "platform/audio/Audio.h"

class HeldChannels {
public:
    explicit HeldChannels(int channels) {
        namespace audio = platform::audio;
        for (int i = 0; i < channels; ++i) {
            audio::snd_pcm_t* pcm = nullptr;
            if (audio::snd_pcm_open_name(&pcm, audio::PREFERRED_DEVICE, audio::SND_PCM_OPEN_PLAYBACK) < 0)
                continue;
            audio::snd_pcm_channel_params_t params{};
            params.channel = audio::SND_PCM_CHANNEL_PLAYBACK;
            params.mode = audio::SND_PCM_MODE_BLOCK;
            params.format = {1, audio::SND_PCM_SFMT_S16_LE, 44100, 2, {}};
            params.buf.block = {4096, 1, -1};
            params.start_mode = audio::SND_PCM_START_DATA;
            params.stop_mode = audio::SND_PCM_STOP_STOP;
            audio::snd_pcm_plugin_params(pcm, &params);
            m_held.push_back(pcm);
        }
    }
    ~HeldChannels() {
        for (platform::audio::snd_pcm_t* pcm : m_held) platform::audio::snd_pcm_close(pcm);
    }
    HeldChannels(const HeldChannels&) = delete;
    HeldChannels& operator=(const HeldChannels&) = delete;

private:
    std::vector<platform::audio::snd_pcm_t*> m_held;
};
