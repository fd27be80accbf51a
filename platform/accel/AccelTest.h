#pragma once

#include <string>
#include <vector>

#include "platform/accel/Accel.h"

// Test controls of the accelerometer layer.
namespace platform::accel::test {

// Queues a sample for a later read (one read takes one sample).
void pushSample(double x, double y, double z);
// The next call of `call` ("open", "read", "devctl" or "close") fails with `error`.
void failNext(const std::string& call, int error = 5 /* EIO */);
// Back to the resting device: no samples, no file, no failures, no descriptors, default settings.
void reset();
// The device's settings as the last CONFIG_SET left them.
ConfigBlock config();
// Every device command received, in order.
std::vector<int> commands();

}  // namespace platform::accel::test
