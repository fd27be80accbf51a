// The whole program, headless, asked for a quick race on a sample track: the engine makes the race
// library's scene, which loads on its thread under the loading screen and then runs the race.

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/AppEngine.h"
#include "tests/engine/ProgramRun.h"

namespace {

using enginetest::CapturedFrame;
using enginetest::ProgramRun;
using enginetest::Rgb;
using enginetest::TestScene;
using RaceProgramRun = ProgramRun;

// What a captured frame shows.
enum class Shows { Menu, LoadingScreen, Other };

// The recording menu clears to white; the loading screen is black around its white tip text,
// which starts at (299, 238) on the 1024 x 600 screen.
Shows whatFrameShows(const CapturedFrame& frame) {
    const Rgb corner = frame.at(0, 0);
    if (corner == Rgb{255, 255, 255}) return Shows::Menu;
    if (corner != Rgb{0, 0, 0}) return Shows::Other;
    int lit = 0;
    for (int y = 238; y < 276; ++y)
        for (int x = 299; x < 703; ++x) lit += frame.at(x, y)[0] > 200 ? 1 : 0;
    return lit > 200 ? Shows::LoadingScreen : Shows::Other;
}

TEST_F(RaceProgramRun, AQuickRaceLoadsUnderTheLoadingScreenAndThenRuns) {
    // In its second frame the menu sets up a one-lap quick circuit race on the first sample track
    // in the first car and asks the engine for the race.
    TestScene::setHook([asked = false](TestScene& scene, const std::string& call) mutable {
        if (asked || call.rfind("update", 0) != 0 || scene.updates() != 1) return;
        asked = true;
        AppEngine& engine = *scene.getEngine();
        Event& event = engine.getQuickRaceEvent();
        event.m_type = Event::TYPE_CIRCUIT;
        event.m_track = 0;
        event.m_laps = 1;
        engine.rmsSetActiveCarIndex(0);
        engine.setRaceParameters(AppEngine::RACE_MODE_QUICK);
        engine.changeScene(AppEngine::SCENE_GAME);
    });
    // On the wall clock: the options a run applies stay the process's, and with a fixed step the
    // engines the other race tests make later would pace their sound fades on a clock that no
    // frame loop moves.
    m_fixedStep = false;
    // The run ends 40 frames after the intro starts; the bound only stops a run that never gets there.
    constexpr int kBound = 3000;
    std::vector<std::string> options = captureFrames("all");
    options.push_back("--trace-states");
    ASSERT_EQ(run(kBound, "after race 3\n40 navigator exit\n", options), 0);

    // The race leaves its loading state only once the loader has reached 100 and ended; then the
    // field is set up and the intro starts.
    const std::string trace = "race start\nrace 0\nrace 1\nrace 3\n";
    std::string states;
    for (size_t at = 0; (at = m_stdout.find("race ", at)) != std::string::npos;) {
        const size_t end = m_stdout.find('\n', at);
        states += m_stdout.substr(at, end - at + 1);
        at = end;
    }
    EXPECT_EQ(states.compare(0, trace.size(), trace), 0) << m_stdout;
    EXPECT_EQ(m_stdout.find("not loaded"), std::string::npos) << m_stdout;

    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(captureFolder()))
        files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    ASSERT_GT(files.size(), 40u);
    ASSERT_LT(files.size(), static_cast<size_t>(kBound));
    std::vector<Shows> shown;
    for (const auto& file : files) shown.push_back(whatFrameShows(CapturedFrame(file.string())));
    // The menu, then (after the fade from black) the loading screen, then the race for good.
    EXPECT_EQ(shown.front(), Shows::Menu);
    const auto firstLoading = std::find(shown.begin(), shown.end(), Shows::LoadingScreen);
    ASSERT_NE(firstLoading, shown.end());
    const auto lastLoading = std::find(shown.rbegin(), shown.rend(), Shows::LoadingScreen).base();
    EXPECT_EQ(std::count(shown.begin() + 1, firstLoading, Shows::Menu), 0);
    EXPECT_EQ(std::count(lastLoading, shown.end(), Shows::LoadingScreen), 0);
    EXPECT_EQ(std::count(lastLoading, shown.end(), Shows::Menu), 0);
    EXPECT_GE(shown.end() - lastLoading, 40) << "the race's frames after the fade";
    // The frames stay for a look.
    std::filesystem::remove_all(VOSKET_PICTURE_DIR "/program-run");
    std::filesystem::copy(captureFolder(), VOSKET_PICTURE_DIR "/program-run");
}

}  // namespace
