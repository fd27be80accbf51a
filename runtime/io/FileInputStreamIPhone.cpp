#include "runtime/io/FileInputStreamIPhone.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstring>

#include "runtime/io/FileOutputStreamIPhone.h"
#include "runtime/io/FileSystem.h"
#include "runtime/io/ResourceLimits.h"
#include "runtime/lang/String.h"

namespace midp {

namespace {

std::string systemReason(int error) {
    return std::string("cannot be read: ") + std::strerror(error);
}

}  // namespace

// Only regular files are read (the open never waits on a named pipe), and none larger than the
// largest of its kind: such a file is refused with its true size before any byte is read.
FileInputStreamIPhone::FileInputStreamIPhone(const char* path) {
    eof = true;
    int64_t length = 0;
    file = openResourceFile(path, &openFailure, &length);
    if (!file) return;
    eof = false;
    // A file without a bound of its kind may pass what the size can hold.
    size = static_cast<int>(std::min<int64_t>(length, INT_MAX));
}

FileInputStreamIPhone::~FileInputStreamIPhone() {
    FileInputStreamIPhone::close();
}

String* FileInputStreamIPhone::getPathToAssetFile(String* name) {
    if (!name) return nullptr;
    String* path = new String(FileSystem::resourcePrefix().c_str());
    *path += *name;
    if (FileSystem::pathResolves(path->c_str())) return path;
    delete path;
    return nullptr;
}

int FileInputStreamIPhone::available() const {
    if (!file) return 0;
    long position = std::ftell(file);
    if (position < 0) return 0;
    return static_cast<int>(std::max<long>(size - position, 0));
}

void FileInputStreamIPhone::close() {
    if (!file) return;
    std::fclose(file);
    file = nullptr;
}

void FileInputStreamIPhone::mark(int) {
    if (file) markPosition = std::ftell(file);
}

int FileInputStreamIPhone::read() {
    if (eof || !file) return -1;
    int c = getc_unlocked(file);
    if (c == EOF) {
        noteReadError();
        eof = true;
        return -1;
    }
    return c;
}

void FileInputStreamIPhone::noteReadError() {
    if (file && ferror_unlocked(file) && readFailure.empty()) readFailure = systemReason(errno);
}

std::string FileInputStreamIPhone::failure() const {
    return openFailure.empty() ? readFailure : openFailure;
}

int FileInputStreamIPhone::read(signed char* b, int len) {
    if (eof || !file || len <= 0) {
        std::printf("FileInputStreamIPhone::read(.,.) --- (-1), b: %c, len: %d \n", '?', len);
        return -1;
    }
    size_t n = fread_unlocked(b, 1, static_cast<size_t>(len), file);
    if (n < static_cast<size_t>(len)) {
        noteReadError();
        eof = true;
    }
    return n == 0 ? -1 : static_cast<int>(n);
}

void FileInputStreamIPhone::reset() {
    if (!file) return;
    std::fseek(file, markPosition, SEEK_SET);
    eof = std::feof(file) != 0;
}

// The only way files are opened for reading: the resource folder first, the data folder second.
// An asset that exists but cannot be opened gives a stream already at its end, not the data file.
InputStream* Class::getResourceAsStream(String* name) {
    INCREF(name);
    InputStream* result = nullptr;
    if (String* assetPath = FileInputStreamIPhone::getPathToAssetFile(name)) {
        result = new FileInputStreamIPhone(assetPath->c_str());
        delete assetPath;
    } else if (name) {
        String* dataPath = FileOutputStreamIPhone::getPathToPersistantFile(name);
        auto* stream = new FileInputStreamIPhone(dataPath->c_str());
        delete dataPath;
        if (stream->loadSuccessful()) {
            result = stream;
        } else {
            delete stream;
        }
    }
    DECREF(name);
    return result;
}

}  // namespace midp
