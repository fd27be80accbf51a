#pragma once

#include <sys/types.h>

#include <cstddef>
#include <string>

// The tablet's accelerometer device "/dev/accel".
//
// A read of at least 24 bytes gives the current sample, three doubles x, y, z in the processor's
// byte order (in g), and returns 24. A sample file's lines that are not plausible samples
// (isPlausibleSample), or longer than any sample, are reported and skipped; a sample file that is
// not a regular file is refused in one line, never waited on. Samples come, in this order of precedence, from
// samples queued by tests, from a sample file (one "x y z" line per read; the last one stays), or from the
// window's arrow keys (setTilt); without any the device rests at (0, -1, 0), which has a roll of 0 degrees.
//
// Two device commands take an 8-byte block of an int (the device's mode word) and a float (the
// sample rate in Hz): CONFIG_GET fills the block with the device's settings, CONFIG_SET stores
// them. devctl returns 0 or an error number, as on the tablet.
namespace platform::accel {

struct ConfigBlock {
    int mode;
    float rate;
};
static_assert(sizeof(ConfigBlock) == 8, "the device's control block is 8 bytes");

constexpr int DCMD_ACCEL_CONFIG_GET = 0x40080503;                     // from the device, 8 bytes
constexpr int DCMD_ACCEL_CONFIG_SET = static_cast<int>(0x80080501u);  // to the device, 8 bytes
constexpr size_t SAMPLE_BYTES = 3 * sizeof(double);

// The strongest acceleration a sample may report, in g; a device at rest reports 1.
constexpr double kMaxSampleG = 16.0;
// Finite and of at most kMaxSampleG: anything else is a damaged sample, not a movement.
bool isPlausibleSample(double x, double y, double z);

int open(const char* path, int flags);
int close(int fd);
int devctl(int fd, int command, void* data, size_t size, int* info);
ssize_t read(int fd, void* buffer, size_t size);

// The sample file: set explicitly, else $VOSKET_ACCEL_FILE. It is loaded at the next open.
void setSampleFile(const std::string& path);
// Holds the device tilted sideways by `degrees` (the roll the game computes from it), as the
// window's arrow keys do; 0 is level.
void setTilt(float degrees);

}  // namespace platform::accel
