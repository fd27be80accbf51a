// The null audio device's cost per frame of the game: 24 channels each fed one fragment and polled
// for status, 4 of them changing their rate, against copying the same bytes.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "platform/audio/Audio.h"
#include "platform/audio/AudioTest.h"

using namespace platform::audio;

namespace {

constexpr int kChannels = 24;
constexpr int kEngines = 4;
// One frame at 60 per second, in microseconds: 1,000,000 / 60 rounds to 16,667.
constexpr int64_t kFrameMicros = 16667;

// Returns handles that the caller owns and has to close.
std::vector<snd_pcm_t*> openChannels() {
    std::vector<snd_pcm_t*> pcms;
    for (int i = 0; i < kChannels; ++i) {
        snd_pcm_t* pcm = nullptr;
        snd_pcm_open_name(&pcm, PREFERRED_DEVICE, SND_PCM_OPEN_PLAYBACK);
        snd_pcm_channel_params_t params;
        std::memset(&params, 0, sizeof params);
        params.channel = SND_PCM_CHANNEL_PLAYBACK;
        params.mode = SND_PCM_MODE_BLOCK;
        params.start_mode = SND_PCM_START_DATA;
        params.stop_mode = SND_PCM_STOP_STOP;
        params.buf.block.frag_size = DEFAULT_FRAGMENT_SIZE;
        params.buf.block.frags_min = 1;
        params.buf.block.frags_max = -1;
        // Two 16-bit channels make 4 bytes per sample frame, so playback takes 176,400 bytes per
        // second, or about 2,940 bytes per game frame.
        params.format = {1, SND_PCM_SFMT_S16_LE, 44100, 2, {}};  // a fragment lasts 23 ms
        snd_pcm_plugin_params(pcm, &params);
        snd_pcm_plugin_prepare(pcm, SND_PCM_CHANNEL_PLAYBACK);
        pcms.push_back(pcm);
    }
    return pcms;
}

void BM_NullDeviceFrame(benchmark::State& state) {
    test::reset();
    test::setRecording(false);
    std::vector<snd_pcm_t*> pcms = openChannels();
    std::vector<uint8_t> fragment(DEFAULT_FRAGMENT_SIZE, 0x11);
    snd_pcm_channel_setup_t setup;
    std::memset(&setup, 0, sizeof setup);
    setup.channel = SND_PCM_CHANNEL_PLAYBACK;
    int level = 0;
    for (auto _ : state) {
        // 7 and 500 share no factor, so the level visits all 500 values before repeating, and
        // successive frames never ask for the same one: 497 is followed by 504 % 500 = 4.
        level = (level + 7) % 500;
        for (int i = 0; i < kChannels; ++i) {
            snd_pcm_channel_status_t status;
            std::memset(&status, 0, sizeof status);
            status.channel = SND_PCM_CHANNEL_PLAYBACK;
            snd_pcm_plugin_status(pcms[i], &status);
            // A channel that has run dry must be prepared again before it accepts data, so this
            // comes ahead of the write.
            if (status.status == SND_PCM_STATUS_UNDERRUN)
                snd_pcm_plugin_prepare(pcms[i], SND_PCM_CHANNEL_PLAYBACK);
            if (i < kEngines) snd_pcm_plugin_update_src(pcms[i], &setup, level);
            benchmark::DoNotOptimize(snd_pcm_plugin_write(pcms[i], fragment.data(), fragment.size()));
        }
        // The clock moves once, after the whole set is fed, so all channels see the same time
        // within a frame. This step is part of the measured time.
        test::advance(kFrameMicros);
    }
    for (snd_pcm_t* pcm : pcms) snd_pcm_close(pcm);
    test::reset();
}
BENCHMARK(BM_NullDeviceFrame);

// The same bytes copied once per channel: what feeding the channels costs at the least.
void BM_CopyFrameBytes(benchmark::State& state) {
    std::vector<uint8_t> fragment(DEFAULT_FRAGMENT_SIZE, 0x11);
    // Each channel has its own slot, so the copies land on separate memory although they share one
    // source.
    std::vector<uint8_t> ring(kChannels * DEFAULT_FRAGMENT_SIZE);
    for (auto _ : state) {
        for (int i = 0; i < kChannels; ++i)
            std::memcpy(ring.data() + i * DEFAULT_FRAGMENT_SIZE, fragment.data(), fragment.size());
        // Nothing reads the ring, so this tells the compiler that memory may be observed and the
        // copies should stay.
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_CopyFrameBytes);

}  // namespace
