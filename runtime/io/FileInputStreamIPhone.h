#pragma once

#include <cstdio>
#include <string>

#include "runtime/io/InputStream.h"

namespace midp {

// An input stream over a file read through stdio. Its size field holds the file's length at open.
// The FILE belongs to this stream alone and the stream is used by one thread at a time, so bytes
// and blocks are read with the unlocked stdio reads (no lock taken per call).
class FileInputStreamIPhone : public InputStream {
public:
    std::FILE* file = nullptr;  // null when the open failed or after close
    long markPosition = 0;
    bool eof = false;  // the end-of-file flag; set at construction when the open failed

    // Opens the full path for reading. Only a regular file opens: a folder, a pipe, a socket or a
    // device is refused (failure() says which), as is a file the system will not open and a file
    // larger than the largest of its kind (ResourceLimits.h), whose true size failure() gives.
    explicit FileInputStreamIPhone(const char* path);
    ~FileInputStreamIPhone() override;

    // A new string with the full path of the name in the resource folder when that path names an
    // existing file or folder, else null. The name is neither held nor released.
    static String* getPathToAssetFile(String* name);

    bool loadSuccessful() const { return file != nullptr; }

    int available() const override;
    void close() override;
    void mark(int readLimit) override;
    bool markSupported() const override { return file != nullptr; }
    int read() override;
    // One unlocked fread of len bytes. Past the end, or for len <= 0, prints a line and returns -1; a short
    // read sets the end-of-file flag and returns what arrived.
    int read(signed char* b, int len) override;
    // Back to the mark, readable again.
    void reset() override;
    // Why the open was refused, else the system's reason of the first read that failed (not the
    // end of the file).
    std::string failure() const override;
    using InputStream::read;

private:
    void noteReadError();

    std::string openFailure;
    std::string readFailure;
};

}  // namespace midp
