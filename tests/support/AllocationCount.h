#pragma once

namespace testsupport {

// The allocations made so far on the calling thread. A test binary that links
// vosket_allocation_count has its global allocation functions replaced with counting ones
// (AllocationCount.cpp) that forward to malloc and free.
long long allocationCount();

}  // namespace testsupport
