// Both record stores together: the first-run check, the failure flags, the engine's own saver and
// saves made from several threads at once.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

#include "runtime/io/FileSystemTest.h"
#include "runtime/lang/String.h"
#include "runtime/lang/Thread.h"
#include "runtime/rms/RecordStore.h"
#include "tests/engine/StoreFixture.h"

namespace {

using Bytes = StoreFixture::Bytes;

const Bytes kFirstRunSettings{0, 0, 0, 0x3A, 0x3F, 0x33, 0x33, 0x33, 0x3F, 0x33, 0x33, 0x33, 0, 0, 1, 0, 0};
const Bytes kSavedSettings{0, 0, 0, 0x3A, 0x3E, 0x80, 0, 0, 0x3F, 0x80, 0, 0, 1, 1, 0, 1, 9};
const Bytes kSavedCareer{0, 0, 0, 0x3A, 1, 2, 3};
// The career record of an engine without tables.
constexpr size_t kFirstRunCareerBytes = 49;

using SavedStores = StoreFixture;

// The lock every writer of one store name takes around its file.
struct StoreNameLock : midp::RecordStore {
    using midp::RecordStore::nameLock;
};

// Every file of a folder with its bytes.
std::map<std::string, Bytes> filesOf(const std::string& folder) {
    std::map<std::string, Bytes> files;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        std::ifstream in(entry.path(), std::ios::binary);
        files[entry.path().filename().string()] = Bytes(std::istreambuf_iterator<char>(in), {});
    }
    return files;
}

// The first-run check only looks: the stores are written once the start-up has loaded them.
TEST_F(SavedStores, FirstLaunchIsAMissingSettingsStoreAndWritesNothing) {
    enum State { MISSING, DAMAGED, SAVED };
    const struct {
        State settings, career;
        bool firstLaunch;
    } cases[] = {
        {MISSING, MISSING, true}, {MISSING, SAVED, true}, {DAMAGED, DAMAGED, false},
        {SAVED, MISSING, false},  {SAVED, SAVED, false},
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
        const auto before = filesOf(dataFile(""));
        EXPECT_EQ(engine().isFirstLaunch(), c.firstLaunch);
        EXPECT_EQ(filesOf(dataFile("")), before);
    }
}

// A store is written only once this run has loaded it: a start that stops before its loads (a
// refused table) leaves both files as they were, whatever asks for a save.
TEST_F(SavedStores, SavesWriteOnlyTheStoresThisRunLoaded) {
    store("gamesett", kSavedSettings);
    store("gamedata", kSavedCareer);
    EXPECT_FALSE(engine().saveRMSAppSettings());
    EXPECT_FALSE(engine().saveRMSGameData());
    saver().m_idle = false;
    saver().m_saveSettings = true;
    m_sleep.step();
    saver().m_saveGameData = true;
    m_sleep.step();
    EXPECT_EQ(stored("gamesett"), kSavedSettings);
    EXPECT_EQ(stored("gamedata"), kSavedCareer);
    EXPECT_FALSE(engine().hasSaveFailed()) << "nothing failed: there was nothing of this run to write";

    std::filesystem::remove(dataFile("gamedata"));
    engine().loadRMSAppSettings();
    EXPECT_TRUE(engine().saveRMSAppSettings());
    EXPECT_FALSE(engine().saveRMSGameData()) << "the career is not loaded yet";
    EXPECT_FALSE(std::filesystem::exists(dataFile("gamedata")));
    engine().loadRMSGameData();  // none: a new one, which may be written
    EXPECT_TRUE(engine().saveRMSGameData());
}

TEST_F(SavedStores, EachStoreKeepsItsOwnFailure) {
    loadStores();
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
    loadStores();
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
    last->loadRMSAppSettings();
    last->loadRMSGameData();
    last->setCarMarkersEnabled(true);
    last->getSaver()->m_saveSettings = true;
    last->getSaver()->m_saveGameData = true;
    delete last;
    EXPECT_EQ(stored("gamesett")[13], 1) << "the settings as they were at the end";
    EXPECT_EQ(stored("gamedata").size(), kFirstRunCareerBytes);
}

// A saver stuck in a write when its engine goes (another writer holds its store's file, so the save
// waits with its bytes taken): the engine is freed once its bound has passed, and the write, when it goes
// on, puts the record it took in place and touches nothing of the engine, nor does the save asked
// for after it (AddressSanitizer would see it).
TEST_F(SavedStores, ASaveStillWritingWhenItsEngineGoesTouchesNothingOfIt) {
    auto* other = new AppEngine(nullptr);
    other->loadRMSAppSettings();
    other->loadRMSGameData();
    other->setCarMarkersEnabled(true);
    other->getSaver()->m_saveSettings = false;  // the load's own requests are not this test's
    other->getSaver()->m_saveGameData = false;
    midp::String settingsName("gamesett");
    // The settings' file is held by another writer, so the save waits with its bytes taken.
    std::unique_lock<std::mutex> held(StoreNameLock::nameLock(&settingsName));
    auto* stuck = new EngineThread(other);
    stuck->_incRef();
    stuck->m_saveSettings = true;  // waits for the file
    stuck->m_saveGameData = true;  // asked for before the engine goes, served after
    stuck->m_exit = true;
    stuck->start();
    testing::internal::CaptureStdout();
    EXPECT_FALSE(stuck->finish(50));
    testing::internal::GetCapturedStdout();
    delete other;
    // Whatever the engine's own saver wrote before it went is not the stuck saver's.
    std::filesystem::remove(dataFile("gamedata"));

    // The other writer lets go, and the save goes on.
    testing::internal::CaptureStdout();
    held.unlock();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (stuck->isAlive() && std::chrono::steady_clock::now() < deadline) midp::Thread::yield();
    testing::internal::GetCapturedStdout();
    EXPECT_FALSE(stuck->isAlive());
    if (stuck->_decRef()) delete stuck;
    const Bytes written = stored("gamesett");
    ASSERT_EQ(written.size(), 17u);
    EXPECT_EQ(written[13], 1) << "the settings as they were when the save took them";
    EXPECT_FALSE(std::filesystem::exists(dataFile("gamedata"))) << "no engine, nothing to write";
}

// Saves of both stores from three threads at once while the main thread changes the settings:
// every record read back is whole and holds values the settings had (run under ThreadSanitizer
// too).
TEST_F(SavedStores, BothStoresSavedFromThreeThreadsAtOnce) {
    loadStores();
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
