#pragma once

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "platform/mmr/Mmr.h"
#include "platform/mmr/MmrTest.h"
#include "platform/pps/Pps.h"
#include "platform/pps/PpsTest.h"
#include "tests/support/TempDir.h"

// A renderer layer reset to the scripted backend, publishing under a PPS root of the test's own,
// with one connection.
class MmrFixture : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_folder.made());
        m_root = m_folder.path();
        platform::pps::setRoot(m_root);
        platform::mmr::test::reset();
        m_connection = platform::mmr::mmr_connect(nullptr);
        ASSERT_NE(m_connection, nullptr);
    }

    void TearDown() override {
        platform::mmr::test::reset();
        platform::mmr::mmr_disconnect(m_connection);
        platform::pps::test::reset();
    }

    // The object's text as its file holds it ("" when there is none).
    std::string object(const std::string& context, const char* name) const {
        std::ifstream file(platform::pps::hostPath(platform::mmr::objectPath(context.c_str(), name).c_str()));
        if (!file) return "";
        std::stringstream text;
        text << file.rdbuf();
        return text.str();
    }

    bool objectExists(const std::string& context, const char* name) const {
        return std::filesystem::exists(
            platform::pps::hostPath(platform::mmr::objectPath(context.c_str(), name).c_str()));
    }

    testsupport::TempDir m_folder{"mmr"};
    std::string m_root;
    platform::mmr::mmr_connection_t* m_connection = nullptr;
};
