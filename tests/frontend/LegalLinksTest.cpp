// The about menu's legal documents: the address built from the legal_host setting and the
// language, written as an invoke request to the navigator's control object (its ".requests"
// companion under the test's PPS root), and every host that is refused.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "platform/pps/Pps.h"
#include "platform/pps/PpsTest.h"
#include "runtime/lang/String.h"
#include "runtime/net/ServiceSettings.h"
#include "sdk/SDKTextUtils.h"
#include "tests/engine/TempPpsRoot.h"
#include "tests/frontend/MenuFixture.h"
#include "tests/frontend/SceneMenuMenusProbe.h"

namespace {

namespace pps = platform::pps;

constexpr const char* kNavigator = "/pps/services/navigator/control";
constexpr const char* kHost = "https://legal.example.com:8443";

// The front end over an engine whose navigator object lives under a fresh PPS root.
class LegalLinks : public MenuFixture {
protected:
    virtual bool navigatorExists() const { return true; }

    void SetUp() override {
        ASSERT_TRUE(m_ppsRoot.make());
        if (navigatorExists()) {
            ASSERT_TRUE(pps::publish(kNavigator, ""));
        }
        m_savedHost = net::serviceSettings().legalHost;
        net::serviceSettings().legalHost = kHost;
        MenuFixture::SetUp();
        if (HasFatalFailure()) return;
        m = &startMenu(SceneMenu::STATE_MAIN_MENU);
        midp::String* name = engine().getCurrentLanguageName();
        midp::INCREF(name);
        language = name->c_str();
        midp::DECREF(name);
        ASSERT_FALSE(language.empty());
    }
    void TearDown() override {
        MenuFixture::TearDown();
        net::serviceSettings().legalHost = m_savedHost;
        m_ppsRoot.remove();
    }

    static std::string invoke(const std::string& address) {
        return "@control\nmsg::invoke\ndat::" + address + "\n";
    }

    SceneMenu* m = nullptr;
    std::string language;

private:
    TempPpsRoot m_ppsRoot;
    std::string m_savedHost;
};

class LegalLinksWithoutNavigator : public LegalLinks {
protected:
    bool navigatorExists() const override { return false; }
};

// Each document button opens its page in the current language, with the navigation click; the
// game keeps running.
TEST_F(LegalLinks, EachDocumentAsksTheNavigatorToOpenItsPage) {
    const std::string pages[] = {
        std::string(kHost) + "/legalapp/mobileeula/US/" + language + "/blackberry/",
        std::string(kHost) + "/legalapp/WEBPRIVACY/US/" + language + "/PC/",
        std::string(kHost) + "/legalapp/WEBTERMS/US/" + language + "/PC/",
    };
    std::string expected;
    for (int button = 1; button <= 3; ++button) {
        sounds.take();
        testing::internal::CaptureStdout();
        m->openLegalLink(button);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "") << button;
        expected += invoke(pages[button - 1]);
        EXPECT_EQ(pps::requests(kNavigator), expected) << button;
        const auto played = sounds.take();
        EXPECT_NE(std::find(played.begin(), played.end(), "play 1 7 100"), played.end()) << button;
    }
    m->openLegalLink(0);
    m->openLegalLink(4);
    EXPECT_EQ(pps::requests(kNavigator), expected);
}

// A release over the privacy button of the about menu, through the engine's touch queue.
TEST_F(LegalLinks, ReleaseOnTheAboutMenuButtonOpensItsPage) {
    SceneMenuTestAccess::Menus::enter(*m, SceneMenu::STATE_ABOUT_MENU, SceneMenu::PHASE_ACTIVE);
    m->initStateAboutMenu();
    QuadEffectManager& quads = engine().m_quads;
    tap(quads.getMeshX(35), quads.getMeshY(35));
    frame();
    EXPECT_EQ(pps::requests(kNavigator),
              invoke(std::string(kHost) + "/legalapp/WEBPRIVACY/US/" + language + "/PC/"));
    EXPECT_EQ(m->getState(), SceneMenu::STATE_ABOUT_MENU);
}

