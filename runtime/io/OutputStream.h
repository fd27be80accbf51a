#pragma once

#include "runtime/util/array.h"

namespace midp {

class InputStream;

MIDP_DECLARE_CLASS_DESCRIPTOR(OutputStream);

// Abstract byte output stream. Every write reports its success as its result; nothing throws.
class OutputStream : public Object {
public:
    Class* getClass() override;

    virtual bool write(unsigned char b) = 0;
    // The three-argument form over the whole array.
    virtual bool write(array<signed char>& b);
    // False without writing anything when offset or len is negative or the range passes the array's
    // end; otherwise each byte through write(unsigned char), carrying on after a failed byte; true
    // only when every byte was written (true for len 0).
    virtual bool write(array<signed char>& b, int offset, int len);
    // The same loop over raw bytes, without the range checks; false for a negative len.
    virtual bool write(const void* b, int len);
    virtual bool close();

    // Output streams open nothing for reading: always null.
    static InputStream* getResourceAsStream(String* name);
};

}  // namespace midp
