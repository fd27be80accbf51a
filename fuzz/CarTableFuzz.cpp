// libFuzzer target: cars.bin read over arbitrary bytes; when the table is taken, every accessor,
// gear and query is read over every car. Whatever the file holds, nothing may crash, hang or leak.
// Run with -close_fd_mask=2: every damaged file prints its line.
#include <cstdint>

#include "fuzz/EngineTableFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    AppEngine& engine = enginetablefuzz::engine();
    if (!engine.loadCarData(enginetablefuzz::bytes(data, size))) return 0;
    unsigned sum = 0;
    auto use = [&sum](int value) { sum += static_cast<unsigned>(value); };
    const int cars = engine.getNumCars();
    for (int car = 0; car < cars; ++car) {
        for (int v :
             {engine.getCarMakeStringID(static_cast<short>(car)), engine.getCarDescriptionStringID(car),
              engine.getCarSector(car), engine.getCarMeshChassisResID(car), engine.getCarTextureResID(car),
              engine.getCarTextureBodykitResID(car), engine.getCarPrice(car), engine.getCarUpgradeScale(car),
              static_cast<int>(engine.getCarFlags(car, 0xFF)), engine.getCarDefaultColor(car),
              engine.getCarDefaultWheelMeshId(car), engine.getCarChassisYMinF(car, true),
              engine.getCarChassisYMaxF(car, false), engine.getCarParamTyres(car),
              engine.getCarParamRollSteer(car), engine.getCarEngineSoundLo(car)}) {
            use(v);
        }
        for (int g = 0; g < engine.getCarNumGears(car); ++g) {
            use(engine.getCarGearAccel(car, g));
            use(engine.getCarGearMinSpeed(car, g));
            use(engine.getCarGearMaxSpeed(car, g));
        }
        use(engine.getNthCarWithTexture(engine.getCarTextureResID(car), 1, car));
    }
    use(engine.getNumCarsBuyable());
    use(engine.getCarFromDescriptionStringID(2));
    use(engine.getNumCarsWithTexture(71));
    use(engine.getCarGearMaxSpeedData().length);  // the active car
    midp::array<short> list(cars);
    for (int i = 0; i < cars; ++i) list[i] = static_cast<short>(cars - 1 - i);
    engine.removeCarFromList(list, static_cast<signed char>(data[0]));
    enginetablefuzz::sink = static_cast<int>(sum);
    return 0;
}
