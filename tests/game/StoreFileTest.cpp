// The e2e folder's seeded stores and the tests' store decoder: every seed reads the same through
// the decoder, stores.json and the engine's own readers; the engine writes each seed back byte for
// byte, and what it writes after a change decodes with the decoder; damaged files are refused.

#include "tests/TestPaths.h"
#include "tests/game/StoreFile.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/career/CareerRecord.h"
#include "engine/career/SavedRecords.h"
#include "engine/career/SettingsRecord.h"
#include "engine/loop/AppEngine.h"
#include "runtime/io/FileSystemTest.h"
#include "tests/engine/SavedCareer.h"
#include "tests/support/TempDir.h"

namespace {

namespace fs = std::filesystem;

const std::string kE2E = std::string(VOSKET_RESPACK_DIR) + "/e2e";
const std::string kStores = kE2E + "/stores.json";
// Each name is used twice by the tests: as a folder under e2e/seeds holding both stores, and as
// the key that readSeedFacts looks up in stores.json. A new seed needs both.
const std::vector<std::string> kSeeds = {"no-career", "one-car", "sector0-last", "sector2-last",
                                         "bonus-last"};

std::string seedFile(const std::string& seed, const std::string& store) {
    return kE2E + "/seeds/" + seed + "/" + store;
}

// A file that cannot be opened gives an empty vector, not an error, so a caller that goes on to
// index the bytes has to check the size first.
std::vector<unsigned char> fileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<unsigned char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Truncating matters because the damaged cases are written one after another to the same path: a
// shorter case must not keep the tail of a longer one.
void writeBytes(const std::string& path, const std::vector<unsigned char>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// The engine over the e2e folder, its tables loaded, in a base folder of its own whose data folder
// takes a seed's stores.
class SeededStores : public ::testing::Test {
protected:
    // The app folder is a link, so the tables are read straight from the e2e folder, while data is
    // a real folder, so what the engine saves never lands in the seeds. The base folder is set
    // before the engine is made and loads anything. A failed assertion here skips the test's body,
    // but TearDown still runs.
    void SetUp() override {
        ASSERT_TRUE(m_baseDir.made());
        m_base = m_baseDir.path();
        fs::create_directory_symlink(kE2E + "/app", m_base + "/app");
        fs::create_directory(m_base + "/data");
        midp::test::setBaseFolder(m_base.c_str());
        m_engine = AppEngine::createAppEngine(nullptr);
        // The fixture holds a reference of its own, which TearDown gives back.
        m_engine->_incRef();
        AppEngine& e = *m_engine;
        // The loads run in this order and stop at the first that fails, since && evaluates no
        // further.
        ASSERT_TRUE(e.loadTrackData() && e.loadSplineData() && e.loadCarData() && e.loadObjectData() &&
                    e.loadTunershopData() && e.loadEventSectorData());
        e.resetRMSGameData();
    }
    void TearDown() override {
        // The engine is null when SetUp stopped at its first assertion. Otherwise it is deleted
        // only if _decRef reports that the fixture's reference was the last.
        if (m_engine && m_engine->_decRef()) delete m_engine;
        midp::test::setBaseFolder(nullptr);
    }

    // Overwriting is needed because one test seeds the same folder once per name, and copy_file
    // throws when the target exists. Both stores are replaced together, so nothing of the previous
    // seed, or of what the engine saved over it, stays behind.
    void seed(const std::string& name) {
        for (const char* store : {"gamedata", "gamesett"})
            fs::copy_file(seedFile(name, store), dataFile(store), fs::copy_options::overwrite_existing);
    }
    std::string dataFile(const std::string& store) const { return m_base + "/data/" + store; }

    AppEngine& engine() { return *m_engine; }

    testsupport::TempDir m_baseDir{"seeds"};
    std::string m_base;
    AppEngine* m_engine = nullptr;
};

// The engine's record and the decoder's career hold the same values.
void expectSameCareer(const CareerRecord& r, const storefile::Career& c) {
    EXPECT_EQ(r.gameExists, c.gameExists);
    EXPECT_EQ(r.activeCar, c.activeCar);
    EXPECT_EQ(r.money, c.cash);
    EXPECT_EQ(r.stylePoints, c.stylePoints);
    EXPECT_EQ(r.quickRaceUnlockLevel, c.quickRaceUnlockLevel);
    EXPECT_EQ(r.raceInProgress, c.raceInProgress);
    EXPECT_EQ(r.raceMode, c.raceMode);
    EXPECT_EQ(r.raceSector, c.raceSector);
    EXPECT_EQ(r.raceEvent, c.raceEvent);
    EXPECT_EQ(r.openingCount, c.openingCount);
    // Copied into a vector<bool> so that one comparison checks the number of hints as well as
    // their values.
    EXPECT_EQ(std::vector<bool>(r.hintShown.begin(), r.hintShown.end()), c.hints);
    // The sizes are asserted before the loops index both sides. A failed assertion leaves only
    // this function; the calling test goes on with its later checks.
    ASSERT_EQ(r.sectors.size(), c.cleared.size());
    for (size_t s = 0; s < r.sectors.size(); ++s) {
        ASSERT_EQ(r.sectors[s].size(), c.cleared[s].size());
        for (size_t e = 0; e < r.sectors[s].size(); ++e) {
            EXPECT_EQ(r.sectors[s][e].cleared, c.cleared[s][e]) << s << "/" << e;
            for (size_t slot = 0; slot < r.sectors[s][e].shown.size(); ++slot)
                EXPECT_EQ(r.sectors[s][e].shown[slot], c.shown[s][e][slot])
                    << s << "/" << e << " slot " << slot;
        }
    }
    ASSERT_EQ(r.cars.size(), c.owned.size());
    for (size_t car = 0; car < r.cars.size(); ++car) {
        // These are places in the owned list, with -1 for a car not owned, so the order of the
        // list is compared too and not just which cars are in it.
        EXPECT_EQ(r.cars[car].owned, c.owned[car]) << car;
        EXPECT_EQ(r.cars[car].color, c.colours[car]) << car;
        EXPECT_EQ(r.cars[car].forSale, c.forSale[car]) << car;
    }
    ASSERT_EQ(r.tracks.size(), c.tracks.size());
    for (size_t t = 0; t < r.tracks.size(); ++t) {
        EXPECT_EQ(r.tracks[t].bestLap, c.tracks[t].bestLap) << t;
        EXPECT_EQ(r.tracks[t].bestRace, c.tracks[t].bestRace) << t;
        EXPECT_EQ(r.tracks[t].bestStyle, c.tracks[t].bestStyle) << t;
    }
    ASSERT_EQ(r.quickSlots.size(), c.quickSlots.size());
    EXPECT_EQ(r.driftScores, c.driftScores);
    EXPECT_EQ(r.levels, c.levels);
}

}  // namespace

TEST_F(SeededStores, EverySeedReadsTheSameThroughTheDecoderStoresJsonAndTheEngine) {
    // Read here only to fail once, with the path, when stores.json is unusable; readCareer is
    // given the path and not this shape.
    const storefile::Shape shape = storefile::readShape(kStores);
    ASSERT_TRUE(shape.ok) << kStores;
    for (const std::string& name : kSeeds) {
        SCOPED_TRACE(name);
        const storefile::Career c = storefile::readCareer(seedFile(name, "gamedata"), kStores);
        ASSERT_TRUE(c.ok) << c.error;
        const storefile::SeedFacts facts = storefile::readSeedFacts(kStores, name);
        ASSERT_TRUE(facts.ok);
        EXPECT_EQ(c.gameExists, facts.gameExists);
        EXPECT_EQ(c.activeCar, facts.activeCar);
        EXPECT_EQ(c.cash, facts.cash);
        EXPECT_EQ(c.stylePoints, facts.stylePoints);
        EXPECT_EQ(c.openingCount, facts.openingCount);
        // Vector equality makes the order count: stores.json has to name the owned cars in the
        // order of the store's owned list.
        EXPECT_EQ(c.ownedCars(), facts.owned);
        // Gathered by rising sector and then rising event, so the pairs in stores.json have to
        // stand in that order to compare equal.
        std::vector<std::pair<int, int>> cleared;
        for (size_t s = 0; s < c.cleared.size(); ++s) {
            for (size_t e = 0; e < c.cleared[s].size(); ++e)
                if (c.cleared[s][e]) cleared.emplace_back(static_cast<int>(s), static_cast<int>(e));
        }
        EXPECT_EQ(cleared, facts.cleared);

        // The engine's record reader, shaped by the e2e tables.
        seed(name);
        midp::array<signed char> bytes;
        ASSERT_TRUE(SavedRecords::read("gamedata", bytes));
        // This shape comes from the engine's loaded tables, the decoder's from stores.json. Where
        // the two disagree on a number of sectors, events, cars or tracks, the size assertions in
        // expectSameCareer fail.
        CareerRecord record = savedcareer::tableShape(engine());
        std::string error;
        ASSERT_TRUE(record.decode(bytes, savedcareer::itemCounts(engine()), &error)) << error;
        expectSameCareer(record, c);

        // The engine's load of the store.
        engine().loadRMSGameData();
        EXPECT_EQ(engine().rmsGameExists(), facts.gameExists);
        EXPECT_EQ(engine().rmsGetActiveCarIndex(), facts.activeCar);
        EXPECT_EQ(engine().rmsGetCareerMoney(), facts.cash);
        for (size_t s = 0; s < c.cleared.size(); ++s) {
            for (size_t e = 0; e < c.cleared[s].size(); ++e)
                EXPECT_EQ(engine().getEventClearedStatus(static_cast<int>(s), static_cast<int>(e)),
                          c.cleared[s][e]);
        }

        // What the engine makes of it: each cleared race's type hint and story shown (but the
        // story of a loss), an open event's story not yet.
        std::vector<bool> hints(10, false);
        for (const auto& [s, e] : facts.cleared) {
            const Event& event = engine().getEvent(s, e);
            // Several cleared events of one type set the same flag, and a tutorial sets none. Any
            // other type is used as an index here, so it must lie between 0 and 9.
            if (event.m_type != Event::TYPE_TUTORIAL) hints[event.m_type] = true;
        }
        for (int type = 0; type < 10; ++type)
            EXPECT_EQ(engine().getEventTypeHintShown(type), hints[type]) << "hint of type " << type;
        // A cleared drift event keeps its target score as its best; the others none.
        for (int e = 0; e < engine().getEventCount(AppEngine::DRIFT_SECTOR); ++e) {
            const Event& event = engine().getEvent(AppEngine::DRIFT_SECTOR, e);
            // Both conditions count: a cleared event of this sector that is of another type is
            // expected to have no score, -1, just like one not yet cleared.
            const bool scored =
                c.isCleared(AppEngine::DRIFT_SECTOR, e) && event.m_type == Event::TYPE_DRIFT_MODE;
            EXPECT_EQ(engine().rmsGetDriftEventScore(e), scored ? event.m_targetScore : -1)
                << "drift event " << e;
        }
        for (size_t s = 0; s < c.cleared.size(); ++s) {
            for (size_t e = 0; e < c.cleared[s].size(); ++e) {
                for (int slot = 0; slot < Event::CUTSCENE_SLOTS; ++slot) {
                    const auto& steps =
                        engine().getEventCutscene(static_cast<int>(s), static_cast<int>(e), slot).m_steps;
                    const bool shown = c.cleared[s][e] && slot != Event::CUTSCENE_AFTER_LOSS;
                    // A slot without steps passes with nothing to check.
                    for (int step = 0; step < steps.length; ++step)
                        EXPECT_EQ(steps[step].m_shown != 0, shown) << s << "/" << e << " slot " << slot;
                }
            }
        }

        // The settings.
        const storefile::Settings settings = storefile::readSettings(seedFile(name, "gamesett"));
        ASSERT_TRUE(settings.ok) << settings.error;
        ASSERT_TRUE(SavedRecords::read("gamesett", bytes));
        SettingsRecord engineSettings;
        ASSERT_TRUE(engineSettings.decode(bytes));
        // The volumes are compared exactly, with no tolerance, because both sides decode the same
        // stored bytes.
        EXPECT_EQ(engineSettings.soundVolume, settings.soundVolume);
        EXPECT_EQ(engineSettings.musicVolume, settings.musicVolume);
        EXPECT_EQ(engineSettings.vibration, settings.vibration);
        EXPECT_EQ(engineSettings.carMarkers, settings.carMarkers);
        EXPECT_EQ(engineSettings.unitsMiles, settings.unitsMiles);
        EXPECT_EQ(engineSettings.noticeShown, settings.noticeShown);
        EXPECT_EQ(engineSettings.callToActionCount, settings.callToActionCount);
    }
}

// The save overwrites the copies in the data folder, so the comparison is with the originals under
// e2e. Equal bytes also cover what a comparison of values passes over, such as the file's header
// and checksums.
TEST_F(SeededStores, TheEngineWritesEachSeedBackByteForByte) {
    for (const std::string& name : kSeeds) {
        SCOPED_TRACE(name);
        seed(name);
        engine().loadRMSGameData();
        engine().loadRMSAppSettings();
        ASSERT_TRUE(engine().saveRMSGameData());
        ASSERT_TRUE(engine().saveRMSAppSettings());
        EXPECT_EQ(fileBytes(dataFile("gamedata")), fileBytes(seedFile(name, "gamedata")));
        EXPECT_EQ(fileBytes(dataFile("gamesett")), fileBytes(seedFile(name, "gamesett")));
    }
}

TEST_F(SeededStores, ACareerTheEngineChangesAndSavesDecodes) {
    seed("sector0-last");
    engine().loadRMSGameData();
    // Taking the starting amounts from stores.json keeps the sums below right when the seed's cash
    // or style points change.
    const storefile::SeedFacts before = storefile::readSeedFacts(kStores, "sector0-last");
    engine().awardCareerPrizeMoney(3000);
    // The third argument is the style points earned, which the check below expects on top of the
    // seed's.
    engine().setEventCleared(0, 7, 450);
    engine().rmsSetRaceInProgress(true);
    ASSERT_TRUE(engine().saveRMSGameData());

    const storefile::Career c = storefile::readCareer(dataFile("gamedata"), kStores);
    ASSERT_TRUE(c.ok) << c.error;
    EXPECT_EQ(c.cash, before.cash + 3000);
    EXPECT_EQ(c.stylePoints, before.stylePoints + 450);
    EXPECT_TRUE(c.raceInProgress);
    EXPECT_TRUE(c.isCleared(0, 7));
    // Event 6 was cleared by the seed and not here, so it shows that the save kept earlier
    // progress; the next check shows that clearing an event did not spill into sector 1.
    EXPECT_TRUE(c.isCleared(0, 6));
    EXPECT_FALSE(c.isCleared(1, 0));
}

// Needs no engine, hence no fixture. Each case damages a fresh copy of a good file in one way, so
// a refusal can be put down to that change.
TEST(StoreFile, RefusesFilesTheGameDoesNotWrite) {
    const std::vector<unsigned char> good = fileBytes(seedFile("one-car", "gamedata"));
    // Guards the edits below, which cut 5 bytes off the end and reach as far as byte 56.
    ASSERT_GT(good.size(), 100u);
    // Four fields of four bytes each: 4 * 4 = 16.
    const size_t recordStart = 16;  // magic, version, count, length
    struct Case {
        const char* what;
        std::vector<unsigned char> bytes;
    };
    std::vector<Case> cases;
    cases.push_back({"cut short", std::vector<unsigned char>(good.begin(), good.end() - 5)});
    cases.push_back({"a byte after the checksum", good});
    cases.back().bytes.push_back(0);
    cases.push_back({"a record byte changed", good});
    // Flips the lowest bit of byte 16 + 40 = 56, which changes it whatever its value. The length
    // stays right, and the stored checksum is still that of the unchanged record.
    cases.back().bytes[recordStart + 40] ^= 1;
    cases.push_back({"no magic", good});
    cases.back().bytes[0] = 0;
    cases.push_back({"two records", good});
    // The count is a big-endian integer in bytes 8 to 11, so its low byte is the last: 0 0 0 1
    // becomes 0 0 0 2, while the file still holds one record.
    cases.back().bytes[11] = 2;

    const std::string path = (fs::temp_directory_path() / "vosket-storefile-case").string();
    for (const Case& c : cases) {
        writeBytes(path, c.bytes);
        const storefile::Career career = storefile::readCareer(path, kStores);
        // Expectations rather than assertions, so one accepted case does not hide the others and
        // the temporary file is still removed.
        EXPECT_FALSE(career.ok) << c.what;
        EXPECT_FALSE(career.error.empty()) << c.what;
    }
    fs::remove(path);

    // A record one byte short of its shape, and one byte longer.
    std::vector<unsigned char> record;
    // Works on the bare record, so the file's checksum plays no part and only the record's length
    // against its shape is tried.
    ASSERT_TRUE(storefile::readRecord(seedFile("one-car", "gamedata"), record, nullptr));
    record.pop_back();
    const storefile::Career shortRecord = storefile::decodeCareer(record, storefile::readShape(kStores));
    EXPECT_FALSE(shortRecord.ok);
    // From a record of N bytes, N - 1 are left after the cut above; two more make N + 1, one byte
    // left over once the shape is filled.
    record.push_back(0);
    record.push_back(0);
    EXPECT_FALSE(storefile::decodeCareer(record, storefile::readShape(kStores)).ok);
}
