/*
 * Gives file tests a base folder on disk and small helpers to prepare and inspect files without
 * going through the runtime's own streams. SetUp creates the folders before it points the file
 * layer at them, and res() and data() build paths that are valid only after that.
 */
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "StreamTestSupport.h"
#include "runtime/io/FileSystemTest.h"
#include "tests/support/TempDir.h"

namespace streamtest {

// Runs a test in a fresh base folder of its own with empty resource and data folders, and puts
// the file layer's hooks back afterwards.
class TempFolderTest : public ::testing::Test {
protected:
    testsupport::TempDir m_baseDir{"files"};
    std::string base;

    void SetUp() override {
        // A fatal failure here leaves SetUp at once, so the file layer is never pointed at a
        // missing folder.
        ASSERT_TRUE(m_baseDir.made());
        base = m_baseDir.path();
        std::filesystem::create_directories(base + "/app/native/res");
        std::filesystem::create_directories(base + "/data");
        midp::test::setBaseFolder(base.c_str());
    }

    void TearDown() override {
        // Faults and base folder are settings outside the fixture, so a leftover would affect the
        // next test.
        midp::test::injectFault(midp::FileSystem::NO_FAULT);
        midp::test::setBaseFolder(nullptr);
    }

    std::string res(const std::string& name) const { return base + "/app/native/res/" + name; }
    std::string data(const std::string& name) const { return base + "/data/" + name; }

    static void put(const std::string& path, const Bytes& bytes) {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    // A file that cannot be opened reads as empty; use exists() to tell the two apart.
    static Bytes get(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    static bool exists(const std::string& path) { return std::filesystem::exists(path); }
};

}  // namespace streamtest
