// The end of a race: eventOver (the results table, the career's rewards and records, the record
// table) for a won career circuit, once per race end. The race is a sample circuit loaded as the
// game loads it, finished in first place; the record stores the end asks for are written by the
// race's worker into a temporary folder.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <string>

#include "bench/race/BenchRace.h"
#include "engine/loop/AppEngine.h"
#include "race/SceneGame.h"
#include "tests/support/TempDir.h"
#include "track/TrackObject.h"

namespace {

constexpr int HARBOUR = 0;
constexpr int CIRCUIT_EVENT = 1;

// A folder for the record stores, with the sample's resources linked in; removed at the end.
struct StoreFolder {
    StoreFolder() {
        if (!folder.made()) return;
        path = folder.path();
        std::filesystem::create_directory_symlink(VOSKET_RESPACK_DIR "/folder/app", path + "/app");
        std::filesystem::create_directory(path + "/data");
    }
    testsupport::TempDir folder{"results"};
    std::string path;
};

// The harbour's circuit as a career race, loaded, started and finished by the player in first place.
struct FinishedRace {
    FinishedRace() {
        if (!sample.ok) return;
        engine->resetRMSGameData();
        engine->rmsSetActiveCarIndex(0);
        engine->setCurrentRaceSectorIndex(HARBOUR);
        engine->setCurrentRaceEventIndex(CIRCUIT_EVENT);
        engine->setRaceParameters(AppEngine::RACE_MODE_CAREER);
        const Event& event = engine->getEvent(HARBOUR, CIRCUIT_EVENT);
        engine->loadTrack(event.m_track);
        engine->setNextRaceNumLaps(event.m_laps);
        engine->seedRandom(7);
        scene = benchrace::startedRace(engine);
        if (!scene) return;
        TrackObject* player = scene->getPlayerCar();
        if (!player) return;
        player->setCurrentLapTime(41000);
        player->setCumulativeLapTimes(150000);
        player->setNumLapsCompleted(event.m_laps - 1);
        player->setRacePos(0);
        scene->trackObjectFinishedLap(player);
        ok = scene->getRaceResult() == SceneGame::RESULT_WON;
    }
    StoreFolder stores;
    benchrace::SampleEngine sample{stores.path.c_str()};
    AppEngine* engine = sample.engine;
    std::unique_ptr<SceneGame> scene;
    bool ok = false;
};

void BM_EventOverWonCareerRace(benchmark::State& state) {
    FinishedRace race;
    if (!race.ok) {
        state.SkipWithError("the sample race does not load or finish");
        return;
    }
    for (auto _ : state) {
        race.scene->eventOver(true);
        benchmark::DoNotOptimize(race.scene->getResultsTable().length);
    }
}
BENCHMARK(BM_EventOverWonCareerRace)->Unit(benchmark::kMicrosecond);

}  // namespace
