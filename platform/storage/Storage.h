#pragma once

#include <cstdint>

// The file system's free space, as the tablet's statvfs reports it for a path.
namespace platform::storage {

struct FreeSpace {
    uint64_t availableBlocks = 0;  // free blocks the program may use (f_bavail)
    uint64_t fragmentSize = 0;     // bytes per block counted above (f_frsize)
};

// The free space of the file system holding path. False, with errno set, when the system cannot
// tell (a missing path, a test-planned failure); `space` is then left as it was.
bool freeSpace(const char* path, FreeSpace& space);

}  // namespace platform::storage
