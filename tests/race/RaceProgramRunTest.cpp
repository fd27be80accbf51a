// The whole program, headless, asked for a quick race on a sample track: the engine makes the race
// library's scene, which loads on its thread under the loading screen and then runs the race.

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/loop/AppEngine.h"
#include "engine/tables/UpgradeTree.h"
#include "race/SceneGame.h"
#include "tests/TestPaths.h"
#include "tests/engine/ProgramRun.h"

namespace {

using enginetest::CapturedFrame;
using enginetest::ProgramRun;
using enginetest::Rgb;
using enginetest::TestScene;
using RaceProgramRun = ProgramRun;

// The sample circuit the driven races run on.
constexpr int kTrack = 0;
// The nitro upgrade whose flames the driven race's car carries.
constexpr int TOP_NITRO_LEVEL = 4;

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

// The race's states in the order the run traced them ("race 3" lines).
std::vector<int> raceStates(const std::string& out) {
    std::vector<int> states;
    for (size_t at = 0; (at = out.find("race ", at)) != std::string::npos;) {
        const size_t end = out.find('\n', at);
        const std::string word = out.substr(at + 5, end - at - 5);
        if (!word.empty() && word.find_first_not_of("0123456789") == std::string::npos)
            states.push_back(std::stoi(word));
        at = end;
    }
    return states;
}

// In its second frame the menu sets up a quick circuit race of `laps` laps on `track` in the first
// car (at nitro upgrade level `nitroLevel`) against the shop cars `rivals`, as the front end does
// (with its fade step), seeds the engine's random numbers and asks for the race.
void askForCircuitRace(int track, int laps, std::vector<int> rivals, long long seed, int nitroLevel = 0) {
    TestScene::setHook([=, asked = false](TestScene& scene, const std::string& call) mutable {
        if (asked || call.rfind("update", 0) != 0 || scene.updates() != 1) return;
        asked = true;
        AppEngine& engine = *scene.getEngine();
        Event& event = engine.getQuickRaceEvent();
        event.m_type = Event::TYPE_CIRCUIT;
        event.m_track = static_cast<signed char>(track);
        event.m_laps = static_cast<signed char>(laps);
        engine.setNextRaceNumLaps(laps);
        event.m_opponentCars = midp::array<int>(static_cast<int>(rivals.size()));
        for (size_t i = 0; i < rivals.size(); ++i) event.m_opponentCars[static_cast<int>(i)] = rivals[i];
        engine.loadTrack(track);
        engine.rmsSetActiveCarIndex(0);
        engine.getUpgradeTypes()[UpgradeType::PERFORMANCE].m_groups[AppEngine::NITRO_GROUP].m_carLevels[0] =
            nitroLevel;
        engine.setRaceParameters(AppEngine::RACE_MODE_QUICK);
        engine.setFadeStep(0x060606);
        engine.seedRandom(seed);
        engine.changeScene(AppEngine::SCENE_GAME);
    });
}

// The captured files of the run, in frame order.
std::vector<std::string> capturedFiles(const std::string& folder) {
    std::vector<std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        files.push_back(entry.path().string());
    std::sort(files.begin(), files.end());
    return files;
}

// A hash (64-bit FNV-1a) of what a captured picture shows: the colour of every pixel (the screen is
// opaque, so the alpha the window's buffer keeps is not part of it); 0 when it cannot be read.
unsigned long long pictureHash(const std::string& file) {
    CapturedFrame frame(file);
    if (frame.picture.data == nullptr) return 0;
    unsigned long long hash = 14695981039346656037ull;
    for (int y = 0; y < static_cast<int>(frame.picture.h); ++y)
        for (int x = 0; x < static_cast<int>(frame.picture.w); ++x)
            for (int c : frame.at(x, y)) hash = (hash ^ static_cast<unsigned>(c)) * 1099511628211ull;
    return hash;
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
    EXPECT_GE(shown.end() - lastLoading, 40) << "the race's frames after the fade";
    // The intro's shot fades in from white, so a frame just after the loading screen can be as
    // white as the menu's; the menu does not come back: the last 20 frames are the race's.
    EXPECT_EQ(std::count(shown.end() - 20, shown.end(), Shows::Menu), 0);
    // The frames stay for a look.
    std::filesystem::remove_all(std::string(VOSKET_PICTURE_DIR) + "/program-run");
    std::filesystem::copy(captureFolder(), std::string(VOSKET_PICTURE_DIR) + "/program-run");
}

// What a captured chase view shows: the share of lit pixels in the upper half (the street and its
// buildings under the sky), the width of the player's red car across row 450, the dark grey road
// pixels beside it in the lower third, and the flame pixels (the nitro flames' bright bluish glow)
// in the middle of the lower part of the picture, round the car's tail.
struct ChaseView {
    double litAbove = 0;
    int carWidth = 0;
    int asphaltBeside = 0;
    int flames = 0;
};

ChaseView chaseView(const CapturedFrame& frame) {
    ChaseView view;
    int lit = 0, all = 0;
    for (int y = 0; y < 300; y += 4)
        for (int x = 0; x < 1024; x += 4, ++all) {
            const Rgb p = frame.at(x, y);
            lit += p[0] + p[1] + p[2] > 120 ? 1 : 0;
        }
    view.litAbove = static_cast<double>(lit) / all;
    auto red = [](const Rgb& p) { return p[0] > 180 && p[1] < 90 && p[2] < 90; };
    int left = -1, right = -1;
    for (int x = 0; x < 1024; ++x) {
        if (!red(frame.at(x, 450))) continue;
        if (left < 0) left = x;
        right = x;
    }
    view.carWidth = left < 0 ? 0 : right - left + 1;
    for (int y = 400; y < 600; y += 2)
        for (int x = 0; x < 1024; x += 2) {
            const Rgb p = frame.at(x, y);
            const int spread = std::max({p[0], p[1], p[2]}) - std::min({p[0], p[1], p[2]});
            if ((x < left || x > right) && spread < 16 && p[0] > 40 && p[0] < 130) ++view.asphaltBeside;
        }
    for (int y = 380; y < 600; ++y)
        for (int x = 200; x < 824; ++x) {
            const Rgb p = frame.at(x, y);
            if (p[2] > 200 && p[2] - p[0] > 30) ++view.flames;
        }
    return view;
}

// The player's input through a race: from the start of racing, the tablet rolled gently to each
// side in turn, a quick upward swipe of 40 px (the nitro) and later a finger held still for 330 ms
// (the brake); the frames before the swipe and 20 frames into the boost are captured.
constexpr int NITRO_FRAME = 90;
std::string racingScript(int weaveFrames) {
    std::string script = "after race 6\n";
    for (int frame = 0; frame < weaveFrames; frame += 45) {
        const int degrees[] = {4, 0, -4, 0};
        script += std::to_string(frame) + " tilt " + std::to_string(degrees[(frame / 45) % 4]) + "\n";
    }
    const int n = NITRO_FRAME;
    script += std::to_string(n - 1) + " capture\n";
    script += std::to_string(n) + " down 1 600 420\n" + std::to_string(n + 1) + " move 1 600 380\n" +
              std::to_string(n + 3) + " up 1 600 380\n";
    script += std::to_string(n + 20) + " capture\n";
    script += "300 down 1 500 450\n310 up 1 500 450\n";
    return script;
}

// The race runs in a process of its own (a child that runs the test binary afresh), as a player's
// would: nothing earlier tests left in this process (the accelerometer's state, cached nodes) plays
// a part. Its frames and its state trace stay in a folder the parent reads.
using RaceProgramRunDeathTest = ProgramRun;

TEST_F(RaceProgramRunDeathTest, ACircuitRaceIsDrivenToTheFinishByTiltAndTouch) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const std::string folder = std::string(VOSKET_PICTURE_DIR) + "/race-driven";
    auto drive = [&] {
        std::filesystem::remove_all(folder);
        // Alone on the road the player finishes first: the race is won. Its results page is
        // seen opening and open, and left by a tap on the continue key at the bottom right (taps
        // repeated a second apart: those before the page waits for the player do nothing); the
        // race then asks for the front end.
        askForCircuitRace(kTrack, 1, {}, 17, TOP_NITRO_LEVEL);
        constexpr int kBound = 9000;
        std::string script = racingScript(kBound);
        script += "after race 11\n3 capture\n60 capture\n";
        for (int frame = 70; frame <= 250; frame += 60)
            script +=
                std::to_string(frame) + " down 1 920 564\n" + std::to_string(frame + 1) + " up 1 920 564\n";
        script += "after race 13\n5 navigator exit\n";
        const int code =
            run(kBound, script, {"--capture", folder, "--capture-frames", "0", "--trace-states"});
        std::ofstream(folder + "/trace.txt") << m_stdout;
        std::filesystem::remove_all(m_root);
        return code;
    };
    EXPECT_EXIT(std::_Exit(drive()), ::testing::ExitedWithCode(0), "");
    std::ifstream in(folder + "/trace.txt");
    const std::string trace((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());

    // Loading, the start, the intro and the countdown; then the race runs until the player
    // finishes and is won, the post-race pages follow and the race returns to the front end.
    const std::vector<int> states = raceStates(trace);
    const auto racing = std::find(states.begin(), states.end(), SceneGame::STATE_MAIN);
    ASSERT_NE(racing, states.end()) << trace;
    EXPECT_EQ(std::vector<int>(racing, states.end()),
              (std::vector<int>{SceneGame::STATE_MAIN, SceneGame::STATE_WON, SceneGame::STATE_POST_RACE,
                                SceneGame::STATE_EXIT}))
        << trace;
    EXPECT_EQ(trace.find("not loaded"), std::string::npos) << trace;

    // The menu's first frame, then the frames just before the swipe and into the boost, and the
    // results page opening and open.
    std::vector<std::string> files = capturedFiles(folder);
    files.erase(
        std::remove_if(files.begin(), files.end(),
                       [](const std::string& f) { return f.size() < 4 || f.substr(f.size() - 4) != ".png"; }),
        files.end());
    ASSERT_EQ(files.size(), 5u);
    const ChaseView cruising = chaseView(CapturedFrame(files[1]));
    const ChaseView boosting = chaseView(CapturedFrame(files[2]));
    for (const ChaseView& view : {cruising, boosting}) {
        // The lit street ahead above the car, and the whole car from behind, less than half the
        // picture wide.
        EXPECT_GT(view.litAbove, 0.6);
        EXPECT_GT(view.carWidth, 200);
        EXPECT_LT(view.carWidth, 1024 / 2);
    }
    EXPECT_GT(cruising.asphaltBeside, 2000) << "the road beside the car";
    // The nitro flames of the top upgrade burn at the car's tail; the wider field of view shows the
    // car smaller.
    EXPECT_EQ(cruising.flames, 0);
    EXPECT_GT(boosting.flames, 40);
    EXPECT_LT(boosting.carWidth, cruising.carWidth * 95 / 100);
}

// Two runs with the same seed and the same input, each frame 33 ms, each in a process of its own
// (a child that runs the test binary afresh, so that nothing a run leaves in this process, such as
// cached nodes, plays a part): the frames captured at the same points of the race (counted from
// the state each section waits for) are the same pictures.

TEST_F(RaceProgramRunDeathTest, ASeededRaceReplaysFrameForFrame) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const std::string script =
        "after race 3\n30 capture\n"
        "after race 6\n0 tilt 5\n20 capture\n40 tilt -5\n"
        "50 down 1 600 420\n51 move 1 600 380\n53 up 1 600 380\n"
        "70 capture\n90 tilt 0\n100 capture\n110 navigator exit\n";
    // The run in the child: its frames go to a folder the parent knows.
    auto replay = [&](const std::string& folder) {
        std::filesystem::remove_all(folder);
        askForCircuitRace(kTrack, 2, {1, 2}, 23);
        const int code = run(5000, script, {"--capture", folder, "--capture-frames", "0"});
        std::filesystem::remove_all(m_root);
        return code;
    };
    std::vector<std::vector<unsigned long long>> pictures;
    for (int k = 0; k < 2; ++k) {
        SCOPED_TRACE(k);
        const std::string folder = std::string(VOSKET_PICTURE_DIR) + "/race-replay" + std::to_string(k);
        EXPECT_EXIT(std::_Exit(replay(folder)), ::testing::ExitedWithCode(0), "");
        const std::vector<std::string> files = capturedFiles(folder);
        // The menu's first frame, then the four chosen ones.
        ASSERT_EQ(files.size(), 5u);
        std::vector<unsigned long long> shown;
        for (size_t i = 1; i < files.size(); ++i) shown.push_back(pictureHash(files[i]));
        pictures.push_back(shown);
    }
    EXPECT_EQ(pictures[0], pictures[1]);
    // The race moved between the captures.
    EXPECT_NE(pictures[0][1], pictures[0][3]);
}

}  // namespace
