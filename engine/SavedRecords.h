#pragma once

#include "runtime/util/array.h"

// The engine's saved records: each record store of the game ("gamesett", "gamedata") holds one
// record, record 1.
namespace SavedRecords {

// Reads record 1 of the store into record. False when the store does not exist, cannot be read
// (the record store layer prints a line for a damaged file) or holds no record.
bool read(const char* store, midp::array<signed char>& record);

// Whether the store exists and its file can be read.
bool readable(const char* store);

// Writes record as record 1 of the store, creating the store when needed; true when the store's
// file was written and put in place.
bool write(const char* store, midp::array<signed char>& record);

// Opens the existing store and closes it again, which writes its file anew with the same records.
// False when the store does not exist or cannot be read.
bool rewrite(const char* store);

}  // namespace SavedRecords
