// The engine benchmarks' operator new and delete, counting allocations and the heap bytes held.
// In a file of their own, so that the compiler does not inline them into the benchmarks' own
// allocations.
#include "bench/engine/CountingAllocator.h"

#include <malloc.h>

#include <cstdlib>
#include <new>

namespace benchalloc {

std::atomic<long long> allocations{0};
std::atomic<long long> liveBytes{0};

}  // namespace benchalloc

namespace {

void* countedAlloc(std::size_t size) {
    void* p = std::malloc(size > 0 ? size : 1);
    if (!p) return nullptr;
    benchalloc::allocations.fetch_add(1, std::memory_order_relaxed);
    benchalloc::liveBytes.fetch_add(static_cast<long long>(malloc_usable_size(p)), std::memory_order_relaxed);
    return p;
}

void countedFree(void* p) {
    if (!p) return;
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
void operator delete(void* p, std::size_t) noexcept {
    countedFree(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    countedFree(p);
}
