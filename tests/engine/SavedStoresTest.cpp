// Both record stores together: the first-run check, the failure flags, the engine's own saver and
// saves made from several threads at once.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

#include "runtime/io/FileSystemTest.h"
#include "tests/engine/StoreFixture.h"

namespace {

using Bytes = StoreFixture::Bytes;

const Bytes kFirstRunSettings{0, 0, 0, 0x3A, 0x3F, 0x33, 0x33, 0x33, 0x3F, 0x33, 0x33, 0x33, 0, 0, 1, 0, 0};
const Bytes kSavedSettings{0, 0, 0, 0x3A, 0x3E, 0x80, 0, 0, 0x3F, 0x80, 0, 0, 1, 1, 0, 1, 9};
const Bytes kSavedCareer{0, 0, 0, 0x3A, 1, 2, 3};
constexpr size_t kFirstRunCareerBytes = 49;

using SavedStores = StoreFixture;

TEST_F(SavedStores, FirstLaunchWritesOnlyWhatCannotBeRead) {
    enum State { MISSING, DAMAGED, SAVED };
    const struct {
        State settings, career;
        bool firstLaunch;
    } cases[] = {
        {MISSING, MISSING, true}, {MISSING, DAMAGED, true}, {MISSING, SAVED, true},
        {DAMAGED, MISSING, true}, {DAMAGED, DAMAGED, true}, {DAMAGED, SAVED, true},  // the career is kept
        {SAVED, MISSING, false},  {SAVED, DAMAGED, false},  {SAVED, SAVED, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "settings " << c.settings << ", career " << c.career);
        std::filesystem::remove_all(dataFile(""));
        std::filesystem::create_directory(dataFile(""));
        const std::pair<const char*, State> stores[] = {{"gamesett", c.settings}, {"gamedata", c.career}};
        for (const auto& [name, state] : stores) {
            if (state == DAMAGED) std::ofstream(dataFile(name)) << "not a record store";
            if (state == SAVED) store(name, name == std::string("gamesett") ? kSavedSettings : kSavedCareer);
        }

        testing::internal::CaptureStdout();
        EXPECT_EQ(engine().isFirstLaunch(), c.firstLaunch);
        testing::internal::GetCapturedStdout();

        EXPECT_EQ(stored("gamesett"), c.settings == SAVED ? kSavedSettings : kFirstRunSettings);
        const Bytes career = stored("gamedata");
        if (c.career == SAVED) {
            EXPECT_EQ(career, kSavedCareer);
        } else if (c.firstLaunch) {
            EXPECT_EQ(career.size(), kFirstRunCareerBytes) << "the first-run career";
        } else {
            EXPECT_EQ(std::filesystem::exists(dataFile("gamedata")), c.career == DAMAGED) << "left as it was";
        }
        EXPECT_EQ(std::filesystem::exists(dataFile("gamesett.damaged")), c.settings == DAMAGED);
    }
}

TEST_F(SavedStores, EachStoreKeepsItsOwnFailure) {
    const struct {
        const char* name;
        bool (AppEngine::*failing)();
        bool (AppEngine::*other)();
    } cases[] = {
        {"settings fails", &AppEngine::saveRMSAppSettings, &AppEngine::saveRMSGameData},
        {"game data fails", &AppEngine::saveRMSGameData, &AppEngine::saveRMSAppSettings},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(engine().hasSaveFailed());
        midp::test::injectFault(midp::FileSystem::WRITE_FAULT);
        EXPECT_FALSE((engine().*c.failing)());
        midp::test::injectFault(midp::FileSystem::NO_FAULT);
        EXPECT_TRUE((engine().*c.other)());
        EXPECT_TRUE(engine().hasSaveFailed()) << "the other store's success does not hide the failure";
        EXPECT_TRUE((engine().*c.failing)());
        EXPECT_FALSE(engine().hasSaveFailed());
    }
}

TEST_F(SavedStores, TheEnginesSaverWritesOneStorePerPassAndServesAllAtTheEnd) {
    saver().m_idle = false;
    saver().m_saveGameData = true;
    saver().m_saveSettings = true;
    m_sleep.step();
    EXPECT_EQ(stored("gamesett"), kFirstRunSettings);
    EXPECT_FALSE(std::filesystem::exists(dataFile("gamedata"))) << "the game data waits for the next pass";
    m_sleep.step();
    EXPECT_EQ(stored("gamedata").size(), kFirstRunCareerBytes);

    // Requests pending when an engine goes are all written before it is gone.
    std::filesystem::remove(dataFile("gamedata"));
    auto* last = new AppEngine(nullptr);
    last->setCarMarkersEnabled(true);
    last->getSaver()->m_saveSettings = true;
    last->getSaver()->m_saveGameData = true;
    delete last;
    EXPECT_EQ(stored("gamesett")[13], 1) << "the settings as they were at the end";
    EXPECT_EQ(stored("gamedata").size(), kFirstRunCareerBytes);
}

// Saves of both stores from three threads at once while the main thread changes the settings:
// every record read back is whole and holds values the settings had (run under ThreadSanitizer
// too).
TEST_F(SavedStores, BothStoresSavedFromThreeThreadsAtOnce) {
    constexpr int kRounds = 20;
    std::atomic<int> badRecords{0};
    std::vector<std::thread> savers;
    for (int t = 0; t < 3; ++t) {
        savers.emplace_back([&] {
            for (int i = 0; i < kRounds; ++i) {
                engine().saveRMSAppSettings();
                engine().saveRMSGameData();
                const Bytes settings = stored("gamesett");
                if (settings.size() != 17 || settings[3] != 0x3A ||
                    (settings[4] != 0x3E && settings[4] != 0x3F))
                    ++badRecords;
                if (stored("gamedata").size() != kFirstRunCareerBytes) ++badRecords;
            }
        });
    }
    for (int i = 0; i < 200; ++i) {
        engine().setSoundVolume(i % 2 ? 0.25f : 0.75f);
        engine().setMusicVolume(i % 2 ? 0.75f : 0.25f);
        engine().setUnitsMiles(i % 2);
        engine().rmsSetGameExists(i % 2);
    }
    for (std::thread& t : savers) t.join();
    EXPECT_EQ(badRecords, 0);
    EXPECT_FALSE(engine().hasSaveFailed());
}

}  // namespace
