/*
 * Answers free-space queries from statvfs, with test overrides laid on top. Queries and test
 * setters share one state behind one mutex. A planned failure wins first; otherwise each value
 * comes from its override or, when unset, the system.
 */
#include "platform/storage/Storage.h"

#include <sys/statvfs.h>

#include <cerrno>
#include <mutex>
#include <optional>

#include "platform/storage/StorageTest.h"

namespace platform::storage {

namespace {

// What tests put in place of the real answer; the loading and main threads may both ask.
struct Overrides {
    std::mutex mutex;
    std::optional<uint64_t> availableBlocks;
    std::optional<uint64_t> fragmentSize;
    int failure = 0;
};

// Built on first use, an initialisation C++ makes thread-safe.
Overrides& overrides() {
    static Overrides o;
    return o;
}

}  // namespace

bool freeSpace(const char* path, FreeSpace& space) {
    Overrides& o = overrides();
    std::lock_guard<std::mutex> lock(o.mutex);
    if (o.failure != 0) {
        errno = o.failure;
        return false;
    }
    // Filled locally and copied out last, so a failure cannot leave the caller's struct half
    // written.
    FreeSpace answer;
    // With both overrides set, path is never examined, so even null succeeds; with one, statvfs
    // must still work.
    if (!o.availableBlocks || !o.fragmentSize) {
        struct statvfs info {};
        if (path == nullptr) {
            errno = EFAULT;
            return false;
        }
        if (::statvfs(path, &info) != 0) return false;
        answer.availableBlocks = info.f_bavail;
        answer.fragmentSize = info.f_frsize;
    }
    // Overriding 10 blocks over a real 4096-byte fragment size describes 40960 bytes.
    if (o.availableBlocks) answer.availableBlocks = *o.availableBlocks;
    if (o.fragmentSize) answer.fragmentSize = *o.fragmentSize;
    space = answer;
    return true;
}

namespace test {

void setAvailableBlocks(uint64_t blocks) {
    std::lock_guard<std::mutex> lock(overrides().mutex);
    overrides().availableBlocks = blocks;
}

void setFragmentSize(uint64_t bytes) {
    std::lock_guard<std::mutex> lock(overrides().mutex);
    overrides().fragmentSize = bytes;
}

void setFailure(int error) {
    std::lock_guard<std::mutex> lock(overrides().mutex);
    overrides().failure = error;
}

void reset() {
    // One lock spans all three resets, so no query sees a partial mix.
    std::lock_guard<std::mutex> lock(overrides().mutex);
    overrides().availableBlocks.reset();
    overrides().fragmentSize.reset();
    overrides().failure = 0;
}

}  // namespace test

}  // namespace platform::storage
