// The OpenAL Soft output, run through the library's wave-file writer so that no sound card is
// needed. Each test runs in a child process: the library reads its driver settings once.
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "platform/audio/Audio.h"
#include "platform/audio/AudioTest.h"

using namespace platform::audio;

namespace {

struct ChildResult {
    int exitCode = -1;
    std::string output;  // what the child printed on standard output
};

ChildResult runChild(const std::function<int()>& body) {
    std::fflush(stdout);
    int fds[2];
    EXPECT_EQ(pipe(fds), 0);
    const pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        dup2(fds[1], STDOUT_FILENO);
        const int code = body();
        std::fflush(stdout);
        _exit(code);
    }
    close(fds[1]);
    ChildResult result;
    char buffer[256];
    for (ssize_t n; (n = read(fds[0], buffer, sizeof buffer)) > 0;)
        result.output.append(buffer, static_cast<size_t>(n));
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

uint32_t le32(const std::vector<uint8_t>& b, size_t at) {
    return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (static_cast<uint32_t>(b[at + 3]) << 24);
}

struct Wave {
    int channels = 0;
    int bits = 0;
    std::vector<int16_t> samples;  // 16-bit files only
};

// The written file: RIFF/WAVE with a 16-bit PCM "fmt " chunk and a "data" chunk.
bool readWave(const std::string& path, Wave* wave) {
    std::ifstream in(path, std::ios::binary);
    const std::vector<uint8_t> b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (b.size() < 12 || std::memcmp(b.data(), "RIFF", 4) != 0 || std::memcmp(b.data() + 8, "WAVE", 4) != 0) {
        return false;
    }
    for (size_t at = 12; at + 8 <= b.size();) {
        const uint32_t size = le32(b, at + 4);
        const size_t body = at + 8;
        const size_t present = std::min<size_t>(size, b.size() - body);
        if (std::memcmp(b.data() + at, "fmt ", 4) == 0 && present >= 16) {
            wave->channels = b[body + 2] | (b[body + 3] << 8);
            wave->bits = b[body + 14] | (b[body + 15] << 8);
        } else if (std::memcmp(b.data() + at, "data", 4) == 0 && wave->bits == 16) {
            for (size_t i = 0; i + 1 < present; i += 2) {
                wave->samples.push_back(static_cast<int16_t>(b[body + i] | (b[body + i + 1] << 8)));
            }
            return wave->channels > 0;
        }
        at = body + size + (size & 1);
    }
    return false;
}

class AudioOpenAL : public ::testing::Test {
protected:
    void SetUp() override {
        m_folder = testing::TempDir() + "audio-openal-" + std::to_string(getpid());
        std::filesystem::create_directories(m_folder);
        m_wave = m_folder + "/out.wav";
        m_config = m_folder + "/alsoft.conf";
        std::ofstream(m_config) << "[general]\nfrequency = 22050\nchannels = mono\nsample-type = int16\n"
                                << "[wave]\nfile = " << m_wave << "\n";
    }
    void TearDown() override { std::filesystem::remove_all(m_folder); }

