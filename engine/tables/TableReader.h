#pragma once

#include <string>

#include "runtime/util/array.h"
#include "sdk/ByteReader.h"

// Reads one game data table from the whole of its file's bytes. Every table file is outside
// input: a count beyond the bytes left, an index outside its lookup table, a row naming a row that
// does not exist or a shape the game later indexes unchecked refuses the whole table. The first
// refusal is kept with the byte at which it happened; every read after it gives 0, so a loader
// reads on to its end and decides once, in finish.
class TableReader : public ByteReader {
public:
    TableReader(const midp::array<signed char>& bytes, const char* fileName);

    const char* fileName() const { return m_fileName; }
    bool refused() const { return failed() || !m_reason.empty(); }

    // Refuses the table for the reason (printf form) unless it is refused already.
    void refuse(const char* format, ...) __attribute__((format(printf, 2, 3)));

    // A count read from the file, checked to be 0 or more and to leave room for that many records
    // of at least recordBytes each; 0 after a refusal.
    int count(int value, int recordBytes, const char* what);

    // table[index] for an index read from the file; refused (0) when the index is outside.
    template <class T, int N>
    int lookup(const T (&table)[N], int index, const char* tableName) {
        if (index < 0 || index >= N) {
            refuse("index %d outside %s (%d entries)", index, tableName, N);
            return 0;
        }
        return refused() ? 0 : table[index];
    }

    // True when the table was read whole with nothing refusing it. Otherwise (or when bytes are
    // left over) prints the one line naming the file and why, and returns false.
    bool finish();

    // The line finish printed for a refused table; empty when it was taken.
    const std::string& error() const { return m_error; }

private:
    const char* m_fileName;
    std::string m_reason;
    long m_reasonPosition = 0;
    std::string m_error;
};
