#include "runtime/io/FileOutputStreamIPhone.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>

#include "runtime/io/FileSystem.h"
#include "runtime/lang/String.h"

namespace midp {

namespace {

// Makes a rename in the folder durable; a failure here leaves the new file in place, so it is
// not reported.
void syncFolderOf(const std::string& path) {
    std::string::size_type slash = path.rfind('/');
    std::string folder = slash == std::string::npos ? "." : path.substr(0, slash + 1);
    int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    fsync(fd);
    ::close(fd);
}

// A write past the file-size limit (RLIMIT_FSIZE) raises SIGXFSZ, whose default action ends the
// process in the middle of a save. Ignored, the write fails with EFBIG instead, and the save
// reports it and keeps the old file. Done once, at the first data file opened for writing; a
// handler that someone else installed is left in place.
void ignoreFileSizeSignal() {
    static const bool done = [] {
        struct sigaction current {};
        if (sigaction(SIGXFSZ, nullptr, &current) == 0 && current.sa_handler == SIG_DFL)
            std::signal(SIGXFSZ, SIG_IGN);
        return true;
    }();
    (void)done;
}

// Opens a new temporary file for a replacement. Whatever an earlier crash left under that name
// (a partial file, or a link pointing elsewhere) is removed first and never read or written.
std::FILE* openTemporary(const std::string& temporaryPath) {
    std::remove(temporaryPath.c_str());
    int fd = open(temporaryPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) return nullptr;
    std::FILE* f = fdopen(fd, "wb");
    if (!f) ::close(fd);
    return f;
}

}  // namespace

FileOutputStreamIPhone::FileOutputStreamIPhone(String* name, Mode writeMode) : mode(writeMode) {
    ignoreFileSizeSignal();
    if (name) storeName = name->c_str();
    String* fullPath = getPathToPersistantFile(name);
    path = fullPath->c_str();
    delete fullPath;
    temporaryPath = mode == REPLACE ? path + ".tmp" : path;
    file = mode == REPLACE ? openTemporary(temporaryPath) : std::fopen(path.c_str(), "wb");
    if (!file) noteFailure(errno);
}

void FileOutputStreamIPhone::noteFailure(int error) {
    if (failureReason.empty()) failureReason = std::strerror(error != 0 ? error : EIO);
}

FileOutputStreamIPhone::~FileOutputStreamIPhone() {
    FileOutputStreamIPhone::close();
}

String* FileOutputStreamIPhone::getPathToPersistantFile(String* name) {
    String* path = new String(FileSystem::dataPrefix().c_str());
    if (name) *path += *name;
    return path;
}

bool FileOutputStreamIPhone::write(unsigned char b) {
    return write(&b, 1);
}

bool FileOutputStreamIPhone::write(const void* b, int len) {
    if (file && len == 0) return true;
    if (!file || len < 0) {
        failed = true;
        return false;
    }
    // A write the tests refuse fails as on a full disk.
    errno = 0;
    const bool allowed = FileSystem::writeAllowed(len);
    if (!allowed) errno = ENOSPC;
    const bool ok = allowed && std::fwrite(b, static_cast<size_t>(len), 1, file) == 1;
    if (!ok) {
        failed = true;
        noteFailure(errno);
    }
    return ok;
}

bool FileOutputStreamIPhone::close() {
    if (!file) return mode == TRUNCATE;
    std::FILE* f = file;
    file = nullptr;
    if (mode == TRUNCATE) return std::fclose(f) == 0;

    // Each step that fails keeps its reason; the tests' faults fail as an input/output error.
    auto step = [this](bool done) {
        if (!done) noteFailure(errno);
        return done;
    };
    errno = EIO;
    bool ok = !failed && step(std::fflush(f) == 0) && step(!FileSystem::faultAt(FileSystem::SYNC_FAULT)) &&
              step(fsync(fileno(f)) == 0);
    ok = step(std::fclose(f) == 0) && ok;
    if (ok) FileSystem::replacementReady(storeName);
    errno = EIO;
    ok = ok && step(!FileSystem::faultAt(FileSystem::RENAME_FAULT)) &&
         step(std::rename(temporaryPath.c_str(), path.c_str()) == 0);
    if (!ok) {
        std::remove(temporaryPath.c_str());
        return false;
    }
    syncFolderOf(path);
    return true;
}

}  // namespace midp
