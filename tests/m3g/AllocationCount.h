#pragma once

namespace m3gtest {

// The allocations made so far on the calling thread: this test binary replaces the global
// allocation functions with counting ones (AnimateAllocationTest.cpp).
long long allocationCount();

}  // namespace m3gtest
