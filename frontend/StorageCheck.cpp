// The start-up check of free storage beyond the reserve named by DISK_ALIMIT.
#include "frontend/StorageCheck.h"

#include <cerrno>
#include <climits>
#include <cstdlib>

#include "platform/storage/Storage.h"

namespace storagecheck {

long long parseReserve(const char* text) {
    if (text == nullptr) return 0;
    // strtoll saturates at LLONG_MIN and LLONG_MAX and reads no digits as 0, which is what the
    // check wants; errno is not needed beyond that.
    const int savedErrno = errno;
    const long long value = std::strtoll(text, nullptr, 10);
    errno = savedErrno;
    return value;
}

long long freeBytesBeyondReserve(uint64_t availableBlocks, uint64_t fragmentSize, long long reserveBlocks) {
    // The difference of a 64-bit unsigned and a 64-bit signed number fits 66 bits; its product with
    // a 64-bit size may not fit 128, so the product is taken only when the result stays in range.
    const __int128 blocks = static_cast<__int128>(availableBlocks) - reserveBlocks;
    const __int128 size = fragmentSize;
    if (blocks == 0 || size == 0) return 0;
    const __int128 limit = blocks > 0 ? static_cast<__int128>(LLONG_MAX) : -static_cast<__int128>(LLONG_MIN);
    const __int128 magnitude = blocks > 0 ? blocks : -blocks;
    if (magnitude > limit / size) return blocks > 0 ? LLONG_MAX : LLONG_MIN;
    return static_cast<long long>(blocks * size);
}

Outcome checkFreeStorage(const char* reserveText) {
    platform::storage::FreeSpace space;
    if (!platform::storage::freeSpace(CHECKED_PATH, space)) return Outcome::Unknown;
    const long long freeBytes =
        freeBytesBeyondReserve(space.availableBlocks, space.fragmentSize, parseReserve(reserveText));
    return freeBytes < MIN_FREE_STORAGE ? Outcome::TooLittle : Outcome::Enough;
}

Outcome checkFreeStorage() {
    return checkFreeStorage(std::getenv(RESERVE_VARIABLE));
}

}  // namespace storagecheck
