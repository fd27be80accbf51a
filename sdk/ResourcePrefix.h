#pragma once

#include <string>

#include "runtime/util/array.h"

// Reads the first count bytes of a resource file into a new array. UNREADABLE: the file is there
// but is not a file or the system would not read it; `why` (when given) then says so in words.
enum class ResourcePrefix { READ, MISSING, SHORT, UNREADABLE };
ResourcePrefix readResourcePrefix(const char* name, long count, midp::array<signed char>& into,
                                  std::string* why = nullptr);
