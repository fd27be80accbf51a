#pragma once

#include "runtime/util/array.h"

// Reads the first count bytes of a resource file into a new array.
enum class ResourcePrefix { READ, MISSING, SHORT };
ResourcePrefix readResourcePrefix(const char* name, long count, midp::array<signed char>& into);
