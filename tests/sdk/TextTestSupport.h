#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "runtime/io/FileSystemTest.h"
#include "sdk/SDKString.h"
#include "sdk/SDKTextUtils.h"

namespace sdktest {

using Bytes = std::vector<uint8_t>;

// The characters of a string as read for drawing (charAt), as UTF-16 code units.
inline std::u16string text(const SDKString& s) {
    std::u16string out;
    for (int i = 0; i < s.length(); ++i) out += static_cast<char16_t>(s.charAt(i));
    return out;
}

// The raw codes (charCodeAt) of a string.
inline std::u16string codes(const SDKString& s) {
    std::u16string out;
    for (int i = 0; i < s.length(); ++i) out += static_cast<char16_t>(s.charCodeAt(i));
    return out;
}

inline void put16(Bytes& out, int v) {
    out.push_back(static_cast<uint8_t>(v >> 8));
    out.push_back(static_cast<uint8_t>(v));
}

inline Bytes utf16(const std::u16string& s) {
    Bytes out;
    for (char16_t c : s) put16(out, c);
    return out;
}

// The Latin-1 table: byte 128 + k is U+0080 + k.
inline void setLatin1CharMap() {
    for (int k = 0; k < SDKTextUtils::CHARMAP_SIZE; ++k)
        SDKTextUtils::s_charMapISO[k] = static_cast<unsigned short>(128 + k);
}

inline void clearCharMap() {
    for (auto& c : SDKTextUtils::s_charMapISO) c = 0;
}

// What a call printed on standard output.
template <class F>
std::string printed(F&& call) {
    testing::internal::CaptureStdout();
    call();
    return testing::internal::GetCapturedStdout();
}

inline int lineCount(const std::string& out) {
    int n = 0;
    for (char c : out) n += c == '\n';
    return n;
}

// A fresh resource folder for the test, the runtime's base folder while the test runs.
class ResourceFolder {
public:
    ResourceFolder() {
        const auto* info = testing::UnitTest::GetInstance()->current_test_info();
        std::string name = std::string(info->test_suite_name()) + "." + info->name();
        for (char& c : name)
            if (c == '/') c = '_';
        m_base = std::filesystem::temp_directory_path() / ("vosket-sdk-" + std::to_string(::getpid())) / name;
        std::filesystem::remove_all(m_base);
        std::filesystem::create_directories(res());
        midp::test::setBaseFolder(m_base.c_str());
    }
    ~ResourceFolder() {
        midp::test::setBaseFolder(nullptr);
        std::filesystem::remove_all(m_base);
    }

    std::filesystem::path res() const { return m_base / "app/native/res"; }

    void write(const std::string& name, const Bytes& bytes) const {
        std::ofstream(res() / name, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    void remove(const std::string& name) const { std::filesystem::remove(res() / name); }

private:
    std::filesystem::path m_base;
};

// Parses header bytes; returns the language count in effect.
inline int loadHeader(const Bytes& bytes) {
    return SDKTextUtils::loadTextHeader(reinterpret_cast<const signed char*>(bytes.data()),
                                        static_cast<int>(bytes.size()));
}

}  // namespace sdktest
