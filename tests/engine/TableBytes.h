#pragma once

// Table files for the loaders' tests: built byte by byte (big-endian, as the tables are stored)
// or read from the generated sample folder.

#include <cstdint>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <string>
#include <vector>

#include "runtime/util/array.h"
#include "tests/engine/EngineFixture.h"

class TableBytes {
public:
    TableBytes& u8(int v) {
        m_bytes.push_back(static_cast<signed char>(v));
        return *this;
    }
    TableBytes& u16(int v) { return u8(v >> 8).u8(v); }
    TableBytes& s32(int32_t v) {
        const auto u = static_cast<uint32_t>(v);
        return u8(static_cast<int>(u >> 24))
            .u8(static_cast<int>(u >> 16))
            .u8(static_cast<int>(u >> 8))
            .u8(static_cast<int>(u));
    }
    TableBytes& fill(int count, int v = 0) {
        for (int i = 0; i < count; ++i) u8(v);
        return *this;
    }

    // The bytes so far, or their first `size` bytes.
    midp::array<signed char> array(long size = -1) const {
        const long n = size < 0 ? static_cast<long>(m_bytes.size()) : size;
        midp::array<signed char> out(n);
        for (long i = 0; i < n; ++i) out[static_cast<int>(i)] = m_bytes[static_cast<size_t>(i)];
        return out;
    }
    long size() const { return static_cast<long>(m_bytes.size()); }

    // The bytes of a file of the generated sample folder (empty when it is missing).
    static TableBytes sample(const std::string& name) {
        std::ifstream in(std::string(EngineFixture::kSampleFolder) + "/app/native/res/" + name,
                         std::ios::binary);
        TableBytes out;
        for (std::istreambuf_iterator<char> it(in), end; it != end; ++it) out.u8(*it);
        return out;
    }

private:
    std::vector<signed char> m_bytes;
};

// What a refused load printed: the loader runs with the error output captured.
template <class Load>
std::string printedBy(Load load) {
    ::testing::internal::CaptureStderr();
    load();
    return ::testing::internal::GetCapturedStderr();
}
