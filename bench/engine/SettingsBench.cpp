// The settings record: building its bytes, saving it to "gamesett" against a plain write of the
// same bytes, and raising a save request.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "engine/career/EngineThread.h"
#include "engine/loop/AppEngine.h"
#include "runtime/io/FileSystemTest.h"
#include "tests/support/TempDir.h"

namespace {

// One engine saving into a data folder of its own (the resource folder is the sample's, so the
// benchmarks that run later still find it), removed at exit.
struct BenchEngine {
    testsupport::TempDir folder{"bench"};
    std::string base = folder.made() ? folder.path() : ".";
    AppEngine* engine = nullptr;
    BenchEngine() {
        std::filesystem::create_directories(base + "/data");
        std::filesystem::create_directory_symlink(VOSKET_RESPACK_DIR "/folder/app", base + "/app");
        midp::test::setBaseFolder(base.c_str());
        engine = new AppEngine(nullptr);  // not the instance: other benchmarks' engines stay it
    }
    ~BenchEngine() {
        delete engine;
        midp::test::setBaseFolder(nullptr);
    }
};

BenchEngine& bench() {
    static BenchEngine b;
    return b;
}

void BM_SettingsRecordBytes(benchmark::State& state) {
    AppEngine& engine = *bench().engine;
    for (auto _ : state) benchmark::DoNotOptimize(engine.settingsRecord());
}
BENCHMARK(BM_SettingsRecordBytes);

// The bytes and the store's safe write (a new file beside the old one, flushed to the disk and
// renamed into place).
void BM_SettingsSave(benchmark::State& state) {
    AppEngine& engine = *bench().engine;
    for (auto _ : state) {
        if (!engine.saveRMSAppSettings()) state.SkipWithError("save failed");
    }
}
BENCHMARK(BM_SettingsSave)->Unit(benchmark::kMicrosecond)->UseRealTime();

// The same 17 bytes written to a file of the data folder: arg 0 plain, arg 1 flushed to the disk.
void BM_PlainWriteOfTheSameBytes(benchmark::State& state) {
    const std::string path = bench().base + "/data/plain";
    const midp::array<signed char> bytes = bench().engine->settingsRecord();
    const bool flush = state.range(0) != 0;
    for (auto _ : state) {
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (fd < 0 || ::write(fd, bytes.elements(), static_cast<size_t>(bytes.length)) != bytes.length ||
            (flush && ::fsync(fd) != 0))
            state.SkipWithError("write failed");
        if (fd >= 0) ::close(fd);
    }
}
BENCHMARK(BM_PlainWriteOfTheSameBytes)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_RaiseSaveRequest(benchmark::State& state) {
    EngineThread& saver = *bench().engine->getSaver();
    for (auto _ : state) saver.m_saveSettings.store(true, std::memory_order_release);
    saver.m_saveSettings.store(false);
}
BENCHMARK(BM_RaiseSaveRequest);

}  // namespace
