// The saved stores across starts of the built program: a start that stops on a refused data table
// leaves both stores as they were, a first start writes records that it and the next start take
// without a word, and a first start cut inside a save leaves nothing the next start refuses.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>

#include "tests/TestPaths.h"
#include "tests/game/Journey.h"
#include "tests/game/StoreFile.h"

namespace {

namespace fs = std::filesystem;

const std::string kE2e = std::string(VOSKET_RESPACK_DIR) + "/e2e";
const std::string kStoresJson = kE2e + "/stores.json";

// Every file of a folder with its bytes.
std::map<std::string, std::string> filesOf(const std::string& folder) {
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::directory_iterator(folder)) {
        std::ifstream in(entry.path(), std::ios::binary);
        files[entry.path().filename().string()].assign(std::istreambuf_iterator<char>(in),
                                                       std::istreambuf_iterator<char>());
    }
    return files;
}

bool refusesSomething(const journey::Run& run) {
    const std::string text = run.out + run.err;
    return text.find("refused") != std::string::npos || text.find("damaged") != std::string::npos;
}

// The e2e resource folder with one file replaced by the given bytes, under `base` (removed by the
// caller).
void damagedFolder(const std::string& base, const std::string& name, const std::string& bytes) {
    const std::string res = "/app/native/res";
    fs::create_directories(base + res);
    for (const auto& entry : fs::directory_iterator(kE2e + res)) {
        if (entry.path().filename() != name)
            fs::create_symlink(entry.path(), base + res + "/" + entry.path().filename().string());
    }
    std::ofstream(base + res + "/" + name, std::ios::binary) << bytes;
}

TEST(SavedStoresJourney, AStartThatRefusesATableLeavesBothStoresAsTheyWere) {
    const std::string folder = (fs::temp_directory_path() / "vosket-damaged-events").string();
    fs::remove_all(folder);
    damagedFolder(folder, "events.bin", std::string("\x01\x02\x03", 3));
    journey::Journey j("refused-table");
    j.useResources(folder);
    j.seed(kE2e + "/seeds/sector0-last");
    const auto before = filesOf(j.work() + "/data");

    const journey::Run run = j.run("", 300);
    EXPECT_EQ(run.exitCode, 1) << run.out << run.err;
    EXPECT_NE((run.out + run.err).find("events.bin"), std::string::npos) << "the refusal names the table";
    EXPECT_EQ(filesOf(j.work() + "/data"), before) << "both stores byte for byte, nothing beside them";

    // With the table back, the career is there.
    j.useResources(kE2e);
    const journey::Run next = j.run("after menu 15\n5 navigator exit\n", 1500);
    EXPECT_EQ(next.exitCode, 0);
    EXPECT_TRUE(next.traced({"menu 15"})) << next.out;
    EXPECT_FALSE(refusesSomething(next)) << next.out << next.err;
    const storefile::Career career = storefile::readCareer(j.dataFile("gamedata"), kStoresJson);
    ASSERT_TRUE(career.ok) << career.error;
    EXPECT_TRUE(career.isCleared(0, 6));
    fs::remove_all(folder);
}

// A first start, and one cut inside the second game-data save (the first is then on the disk):
// no start prints a refusal, and what is left reads back whole.
TEST(SavedStoresJourney, AFirstStartWritesRecordsThatEveryStartTakes) {
    for (const char* cut : {"", "gamedata:2"}) {
        SCOPED_TRACE(cut);
        journey::Journey j(std::string("first-start") + (*cut ? "-cut" : ""));
        j.useResources(kE2e);
        j.setEnv("VOSKET_TEST_SAVE_CUT", cut);
        const journey::Run first = j.run("", 240);
        EXPECT_EQ(first.exitCode, *cut ? 75 : 0) << first.out << first.err;
        EXPECT_FALSE(refusesSomething(first)) << first.out << first.err;
        EXPECT_TRUE(storefile::readCareer(j.dataFile("gamedata"), kStoresJson).ok);
        EXPECT_TRUE(storefile::readSettings(j.dataFile("gamesett")).ok);

        j.setEnv("VOSKET_TEST_SAVE_CUT", "");
        const journey::Run next = j.run("", 120);
        EXPECT_EQ(next.exitCode, 0);
        EXPECT_FALSE(refusesSomething(next)) << next.out << next.err;
    }
}

}  // namespace
