// The game's real program path, headless: start-up, the first frames, touches and exit status.

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/AppEngine.h"
#include "tests/engine/ProgramRun.h"
#include "tests/engine/TestScenes.h"

namespace {

using enginetest::TestScene;
using Calls = std::vector<std::string>;

using ProgramPath = ProgramRun;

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
    linkResourcesWithout({"cars.bin"});
    std::ofstream(resourcePath("cars.bin")) << std::string(7, '\x05');
    testing::internal::CaptureStderr();
    const int code = run(3, "");
    const std::string errors = testing::internal::GetCapturedStderr();
    EXPECT_EQ(code, 1);
    EXPECT_NE((m_stdout + errors).find("cars.bin"), std::string::npos) << m_stdout << errors;
    EXPECT_TRUE(TestScene::calls().empty());
}

}  // namespace
