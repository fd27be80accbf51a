#include "runtime/program/FolderLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace midp {

namespace {

// The lock file's name in the working folder.
constexpr const char* LOCK_FILE = ".vosket.lock";

// Opens what the lock is taken on: the lock file, made when missing (never waiting on a named pipe
// in its place); an existing one that cannot be opened for writing is opened for reading (another
// user's file, a read-only folder); without one that can be made, the folder itself.
int openLockTarget(const std::string& folder, std::string* path) {
    *path = folder + "/" + LOCK_FILE;
    int fd = ::open(path->c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NONBLOCK, 0644);
    if (fd >= 0) return fd;
    fd = ::open(path->c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd >= 0) return fd;
    *path = folder;
    return ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
}

}  // namespace

FolderLock::FolderLock(const std::string& folder) {
    m_fd = openLockTarget(folder, &m_path);
    if (m_fd < 0) {
        m_why = std::strerror(errno);
        return;
    }
    int result;
    do {
        result = ::flock(m_fd, LOCK_EX | LOCK_NB);
    } while (result != 0 && errno == EINTR);
    if (result == 0) {
        m_outcome = Outcome::HELD;
        return;
    }
    const int error = errno;
    m_outcome = error == EWOULDBLOCK ? Outcome::TAKEN : Outcome::UNLOCKED;
    m_why = std::strerror(error);
    ::close(m_fd);
    m_fd = -1;
}

FolderLock::~FolderLock() {
    if (m_fd >= 0) ::close(m_fd);
}

}  // namespace midp
