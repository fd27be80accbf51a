#pragma once

// The engine benchmarks' global operator new and delete (CountingAllocator.cpp) count what the
// program allocates: the number of allocations, and the heap bytes held.

#include <atomic>

namespace benchalloc {

extern std::atomic<long long> allocations;
extern std::atomic<long long> liveBytes;

// Finding what allocates in a span that should not: between startStacks and stopStacks the
// allocator keeps the call stack of each allocation (up to a bound); printStacks writes them to
// standard error, most frequent first, with the number of times each was seen.
void startStacks();
void stopStacks();
void printStacks();

}  // namespace benchalloc
