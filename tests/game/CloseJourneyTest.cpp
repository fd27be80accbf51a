// The game ends on every way of closing it when the navigator's object cannot be written (its
// folder a full file system, as on a full disk): the end of --frames, an input script's deadline,
// and SIGTERM, SIGINT and SIGHUP each end a first start with exit 0 and both stores saved (the data
// folder has room), and the end of --frames ends the storage error of a disk that is full all
// through. A first start where the PPS root is full ends in one line saying so, not in a window
// that could not be made. (The window's close: WindowJourneyTest.cpp.)

#include <signal.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "tests/TestPaths.h"
#include "tests/game/Journey.h"
#include "tests/game/StoreFile.h"

namespace {

const std::string kStores = std::string(VOSKET_RESPACK_DIR) + "/e2e/stores.json";

// The navigator's object as the system made it, in a folder with no room left.
const std::vector<std::string> kNavigatorFolder = {"pps/services/navigator"};
const std::map<std::string, std::string> kNavigatorObject = {
    {"pps/services/navigator/control", "@control\n"}};

// A run's bound: a first start to its logo takes seconds; a run that cannot end meets it.
constexpr int kSeconds = 120;

class CloseJourney : public ::testing::Test {
protected:
    void SetUp() override {
        if (!journey::fullFoldersWork())
            GTEST_SKIP() << "no file system can be mounted here (a full folder needs a mount namespace)";
    }

    // The run ended as a close ends it: exit 0, both stores written and read back.
    static void expectClosedAndSaved(const journey::Journey& j, const journey::Run& run) {
        EXPECT_EQ(run.exitCode, 0) << run.out << run.err;
        const storefile::Career career = storefile::readCareer(j.dataFile("gamedata"), kStores);
        EXPECT_TRUE(career.ok) << career.error;
        EXPECT_TRUE(storefile::readSettings(j.dataFile("gamesett")).ok);
    }
};

TEST_F(CloseJourney, TheEndOfFramesAndADeadlineEndTheGameWithoutTheNavigatorsObject) {
    struct Case {
        const char* name;
        const char* script;
        int frames;
        const char* line;  // what standard error says of the post that failed
    };
    const Case cases[] = {
        {"frames", "", 60, "screen: the run of 60 frames cannot post the navigator's exit to "},
        {"deadline", "60 deadline\nafter menu 99\n", 0,
         "screen: the deadline cannot post the navigator's exit to "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        journey::Journey j(std::string("close-") + c.name);
        j.fullFolders(kNavigatorFolder, kNavigatorObject);
        const journey::Run run = j.run(c.script, c.frames, "", {}, kSeconds);
        expectClosedAndSaved(j, run);
        EXPECT_NE(run.err.find(c.line), std::string::npos) << run.err;
    }
}

// The whole disk full, the data folder too: the game stops on its storage error, which the end
// of --frames still ends.
TEST_F(CloseJourney, TheEndOfFramesEndsTheStorageErrorOfAFullDisk) {
    journey::Journey j("close-storage-error");
    j.fullFolders({"pps/services/navigator", "data"}, kNavigatorObject);
    const journey::Run run = j.run("", 300, "", {}, kSeconds);
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_TRUE(run.traced({"menu 1", "menu 5"})) << run.out;
}

TEST_F(CloseJourney, ASignalThatAsksTheEndEndsTheGameWithoutTheNavigatorsObject) {
    for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(signal);
        journey::Journey j("close-signal-" + std::to_string(signal));
        j.fullFolders(kNavigatorFolder, kNavigatorObject);
        const journey::Started started = j.start("", 0);
        ASSERT_GT(started.pid, 0);
        const bool shown = j.waitFor(started, "menu 1", kSeconds);
        EXPECT_TRUE(shown) << "the logo";
        if (shown) kill(started.pid, signal);
        expectClosedAndSaved(j, j.finish(started, kSeconds));
    }
}

// A first start on a full disk (the PPS root and the data folder without room): one line naming
// the navigator's object and the file system's reason, and no store written.
TEST_F(CloseJourney, AFirstStartOnAFullDiskSaysWhatFailed) {
    journey::Journey j("close-full-disk");
    j.fullFolders({"pps", "data"});
    const journey::Run run = j.run("", 60, "", {}, kSeconds);
    EXPECT_EQ(run.exitCode, 1);
    // The journeys name their PPS root as "pps", from the working folder.
    EXPECT_EQ(run.err,
              "screen: the navigator's object pps/services/navigator/control cannot be made: No "
              "space left on device\n");
    EXPECT_EQ(run.err.find("no display"), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(j.dataFile("gamedata")));
}

}  // namespace
