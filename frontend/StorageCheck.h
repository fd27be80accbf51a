#pragma once

#include <cstdint>

// The start-up check of free storage: the game needs MIN_FREE_STORAGE bytes free on "/" beyond
// the reserve of blocks named by the environment variable DISK_ALIMIT.
namespace storagecheck {

constexpr long long MIN_FREE_STORAGE = 100000;
constexpr const char* RESERVE_VARIABLE = "DISK_ALIMIT";
constexpr const char* CHECKED_PATH = "/";

enum class Outcome {
    Enough,     // at least MIN_FREE_STORAGE bytes beyond the reserve
    TooLittle,  // less, or the reserve exceeds the free blocks
    Unknown,    // the system could not tell: the check is skipped
};

// The reserve in blocks from the variable's text: a leading decimal number as strtoll reads it,
// held at the limits of long long when it is larger; null or non-numeric text is 0.
long long parseReserve(const char* text);

// (availableBlocks - reserveBlocks) x fragmentSize, held at the limits of long long instead of
// overflowing.
long long freeBytesBeyondReserve(uint64_t availableBlocks, uint64_t fragmentSize, long long reserveBlocks);

// The check on CHECKED_PATH with the reserve given as the variable's text (null: not set).
Outcome checkFreeStorage(const char* reserveText);
// The same with the reserve read from the environment.
Outcome checkFreeStorage();

}  // namespace storagecheck
