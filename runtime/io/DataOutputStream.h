#pragma once

#include "runtime/io/OutputStream.h"

namespace midp {

class String;

MIDP_DECLARE_CLASS_DESCRIPTOR(DataOutputStream);

// Writes big-endian values to the stream it wraps. Each writer returns true when the underlying
// writes succeeded; without a wrapped stream (none given, or after close) every write is false.
class DataOutputStream : public OutputStream {
public:
    OutputStream* out = nullptr;  // the wrapped stream, one counted reference, may be null

    explicit DataOutputStream(OutputStream* stream);
    ~DataOutputStream() override;  // closes

    Class* getClass() override;

    bool write(unsigned char b) override;
    bool write(array<signed char>& b) override;
    bool write(array<signed char>& b, int offset, int len) override;
    bool write(const void* b, int len) override;
    // Closes and releases the wrapped stream and returns that close's result; false without one.
    bool close() override;

    bool writeBoolean(bool v);
    bool writeByte(unsigned char v);
    bool writeUnsignedByte(unsigned char v);
    bool writeShort(short v);
    bool writeUnsignedShort(unsigned short v);
    bool writeChar(short v);
    bool writeInt(int v);
    bool writeUnsignedInt(unsigned int v);
    // The bit pattern's four bytes, one write each, most significant first.
    bool writeFloat(float v);
    bool writeLong(long long v);
    // A 16-bit byte count, then the bytes without any NUL. A null string writes the count 0. A string
    // of more than 65535 bytes cannot be encoded: nothing is written and the result is false. The
    // string is held for the call, so one that nobody else holds is deleted at its end.
    bool writeUTF(String* s);

    static constexpr int MAX_UTF_LENGTH = 65535;

private:
    // One block write of the low N bytes of v, most significant first.
    template <int N>
    bool writeBigEndian(unsigned long long v);
};

}  // namespace midp
