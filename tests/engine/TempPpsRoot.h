#pragma once

// A fresh temporary folder made the PPS layer's root, so that the objects a test publishes meet
// no other test's and none left on the machine: made in a fixture's SetUp, removed in its
// TearDown at the point the fixture's order needs.

#include <optional>

#include "platform/pps/Pps.h"
#include "platform/pps/PpsTest.h"
#include "tests/support/TempDir.h"

class TempPpsRoot {
public:
    // Makes the folder and the PPS root it; false when the folder could not be made.
    bool make() {
        m_folder.emplace("pps");
        if (!m_folder->made()) return false;
        platform::pps::setRoot(m_folder->path());
        return true;
    }
    // Puts the PPS layer back as the process started it and deletes the folder.
    void remove() {
        platform::pps::test::reset();
        m_folder.reset();
    }

private:
    std::optional<testsupport::TempDir> m_folder;
};
