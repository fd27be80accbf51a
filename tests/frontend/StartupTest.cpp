// The screens before the first menu through the engine's frames: the logo's checks in their
// order, the intro that loads the menu, the storage error and the resume prompt on black.
#include <gtest/gtest.h>

#include <cerrno>
#include <vector>

#include "framework/AnimPlayerQuad.h"
#include "framework/AnimationManager.h"
#include "framework/ResourceManager.h"
#include "tests/engine/HeldChannels.h"
#include "tests/frontend/SceneMenuStartupProbe.h"

namespace {

using Probe = SceneMenuTestAccess::Startup;
constexpr int FRAME_MS = 100;

class StartupTest : public StartupFixtureOn<::testing::Test> {
protected:
    // The game's start, one frame on: the logo has faded in and its time runs.
    SceneMenu& activeLogo() {
        SceneMenu& m = startMenu(-1);
        EXPECT_EQ(m.getState(), SceneMenu::STATE_SPLASH_LOGO);
        frame(FRAME_MS);
        EXPECT_EQ(m.getPhase(), SceneMenu::PHASE_ACTIVE);
        EXPECT_FALSE(engine().isSplashShowing());
        return m;
    }
};
constexpr int TEXT_STORAGE_ERROR = 28;

// The language notice comes after 3000 ms of logo, only when the system's language is another
// than the loaded one and no car is owned; it is shown once per process.
TEST_F(StartupTest, LanguageNoticeAfterTheLogosTimeOnlyWithoutACar) {
    struct Case {
        const char* name;
        const char* locale;
        int car;  // -1: none owned
        bool notice;
    } cases[] = {
        // The cases without the notice come first: the check stays due until it is shown.
        {"another language, a car", "fr_FR", 0, false},
        {"the loaded language", "en_US", -1, false},
        {"another language, no car", "fr_FR", -1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        setLocale(c.locale);
        engine().rmsSetActiveCarIndex(static_cast<signed char>(c.car));
        SceneMenu& m = activeLogo();
        frames(SceneMenu::LOGO_MIN_MS / FRAME_MS - 1, FRAME_MS);
        EXPECT_EQ(m.getConfirmType(), SceneMenu::CONFIRM_NONE) << "nothing before 3000 ms";
        frame(FRAME_MS);
        if (c.notice) {
            EXPECT_EQ(m.getConfirmType(), SceneMenu::CONFIRM_LANGUAGE);
            EXPECT_EQ(EngineTestAccess::windowTextId(engine()), engine().getMessageOnOSLanguage());
            frames(10, FRAME_MS);
            EXPECT_EQ(m.getPhase(), SceneMenu::PHASE_ACTIVE) << "the window holds the logo";
            m.processActionConfirm(true, false);
        }
        ASSERT_TRUE(logoUntilLeft());
        EXPECT_EQ(m.getState(), SceneMenu::STATE_INTRO);
        closeMenu();
    }
    // A front end built again in the same process does not ask again.
    SceneMenu& again = activeLogo();
    frames(SceneMenu::LOGO_MIN_MS / FRAME_MS, FRAME_MS);
    EXPECT_EQ(again.getConfirmType(), SceneMenu::CONFIRM_NONE);
    EXPECT_EQ(again.getState(), SceneMenu::STATE_SPLASH_LOGO);
    EXPECT_EQ(again.getNextState(), SceneMenu::STATE_INTRO);
}

// The logo's picture follows the system's language: loaded into the 2D animation images on
// entry, the same one let go when the logo hands over.
TEST_F(StartupTest, LogoImageByLanguageLoadedForTheLogoOnly) {
    const struct {
        const char* locale;
        int image;
    } cases[] = {{"en_US", SceneMenu::LOGO_IMAGE}, {"ko_KR", SceneMenu::LOGO_IMAGE_KOREAN}};
    auto loaded = [](int resourceId) {
        for (int slot = 0; slot < ResourceManager::IMAGE_RES_COUNT; ++slot) {
            if (ResourceManager::IMAGE_RES_IDS[slot] == resourceId)
                return AnimationManager::getImage(slot) != nullptr;
        }
        return false;
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.locale);
        setLocale(c.locale);
        SceneMenu& m = startMenu(-1);
        EXPECT_TRUE(loaded(c.image));
        EXPECT_FALSE(
            loaded(c.image == SceneMenu::LOGO_IMAGE ? SceneMenu::LOGO_IMAGE_KOREAN : SceneMenu::LOGO_IMAGE));
        ASSERT_TRUE(logoUntilLeft());
        EXPECT_EQ(m.getState(), SceneMenu::STATE_INTRO);
        EXPECT_FALSE(loaded(c.image));
        closeMenu();
    }
}

// Too few free channels: the engine's popup covers the logo until enough are free, then the
// start-up goes on; a later logo of the same process does not check again.
TEST_F(StartupTest, ChannelPopupHoldsTheLogoUntilChannelsAreFree) {
    SceneMenu* m = nullptr;
    {
        HeldChannels other(4);
        m = &activeLogo();
        frames(SceneMenu::LOGO_MIN_MS / FRAME_MS, FRAME_MS);
        EXPECT_EQ(m->getPopupKind(), Scene::POPUP_CHANNELS);
        EXPECT_LT(engine().getAvailableChannels(), AppEngine::PROBE_CHANNEL_LIMIT);
        frames(30, FRAME_MS);
        EXPECT_EQ(m->getPopupKind(), Scene::POPUP_CHANNELS) << "still short of channels";
        EXPECT_EQ(m->getState(), SceneMenu::STATE_SPLASH_LOGO);
        EXPECT_EQ(m->getPhase(), SceneMenu::PHASE_ACTIVE);
    }
    ASSERT_TRUE(framesUntil([&] { return m->getPopupKind() == Scene::POPUP_NONE; }, 20, FRAME_MS));
    EXPECT_EQ(engine().getAvailableChannels(), AppEngine::PROBE_CHANNEL_LIMIT);
    ASSERT_TRUE(logoUntilLeft(3));
    EXPECT_EQ(m->getState(), SceneMenu::STATE_INTRO);
    closeMenu();

    HeldChannels other(4);
    SceneMenu& again = startMenu(-1);
    ASSERT_TRUE(logoUntilLeft());
    EXPECT_EQ(again.getState(), SceneMenu::STATE_INTRO);
}

// The free-storage check runs at every logo: with too little storage the game goes from the
// logo to the error message without loading and stays there; a failing call skips the check.
TEST_F(StartupTest, StorageErrorStraightFromTheLogo) {
    struct Case {
        const char* name;
        unsigned long long blocks;
        int failure;
        int next;
    } cases[] = {
        {"too little", 24, 0, SceneMenu::STATE_FILE_SAVE_ERROR},
        {"enough", 25, 0, SceneMenu::STATE_INTRO},
        {"the call fails", 0, EIO, SceneMenu::STATE_INTRO},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        platform::storage::test::setAvailableBlocks(c.blocks);
        platform::storage::test::setFragmentSize(4000);
        platform::storage::test::setFailure(c.failure);
        SceneMenu& m = startMenu(-1);
        ASSERT_TRUE(logoUntilLeft());
        EXPECT_EQ(m.getState(), c.next);
        if (c.next == SceneMenu::STATE_FILE_SAVE_ERROR) {
            frames(100, FRAME_MS);
            EXPECT_EQ(m.getState(), SceneMenu::STATE_FILE_SAVE_ERROR) << "nothing leaves the error";
            EXPECT_EQ(m.getConfirmType(), SceneMenu::CONFIRM_FILE_SAVE_ERROR);
            EXPECT_EQ(EngineTestAccess::windowTextId(engine()), TEXT_STORAGE_ERROR);
            EXPECT_FALSE(Probe::loadingBegun(m));
            EXPECT_FALSE(Probe::introQuadsLoaded(m));
        }
        closeMenu();
    }
}

// The intro holds the loading back until its opening animation has ended and every flash has
// faded; from then on animation 1 (the progress bar's width) follows the loading progress.
TEST_F(StartupTest, IntroLoadsAfterItsOpeningAndFlashesAndShowsTheProgress) {
    SceneMenu& m = startMenu(-1);
    ASSERT_TRUE(logoUntilLeft());
    ASSERT_EQ(m.getState(), SceneMenu::STATE_INTRO);
    QuadEffectManager& quads = engine().m_quads;
    const AnimPlayerQuad* opening = quads.getAnim(SceneMenu::INTRO_ANIM_OPENING);
    ASSERT_NE(opening, nullptr);
    ASSERT_NE(Probe::flashes(m), nullptr);
    EXPECT_FALSE(quads.getGroupVisible(SceneMenu::INTRO_TITLE_GROUP));

    constexpr int PROGRESS_MESH = 1;
    // Each frame that loads: the bar's width and the progress before and after the frame (the
    // loading thread runs on while the frame reads it).
    struct Sample {
        int before, after, width;
    };
    std::vector<Sample> samples;
    bool flashed = false;
    bool titleBeforeLoading = false;
    for (int i = 0; i < 3000 && m.getPhase() != SceneMenu::PHASE_LEAVING; ++i) {
        const bool begunBefore = Probe::loadingBegun(m);
        const int before = m.getLoadingProgress();
        frame(33);
        const FlashingEffects* flashes = Probe::flashes(m);
        ASSERT_NE(flashes, nullptr);
        flashed = flashed || flashes->m_flashesRunning > 0;
        if (!Probe::loadingBegun(m)) {
            titleBeforeLoading = quads.getGroupVisible(SceneMenu::INTRO_TITLE_GROUP);
            continue;
        }
        if (!begunBefore) {
            EXPECT_FALSE(opening->m_playing) << "frame " << i << ": loading began under the opening";
            EXPECT_FALSE(flashes->m_flashActive);
            EXPECT_EQ(flashes->m_flashesRunning, 0) << "loading began under a flash";
        }
        samples.push_back({before, m.getLoadingProgress(), quads.getMeshWidth(PROGRESS_MESH)});
    }
    EXPECT_TRUE(flashed) << "flashes ran over the opening";
    EXPECT_TRUE(titleBeforeLoading) << "the title shows once the opening passed keyframe 2";
    ASSERT_EQ(m.getPhase(), SceneMenu::PHASE_LEAVING) << "loading ended the intro";
    ASSERT_GE(samples.size(), 2u);
    ASSERT_EQ(samples.back().after, 100);
    const int full = samples.back().width;
    ASSERT_GT(full, 0);
    EXPECT_LT(samples.front().width, full) << "the bar grows";
    for (const Sample& s : samples) {
        EXPECT_GE(s.width, full * s.before / 100 - 1) << "progress " << s.before << " to " << s.after;
        EXPECT_LE(s.width, full * s.after / 100 + 1) << "progress " << s.before << " to " << s.after;
    }
    frame(33);
    EXPECT_NE(m.getState(), SceneMenu::STATE_INTRO);
    EXPECT_EQ(Probe::flashes(m), nullptr) << "the intro let its flashes go";
}

// A front end started after a race loads on the loading screen and never shows the logo or the
// intro.
TEST_F(StartupTest, ReturnFromARaceNeverShowsTheLogo) {
    engine().rmsSetActiveCarIndex(0);
    SceneMenu& m = startMenu(SceneMenu::STATE_MAIN_MENU);
    std::vector<int> states;
    for (int i = 0; i < 2000 && m.getState() != SceneMenu::STATE_MAIN_MENU; ++i) {
        frame(33);
        states.push_back(m.getState());
    }
    EXPECT_EQ(m.getState(), SceneMenu::STATE_MAIN_MENU);
    for (int state : states) {
        EXPECT_NE(state, SceneMenu::STATE_SPLASH_LOGO);
        EXPECT_NE(state, SceneMenu::STATE_INTRO);
    }
    EXPECT_EQ(Probe::flashes(m), nullptr);
}

// A career race left unfinished: after loading the resume prompt stands on black, raised once.
TEST_F(StartupTest, ResumePromptOnBlackRaisesItsConfirmOnce) {
    engine().rmsSetActiveCarIndex(0);
    engine().rmsSetRaceInProgress(true);
    SceneMenu& m = startMenu(-1);
    ASSERT_TRUE(loadHere());
    ASSERT_TRUE(framesUntil([&] { return m.getState() == SceneMenu::STATE_CONFIRM_BLANK_BG; }, 10));
    frame(33);
    EXPECT_EQ(m.getConfirmType(), SceneMenu::CONFIRM_RESUME_RACE);
    EXPECT_EQ(Probe::blankBgConfirm(m), SceneMenu::CONFIRM_NONE);
    // No: the race is forgotten and the main menu opens.
    m.processActionConfirm(true, false);
    ASSERT_TRUE(framesUntil([&] { return m.getState() == SceneMenu::STATE_MAIN_MENU; }, 10));
    EXPECT_FALSE(engine().rmsRaceInProgress());
}

}  // namespace
