#pragma once

#include <string>

#include "runtime/util/array.h"

namespace midp {

MIDP_DECLARE_CLASS_DESCRIPTOR(InputStream);

// Abstract byte input stream. Nothing throws: the end of the data is -1 from read(), and an
// operation a stream cannot perform answers with 0, false or nothing.
class InputStream : public Object {
public:
    // The length in bytes of the file behind a file stream; 0 for every other stream.
    int size = 0;

    Class* getClass() override;

    // Bytes that can be read without reaching the end; 0 here.
    virtual int available() const;
    virtual void close();
    // Remembers the position for reset(); the read limit is ignored. Nothing here.
    virtual void mark(int readLimit);
    virtual bool markSupported() const;
    // The next byte as 0..255, or -1 at the end.
    virtual int read() = 0;
    // Reads up to len bytes into b. Here a loop over read(): 0 when len <= 0; otherwise the number
    // of bytes stored before the end, or -1 when the first read() already met the end.
    virtual int read(signed char* b, int len);
    virtual void reset();
    // Skips up to n bytes; returns the number skipped. Here a loop over read().
    virtual int skip(long n);

    // read(signed char*, int) into the array from offset on; the caller keeps the range inside the array.
    int read(array<signed char>& b, int offset, int len);
    // The whole array from its start.
    int read(array<signed char>& b);

    // Why the file behind the stream could not be opened or read to its end, in words for a
    // printed line ("is a folder, not a file", "cannot be read: Input/output error"); empty when
    // nothing failed, and always for streams that are not over a file.
    virtual std::string failure() const;
};

}  // namespace midp
