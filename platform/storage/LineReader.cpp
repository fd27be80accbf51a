/*
 * Splits a descriptor's bytes into lines. next() consumes the chunk between m_at and m_end and
 * calls fill() for another read when the two meet; the end of the file or a read error sets
 * m_ended, after which no read is tried.
 */
#include "platform/storage/LineReader.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace platform::storage {

LineReader::LineReader(int fd, size_t maxLine) : m_fd(fd), m_maxLine(maxLine) {}

bool LineReader::fill() {
    if (m_ended) return false;
    for (;;) {
        const ssize_t n = ::read(m_fd, m_chunk, sizeof m_chunk);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            if (n < 0) m_error = errno;
            m_ended = true;
            return false;
        }
        m_at = 0;
        m_end = static_cast<size_t>(n);
        return true;
    }
}

bool LineReader::next(std::string& line, bool& tooLong) {
    line.clear();
    tooLong = false;
    bool any = false;
    for (;;) {
        // Bytes gathered before the end still count as a line: "a\nb" gives "a", then "b", then
        // false.
        if (m_at == m_end && !fill()) return any;
        any = true;
        const char* start = m_chunk + m_at;
        const size_t left = m_end - m_at;
        const auto* newline = static_cast<const char*>(std::memchr(start, '\n', left));
        const size_t length = newline != nullptr ? static_cast<size_t>(newline - start) : left;
        // With a bound of 10 and 8 bytes held, room is 2: a piece of 5 adds 2 and sets tooLong,
        // while m_at passes all 5.
        const size_t room = m_maxLine - std::min(m_maxLine, line.size());
        if (length > room) tooLong = true;
        line.append(start, std::min(length, room));
        m_largestHeld = std::max(m_largestHeld, sizeof m_chunk + line.capacity());
        m_at += length;
        if (newline != nullptr) {
            ++m_at;
            return true;
        }
    }
}

}  // namespace platform::storage
