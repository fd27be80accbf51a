#pragma once

#include <cstdint>

#include "platform/storage/Storage.h"

// Test controls of the storage layer. Each setting holds for every later call until reset; a value
// not set comes from the real file system.
namespace platform::storage::test {

void setAvailableBlocks(uint64_t blocks);
void setFragmentSize(uint64_t bytes);
// Every call fails with `error` (errno); 0 lets calls succeed again.
void setFailure(int error);
// Back to the real file system.
void reset();

}  // namespace platform::storage::test
