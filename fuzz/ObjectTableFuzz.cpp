// libFuzzer target: objects.bin read over arbitrary bytes after a car table of 21 cars; when the
// table is taken, every accessor is read over every type. Whatever the file holds, nothing may
// crash, hang or leak. Run with -close_fd_mask=2: every damaged file prints its line.
#include <cstdint>
#include <cstring>

#include "engine/AppEngine.h"
#include "framework/CacheFlags.h"
#include "runtime/program/MIDlet.h"

// No game: nothing the engine's tables use asks for one, and the engine's resource cache holds
// nothing here.
midp::MIDlet* implementation_getMIDlet() {
    return nullptr;
}
int engineCacheFlags(int) {
    return 0;
}

namespace {

// 21 cars whose every field is 0: valid, and enough for every car type the lookups name.
AppEngine* engineWithCars() {
    auto* engine = new AppEngine(nullptr);
    midp::array<signed char> cars(1 + 21 * 77);
    cars[0] = 21;
    engine->loadCarData(cars);
    return engine;
}

}  // namespace

// Keeps the reads from being optimised away.
volatile unsigned sink = 0;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static AppEngine* engine = engineWithCars();
    midp::array<signed char> bytes(static_cast<long long>(size));
    if (size > 0) std::memcpy(bytes.elements(), data, size);
    if (!engine->loadObjectData(bytes)) return 0;

    unsigned sum = 0;
    for (int type = 0; type < engine->getNumObjectTypes(); ++type) {
        for (int v :
             {engine->getObjectCarType(type), engine->getObjectMesh(type), engine->getObjectFlags(type),
              engine->getObjectCost(type), engine->getObjectWeight(type),
              engine->getObjectHealthMultiplier(type), engine->getObjectColor(type)}) {
            sum += static_cast<unsigned>(v);
        }
    }
    sink = sum;
    return 0;
}
