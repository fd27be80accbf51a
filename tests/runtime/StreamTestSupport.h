/*
 * Converts between std::vector bytes and the runtime's signed byte arrays, so that tests can write
 * values such as 0xFF and compare whole results.
 */
#pragma once

#include <initializer_list>
#include <string>
#include <vector>

#include "runtime/lang/String.h"
#include "runtime/util/array.h"

namespace streamtest {

using Bytes = std::vector<unsigned char>;

inline midp::array<signed char> toArray(const Bytes& bytes) {
    midp::array<signed char> result(static_cast<int>(bytes.size()));
    for (size_t i = 0; i < bytes.size(); ++i)
        result[static_cast<int>(i)] = static_cast<signed char>(bytes[i]);
    return result;
}

inline Bytes toBytes(const midp::array<signed char>& a) {
    Bytes result;
    for (int i = 0; i < a.length; ++i) result.push_back(static_cast<unsigned char>(a[i]));
    return result;
}

// A null pointer becomes a visible marker, so a failed comparison prints it instead of crashing.
inline std::string text(const midp::String* s) {
    return s ? std::string(s->c_str(), static_cast<size_t>(s->length())) : std::string("<null>");
}

}  // namespace streamtest
