#pragma once

// A fresh temporary folder made the PPS layer's root, so that the objects a test publishes meet
// no other test's and none left on the machine: made in a fixture's SetUp, removed in its
// TearDown at the point the fixture's order needs.

#include <stdlib.h>

#include <filesystem>
#include <string>

#include "platform/pps/Pps.h"
#include "platform/pps/PpsTest.h"

class TempPpsRoot {
public:
    // Makes the folder and the PPS root it; false when the folder could not be made.
    bool make() {
        std::string pattern = (std::filesystem::temp_directory_path() / "vosket-pps-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr) return false;
        m_path = pattern;
        platform::pps::setRoot(m_path);
        return true;
    }
    // Puts the PPS layer back as the process started it and deletes the folder.
    void remove() {
        platform::pps::test::reset();
        if (!m_path.empty()) std::filesystem::remove_all(m_path);
    }

private:
    std::string m_path;
};
