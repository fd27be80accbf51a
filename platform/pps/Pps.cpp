#include "platform/pps/Pps.h"

#include <fcntl.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <mutex>
#include <set>

#include "platform/FailurePlan.h"
#include "platform/pps/PpsTest.h"
#include "platform/storage/RegularFile.h"

namespace platform::pps {

namespace {

// One open object. Its descriptor is the number of the inotify instance that watches the
// object's folder, so the numbers are unique and never collide with real descriptors.
struct OpenObject {
    std::string file;  // the object's file
    std::string name;  // its last path component
    int access = O_RDONLY;
    bool changed = false;  // the file was rewritten since the last read
};

struct State {
    std::mutex mutex;
    std::map<int, OpenObject> objects;
    std::string root;  // empty: the default
    FailurePlan failures;
    std::set<std::string> refusedSaid;  // object files already reported as unreadable
};

State& state() {
    static State s;
    return s;
}

bool readable(const OpenObject& object) {
    return object.access == O_RDONLY || object.access == O_RDWR;
}
bool writable(const OpenObject& object) {
    return object.access == O_WRONLY || object.access == O_RDWR;
}

std::string baseName(const std::string& path) {
    return path.substr(path.rfind('/') + 1);
}

// Takes the folder's pending file events and marks the object changed when its own file was
// closed after writing or renamed into place. Every other event (other objects, temporary
// files, the request log) is dropped.
void collectChanges(int fd, OpenObject& object) {
    alignas(struct inotify_event) char events[4096];
    for (;;) {
        ssize_t n = ::read(fd, events, sizeof events);
        if (n <= 0) return;
        for (ssize_t at = 0; at + static_cast<ssize_t>(sizeof(struct inotify_event)) <= n;) {
            const auto* event = reinterpret_cast<const struct inotify_event*>(events + at);
            if (event->mask & IN_Q_OVERFLOW) object.changed = true;
            if (event->len > 0 && (event->mask & (IN_CLOSE_WRITE | IN_MOVED_TO)) &&
                object.name == event->name) {
                object.changed = true;
            }
            at += sizeof(struct inotify_event) + event->len;
        }
    }
}

// One line for an object file that cannot be read, the first time it is refused.
void sayRefused(const std::string& file, const std::string& refusal) {
    State& s = state();
    {
        std::lock_guard<std::mutex> lock(s.mutex);
        if (!s.refusedSaid.insert(file).second) return;
    }
    std::fprintf(stderr, "pps: the object file %s %s\n", file.c_str(), refusal.c_str());
}

bool writeAll(int fd, const char* bytes, size_t size) {
    while (size > 0) {
        ssize_t n = ::write(fd, bytes, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        bytes += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

// Writes a whole file through a temporary file and a rename, so that a reader sees either the
// old or the new text and the watchers see one event. On failure errno says why (the folders'
// making, the temporary file's or the rename's error).
bool replaceFile(const std::string& file, const std::string& text) {
    static std::atomic<unsigned> counter{0};
    std::error_code error;
    const std::filesystem::path folder = std::filesystem::path(file).parent_path();
    std::filesystem::create_directories(folder, error);
    if (error) {
        errno = error.value();
        return false;
    }
    std::string temporary = folder / ("." + baseName(file) + "." + std::to_string(getpid()) + "." +
                                      std::to_string(counter++) + ".tmp");
    int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    bool ok = writeAll(fd, text.data(), text.size());
    ok = (::close(fd) == 0) && ok;
    if (ok && ::rename(temporary.c_str(), file.c_str()) == 0) return true;
    const int why = errno;
    ::unlink(temporary.c_str());
    errno = why;
    return false;
}

}  // namespace

void setRoot(const std::string& folder) {
    std::lock_guard<std::mutex> lock(state().mutex);
    state().root = folder;
}

std::string root() {
    {
        std::lock_guard<std::mutex> lock(state().mutex);
        if (!state().root.empty()) return state().root;
    }
    const char* env = std::getenv("VOSKET_PPS_ROOT");
    if (env != nullptr && env[0] != '\0') return env;
    std::error_code error;
    return (std::filesystem::current_path(error) / "pps").string();
}

std::string rootProblem() {
    const std::string folder = root();
    struct stat info {};
    if (::stat(folder.c_str(), &info) == 0) {
        if (!S_ISDIR(info.st_mode)) return "the PPS root " + folder + " is not a folder";
        if (::access(folder.c_str(), W_OK) != 0)
            return "the PPS root " + folder + " cannot be written: " + std::strerror(errno);
        return {};
    }
    if (errno != ENOENT) return "the PPS root " + folder + " cannot be used: " + std::strerror(errno);
    // A root still to be made: the nearest folder that exists must take it.
    std::error_code error;
    std::filesystem::path above = std::filesystem::absolute(folder, error).parent_path();
    while (!above.empty() && ::stat(above.c_str(), &info) != 0 && errno == ENOENT &&
           above != above.parent_path())
        above = above.parent_path();
    if (::stat(above.c_str(), &info) != 0)
        return "the PPS root " + folder + " cannot be made: " + std::strerror(errno);
    if (!S_ISDIR(info.st_mode))
        return "the PPS root " + folder + " cannot be made: " + above.string() + " is not a folder";
    if (::access(above.c_str(), W_OK) != 0)
        return "the PPS root " + folder + " cannot be made: " + above.string() +
               " cannot be written: " + std::strerror(errno);
    return {};
}

std::string hostPath(const char* objectPath) {
    if (objectPath == nullptr) return {};
    std::string path(objectPath);
    const std::string prefix = "/pps/";
    if (path.compare(0, prefix.size(), prefix) != 0) return {};
    std::string rest = path.substr(prefix.size());
    if (rest.empty() || rest.back() == '/') return {};
    for (size_t start = 0; start <= rest.size();) {
        size_t end = rest.find('/', start);
        if (end == std::string::npos) end = rest.size();
        std::string part = rest.substr(start, end - start);
        if (part.empty() || part == "." || part == "..") return {};
        start = end + 1;
    }
    return root() + "/" + rest;
}

int open(const char* path, int flags, ...) {
    State& s = state();
    if (s.failures.shouldFail("open")) return -1;
    std::string file = hostPath(path);
    if (file.empty()) {
        errno = ENOENT;
        return -1;
    }
    int access = flags & O_ACCMODE;
    struct stat info {};
    if (::stat(file.c_str(), &info) != 0) {
        // Without O_CREAT the stat's error stands; with it, the making's.
        if (!(flags & O_CREAT) || !replaceFile(file, "@" + baseName(file) + "\n")) return -1;
    } else if (S_ISDIR(info.st_mode)) {
        errno = EISDIR;
        return -1;
    }
    int mode = access == O_RDONLY ? R_OK : access == O_WRONLY ? W_OK : R_OK | W_OK;
    if (::access(file.c_str(), mode) != 0) return -1;

    int fd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (fd < 0) return -1;
    std::string folder = std::filesystem::path(file).parent_path().string();
    if (inotify_add_watch(fd, folder.c_str(), IN_CLOSE_WRITE | IN_MOVED_TO) < 0) {
        int error = errno;
        ::close(fd);
        errno = error;
        return -1;
    }
    std::lock_guard<std::mutex> lock(s.mutex);
    s.objects[fd] = OpenObject{file, baseName(file), access, false};
    return fd;
}

ssize_t read(int fd, void* buffer, size_t size) {
    State& s = state();
    std::string path;
    {
        std::lock_guard<std::mutex> lock(s.mutex);
        auto it = s.objects.find(fd);
        if (it == s.objects.end() || !readable(it->second)) {
            errno = EBADF;
            return -1;
        }
        if (s.failures.shouldFail("read")) return -1;
        // Changes seen up to here are covered by this read; a later rewrite is reported again.
        collectChanges(fd, it->second);
        it->second.changed = false;
        path = it->second.file;
    }
    // The file is read without the layer's lock, which other threads' objects share (the frame
    // loop polls its objects every frame).
    // Only a regular file is read: a named pipe in an object's place would hold the open until a
    // writer came. A refused object is named once in a run, however often it is read.
    const storage::OpenedFile opened = storage::openRegularFile(path.c_str());
    if (opened.fd < 0) {
        const int error = errno;
        if (!opened.refusal.empty()) sayRefused(path, opened.refusal);
        errno = error;
        return -1;
    }
    const int file = opened.fd;
    size_t total = 0;
    char* out = static_cast<char*>(buffer);
    while (total < size) {
        ssize_t n = ::pread(file, out + total, size - total, static_cast<off_t>(total));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            int error = errno;
            ::close(file);
            errno = error;
            return -1;
        }
        if (n == 0) break;
        total += static_cast<size_t>(n);
    }
    ::close(file);
    return static_cast<ssize_t>(total);
}

ssize_t write(int fd, const void* buffer, size_t size) {
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    auto it = s.objects.find(fd);
    if (it == s.objects.end() || !writable(it->second)) {
        errno = EBADF;
        return -1;
    }
    if (s.failures.shouldFail("write")) return -1;
    std::string entry = "@" + it->second.name + "\n";
    entry.append(static_cast<const char*>(buffer), size);
    if (entry.back() != '\n') entry += '\n';
    int log =
        ::open((it->second.file + ".requests").c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (log < 0) return -1;
    bool ok = writeAll(log, entry.data(), entry.size());
    ::close(log);
    if (!ok) {
        errno = EIO;
        return -1;
    }
    return static_cast<ssize_t>(size);
}

int close(int fd) {
    State& s = state();
    {
        std::lock_guard<std::mutex> lock(s.mutex);
        auto it = s.objects.find(fd);
        if (it == s.objects.end()) {
            errno = EBADF;
            return -1;
        }
        s.objects.erase(it);
    }
    // Closing a change notification may wait for the kernel for a long while (hundreds of
    // milliseconds on a busy machine): without the layer's lock, which the frame loop takes.
    ::close(fd);
    if (s.failures.shouldFail("close")) return -1;
    return 0;
}

int ionotify(int fd, int action, int conditions, const struct sigevent*) {
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    auto it = s.objects.find(fd);
    if (it == s.objects.end()) {
        errno = EBADF;
        return -1;
    }
    if (action != NOTIFY_ACTION_POLL) {
        errno = EINVAL;
        return -1;
    }
    if (s.failures.shouldFail("ionotify")) return -1;
    int met = 0;
    if ((conditions & NOTIFY_COND_INPUT) && readable(it->second)) {
        collectChanges(fd, it->second);
        if (it->second.changed) met |= NOTIFY_COND_INPUT;
    }
    if ((conditions & NOTIFY_COND_OUTPUT) && writable(it->second)) met |= NOTIFY_COND_OUTPUT;
    return met;
}

bool publish(const std::string& objectPath, const std::string& attributes) {
    std::string file = hostPath(objectPath.c_str());
    if (file.empty()) return false;
    std::string text = "@" + baseName(file) + "\n" + attributes;
    if (!text.empty() && text.back() != '\n') text += '\n';
    return replaceFile(file, text);
}

std::string requests(const std::string& objectPath) {
    std::string file = hostPath(objectPath.c_str());
    if (file.empty()) return {};
    int fd = ::open((file + ".requests").c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return {};
    std::string text;
    char chunk[4096];
    ssize_t n;
    while ((n = ::read(fd, chunk, sizeof chunk)) > 0) text.append(chunk, static_cast<size_t>(n));
    ::close(fd);
    return text;
}

namespace test {

void failNext(const std::string& call, int error) {
    state().failures.failNext(call, error);
}

void reset() {
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    for (auto& entry : s.objects) ::close(entry.first);
    s.objects.clear();
    s.root.clear();
    s.failures.clear();
    s.refusedSaid.clear();
}

int openCount() {
    std::lock_guard<std::mutex> lock(state().mutex);
    return static_cast<int>(state().objects.size());
}

}  // namespace test

}  // namespace platform::pps
