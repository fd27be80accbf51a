#pragma once

// Big-endian table file bytes built field by field, for the table loaders' tests, and a check that
// a loader refused its bytes with the one line naming the file.

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "runtime/util/array.h"

class TableBytes {
public:
    TableBytes& u8(int v) {
        m_bytes.push_back(static_cast<signed char>(v));
        return *this;
    }
    TableBytes& s16(int v) { return u8(v >> 8).u8(v); }
    TableBytes& s32(int v) { return s16(v >> 16).s16(v); }
    TableBytes& u8s(std::initializer_list<int> values) {
        for (int v : values) u8(v);
        return *this;
    }
    TableBytes& s32s(std::initializer_list<int> values) {
        for (int v : values) s32(v);
        return *this;
    }
    TableBytes& append(const TableBytes& other) {
        m_bytes.insert(m_bytes.end(), other.m_bytes.begin(), other.m_bytes.end());
        return *this;
    }
    int size() const { return static_cast<int>(m_bytes.size()); }

    // The first length bytes (all by default) as the loaders take them.
    midp::array<signed char> array(int length = -1) const {
        midp::array<signed char> out(length < 0 ? size() : length);
        for (int i = 0; i < out.length; ++i) out[i] = m_bytes[static_cast<size_t>(i)];
        return out;
    }

private:
    std::vector<signed char> m_bytes;
};

// The prefix of length bytes of a whole file.
inline midp::array<signed char> prefix(const midp::array<signed char>& bytes, int length) {
    midp::array<signed char> out(length);
    for (int i = 0; i < length; ++i) out[i] = bytes[i];
    return out;
}

// How many times text holds part.
inline int occurrences(const std::string& text, const std::string& part) {
    int count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
    return count;
}

// Runs a loader that must refuse: it returns false and prints exactly one line that names the
// file and holds the reason.
template <class Load>
void expectRefused(Load load, const std::string& fileName, const std::string& reason) {
    testing::internal::CaptureStderr();
    bool taken = load();
    std::string printed = testing::internal::GetCapturedStderr();
    EXPECT_FALSE(taken);
    EXPECT_EQ(printed.rfind(fileName + ": table refused at byte ", 0), 0u) << printed;
    EXPECT_NE(printed.find(reason), std::string::npos) << printed;
    EXPECT_EQ(printed.find('\n'), printed.size() - 1) << printed;
}

// Runs a loader over every shorter copy of a whole file: each must be refused with exactly one
// printed line naming the file.
template <class Load>
void expectEveryTruncationRefused(Load load, const midp::array<signed char>& whole,
                                  const std::string& fileName) {
    ASSERT_GT(whole.length, 0);
    testing::internal::CaptureStderr();
    int taken = 0;
    for (int length = 0; length < whole.length; ++length) taken += load(prefix(whole, length)) ? 1 : 0;
    const std::string printed = testing::internal::GetCapturedStderr();
    EXPECT_EQ(taken, 0);
    EXPECT_EQ(occurrences(printed, "\n"), whole.length);
    EXPECT_EQ(occurrences(printed, fileName + ": table refused at byte "), whole.length);
}
