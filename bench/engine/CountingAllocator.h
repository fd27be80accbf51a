#pragma once

// The engine benchmarks' global operator new and delete (CountingAllocator.cpp) count what the
// program allocates: the number of allocations, and the heap bytes held.

#include <atomic>

namespace benchalloc {

extern std::atomic<long long> allocations;
extern std::atomic<long long> liveBytes;

}  // namespace benchalloc