    std::string m_folder, m_wave, m_config;
};

constexpr int kRate = 22050;
constexpr int kToneFrames = kRate / 4;  // 250 ms

// A 440 Hz tone at half scale, signed 24-bit: the output converts it to 16 bits for the library.
std::vector<uint8_t> tone24() {
    std::vector<uint8_t> bytes;
    for (int i = 0; i < kToneFrames; ++i) {
        const int32_t v =
            static_cast<int32_t>(std::lround(4194304.0 * std::sin(2 * M_PI * 440.0 * i / kRate)));
        bytes.push_back(static_cast<uint8_t>(v));
        bytes.push_back(static_cast<uint8_t>(v >> 8));
        bytes.push_back(static_cast<uint8_t>(v >> 16));
    }
    return bytes;
}

// Plays the tone on one channel until it underruns (within 10 s); 0 when it did.
int playTone() {
    if (selectBackend(Backend::OpenAL) != Backend::OpenAL) return 2;
    snd_pcm_t* pcm = nullptr;
    if (snd_pcm_open_name(&pcm, PREFERRED_DEVICE, SND_PCM_OPEN_PLAYBACK) != 0) return 3;
    snd_pcm_channel_params_t params;
    std::memset(&params, 0, sizeof params);
    params.channel = SND_PCM_CHANNEL_PLAYBACK;
    params.mode = SND_PCM_MODE_BLOCK;
    params.start_mode = SND_PCM_START_GO;
    params.stop_mode = SND_PCM_STOP_STOP;
    params.buf.block.frag_size = DEFAULT_FRAGMENT_SIZE;
    params.buf.block.frags_min = 1;
    params.buf.block.frags_max = -1;
    params.format = {1, SND_PCM_SFMT_S24_LE, kRate, 1, {}};
    if (snd_pcm_plugin_params(pcm, &params) != 0) return 4;
    if (snd_pcm_plugin_prepare(pcm, SND_PCM_CHANNEL_PLAYBACK) != 0) return 5;
    const std::vector<uint8_t> bytes = tone24();
    if (snd_pcm_plugin_write(pcm, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) return 6;
    if (snd_pcm_playback_go(pcm) != 0) return 7;
    snd_pcm_channel_status_t status;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    do {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        std::memset(&status, 0, sizeof status);
        status.channel = SND_PCM_CHANNEL_PLAYBACK;
        if (snd_pcm_plugin_status(pcm, &status) != 0) return 8;
    } while (status.status == SND_PCM_STATUS_RUNNING && std::chrono::steady_clock::now() < deadline);
    if (status.status != SND_PCM_STATUS_UNDERRUN) return 9;
    snd_pcm_close(pcm);
    test::reset();  // closes the library's device: the wave file is complete
    return 0;
}

TEST_F(AudioOpenAL, PlaysAToneIntoTheWaveFile) {
    const ChildResult child = runChild([&] {
        setenv("ALSOFT_DRIVERS", "wave", 1);
        setenv("ALSOFT_CONF", m_config.c_str(), 1);
        return playTone();
    });
    ASSERT_EQ(child.exitCode, 0) << child.output;

    Wave wave;
    ASSERT_TRUE(readWave(m_wave, &wave)) << m_wave;
    ASSERT_EQ(wave.channels, 1);
    int loud = 0;
    for (int16_t s : wave.samples) loud += std::abs(s) > 1000;
    // The tone peaks at half scale, so 96 per cent of its samples are above 1000 (and nothing
    // else in the file is); the file holds at least the tone, with the device's silence around it.
    EXPECT_GE(wave.samples.size(), static_cast<size_t>(kToneFrames));
    EXPECT_NEAR(loud, kToneFrames * 0.96, kToneFrames * 0.1) << wave.samples.size() << " samples";
}

TEST_F(AudioOpenAL, FallsBackToTheNullDeviceWhenNoDeviceOpens) {
    const ChildResult child = runChild([] {
        setenv("ALSOFT_DRIVERS", "nosuchdriver", 1);
        setenv("ALSOFT_CONF", "/nonexistent", 1);
        return selectBackend(Backend::OpenAL) == Backend::Null && currentBackend() == Backend::Null ? 0 : 1;
    });
    EXPECT_EQ(child.exitCode, 0);
    EXPECT_EQ(std::count(child.output.begin(), child.output.end(), '\n'), 1) << child.output;
    EXPECT_NE(child.output.find("null device"), std::string::npos) << child.output;
}

// The program's end closes the device, unless a channel is still open on it (a sound thread kept
// past its bound would then play into a closed device).
TEST_F(AudioOpenAL, TheEndClosesTheDeviceOnlyOnceNoChannelIsOpen) {
    const ChildResult child = runChild([] {
        setenv("ALSOFT_DRIVERS", "null", 1);
        if (selectBackend(Backend::OpenAL) != Backend::OpenAL) return 2;
        snd_pcm_t* pcm = nullptr;
        if (snd_pcm_open_name(&pcm, PREFERRED_DEVICE, SND_PCM_OPEN_PLAYBACK) != 0) return 3;
        if (closeBackendIfIdle() || currentBackend() != Backend::OpenAL) return 4;
        snd_pcm_close(pcm);
        if (!closeBackendIfIdle() || currentBackend() != Backend::Null) return 5;
        return 0;
    });
    EXPECT_EQ(child.exitCode, 0) << child.output;
}

}  // namespace
