#pragma once

#include <bit>
#include <cstdint>
#include <string>

#include "runtime/util/array.h"

// The engine's saved records: each record store of the game ("gamesett", "gamedata") holds one
// record, record 1.
namespace SavedRecords {

// Reads record 1 of the store into record. False when the store does not exist, cannot be read
// (the record store layer prints a line for a damaged file) or holds no record. records, when
// given, receives the number of records the store holds, -1 when it was not read.
bool read(const char* store, midp::array<signed char>& record, int* records = nullptr);

// A store whose file was read whole but whose record the engine refuses is kept aside before
// anything is written over it (midp::RecordStore::keepAside: an earlier kept copy is never
// replaced), with one printed line "<store>: <why>; ..." naming the kept file, and what follows
// (then: "a new career begins"). False when the file could not be moved: the line then says so,
// and nothing may write the store this run.
bool keepRefused(const char* store, const std::string& why, const char* then);

// Whether the store has a file (read from nowhere and written to nowhere: a file that is present
// but damaged exists).
bool exists(const char* store);

// Writes record as record 1 of the store, creating the store when needed; true when the store's
// file was written and put in place.
bool write(const char* store, midp::array<signed char>& record);

// Writes the fields of a record into an array made to the record's size, as the runtime's data
// streams do: ints big-endian, floats as their IEEE single bit pattern, bools as 1 or 0. Nothing
// is written past the array's end (an array that could not be made has length 0).
class RecordWriter {
public:
    explicit RecordWriter(midp::array<signed char>& bytes) : m_bytes(bytes) {}

    void writeInt(int32_t v) {
        const auto u = static_cast<uint32_t>(v);
        for (int shift = 24; shift >= 0; shift -= 8) writeByte(static_cast<int>(u >> shift));
    }
    void writeFloat(float v) { writeInt(std::bit_cast<int32_t>(v)); }
    void writeBool(bool v) { writeByte(v ? 1 : 0); }
    // The low 8 bits of v.
    void writeByte(int v) {
        if (m_position < m_bytes.length) m_bytes[m_position] = static_cast<signed char>(v);
        ++m_position;
    }
    int position() const { return m_position; }

private:
    midp::array<signed char>& m_bytes;
    int m_position = 0;
};

}  // namespace SavedRecords
