// The media layer's per-frame work: Manager::update over idle players and with music and video
// playing on the scripted renderer, a frame of 24 streaming channels on the null device (against
// copying the same bytes), and what released players hold.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/support/ToneFile.h"
#include "media/Manager.h"
#include "media/PlayerIPhoneCoreAudioWav.h"
#include "platform/audio/AudioTest.h"
#include "platform/mmr/MmrTest.h"
#include "platform/pps/Pps.h"
#include "runtime/io/FileSystemTest.h"
#include "runtime/lang/String.h"
#include "tests/support/TempDir.h"

namespace audiotest = platform::audio::test;
using midp::Manager;
using midp::Player;
using midp::PlayerIPhoneCoreAudioWav;

namespace {

constexpr int64_t kFrameMicros = 16667;  // one frame at 60 per second

// A resource folder of the benchmarks' own with a few sounds, made once.
const std::string& folder() {
    static const std::string path = [] {
        static testsupport::TempDir folder("media-bench");  // removed at exit
        std::string dir = folder.path();
        std::filesystem::create_directories(dir + "/app/native/res");
        std::ofstream(dir + "/app/native/res/fx.wav", std::ios::binary) << benchsupport::toneFile(0.7);
        std::ofstream(dir + "/app/native/res/car_cruise_lo.wav", std::ios::binary)
            << benchsupport::toneFile(0.5);
        // The renderer's media: an hour each on the scripted renderer, whose objects live here too.
        platform::mmr::test::reset();
        for (const char* name : {"track.mp3", "film.m4v"}) {
            std::ofstream(dir + "/app/native/res/" + name, std::ios::binary);
            platform::mmr::test::addMedium(dir + "/app/native/res/" + name, 3600000);
        }
        platform::pps::setRoot(dir + "/pps");
        midp::test::setBaseFolder(dir.c_str());
        return dir;
    }();
    return path;
}

PlayerIPhoneCoreAudioWav* createWav(const char* name) {
    folder();
    return dynamic_cast<PlayerIPhoneCoreAudioWav*>(Manager::createPlayer(new midp::String(name)));
}

// Manager::update with every created player idle. The list only grows, so the arguments run in
// rising order and each tops the list up.
void BM_ManagerUpdateIdle(benchmark::State& state) {
    while (Manager::getPlayerCount() < state.range(0)) createWav("fx.wav");
    if (Manager::getPlayerCount() != state.range(0)) state.SkipWithError("players left from an earlier run");
    for (auto _ : state) Manager::update();
    state.counters["players"] = static_cast<double>(Manager::getPlayerCount());
}
BENCHMARK(BM_ManagerUpdateIdle)->Arg(0)->Arg(100)->Arg(1000)->Arg(10000);

// Manager::update over 4 music tracks and a video, all prefetched on the scripted renderer, with
// `range(0)` of the tracks and `range(1)` videos playing; (0, 0) is the idle frame. A playing
// track polls its state object for a change, a playing video reads its state object every frame.
void BM_ManagerUpdateRenderer(benchmark::State& state) {
    folder();
    std::vector<Player*> players;
    for (const char* name : {"track.mp3", "track.mp3", "track.mp3", "track.mp3", "film.m4v"}) {
        players.push_back(Manager::createPlayer(new midp::String(name)));
        players.back()->prefetch();
    }
    for (int i = 0; i < state.range(0); ++i) players[i]->start();
    if (state.range(1)) players[4]->start();
    for (auto _ : state) Manager::update();
    for (Player* player : players) {
        if (player->getState() == Player::STARTED) player->stop();
        player->close();
    }
    state.counters["players"] = static_cast<double>(Manager::getPlayerCount());
}
BENCHMARK(BM_ManagerUpdateRenderer)->Args({0, 0})->Args({1, 0})->Args({4, 0})->Args({0, 1});

// 24 looping channels, 4 of them engine sounds whose pitch changes every frame: update each, then
// the device's clock moves one frame on.
struct Frame {
    std::vector<PlayerIPhoneCoreAudioWav*> players;

    void start() {
        audiotest::reset();
        audiotest::setRecording(false);  // as in the program
        for (PlayerIPhoneCoreAudioWav* player : players) {
            player->setLoopCount(-1);
            player->prefetch();
            player->start();
            player->setVolume(80);
        }
    }
    void stop() {
        for (PlayerIPhoneCoreAudioWav* player : players) player->stop();
    }
};

void BM_FrameOf24Channels(benchmark::State& state) {
    static Frame frame = [] {
        Frame f;
        for (int i = 0; i < 24; ++i) f.players.push_back(createWav(i < 4 ? "car_cruise_lo.wav" : "fx.wav"));
        return f;
    }();
    frame.start();
    int64_t frames = 0;
    for (auto _ : state) {
        float pitch = 1.0f + 0.5f * static_cast<float>(frames % 60) / 60.0f;
        for (int i = 0; i < 4; ++i) frame.players[i]->setPitchFactor(pitch);
        for (PlayerIPhoneCoreAudioWav* player : frame.players) player->update(false);
        audiotest::advance(kFrameMicros);
        ++frames;
    }
    state.counters["open_channels"] = static_cast<double>(audiotest::openChannelCount());
    frame.stop();
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * 24 * 44100 * kFrameMicros / 1000000);
}
BENCHMARK(BM_FrameOf24Channels);

// The same bytes a frame of 24 channels carries, only copied.
void BM_CopyFrameBytes(benchmark::State& state) {
    const size_t perChannel = 44100 * kFrameMicros / 1000000;
    std::vector<unsigned char> source(perChannel * 24, 1), target(perChannel * 24);
    for (auto _ : state) {
        for (int c = 0; c < 24; ++c)
            std::memcpy(target.data() + c * perChannel, source.data() + c * perChannel, perChannel);
        benchmark::DoNotOptimize(target.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * perChannel * 24));
}
BENCHMARK(BM_CopyFrameBytes);

// The buffers of 100 players while they hold their sounds, and after they were stopped (released).
void BM_ReleasedPlayersMemory(benchmark::State& state) {
    static std::vector<PlayerIPhoneCoreAudioWav*> players = [] {
        std::vector<PlayerIPhoneCoreAudioWav*> list;
        for (int i = 0; i < 100; ++i) list.push_back(createWav("fx.wav"));
        return list;
    }();
    int64_t held = 0, released = 0;
    for (auto _ : state) {
        audiotest::reset();
        held = released = 0;
        for (int i = 0; i < 100; i += 20) {
            for (int j = i; j < i + 20; ++j) players[j]->prefetch();
            for (int j = i; j < i + 20; ++j) held += players[j]->bufferBytes();
            for (int j = i; j < i + 20; ++j) players[j]->close();
            for (int j = i; j < i + 20; ++j) released += players[j]->bufferBytes();
        }
    }
    state.counters["bytes_while_held"] = static_cast<double>(held);
    state.counters["bytes_after_release"] = static_cast<double>(released);
}
BENCHMARK(BM_ReleasedPlayersMemory)->Iterations(3);

}  // namespace
