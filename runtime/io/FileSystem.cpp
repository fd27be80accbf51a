#include "runtime/io/FileSystem.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include <atomic>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <mutex>

#include "runtime/io/FileSystemTest.h"

namespace midp {

namespace {

// The working directory, read with the allocating form of getcwd (no length limit). When it
// cannot be read, "." keeps relative lookups working from wherever the process runs.
std::string workingDirectory() {
    char* cwd = getcwd(nullptr, 0);
    if (!cwd) {
        std::perror("getcwd");
        return ".";
    }
    std::string result(cwd);
    std::free(cwd);
    return result;
}

// The base folder, read on first use. Guarded by a mutex because the test hook may replace it
// while loading threads look names up.
struct BaseFolder {
    std::mutex lock;
    std::string path;
    bool known = false;

    std::string get() {
        std::lock_guard<std::mutex> guard(lock);
        if (!known) {
            path = workingDirectory();
            known = true;
        }
        return path;
    }
};

// Never destroyed, so threads still loading while the process exits find it intact.
BaseFolder& baseFolder() {
    static BaseFolder* folder = new BaseFolder();
    return *folder;
}

// The save to cut (setSaveCut): saves happen on the saver thread and, at exit, the main thread.
struct SaveCut {
    std::mutex lock;
    std::string store;  // empty: no cut
    long long cutAt = 0;
    long long seen = 0;
};

SaveCut& saveCut() {
    static SaveCut* cut = new SaveCut();
    return *cut;
}

std::atomic<int> g_fault{FileSystem::NO_FAULT};
std::atomic<long> g_bytesBeforeWriteFault{LONG_MAX};

}  // namespace

std::string FileSystem::resourcePrefix() {
    return baseFolder().get() + "/app/native/res/";
}

std::string FileSystem::dataPrefix() {
    return baseFolder().get() + "/data/";
}

bool FileSystem::makeDataFolder() {
    std::string folder = dataPrefix();
    folder.pop_back();
    if (mkdir(folder.c_str(), 0777) == 0) return true;
    struct stat status {};
    return errno == EEXIST && stat(folder.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

bool FileSystem::pathResolves(const char* path) {
    // A link that leads back to itself is there all the same: its open says what is wrong with it,
    // where taking it as missing would name the wrong fault.
    char* resolved = realpath(path, nullptr);
    if (!resolved) return errno == ELOOP;
    std::free(resolved);
    return true;
}

bool FileSystem::writeAllowed(long len) {
    if (g_fault.load(std::memory_order_acquire) != WRITE_FAULT) return true;
    // A write goes ahead only when all of its bytes fit in the allowance; the first refusal
    // spends the allowance, so every later write fails as on a full disk.
    long left = g_bytesBeforeWriteFault.load(std::memory_order_relaxed);
    for (;;) {
        long next = left >= len ? left - len : -1;
        if (g_bytesBeforeWriteFault.compare_exchange_weak(left, next, std::memory_order_relaxed))
            return next >= 0;
    }
}

bool FileSystem::faultAt(Fault step) {
    return g_fault.load(std::memory_order_acquire) == step;
}

bool FileSystem::setSaveCut(const std::string& value) {
    const std::string::size_type colon = value.rfind(':');
    if (colon == std::string::npos || colon == 0) return false;
    const std::string store = value.substr(0, colon);
    const std::string count = value.substr(colon + 1);
    if (store == "." || store == ".." || store.find('/') != std::string::npos ||
        store.find('\0') != std::string::npos)
        return false;
    if (count.empty() || count.size() > 9 || count.find_first_not_of("0123456789") != std::string::npos)
        return false;
    const long long n = std::stoll(count);
    if (n < 1) return false;
    SaveCut& cut = saveCut();
    std::lock_guard<std::mutex> guard(cut.lock);
    cut.store = store;
    cut.cutAt = n;
    cut.seen = 0;
    return true;
}

void FileSystem::replacementReady(const std::string& storeName) {
    SaveCut& cut = saveCut();
    std::lock_guard<std::mutex> guard(cut.lock);
    if (cut.store.empty() || storeName != cut.store || ++cut.seen != cut.cutAt) return;
    std::fprintf(stderr, "vosket: save %lld of store %s cut before its rename (VOSKET_TEST_SAVE_CUT)\n",
                 cut.seen, storeName.c_str());
    _exit(SAVE_CUT_EXIT_CODE);
}

namespace test {

void setBaseFolder(const char* folder) {
    BaseFolder& base = baseFolder();
    std::lock_guard<std::mutex> guard(base.lock);
    base.known = folder && *folder;
    base.path = base.known ? folder : "";
}

void injectFault(FileSystem::Fault fault, long afterBytes) {
    g_bytesBeforeWriteFault.store(fault == FileSystem::WRITE_FAULT ? afterBytes : LONG_MAX,
                                  std::memory_order_relaxed);
    g_fault.store(fault, std::memory_order_release);
}

}  // namespace test

}  // namespace midp