// Anything but https:// with a plain host and an optional port is refused in one printed line
// and sends nothing.
TEST_F(LegalLinks, AHostThatIsNotPlainHttpsSendsNothing) {
    const char* hosts[] = {
        "https://legal example.com",
        "https://legal.example.com\nmsg::exit",
        "https://legal.example.com\r",
        "http://legal.example.com",
        "ftp://legal.example.com",
        "HTTPS://legal.example.com",
        "https://legal.example.com/path",
        "https://legal.example.com?x=1",
        "https://user@legal.example.com",
        "https://",
        "https://legal.example.com:",
        "https://legal.example.com:0",
        "https://legal.example.com:65536",
        "https://legal.example.com:80a",
        "legal.example.com",
        "",
    };
    for (const char* host : hosts) {
        net::serviceSettings().legalHost = host;
        testing::internal::CaptureStdout();
        m->openLegalLink(2);
        const std::string printed = testing::internal::GetCapturedStdout();
        EXPECT_EQ(std::count(printed.begin(), printed.end(), '\n'), 1) << host << ": " << printed;
        EXPECT_EQ(printed.back(), '\n') << host;
        EXPECT_EQ(pps::requests(kNavigator), "") << host;
    }
}

// A language name that is not a plain code would change the address: refused the same way.
TEST_F(LegalLinks, ALanguageNameThatIsNotACodeSendsNothing) {
    char saved[sizeof SDKTextUtils::s_currentLanguageName];
    std::memcpy(saved, SDKTextUtils::s_currentLanguageName, sizeof saved);
    for (const char* name : {"E/N", "E?N", "", "E N"}) {
        std::snprintf(SDKTextUtils::s_currentLanguageName, sizeof saved, "%s", name);
        testing::internal::CaptureStdout();
        m->openLegalLink(3);
        const std::string printed = testing::internal::GetCapturedStdout();
        EXPECT_EQ(std::count(printed.begin(), printed.end(), '\n'), 1) << name << ": " << printed;
        EXPECT_EQ(pps::requests(kNavigator), "") << name;
    }
    std::memcpy(SDKTextUtils::s_currentLanguageName, saved, sizeof saved);
}

// A request the encoder refuses (a line end in the address) writes nothing and leaves the
// encoder clean for the next one; a failed write is reported; the quit flag quits after the
// request.
TEST_F(LegalLinks, ARefusedAddressWritesNothingAndTheNextIsWhole) {
    m->initAboutBrowser("https://a.example.com/\nmsg::exit", false);
    EXPECT_EQ(pps::requests(kNavigator), "");
    m->initAboutBrowser("https://b.example.com/", false);
    EXPECT_EQ(pps::requests(kNavigator), invoke("https://b.example.com/"));

    // A write the navigator's object refuses is reported in one line.
    pps::test::failNext("write");
    testing::internal::CaptureStdout();
    m->initAboutBrowser("https://d.example.com/", false);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "navigator: the request to open an address could not be written\n");

    testing::internal::CaptureStdout();
    m->initAboutBrowser("https://c.example.com/", true);
    // No frame loop runs in the test: the engine says so instead of ending it.
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "AppEngine::quit: no frame loop runs\n");
    EXPECT_EQ(pps::requests(kNavigator), invoke("https://b.example.com/") + invoke("https://c.example.com/"));
}

// Without the navigator's object nothing is sent, and the quit flag still quits.
TEST_F(LegalLinksWithoutNavigator, NothingIsSentAndQuitStillQuits) {
    ASSERT_EQ(engine().getNavigatorPPS(), nullptr);
    testing::internal::CaptureStdout();
    m->openLegalLink(1);
    m->initAboutBrowser("https://b.example.com/", true);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "AppEngine::quit: no frame loop runs\n");
    EXPECT_EQ(pps::requests(kNavigator), "");
}

}  // namespace
