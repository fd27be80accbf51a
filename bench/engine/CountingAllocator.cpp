// The engine benchmarks' operator new and delete, counting allocations and the heap bytes held.
// In a file of their own, so that the compiler does not inline them into the benchmarks' own
// allocations.
#include "bench/engine/CountingAllocator.h"

#include <execinfo.h>
#include <malloc.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <utility>
#include <vector>

namespace benchalloc {

// Counts successful calls only, over all threads. Relaxed ordering is enough here, since no other
// data is published through this counter.
std::atomic<long long> allocations{0};
// Holds usable block sizes as malloc reports them, not the sizes asked for, so the figure includes
// malloc's rounding up.
std::atomic<long long> liveBytes{0};

}  // namespace benchalloc

namespace {

constexpr int STACK_DEPTH = 16;
constexpr int STACK_LIMIT = 4096;

// Only the first depth entries of frames are meaningful; the rest keep whatever the slot held
// before.
struct Stack {
    void* frames[STACK_DEPTH];
    int depth;
};

// Fixed storage: the recorder itself must not allocate.
Stack g_stacks[STACK_LIMIT];
// Keeps rising past STACK_LIMIT, so it tells how many allocations were seen, not how many slots
// are filled. Readers must clamp it before indexing g_stacks.
std::atomic<int> g_stackCount{0};
std::atomic<bool> g_recording{false};
// Breaks the recursion that would follow if backtrace allocated: that allocation comes back
// through operator new into recordStack. Being per thread, it does not stop other threads from
// recording meanwhile.
thread_local bool t_inRecorder = false;

void recordStack() {
    if (t_inRecorder) return;
    // The atomic increment gives each caller a slot of its own, so threads fill g_stacks without a
    // lock.
    const int slot = g_stackCount.fetch_add(1, std::memory_order_relaxed);
    if (slot >= STACK_LIMIT) return;
    t_inRecorder = true;
    g_stacks[slot].depth = backtrace(g_stacks[slot].frames, STACK_DEPTH);
    t_inRecorder = false;
}

void* countedAlloc(std::size_t size) {
    // A request for zero bytes becomes one byte, because operator new must return a non-null
    // pointer on success.
    void* p = std::malloc(size > 0 ? size : 1);
    if (!p) return nullptr;
    benchalloc::allocations.fetch_add(1, std::memory_order_relaxed);
    benchalloc::liveBytes.fetch_add(static_cast<long long>(malloc_usable_size(p)), std::memory_order_relaxed);
    if (g_recording.load(std::memory_order_relaxed)) recordStack();
    return p;
}

void countedFree(void* p) {
    if (!p) return;
    // The size has to be read before the block is freed. It is the same measure countedAlloc
    // added, so a block's contribution cancels out.
    benchalloc::liveBytes.fetch_sub(static_cast<long long>(malloc_usable_size(p)), std::memory_order_relaxed);
    std::free(p);
}

}  // namespace

void* operator new(std::size_t size) {
    if (void* p = countedAlloc(size)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) {
    return ::operator new(size);
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    return countedAlloc(size);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    return countedAlloc(size);
}
void operator delete(void* p) noexcept {
    countedFree(p);
}
void operator delete[](void* p) noexcept {
    countedFree(p);
}
// The size passed in is ignored: the bytes to subtract come from malloc, as they did when added.
void operator delete(void* p, std::size_t) noexcept {
    countedFree(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    countedFree(p);
}

namespace benchalloc {

void startStacks() {
    // backtrace loads its unwinder at its first call, which allocates: do that before recording.
    void* warm[1];
    backtrace(warm, 1);
    // The count is cleared before the flag is raised, so a new recording starts at slot 0 and
    // overwrites the previous one.
    g_stackCount.store(0, std::memory_order_relaxed);
    g_recording.store(true, std::memory_order_release);
}

void stopStacks() {
    g_recording.store(false, std::memory_order_release);
}

// Call it after stopStacks, since the vectors built here allocate through the counted operator new
// too.
void printStacks() {
    // With 5000 allocations recorded, n is 4096: the groups cover the first 4096, while the
    // heading still prints 5000.
    const int n = std::min(g_stackCount.load(), STACK_LIMIT);
    std::vector<int> order(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) order[static_cast<size_t>(i)] = i;
    const auto same = [](const Stack& a, const Stack& b) {
        // Depths are compared first, so memcmp reads only frames that both stacks filled.
        return a.depth == b.depth &&
               std::memcmp(a.frames, b.frames, sizeof(void*) * static_cast<size_t>(a.depth)) == 0;
    };
    std::vector<std::pair<int, int>> counted;  // (times, first index)
    for (int i = 0; i < n; ++i) {
        auto found = std::find_if(counted.begin(), counted.end(), [&](const std::pair<int, int>& c) {
            return same(g_stacks[c.second], g_stacks[i]);
        });
        if (found == counted.end()) {
            counted.push_back({1, i});
        } else {
            ++found->first;
        }
    }
    std::sort(counted.begin(), counted.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    std::fprintf(stderr, "%d allocations recorded, %zu call stacks\n", g_stackCount.load(), counted.size());
    for (const auto& [times, index] : counted) {
        std::fprintf(stderr, "-- %d times:\n", times);
        // Writes straight to descriptor 2 without calling malloc; stderr is unbuffered, so each
        // trace follows its own heading.
        backtrace_symbols_fd(g_stacks[index].frames, g_stacks[index].depth, 2);
    }
}

}  // namespace benchalloc
