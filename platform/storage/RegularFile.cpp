/*
 * Opens files for reading only when they are regular ones, and words the reason when it refuses.
 * openRegularFile opens first and then examines the descriptor, so the check concerns the very
 * file that will be read; openRegularStream wraps the result in a stdio stream. On failure both
 * leave the cause in errno, and the caller owns what it gets on success.
 */
#include "platform/storage/RegularFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace platform::storage {

namespace {

// The words for what a name that is not a regular file names.
const char* kindOf(mode_t mode) {
    if (S_ISDIR(mode)) return "is a folder, not a file";
    if (S_ISFIFO(mode)) return "is a named pipe, not a file";
    if (S_ISSOCK(mode)) return "is a socket, not a file";
    if (S_ISCHR(mode) || S_ISBLK(mode)) return "is a device, not a file";
    return "is not a regular file";
}

// Refusals are worded as predicates, to follow a file's name in a message.
std::string systemReason(int error) {
    return std::string("cannot be read: ") + std::strerror(error);
}

}  // namespace

OpenedFile openRegularFile(const char* path) {
    OpenedFile opened;
    if (path == nullptr) {
        errno = ENOENT;
        opened.refusal = systemReason(errno);
        return opened;
    }
    // Without O_NONBLOCK the open of a named pipe would wait until a writer came.
    const int fd = ::open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        opened.refusal = systemReason(errno);
        return opened;
    }
    struct stat info {};
    int error = 0;
    if (::fstat(fd, &info) != 0) {
        error = errno;
        opened.refusal = systemReason(error);
    } else if (!S_ISREG(info.st_mode)) {
        error = S_ISDIR(info.st_mode) ? EISDIR : EINVAL;
        opened.refusal = kindOf(info.st_mode);
    } else if (::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0) {
        error = errno;
        opened.refusal = systemReason(error);
    }
    if (error != 0) {
        ::close(fd);
        // Set after the close, which may change errno itself.
        errno = error;
        return opened;
    }
    opened.fd = fd;
    opened.size = static_cast<int64_t>(info.st_size);
    return opened;
}

std::FILE* openRegularStream(const char* path, std::string* refusal, int64_t* size) {
    OpenedFile opened = openRegularFile(path);
    std::FILE* file = nullptr;
    if (opened.fd >= 0) {
        // On success the stream owns the descriptor and fclose closes it; on failure it is still
        // ours to close.
        file = ::fdopen(opened.fd, "rb");
        if (file == nullptr) {
            const int error = errno;
            ::close(opened.fd);
            errno = error;
            opened.refusal = systemReason(error);
        }
    }
    // Empty when the file was opened.
    if (refusal != nullptr) *refusal = opened.refusal;
    if (size != nullptr) *size = file != nullptr ? opened.size : 0;
    return file;
}

// For 20, 10 and a null kind: "is 20 bytes, more than the 10 bytes a file may be".
std::string tooLarge(int64_t size, int64_t limit, const char* kind) {
    return "is " + std::to_string(size) + " bytes, more than the " + std::to_string(limit) + " bytes " +
           (kind != nullptr ? kind : "a file") + " may be";
}

}  // namespace platform::storage
