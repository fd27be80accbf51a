// The system language read from the locale's PPS object, the prompt offering it, and the settings
// that follow the loaded language.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <optional>
#include <string>
#include <utility>

#include "platform/pps/Pps.h"
#include "platform/pps/PpsTest.h"
#include "runtime/lang/String.h"
#include "sdk/SDKUtils.h"
#include "tests/engine/EngineFixture.h"
#include "tests/support/TempDir.h"

namespace {

namespace pps = platform::pps;

constexpr const char* kLocaleObject = "/pps/services/confstr/_CS_LOCALE";

class SystemLanguage : public EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        m_rootDir.emplace("locale");
        ASSERT_TRUE(m_rootDir->made());
        m_root = m_rootDir->path();
        pps::setRoot(m_root);
    }
    void TearDown() override {
        pps::test::reset();
        m_rootDir.reset();
        EngineFixture::TearDown();
    }

    // Reads the sample text header and makes the language current with its strings.
    void loadLanguage(int language) {
        midp::array<signed char> header = engine().loadBlock(643);
        ASSERT_EQ(SDKUtils::loadTextHeader(header), 3) << "the sample has three languages";
        engine().loadLanguageChunks(language);
        ASSERT_EQ(SDKUtils::getCurrentLanguage(), language);
    }

    std::optional<testsupport::TempDir> m_rootDir;  // made again by a SetUp after a TearDown
    std::string m_root;
};

TEST_F(SystemLanguage, LocalesMapToLanguageIndices) {
    // The engine keeps the navigator's object open where it exists.
    const int openBefore = pps::test::openCount();
    EXPECT_EQ(engine().getOSLanguage(), 0) << "no locale object";
    const struct {
        const char* attributes;
        int language;
    } cases[] = {
        {"_CS_LOCALE::en_US\n", 1},
        {"_CS_LOCALE::en_GB\n", 2},
        {"_CS_LOCALE::fr_FR\n", 3},
        {"_CS_LOCALE::it_IT\n", 4},
        {"_CS_LOCALE::de_DE\n", 5},
        {"_CS_LOCALE::es_ES\n", 6},
        {"_CS_LOCALE::nl_NL\n", 7},
        {"_CS_LOCALE::pt_BR\n", 8},
        {"_CS_LOCALE::ja_JP\n", 9},
        {"_CS_LOCALE::zh_TW\n", 10},
        {"_CS_LOCALE::zh_CN\n", 11},
        {"_CS_LOCALE::th_TH\n", 12},
        {"_CS_LOCALE::ar_AR\n", 13},
        {"_CS_LOCALE::ko_KR\n", 14},
        {"_CS_LOCALE::en\n", 0},           // the language letters only
        {"_CS_LOCALE::en_US.UTF-8\n", 0},  // more text after the country
        {"_CS_LOCALE::EN_US\n", 0},        // exact match only
        {"_CS_LOCALE::undefined\n", 0},    //
        {"other::en_US\n", 0},             // no locale attribute
        {"_CS_LOCALE:b64:ZW5fVVM=\n", 0},  // not a plain string
        {"x::y\n_CS_LOCALE::de_DE\n", 5},  // among other attributes
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.attributes);
        ASSERT_TRUE(pps::publish(kLocaleObject, c.attributes));
        EXPECT_EQ(engine().getOSLanguage(), c.language);
    }
    EXPECT_EQ(pps::test::openCount(), openBefore) << "every call releases its object";
}

TEST_F(SystemLanguage, AnObjectThatCannotBeReadGivesNoLanguage) {
    ASSERT_TRUE(pps::publish(kLocaleObject, "_CS_LOCALE::fr_FR\n"));
    pps::test::failNext("open");
    EXPECT_EQ(engine().getOSLanguage(), 0);
    pps::test::failNext("read");
    EXPECT_EQ(engine().getOSLanguage(), 0);
    EXPECT_EQ(engine().getOSLanguage(), 3);
}

TEST_F(SystemLanguage, ThePromptOffersAnotherLanguageOnly) {
    const struct {
        int loaded;          // 0 English ("LANGUAGE_EN"), 1 French ("LANGUAGE_FR")
        const char* locale;  // null: no locale object
        int prompt;
    } cases[] = {
        {0, nullptr, -1},  {0, "en_US", -1},  {0, "en_GB", 532},
        {0, "fr_FR", 533}, {0, "ar_AR", 543}, {0, "ko_KR", -1},  // the one language without a key
        {1, "fr_FR", -1},  {1, "en_US", 532},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "language " << c.loaded << ", locale " << (c.locale ? c.locale : "none"));
        loadLanguage(c.loaded);
        std::filesystem::remove_all(m_root);
        if (c.locale) {
            ASSERT_TRUE(pps::publish(kLocaleObject, std::string("_CS_LOCALE::") + c.locale + "\n"));
        }
        EXPECT_EQ(engine().getMessageOnOSLanguage(), c.prompt);
    }
}

TEST_F(SystemLanguage, ResetSettingsTakeTheUnitOfTheLoadedLanguage) {
    // The sample's distance unit is "Miles", "Kilomètres" and "km" in its three languages.
    for (const auto& [language, miles] : {std::pair{0, true}, {1, false}, {2, false}}) {
        SCOPED_TRACE(language);
        loadLanguage(language);
        engine().setUnitsMiles(!miles);
        engine().setSoundVolume(0.1f);
        engine().setCallToActionCount(4);
        engine().setNoticeShown(true);
        engine().resetRMSAppSettings();
        EXPECT_EQ(engine().areUnitsMiles(), miles);
        EXPECT_EQ(engine().getSoundVolume(), 0.7f);
        EXPECT_EQ(engine().getMusicVolume(), 0.5f);
        EXPECT_TRUE(engine().isVibrationEnabled());
        EXPECT_TRUE(engine().areCarMarkersEnabled());
        EXPECT_FALSE(engine().isNoticeShown());
        EXPECT_EQ(engine().getCallToActionCount(), 0);
    }
}

TEST_F(SystemLanguage, TheCurrentLanguageName) {
    for (const auto& [language, expected] : {std::pair{1, "fr"}, {2, "ru"}}) {
        loadLanguage(language);
        midp::String* name = engine().getCurrentLanguageName();
        EXPECT_STREQ(name->c_str(), expected);
        delete name;
    }
}

}  // namespace
