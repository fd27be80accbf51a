#pragma once

// What the start-up screens' tests read of the scene, and a fixture for them: the front end over
// the engine with a file system of plenty of free storage, a fresh audio device, no locale, and
// the once-per-process checks due again.

#include <filesystem>
#include <string>

#include "framework/FlashingEffects.h"
#include "frontend/SceneMenu.h"
#include "platform/audio/AudioTest.h"
#include "platform/pps/Pps.h"
#include "platform/pps/PpsTest.h"
#include "platform/storage/StorageTest.h"
#include "tests/engine/TempPpsRoot.h"
#include "tests/frontend/MenuFixture.h"
#include "tests/frontend/SceneMenuTestAccess.h"

struct SceneMenuTestAccess::Startup {
    static void resetChecks() { SceneMenu::resetStartupChecks(); }
    static bool introQuadsLoaded(const SceneMenu& m) { return m.m_introQuadsLoaded; }
    static const FlashingEffects* flashes(const SceneMenu& m) { return m.m_flashingEffects.get(); }
    // Whether the loading has begun: a loading thread made or a step taken.
    static bool loadingBegun(const SceneMenu& m) {
        return m.m_loadingThread != nullptr || m.getLoadingProgress() > 0;
    }
    static int blankBgConfirm(const SceneMenu& m) { return m.m_blankBgConfirm; }
};

template <class Base>
class StartupFixtureOn : public MenuFixtureOn<Base> {
protected:
    static constexpr const char* kLocaleObject = "/pps/services/confstr/_CS_LOCALE";

    void SetUp() override {
        MenuFixtureOn<Base>::SetUp();
        if (this->HasFatalFailure()) return;
        platform::audio::test::reset();
        platform::storage::test::setAvailableBlocks(1u << 20);
        platform::storage::test::setFragmentSize(4096);
        ASSERT_TRUE(m_ppsRoot.make());
        SceneMenuTestAccess::Startup::resetChecks();
        // Not the first run: a saved career, so the start-up decision after loading plays no video
        // and starts no race.
        this->engine().rmsSetGameExists(true);
        this->engine().setOpeningCount(1);
    }
    void TearDown() override {
        MenuFixtureOn<Base>::TearDown();
        m_ppsRoot.remove();
        platform::storage::test::reset();
        platform::audio::test::reset();
        SceneMenuTestAccess::Startup::resetChecks();
    }

    // The system's locale, as the locale service publishes it.
    void setLocale(const char* locale) {
        ASSERT_TRUE(platform::pps::publish(kLocaleObject, std::string("_CS_LOCALE::") + locale + "\n"));
    }
    // Frames of the game's start until the logo has handed over to the next state (or maxFrames).
    bool logoUntilLeft(int maxFrames = 400) {
        return this->framesUntil([this] { return this->menu().getState() != SceneMenu::STATE_SPLASH_LOGO; },
                                 maxFrames);
    }

    TempPpsRoot m_ppsRoot;
};
