#pragma once

namespace enginetest {

// The allocations made so far on the calling thread: this test binary replaces the global
// allocation functions with counting ones (AllocationCount.cpp).
long long allocationCount();

}  // namespace enginetest
