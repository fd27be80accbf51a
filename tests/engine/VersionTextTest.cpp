// version.bin: one length byte, then that many characters; read once.

#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "sdk/SDKStringData.h"
#include "tests/engine/EngineFixture.h"

namespace {

class VersionText : public EngineFixture {
protected:
    // The version text as a plain string.
    std::string text() {
        const SDKStringData* data = engine().getVersionString().m_stringData;
        std::string out;
        for (int i = 0; data != nullptr && i < data->length(); ++i)
            out.push_back(static_cast<char>(data->charAt(i)));
        return out;
    }
};

TEST_F(VersionText, DamagedOrMissingFilesKeepTheBytesPresentWithOneLine) {
    struct Case {
        const char* what;
        bool present;
        std::string bytes;
        std::string text;
        std::string line;  // empty: no line
    };
    const Case cases[] = {
        {"whole", true, std::string("\x05") + "1.2.3", "1.2.3", ""},
        {"bytes after the text are not read", true, std::string("\x03") + "1.2xyz", "1.2", ""},
        {"length 0", true, std::string(1, '\0'), "", ""},
        {"shorter than its length byte", true, std::string("\x09") + "1.2", "1.2",
         "version.bin: 3 of 9 version bytes present; the text keeps them\n"},
        {"empty", true, "", "", "version.bin: empty; the version text stays empty\n"},
        {"missing", false, "", "", "version.bin: missing from "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        removeResources({"version.bin"});
        if (c.present) std::ofstream(resourcePath("version.bin"), std::ios::binary) << c.bytes;
        testing::internal::CaptureStdout();
        engine().doStartupLoading();
        const std::string printed = testing::internal::GetCapturedStdout();
        EXPECT_EQ(text(), c.text);
        if (c.line.empty()) {
            EXPECT_EQ(printed.find("version.bin"), std::string::npos) << printed;
        } else {
            EXPECT_NE(printed.find(c.line), std::string::npos) << printed;
        }
    }
}

TEST_F(VersionText, IsReadOnce) {
    engine().doStartupLoading();
    const std::string first = text();
    EXPECT_FALSE(first.empty());
    removeResources({"version.bin"});
    testing::internal::CaptureStdout();
    engine().doStartupLoading();
    EXPECT_EQ(testing::internal::GetCapturedStdout().find("version.bin"), std::string::npos);
    EXPECT_EQ(text(), first);
}

}  // namespace
