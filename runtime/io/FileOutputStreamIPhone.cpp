#include "runtime/io/FileOutputStreamIPhone.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>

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

}  // namespace

FileOutputStreamIPhone::FileOutputStreamIPhone(String* name, Mode writeMode) : mode(writeMode) {
    String* fullPath = getPathToPersistantFile(name);
    path = fullPath->c_str();
    delete fullPath;
    temporaryPath = mode == REPLACE ? path + ".tmp" : path;
    file = std::fopen(temporaryPath.c_str(), "wb");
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
    bool ok = file && len > 0 && FileSystem::writeAllowed(len) &&
              std::fwrite(b, static_cast<size_t>(len), 1, file) == 1;
    if (!ok) failed = true;
    return ok;
}

bool FileOutputStreamIPhone::close() {
    if (!file) return mode == TRUNCATE;
    std::FILE* f = file;
    file = nullptr;
    if (mode == TRUNCATE) return std::fclose(f) == 0;

    bool ok = !failed && std::fflush(f) == 0 && !FileSystem::faultAt(FileSystem::SYNC_FAULT) &&
              fsync(fileno(f)) == 0;
    ok = std::fclose(f) == 0 && ok;
    ok = ok && !FileSystem::faultAt(FileSystem::RENAME_FAULT) &&
         std::rename(temporaryPath.c_str(), path.c_str()) == 0;
    if (!ok) {
        std::remove(temporaryPath.c_str());
        return false;
    }
    syncFolderOf(path);
    return true;
}

}  // namespace midp
