// libFuzzer target: objects.bin read over arbitrary bytes after a car table of 21 cars; when the
// table is taken, every accessor is read over every type. Whatever the file holds, nothing may
// crash, hang or leak. Run with -close_fd_mask=2: every damaged file prints its line.
#include <cstdint>

#include "fuzz/EngineTableFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    AppEngine& engine = enginetablefuzz::engine();
    // 21 cars whose every field is 0: valid, and enough for every car type the lookups name.
    static const bool carsLoaded = [&engine] {
        midp::array<signed char> cars(1 + 21 * 77);
        cars[0] = 21;
        return engine.loadCarData(cars);
    }();
    if (!carsLoaded || !engine.loadObjectData(enginetablefuzz::bytes(data, size))) return 0;
    unsigned sum = 0;
    for (int type = 0; type < engine.getNumObjectTypes(); ++type) {
        for (int v : {engine.getObjectCarType(type), engine.getObjectMesh(type), engine.getObjectFlags(type),
                      engine.getObjectCost(type), engine.getObjectWeight(type),
                      engine.getObjectHealthMultiplier(type), engine.getObjectColor(type)}) {
            sum += static_cast<unsigned>(v);
        }
    }
    enginetablefuzz::sink = static_cast<int>(sum);
    return 0;
}
