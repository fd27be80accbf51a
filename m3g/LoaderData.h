#pragma once

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>

#include "runtime/util/array.h"

namespace m3g {

// The data of one object of a scene file, read in place from the section's bytes: the object
// readers take their fields straight from the buffer the section was read into, without a stream
// or a copy per field. Reads past the end behave as a data stream's at the end of its data: the
// end flag is set, a byte reads as -1 (255 unsigned, true as a bool), and the bytes a wider field
// or a block is missing read as 0 (a block keeps what it held there).
class ObjectData {
public:
    ObjectData(const signed char* bytes, int length) : at(bytes), end(bytes + std::max(length, 0)) {}

    // Set once a read wanted more than was left.
    bool eof = false;

    int available() const { return static_cast<int>(end - at); }

    signed char readByte() {
        if (at == end) {
            eof = true;
            return -1;
        }
        return *at++;
    }
    int readUnsignedByte() { return readByte() & 0xFF; }
    bool readBoolean() { return readByte() != 0; }

    // A big-endian 32-bit value (the node scope).
    int readInt() {
        const std::uint32_t v = readLittleEndian<std::uint32_t>();
        return static_cast<int>(v >> 24 | (v >> 8 & 0xFF00u) | (v << 8 & 0xFF0000u) | v << 24);
    }
    // Little-endian values.
    int readIntLE() { return static_cast<int>(readLittleEndian<std::uint32_t>()); }
    short readShortLE() { return static_cast<short>(readLittleEndian<std::uint16_t>()); }
    float readFloatLE() { return std::bit_cast<float>(readLittleEndian<std::uint32_t>()); }

    // Copies length bytes; a short object copies what it has and sets the end flag.
    void readFully(void* out, int length) {
        if (length <= 0) return;
        const int n = std::min(length, available());
        if (n > 0) std::memcpy(out, at, static_cast<size_t>(n));
        at += n;
        if (n < length) eof = true;
    }
    void readFully(midp::array<signed char>& out) { readFully(out.elements(), out.length); }

    // The next length bytes in place, or null (nothing consumed, the end flag set) when fewer are
    // left. The pointer lives as long as the section's buffer.
    const signed char* take(int length) {
        if (length < 0 || length > available()) {
            eof = true;
            return nullptr;
        }
        const signed char* bytes = at;
        at += length;
        return bytes;
    }

    // Skips up to n bytes; returns how many.
    int skip(long long n) {
        if (n <= 0) return 0;
        const int step = static_cast<int>(std::min<long long>(n, available()));
        at += step;
        return step;
    }

private:
    // sizeof(T) bytes as a little-endian value, the missing ones 0.
    template <class T>
    T readLittleEndian() {
        unsigned char bytes[sizeof(T)] = {};
        readFully(bytes, sizeof(T));
        T value = 0;
        for (size_t i = 0; i < sizeof(T); ++i) value |= static_cast<T>(static_cast<T>(bytes[i]) << (8 * i));
        return value;
    }

    const signed char* at;
    const signed char* end;
};

}  // namespace m3g
