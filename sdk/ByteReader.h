#pragma once

#include <cstdint>

// Big-endian reads over a window of bytes that never pass its end: a read that would sets the
// failure flag, which stays set, and gives 0.
class ByteReader {
public:
    ByteReader(const signed char* bytes, long size) : m_bytes(bytes), m_size(size < 0 ? 0 : size) {}

    bool failed() const { return m_failed; }
    long position() const { return m_position; }
    long remaining() const { return m_size - m_position; }

    int u8() { return take(1) ? static_cast<uint8_t>(m_bytes[m_position - 1]) : 0; }
    int s8() { return take(1) ? m_bytes[m_position - 1] : 0; }
    int u16() {
        if (!take(2)) return 0;
        return static_cast<uint8_t>(m_bytes[m_position - 2]) << 8 |
               static_cast<uint8_t>(m_bytes[m_position - 1]);
    }
    int s16() { return static_cast<int16_t>(u16()); }
    int s32() {
        if (!take(4)) return 0;
        const signed char* b = m_bytes + m_position - 4;
        return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint8_t>(b[0])) << 24 |
                                    static_cast<uint32_t>(static_cast<uint8_t>(b[1])) << 16 |
                                    static_cast<uint32_t>(static_cast<uint8_t>(b[2])) << 8 |
                                    static_cast<uint32_t>(static_cast<uint8_t>(b[3])));
    }
    // The address of the next n bytes, skipped; null when fewer are left.
    const signed char* bytes(long n) { return take(n) ? m_bytes + m_position - n : nullptr; }

private:
    bool take(long n) {
        if (m_failed || n < 0 || n > m_size - m_position) {
            m_failed = true;
            return false;
        }
        m_position += n;
        return true;
    }

    const signed char* m_bytes;
    long m_size;
    long m_position = 0;
    bool m_failed = false;
};
