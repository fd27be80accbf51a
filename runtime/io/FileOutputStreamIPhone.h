#pragma once

#include <cstdio>
#include <string>

#include "runtime/io/OutputStream.h"

namespace midp {

// An output stream that writes a file in the data folder through stdio.
//
// TRUNCATE creates or truncates the file and writes it in place. REPLACE writes a temporary file
// beside it ("<name>.tmp", made anew: a stray one from an earlier crash is removed first) and
// only close() puts it in place: when every write succeeded, the temporary file is flushed,
// synced to the disk and renamed over the old file; otherwise it is removed and the old file
// stays as it was. Writers of one name in REPLACE mode are serialised by their caller (they share
// the temporary file). A write past the process's file-size limit fails instead of ending the
// process (SIGXFSZ is ignored from the first data file opened for writing on).
class FileOutputStreamIPhone : public OutputStream {
public:
    enum Mode { TRUNCATE, REPLACE };

    std::FILE* file = nullptr;  // null when the open failed or after close

    explicit FileOutputStreamIPhone(String* name, Mode mode = TRUNCATE);
    ~FileOutputStreamIPhone() override;

    // A new string with the full path of the name in the data folder; never fails, and does not
    // check that the file exists. The name is neither held nor released.
    static String* getPathToPersistantFile(String* name);

    // True when a file is open and the byte was written.
    bool write(unsigned char b) override;
    // True when a file is open and the whole block was written (nothing to write for len 0);
    // false for a negative len.
    bool write(const void* b, int len) override;
    using OutputStream::write;
    // Closes the file. TRUNCATE: true unless the final flush failed (true without a file).
    // REPLACE: true only when the new file is in place (false without a file). A second close
    // does nothing more.
    bool close() override;

    // The system's reason of the first step that failed (the open, a write, the flush, the sync
    // or the rename), for a printed line; empty while nothing failed.
    const std::string& failure() const { return failureReason; }

private:
    Mode mode;
    std::string storeName;      // the name in the data folder
    std::string path;           // the file to write (REPLACE: to replace)
    std::string temporaryPath;  // REPLACE: the file actually written
    bool failed = false;        // a write failed
    std::string failureReason;

    // Keeps the reason of the first failure: the error number's text.
    void noteFailure(int error);
};

}  // namespace midp
