#include "platform/accel/Accel.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <mutex>
#include <set>
#include <sstream>

#include "platform/FailurePlan.h"
#include "platform/accel/AccelTest.h"
#include "platform/storage/LineReader.h"
#include "platform/storage/RegularFile.h"

namespace platform::accel {

namespace {

struct Sample {
    double x, y, z;
};

constexpr Sample kResting{0.0, -1.0, 0.0};
constexpr ConfigBlock kDefaultConfig{1, 50.0f};
// Longer than any sample line ("x y z" and a comment): a longer one is not a sample.
constexpr size_t kMaxSampleLine = 512;

// The race scene's worker thread reads the device while the main thread may tilt it.
struct State {
    std::mutex mutex;
    std::set<int> descriptors;
    std::deque<Sample> queued;
    Sample current = kResting;
    ConfigBlock config = kDefaultConfig;
    std::vector<int> commands;
    std::string sampleFile;  // empty: $VOSKET_ACCEL_FILE
    FailurePlan failures;
};

State& state() {
    static State s;
    return s;
}

// One line for a run of lines that are not samples: the file, where the run starts and how many
// lines it skipped (blank and comment lines inside a run do not end it).
void reportSkipped(const std::string& path, int first, int count) {
    if (count == 0) return;
    std::fprintf(stderr, "accel: %s:%d: %d line%s skipped, not a sample \"x y z\" of at most %g g\n",
                 path.c_str(), first, count, count == 1 ? "" : "s", kMaxSampleG);
}

// Queues every sample of the file; the lines that are not three numbers are skipped, each run of
// them reported in one line. A line longer than any sample is skipped as it is read, so a file of
// any length costs a bounded amount of memory.
void loadSampleFile(State& s, const std::string& path) {
    const storage::OpenedFile file = storage::openRegularFile(path.c_str());
    if (file.fd < 0) {
        std::fprintf(stderr, "accel: cannot read the sample file %s: %s\n", path.c_str(),
                     file.refusal.c_str());
        return;
    }
    storage::LineReader lines(file.fd, kMaxSampleLine);
    std::string line;
    bool tooLong = false;
    int skippedFrom = 0;
    int skipped = 0;
    for (int number = 1; lines.next(line, tooLong); ++number) {
        size_t start = line.find_first_not_of(" \t\r");
        if (!tooLong && (start == std::string::npos || line[start] == '#')) continue;
        std::istringstream fields(line);
        Sample sample{};
        std::string rest;
        if (tooLong || !(fields >> sample.x >> sample.y >> sample.z) || (fields >> rest) ||
            !isPlausibleSample(sample.x, sample.y, sample.z)) {
            if (skipped++ == 0) skippedFrom = number;
            continue;
        }
        reportSkipped(path, skippedFrom, skipped);
        skipped = 0;
        s.queued.push_back(sample);
    }
    reportSkipped(path, skippedFrom, skipped);
    if (lines.error() != 0)
        std::fprintf(stderr, "accel: the sample file %s cannot be read to its end: %s\n", path.c_str(),
                     std::strerror(lines.error()));
    ::close(file.fd);
}

}  // namespace

bool isPlausibleSample(double x, double y, double z) {
    if (!std::isfinite(x) || !std::isfinite(y) || !std::isfinite(z)) return false;
    return std::fabs(x) <= kMaxSampleG && std::fabs(y) <= kMaxSampleG && std::fabs(z) <= kMaxSampleG &&
           x * x + y * y + z * z <= kMaxSampleG * kMaxSampleG;
}

int open(const char* path, int) {
    State& s = state();
    if (s.failures.shouldFail("open")) return -1;
    if (path == nullptr || std::strcmp(path, "/dev/accel") != 0) {
        errno = ENOENT;
        return -1;
    }
    // A real descriptor keeps the number unique while the device is open.
    int fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    if (fd < 0) return -1;
    std::lock_guard<std::mutex> lock(s.mutex);
    s.descriptors.insert(fd);
    std::string file = s.sampleFile;
    if (file.empty()) {
        const char* env = std::getenv("VOSKET_ACCEL_FILE");
        if (env != nullptr) file = env;
    }
    if (!file.empty()) loadSampleFile(s, file);
    return fd;
}

int close(int fd) {
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    if (s.descriptors.erase(fd) == 0) {
        errno = EBADF;
        return -1;
    }
    ::close(fd);
    if (s.failures.shouldFail("close")) return -1;
    return 0;
}

int devctl(int fd, int command, void* data, size_t size, int* info) {
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    if (s.descriptors.count(fd) == 0) return EBADF;
    s.commands.push_back(command);
    if (s.failures.shouldFail("devctl")) return errno;
    if (data == nullptr || size < sizeof(ConfigBlock)) return EINVAL;
    if (command == DCMD_ACCEL_CONFIG_GET) {
        std::memcpy(data, &s.config, sizeof(ConfigBlock));
    } else if (command == DCMD_ACCEL_CONFIG_SET) {
        std::memcpy(&s.config, data, sizeof(ConfigBlock));
    } else {
        return ENOTTY;
    }
    if (info != nullptr) *info = 0;
    return 0;
}

ssize_t read(int fd, void* buffer, size_t size) {
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    if (s.descriptors.count(fd) == 0) {
        errno = EBADF;
        return -1;
    }
    if (s.failures.shouldFail("read")) return -1;
    if (size < SAMPLE_BYTES) {
        errno = EINVAL;
        return -1;
    }
    if (!s.queued.empty()) {
        s.current = s.queued.front();
        s.queued.pop_front();
    }
    double values[3] = {s.current.x, s.current.y, s.current.z};
    std::memcpy(buffer, values, SAMPLE_BYTES);
    return static_cast<ssize_t>(SAMPLE_BYTES);
}

void setSampleFile(const std::string& path) {
    std::lock_guard<std::mutex> lock(state().mutex);
    state().sampleFile = path;
}

void setTilt(float degrees) {
    // The game's roll is atan2(x, -y) * -180 / pi, so a roll r comes from (-sin r, -cos r, 0).
    double radians = degrees * 3.141592653589793 / 180.0;
    std::lock_guard<std::mutex> lock(state().mutex);
    state().current = Sample{-std::sin(radians), -std::cos(radians), 0.0};
}

namespace test {

void pushSample(double x, double y, double z) {
    std::lock_guard<std::mutex> lock(state().mutex);
    state().queued.push_back(Sample{x, y, z});
}

void failNext(const std::string& call, int error) {
    state().failures.failNext(call, error);
}

void reset() {
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    for (int fd : s.descriptors) ::close(fd);
    s.descriptors.clear();
    s.queued.clear();
    s.current = kResting;
    s.config = kDefaultConfig;
    s.commands.clear();
    s.sampleFile.clear();
    s.failures.clear();
}

ConfigBlock config() {
    std::lock_guard<std::mutex> lock(state().mutex);
    return state().config;
}

std::vector<int> commands() {
    std::lock_guard<std::mutex> lock(state().mutex);
    return state().commands;
}

}  // namespace test

}  // namespace platform::accel
