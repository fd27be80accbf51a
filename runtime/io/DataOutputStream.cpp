/*
 * Encodes typed values as bytes and passes them to a wrapped stream. The multi-byte integer
 * writers send their bytes as one block through writeBigEndian, while writeFloat makes four
 * single-byte writes. Success is reported by return value alone, with no flag that remembers an
 * earlier failure, so callers must check each result. The wrapped stream is held by a counted
 * reference until close.
 */
#include "runtime/io/DataOutputStream.h"

#include <bit>
#include <cstdint>

#include "runtime/lang/String.h"

namespace midp {

MIDP_DEFINE_CLASS_DESCRIPTOR(DataOutputStream, "java.io.DataOutputStream", nullptr)

DataOutputStream::DataOutputStream(OutputStream* stream) {
    assignRef(out, stream);
}

DataOutputStream::~DataOutputStream() {
    // After an explicit close there is no wrapped stream left, so this call does nothing.
    close();
}

Class* DataOutputStream::getClass() {
    return new DataOutputStreamClass();
}

bool DataOutputStream::write(unsigned char b) {
    return out && out->write(b);
}

bool DataOutputStream::write(array<signed char>& b) {
    return out && out->write(b);
}

bool DataOutputStream::write(array<signed char>& b, int offset, int len) {
    return out && out->write(b, offset, len);
}

bool DataOutputStream::write(const void* b, int len) {
    return out && out->write(b, len);
}

bool DataOutputStream::close() {
    if (!out) return false;
    // The result is taken before the reference is dropped, since the release may destroy the
    // stream.
    bool ok = out->close();
    releaseRef(out);
    return ok;
}

template <int N>
bool DataOutputStream::writeBigEndian(unsigned long long v) {
    unsigned char bytes[N];
    // Filled from the back because v gives up its lowest byte first: 0x1234 with N = 2 stores 0x34
    // in bytes[1], then 0x12 in bytes[0].
    for (int i = N - 1; i >= 0; --i) {
        bytes[i] = static_cast<unsigned char>(v);
        v >>= 8;
    }
    return write(bytes, N);
}

bool DataOutputStream::writeBoolean(bool v) {
    return write(static_cast<unsigned char>(v ? 1 : 0));
}

bool DataOutputStream::writeByte(unsigned char v) {
    return write(v);
}

bool DataOutputStream::writeUnsignedByte(unsigned char v) {
    return write(&v, 1);
}

bool DataOutputStream::writeShort(short v) {
    return writeBigEndian<2>(static_cast<unsigned short>(v));
}

bool DataOutputStream::writeUnsignedShort(unsigned short v) {
    return writeBigEndian<2>(v);
}

bool DataOutputStream::writeChar(short v) {
    return writeShort(v);
}

bool DataOutputStream::writeInt(int v) {
    return writeBigEndian<4>(static_cast<unsigned int>(v));
}

bool DataOutputStream::writeUnsignedInt(unsigned int v) {
    return writeBigEndian<4>(v);
}

bool DataOutputStream::writeFloat(float v) {
    std::uint32_t bits = std::bit_cast<std::uint32_t>(v);
    bool ok = true;
    // The write stands left of && so that it still runs after a failure: all four bytes are
    // attempted.
    for (int shift = 24; shift >= 0; shift -= 8) ok = write(static_cast<unsigned char>(bits >> shift)) && ok;
    return ok;
}

bool DataOutputStream::writeLong(long long v) {
    return writeBigEndian<8>(static_cast<unsigned long long>(v));
}

bool DataOutputStream::writeUTF(String* s) {
    if (!s) return writeUnsignedShort(0);
    INCREF(s);
    int length = s->length();
    bool ok = false;
    // Checked before the count goes out, because a length of 65536 would be cut to a count of 0.
    if (length <= MAX_UTF_LENGTH) {
        ok = writeUnsignedShort(static_cast<unsigned short>(length));
        if (length > 0) ok = write(s->c_str(), length) && ok;
    }
    DECREF(s);
    return ok;
}

}  // namespace midp
