/*
 * Guards the decoding of a game table: checks made while records are read store the first reason
 * for refusal, and finish turns that reason, an early end or leftover bytes into one printed line
 * and a false result.
 */
#include "engine/tables/TableReader.h"

#include <cstdarg>
#include <cstdio>

TableReader::TableReader(const midp::array<signed char>& bytes, const char* fileName)
    : ByteReader(bytes.length > 0 ? &bytes[0] : nullptr, bytes.length), m_fileName(fileName) {}

void TableReader::refuse(const char* format, ...) {
    if (!m_reason.empty()) return;
    char text[200];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    m_reason = text;
    m_reasonPosition = position();
}

int TableReader::count(int value, int recordBytes, const char* what) {
    if (refused()) return 0;
    if (value < 0) {
        refuse("%s count %d is negative", what, value);
        return 0;
    }
    // The product is widened so it can't overflow int. With 19-byte records and 40 bytes left, a
    // count of 2 needs 38 and passes, while 3 needs 57 and is refused.
    if (recordBytes > 0 && static_cast<long long>(value) * recordBytes > remaining()) {
        refuse("%s count %d needs more than the %ld bytes left", what, value, remaining());
        return 0;
    }
    return value;
}

bool TableReader::finish() {
    if (m_reason.empty() && failed()) {
        m_reason = "the file ends early";
        m_reasonPosition = position();
    } else if (m_reason.empty() && remaining() > 0) {
        refuse("%ld bytes left over after the last record", remaining());
    }
    if (m_reason.empty()) return true;
    char line[300];
    std::snprintf(line, sizeof line, "%s: table refused at byte %ld: %s", m_fileName, m_reasonPosition,
                  m_reason.c_str());
    m_error = line;
    std::fprintf(stderr, "%s\n", line);
    return false;
}
