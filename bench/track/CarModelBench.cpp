// The car model: assembling a race car from the sample folder (time, and the heap the assembled
// model keeps: counter kept_bytes), and the per-frame placement calls of 40 cars against as many
// bare translations of their car groups.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "bench/engine/CountingAllocator.h"
#include "engine/loop/AppEngine.h"
#include "m3g/Group.h"
#include "m3g/Transform.h"
#include "runtime/io/FileSystemTest.h"
#include "track/CarModel.h"

using benchalloc::liveBytes;

namespace {

constexpr int ONE = 65536;
constexpr int kCars = 40;

// The engine over the sample folder with what the car model reads, loaded as at start-up.
struct SampleEngine {
    SampleEngine() {
        midp::test::setBaseFolder(VOSKET_RESPACK_DIR "/folder");
        engine = AppEngine::createAppEngine(nullptr);
        engine->_incRef();
        ok = engine->loadCarData() && engine->loadTunershopData() && AppEngine::initAppearanceLibrary() &&
             engine->getAnimationManager3D().loadAnimFile(engine->getResourceManager());
    }
    ~SampleEngine() {
        if (engine->_decRef()) delete engine;
        midp::test::setBaseFolder(nullptr);
    }
    AppEngine* engine = nullptr;
    bool ok = false;
};

void BM_LoadInGameCar(benchmark::State& state) {
    SampleEngine sample;
    if (!sample.ok) state.SkipWithError("the sample tables are refused");
    const int car = static_cast<int>(state.range(0));
    CarModel model;
    model.loadInGameCar(car);  // the shared rig, wheels and effects are in the cache from here on
    for (auto _ : state) {
        model.loadInGameCar(car);
        if (!model.isLoaded()) state.SkipWithError("the sample car is refused");
    }
    model.releaseCar();
    const long long before = liveBytes.load();
    model.loadInGameCar(car);
    state.counters["kept_bytes"] = static_cast<double>(liveBytes.load() - before);
}
BENCHMARK(BM_LoadInGameCar)->Arg(0)->Arg(20)->Unit(benchmark::kMillisecond);

// 40 cars, each placed per frame as the race does: yaw, translation, drift, body and chassis
// matrices, wheel roll, steering and camber, ride height.
void BM_PlaceCars(benchmark::State& state) {
    SampleEngine sample;
    if (!sample.ok) state.SkipWithError("the sample tables are refused");
    std::vector<std::unique_ptr<CarModel>> cars;
    for (int i = 0; i < kCars; ++i) {
        cars.push_back(std::make_unique<CarModel>());
        cars.back()->loadInGameCar(i % sample.engine->getNumCars());
    }
    m3g::Transform pitchRoll, chassis;
    pitchRoll.postRotate(2.0f, 1.0f, 0.0f, 0.0f);
    chassis.postRotate(1.0f, 0.0f, 0.0f, 1.0f);
    int t = 0;
    for (auto _ : state) {
        ++t;
        for (auto& car : cars) {
            car->setCarYawx(t * ONE);
            car->setCarTranslationx(t, 0, -t);
            car->setCarDriftYawx(3 * ONE);
            car->setCarTransform(&pitchRoll);
            car->setCarChassisTransform(&chassis);
            car->setWheelRotation(t * 7 * ONE);
            car->setWheelSteeringAngle(5 * ONE);
            car->setWheelCamber(ONE);
            car->setTempChassisYF(ONE / 8);
        }
    }
    state.SetItemsProcessed(state.iterations() * kCars);
}
BENCHMARK(BM_PlaceCars);

// The baseline: one bare translation of each of the 40 car groups.
void BM_BareTranslations(benchmark::State& state) {
    std::vector<m3g::Group*> groups;
    for (int i = 0; i < kCars; ++i) {
        groups.push_back(new m3g::Group());
        groups.back()->_incRef();
    }
    int t = 0;
    for (auto _ : state) {
        ++t;
        for (m3g::Group* g : groups) AppEngine::setTranslationx(g, t, 0, -t);
    }
    state.SetItemsProcessed(state.iterations() * kCars);
    for (m3g::Group* g : groups) midp::DECREF(g);
}
BENCHMARK(BM_BareTranslations);

}  // namespace
