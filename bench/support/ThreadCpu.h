#pragma once

#include <ctime>

namespace benchsupport {

// CPU time of the calling thread in microseconds.
inline double threadCpuMicros() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e6 + static_cast<double>(t.tv_nsec) / 1e3;
}

}  // namespace benchsupport
