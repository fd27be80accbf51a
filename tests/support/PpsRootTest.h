#pragma once

#include <string>

#include <gtest/gtest.h>

#include "platform/pps/Pps.h"
#include "platform/pps/PpsTest.h"
#include "tests/support/TempDir.h"

namespace testsupport {

// Runs each test with an empty PPS root of its own (m_root), and puts the PPS layer back as the
// process started it afterwards.
class PpsRootTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_folder.made());
        m_root = m_folder.path();
        platform::pps::setRoot(m_root);
    }
    void TearDown() override { platform::pps::test::reset(); }

    TempDir m_folder{"pps"};
    std::string m_root;
};

}  // namespace testsupport
