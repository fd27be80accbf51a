// The "gamedata" record: a whole save (snapshot under the saved-state lock, encoding, record store
// write) against writing the same bytes through the record store and as a plain file, the
// snapshot alone (the time the lock is held) and the encoding alone. The career is the sample
// tables' with a few cars, upgrades and cleared events; the record is about 19 KB.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/career/CareerRecord.h"
#include "engine/career/SavedRecords.h"
#include "engine/loop/AppEngine.h"
#include "runtime/io/FileSystemTest.h"

namespace {

// An engine over the sample folder's tables, saving into a data folder of its own.
struct SampleCareer {
    SampleCareer() {
        base = (std::filesystem::temp_directory_path() / "vosket-career-bench").string();
        std::filesystem::remove_all(base);
        std::filesystem::create_directories(base + "/data");
        std::filesystem::create_directory_symlink(VOSKET_RESPACK_DIR "/folder/app", base + "/app");
        midp::test::setBaseFolder(base.c_str());
        engine = new AppEngine(nullptr);
        engine->_incRef();
        AppEngine& e = *engine;
        e.loadTrackData() && e.loadSplineData() && e.loadCarData() && e.loadObjectData() &&
            e.loadTunershopData() && e.loadEventSectorData();
        e.resetRMSGameData();
        for (signed char car : {0, 3, 7}) e.purchaseCareerCar(car);
        e.purchaseCareerTunerAccessory(3, UpgradeType::PERFORMANCE, 1, 3);
        for (int ev = 0; ev < 6; ++ev) e.setEventCleared(0, ev, 100);
    }
    ~SampleCareer() {
        if (engine->_decRef()) delete engine;
        midp::test::setBaseFolder(nullptr);
        std::filesystem::remove_all(base);
    }
    std::string base;
    AppEngine* engine;
};

void BM_GameDataSave(benchmark::State& state) {
    SampleCareer sample;
    for (auto _ : state) benchmark::DoNotOptimize(sample.engine->saveRMSGameData());
    state.SetBytesProcessed(state.iterations() * sample.engine->careerRecord().byteSize());
}
BENCHMARK(BM_GameDataSave)->UseRealTime();

void BM_GameDataStoreWriteOfTheSameBytes(benchmark::State& state) {
    SampleCareer sample;
    midp::array<signed char> bytes = sample.engine->careerRecord().encode();
    for (auto _ : state) benchmark::DoNotOptimize(SavedRecords::write("gamedata", bytes));
    state.SetBytesProcessed(state.iterations() * bytes.length);
}
BENCHMARK(BM_GameDataStoreWriteOfTheSameBytes)->UseRealTime();

void BM_GameDataPlainFileWriteOfTheSameBytes(benchmark::State& state) {
    SampleCareer sample;
    midp::array<signed char> bytes = sample.engine->careerRecord().encode();
    const std::string path = sample.base + "/data/plain";
    for (auto _ : state) {
        std::FILE* file = std::fopen(path.c_str(), "wb");
        std::fwrite(bytes.elements(), 1, static_cast<size_t>(bytes.length), file);
        std::fclose(file);
    }
    state.SetBytesProcessed(state.iterations() * bytes.length);
}
BENCHMARK(BM_GameDataPlainFileWriteOfTheSameBytes)->UseRealTime();

// What a save does under the saved-state lock.
void BM_GameDataSnapshotUnderTheLock(benchmark::State& state) {
    SampleCareer sample;
    for (auto _ : state) benchmark::DoNotOptimize(sample.engine->careerRecord().money);
}
BENCHMARK(BM_GameDataSnapshotUnderTheLock);

void BM_GameDataEncode(benchmark::State& state) {
    SampleCareer sample;
    const CareerRecord record = sample.engine->careerRecord();
    for (auto _ : state) benchmark::DoNotOptimize(record.encode().length);
}
BENCHMARK(BM_GameDataEncode);

void BM_GameDataDecode(benchmark::State& state) {
    SampleCareer sample;
    const CareerRecord shape = sample.engine->careerRecord();
    midp::array<signed char> bytes = shape.encode();
    std::vector<std::vector<int>> items;
    auto& types = sample.engine->getUpgradeTypes();
    for (int t = 0; t < types.length; ++t) {
        items.emplace_back();
        for (int g = 0; g < types[t].m_groups.length; ++g)
            items.back().push_back(types[t].m_groups[g].m_items.length);
    }
    for (auto _ : state) {
        CareerRecord record = shape;
        benchmark::DoNotOptimize(record.decode(bytes, items));
    }
}
BENCHMARK(BM_GameDataDecode);

}  // namespace
