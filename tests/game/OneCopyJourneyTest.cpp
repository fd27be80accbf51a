// One copy of the game per working folder: a second start on a folder where the game runs ends at
// once with exit 1 and one line, before it reads or writes a store or a PPS object; the first
// copy plays on (the second did not close it) and keeps its career; once it has ended, the folder
// starts again.

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <string>

#include "tests/TestPaths.h"
#include "tests/game/Journey.h"
#include "tests/game/StoreFile.h"

namespace {

namespace fs = std::filesystem;

const std::string kE2E = std::string(VOSKET_RESPACK_DIR) + "/e2e";
const std::string kStores = kE2E + "/stores.json";

// Each file of the data folder: its size, a hash of its bytes and its inode (a save puts a new
// file in place), in words.
std::map<std::string, std::string> dataFiles(const std::string& folder) {
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::directory_iterator(folder)) {
        std::ifstream in(entry.path(), std::ios::binary);
        const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        struct stat info {};
        stat(entry.path().c_str(), &info);
        files[entry.path().filename().string()] = std::to_string(bytes.size()) + " bytes, hash " +
                                                  std::to_string(std::hash<std::string>()(bytes)) +
                                                  ", inode " + std::to_string(info.st_ino);
    }
    return files;
}

// The navigator's exit, posted to a run's PPS root as the tablet's navigator posts it.
void postExit(const std::string& ppsRoot) {
    const std::string folder = ppsRoot + "/services/navigator";
    fs::create_directories(folder);
    std::ofstream(folder + "/.control.test") << "@control\nmsg::exit\n";
    fs::rename(folder + "/.control.test", folder + "/control");
}

bool stillRunning(int pid) {
    siginfo_t info{};
    return waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == 0;
}

TEST(OneCopyJourney, ASecondCopyOnTheSameFolderEndsAtItsStartAndTheFirstKeepsItsCareer) {
    journey::Journey j("one-copy");
    j.useResources(kE2E);
    j.seed(kE2E + "/seeds/sector0-last");
    const journey::Started first = j.start("", 0);
    ASSERT_GT(first.pid, 0);
    ASSERT_TRUE(j.waitFor(first, "menu 15", 300)) << "the first copy reached the main menu";
    const auto before = dataFiles(j.work() + "/data");

    // The second copy would run 30 frames and save both stores at its end.
    const journey::Run second = j.run("", 30, "", {}, 120);
    EXPECT_EQ(second.exitCode, 1) << second.err;
    EXPECT_EQ(second.err,
              "vosket: another copy of the game uses this folder (" + j.work() + "); one at a time\n");
    EXPECT_TRUE(second.trace.empty()) << second.out;
    EXPECT_EQ(dataFiles(j.work() + "/data"), before) << "the second copy neither read nor wrote a store";
    EXPECT_TRUE(stillRunning(first.pid)) << "the second copy did not close the first";

    postExit(j.ppsRoot());
    const journey::Run ended = j.finish(first, 120);
    EXPECT_EQ(ended.exitCode, 0) << ended.err;
    const storefile::Career career = storefile::readCareer(j.dataFile("gamedata"), kStores);
    ASSERT_TRUE(career.ok) << career.error;
    EXPECT_TRUE(career.isCleared(0, 6)) << "the first copy's career, as it was";
    EXPECT_TRUE(storefile::readSettings(j.dataFile("gamesett")).ok);

    // The folder is free again.
    const journey::Run next = j.run("after menu 15\n5 navigator exit\n", 1500);
    EXPECT_EQ(next.exitCode, 0) << next.err;
    EXPECT_TRUE(next.traced({"menu 15"})) << next.out;
}

}  // namespace
