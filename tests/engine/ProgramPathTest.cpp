// The game's real program path, headless: the runtime asks for the game's MIDlet, which builds and
// starts the engine over the sample folder and runs the frame loop with the test scenes.

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/AppEngine.h"
#include "runtime/io/FileSystemTest.h"
#include "runtime/program/Program.h"
#include "tests/engine/TestScenes.h"
#include "tests/runtime/EAGLViewFixture.h"

namespace {

using enginetest::TestScene;
using Calls = std::vector<std::string>;

class ProgramPath : public WindowFixture {
protected:
    static constexpr const char* kSampleFolder = VOSKET_RESPACK_DIR "/folder";

    void SetUp() override {
        WindowFixture::SetUp();
        unsetenv("VOSKET_HEADLESS");
        m_base = m_root + "/base";
        std::filesystem::create_directories(m_base + "/data");
        std::filesystem::create_directory_symlink(std::string(kSampleFolder) + "/app", m_base + "/app");
        midp::test::setBaseFolder(m_base.c_str());
        ASSERT_TRUE(platform::pps::publish("/pps/services/navigator/control", ""));
        TestScene::calls().clear();
    }
    void TearDown() override {
        midp::test::setBaseFolder(nullptr);
        WindowFixture::TearDown();
    }

    // Runs the program headless with a fixed step for the given frames and input script lines.
    int run(int frames, const std::string& script, std::vector<std::string> extra = {}) {
        const std::string input = m_root + "/input.txt";
        std::ofstream(input) << script;
        std::vector<std::string> args = {"vosket",       "--headless", "--pps-root",
                                         m_root,         "--frames",   std::to_string(frames),
                                         "--fixed-step", "--input",    input};
        args.insert(args.end(), extra.begin(), extra.end());
        std::vector<char*> argv;
        for (std::string& a : args) argv.push_back(a.data());
        int code = -1;
        m_stdout =
            captureStdout([&] { code = midp::runProgram(static_cast<int>(argv.size()), argv.data()); });
        return code;
    }

    std::string m_base;
    std::string m_stdout;
};

TEST_F(ProgramPath, AFirstRunSavesBothStoresStartsTheFrontEndAndDeliversTouchesInOrder) {
    ASSERT_FALSE(std::filesystem::exists(m_base + "/data/gamesett"));
    const int code = run(8,
                         "2 down 0 10 20\n"
                         "2 move 0 15 25\n"
                         "2 up 0 15 25\n",
                         {"--trace-states"});
    EXPECT_EQ(code, 0);
    EXPECT_TRUE(std::filesystem::exists(m_base + "/data/gamesett"));
    EXPECT_TRUE(std::filesystem::exists(m_base + "/data/gamedata"));
    EXPECT_NE(m_stdout.find("menu start\n"), std::string::npos) << m_stdout;

    const Calls& calls = TestScene::calls();
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls.front(), "menu start -1");
    EXPECT_EQ(TestScene::callsOf("start").size(), 1u);
    Calls touches;
    for (const std::string& call : calls)
        if (call.find(" pressed") != std::string::npos || call.find(" dragged") != std::string::npos ||
            call.find(" released") != std::string::npos)
            touches.push_back(call);
    EXPECT_EQ(touches, (Calls{"menu pressed 10 20 0 1", "menu dragged 15 25 0", "menu released 15 25 0"}));
    for (const std::string& update : TestScene::callsOf("update")) EXPECT_EQ(update, "menu update 33");
    EXPECT_EQ(TestScene::callsOf("end"), (Calls{"menu end"}));
}

// The engine is destroyed at the end of a run (no engine is left: the next run makes its own).
TEST_F(ProgramPath, RunsTwiceInOneProcess) {
    EXPECT_EQ(run(3, ""), 0);
    EXPECT_EQ(AppEngine::getCanvas(), nullptr);
    // A fresh window, as a new process would have.
    resetWindow();
    platform::screen::test::reset();
    ASSERT_TRUE(platform::pps::publish("/pps/services/navigator/control", ""));
    TestScene::calls().clear();
    EXPECT_EQ(run(3, ""), 0);
    EXPECT_EQ(AppEngine::getCanvas(), nullptr);
    EXPECT_EQ(TestScene::callsOf("start"), (Calls{"menu start -1"}));
}

TEST_F(ProgramPath, ARefusedTableEndsTheProgramWithItsLineAndStatusOne) {
    // The resource folder of links to the sample's files, with a damaged car table.
    const std::string res = "/app/native/res";
    std::filesystem::remove(m_base + "/app");
    std::filesystem::create_directories(m_base + res);
    for (const auto& entry : std::filesystem::directory_iterator(std::string(kSampleFolder) + res)) {
        const std::string name = entry.path().filename().string();
        if (name != "cars.bin") std::filesystem::create_symlink(entry.path(), m_base + res + "/" + name);
    }
    std::ofstream(m_base + res + "/cars.bin") << std::string(7, '\x05');
    testing::internal::CaptureStderr();
    const int code = run(3, "");
    const std::string errors = testing::internal::GetCapturedStderr();
    EXPECT_EQ(code, 1);
    EXPECT_NE((m_stdout + errors).find("cars.bin"), std::string::npos) << m_stdout << errors;
    EXPECT_TRUE(TestScene::calls().empty());
}

}  // namespace
