// libFuzzer target: the accelerometer's sample file from arbitrary bytes, read through the device
// as the race reads it. Every sample a read gives is plausible: finite and of at most 16 g. Run
// with -close_fd_mask=2: every run of lines that are not samples is reported.
#include <fcntl.h>

#include <cstdint>
#include <cstdlib>
#include <string>

#include "fuzz/FuzzFile.h"
#include "platform/accel/Accel.h"
#include "platform/accel/AccelTest.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    namespace accel = platform::accel;
    static const std::string file = fuzzfile::path("accel-fuzz");
    fuzzfile::write(file, data, size);
    accel::test::reset();
    accel::setSampleFile(file);
    const int fd = accel::open("/dev/accel", O_RDONLY);
    if (fd < 0) std::abort();
    for (int i = 0; i < 64; ++i) {
        double xyz[3];
        if (accel::read(fd, xyz, sizeof xyz) != static_cast<ssize_t>(sizeof xyz)) std::abort();
        if (!accel::isPlausibleSample(xyz[0], xyz[1], xyz[2])) std::abort();
    }
    accel::close(fd);
    return 0;
}
