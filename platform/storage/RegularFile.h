#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

// Opening a file for reading when, and only when, it is a regular file.
//
// Every file the game reads is outside input, and a name in its folders may have been replaced by a
// named pipe (whose open waits for a writer), a folder, a socket, a device or a symbolic link that
// loops. The open here never waits: it is made without blocking, the opened file is examined, and
// anything but a regular file is refused with the words for a one-line report. A regular file's
// reads never wait either, so the descriptor is handed back in blocking mode.
namespace platform::storage {

struct OpenedFile {
    int fd = -1;          // the descriptor (close-on-exec, blocking reads), or -1 when refused
    int64_t size = 0;     // the file's length at the open, in bytes
    std::string refusal;  // why it was refused ("is a named pipe, not a file"), empty when opened
};

// Opens path for reading. A refused open leaves errno set: EISDIR for a folder, EINVAL for the
// other kinds that are not regular files, the system's error otherwise (ELOOP for a link loop).
OpenedFile openRegularFile(const char* path);

// The same as a stdio stream ("rb"), or null with refusal (and errno) set. size gets the length.
std::FILE* openRegularStream(const char* path, std::string* refusal, int64_t* size = nullptr);

// The words for a file of `size` bytes refused because no file of its kind is larger than `limit`:
// "is 4294967296 bytes, more than the 16777216 bytes a <kind> may be".
std::string tooLarge(int64_t size, int64_t limit, const char* kind);

}  // namespace platform::storage
