#pragma once

#include "runtime/io/OutputStream.h"

namespace midp {

MIDP_DECLARE_CLASS_DESCRIPTOR(FileOutputStream);

// An output stream that only collects its bytes in memory, under a name; no file is ever written.
// The buffer starts at 1024 bytes and doubles when full; after close every write is refused.
class FileOutputStream : public OutputStream {
public:
    String* name = nullptr;  // one counted reference
    array<unsigned char> buffer;
    int count = 0;
    bool closed = false;

    explicit FileOutputStream(String* name);
    ~FileOutputStream() override;

    Class* getClass() override;

    // False once closed, or when the buffer is full and cannot grow.
    bool write(unsigned char b) override;
    using OutputStream::write;
    bool close() override;
};

}  // namespace midp
