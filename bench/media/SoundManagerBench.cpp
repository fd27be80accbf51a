// The sound manager: a master volume change over 12 groups with every slot loaded, the CPU one
// running fade costs per second of fade, and the time from playMedia of an effect to its first
// fragment at the null device. (After MediaBench.cpp's benchmarks, which count the players.)
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cmath>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>

#include "bench/support/ToneFile.h"
#include "media/ChannelProbe.h"
#include "media/MediaManager.h"
#include "media/Player.h"
#include "media/SoundFiles.h"
#include "platform/audio/AudioTest.h"
#include "platform/mmr/MmrTest.h"
#include "runtime/io/FileSystemTest.h"
#include "tests/support/TempDir.h"

namespace audiotest = platform::audio::test;

// The engine's channel probe and popup: not reached here.
namespace media {
int GetDeviceAvailableChannelCount(int count) {
    return count;
}
void setDeviceChannelCount(int) {}
void showChannelPopup() {}
}  // namespace media

namespace {

// A resource folder with every sound of the table (short tones; the music as scripted media), on
// the null device and the scripted renderer. Made once: the benchmarks' players live on.
void soundFolder() {
    static const bool made = [] {
        static testsupport::TempDir folder("sound-bench");  // removed at exit
        std::string path = folder.path();
        std::filesystem::create_directories(path + "/app/native/res");
        std::string effect = benchsupport::toneFile(0.3);
        for (int id = 0; id < MediaManager::SOUNDS_PER_GROUP; ++id) {
            std::ofstream(path + "/app/native/res/" + media::soundFileName(id), std::ios::binary)
                << (id < 4 ? std::string() : effect);
        }
        midp::test::setBaseFolder(path.c_str());
        audiotest::reset();
        audiotest::setRecording(false);
        platform::mmr::test::reset();
        for (int id = 0; id < 4; ++id) {
            platform::mmr::test::addMedium(path + "/app/native/res/" + media::soundFileName(id), 180000);
        }
        return true;
    }();
    (void)made;
}

void BM_MasterVolumeOver12FullGroups(benchmark::State& state) {
    soundFolder();
    static MediaManager* manager = [] {
        auto* m = new MediaManager(12);
        m->setMusicGroup(0);
        for (int g = 0; g < 12; ++g) {
            for (int id = 0; id < MediaManager::SOUNDS_PER_GROUP; ++id) m->loadMedia(g, id, 0);
        }
        for (int g = 0; g < 12; ++g) m->setMediaVolume(g, -1, 70);
        return m;
    }();
    float volume = 0.0f;
    for (auto _ : state) {
        volume = volume > 0.9f ? 0.1f : volume + 0.1f;
        manager->setVolume(volume);
    }
    state.counters["slots"] = 12 * MediaManager::SOUNDS_PER_GROUP;
}
BENCHMARK(BM_MasterVolumeOver12FullGroups)->Unit(benchmark::kMicrosecond);

// Wakes the benchmark when a fade has ended.
class FadeEnd : public MediaManagerFadeListener {
public:
    void soundFadedTo(MediaManager*, int, int, int) override {
        std::lock_guard<std::mutex> lock(mutex);
        done = true;
        ended.notify_all();
    }
    void wait() {
        std::unique_lock<std::mutex> lock(mutex);
        ended.wait(lock, [this] { return done; });
        done = false;
    }

private:
    std::mutex mutex;
    std::condition_variable ended;
    bool done = false;
};

// One fade of one second on the system clock; the CPU column is the process's CPU per second of
// fade (the main thread sleeps meanwhile).
void BM_OneFadePerSecond(benchmark::State& state) {
    soundFolder();
    MediaManager manager(12);
    manager.setVolume(1.0f);
    manager.loadMedia(1, 4, 0);
    manager.playMedia(1, 4, 0);
    manager.setLoopCount(1, 4, -1);
    FadeEnd end;
    float target = 100.0f;
    for (auto _ : state) {
        manager.fadeMediaVolumeTo(1, 4, target, 1000, &end);
        end.wait();
        target = 100.0f - target;
    }
}
BENCHMARK(BM_OneFadePerSecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime()
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond);

// playMedia of a loaded effect until its first fragment is queued at the null device.
void BM_PlayToFirstFragment(benchmark::State& state) {
    soundFolder();
    MediaManager manager(12);
    manager.setVolume(1.0f);
    manager.loadMedia(1, 4, 0);
    midp::Player* player = manager.getPlayer(1, 4);
    for (auto _ : state) {
        manager.playMedia(1, 4, 80);
        int channel = audiotest::channelIds().empty() ? 0 : audiotest::channelIds().back();
        while (audiotest::channel(channel).queuedBytes == 0) player->update(false);
        state.PauseTiming();
        manager.stopMedia(1, 4);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_PlayToFirstFragment)->Unit(benchmark::kMicrosecond);

}  // namespace
