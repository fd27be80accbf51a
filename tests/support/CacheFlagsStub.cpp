// The test version of the engine's cache flags: the hook a program installed, else the game's
// permanent resources and group 3.
#include <atomic>

#include "framework/CacheFlags.h"
#include "tests/support/GameStubs.h"

namespace gamestubs {

namespace {

std::atomic<CacheFlags> cacheFlags{nullptr};

}  // namespace

void setCacheFlags(CacheFlags flags) {
    cacheFlags.store(flags, std::memory_order_release);
}

}  // namespace gamestubs

int engineCacheFlags(int resourceId) {
    if (gamestubs::CacheFlags flags = gamestubs::cacheFlags.load(std::memory_order_acquire)) {
        return flags(resourceId);
    }
    switch (resourceId) {
        case 5:
        case 44:
        case 59:
        case 114:
        case 408:
        case 409:
        case 432:
            return 0x10;
        default:
            return 3;
    }
}
