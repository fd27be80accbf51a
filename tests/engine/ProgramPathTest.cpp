// The game's real program path, headless, with the test scenes: start-up, touches, fades, scene
// changes, the window's and the system's events, and the end of a run by exit and by quit.

#include <signal.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

#include "engine/career/EngineThread.h"
#include "engine/career/SavedRecords.h"
#include "engine/career/SettingsRecord.h"
#include "engine/loop/AppEngine.h"
#include "media/AudioRoute.h"
#include "platform/pps/Pps.h"
#include "runtime/lang/String.h"
#include "runtime/rms/RecordStore.h"
#include "tests/engine/ProgramRun.h"

namespace {

using enginetest::CapturedFrame;
using enginetest::ProgramRun;
using enginetest::Rgb;
using enginetest::TestScene;
using Calls = std::vector<std::string>;
using ProgramPath = ProgramRun;

// The stores saved in a folder, in order: each save renames its finished file over the old one.
class SaveWatch {
public:
    explicit SaveWatch(const std::string& folder) : m_fd(inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
        EXPECT_GE(inotify_add_watch(m_fd, folder.c_str(), IN_MOVED_TO), 0) << folder;
    }
    ~SaveWatch() { close(m_fd); }
    SaveWatch(const SaveWatch&) = delete;
    SaveWatch& operator=(const SaveWatch&) = delete;

    // Appends "saved <store>" to the scenes' log for every save since the last call.
    void log() {
        alignas(inotify_event) char buffer[4096];
        for (ssize_t n; (n = read(m_fd, buffer, sizeof buffer)) > 0;) {
            for (ssize_t at = 0; at < n;) {
                const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
                TestScene::calls().push_back(std::string("saved ") + event->name);
                at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
            }
        }
    }

private:
    int m_fd;
};

// The scene calls of kind that contain one of the words.
Calls touchesOf(const Calls& calls) {
    Calls out;
    for (const std::string& call : calls)
        for (const char* word : {" pressed", " dragged", " released"})
            if (call.find(word) != std::string::npos) out.push_back(call);
    return out;
}

// The log as one text, for failure messages.
std::string joined(const Calls& calls) {
    std::string text;
    for (const std::string& call : calls) text += call + "\n";
    return text;
}

// Whether the entries of part appear in calls in their order (others may come between).
bool inOrder(const Calls& calls, const Calls& part) {
    auto at = calls.begin();
    for (const std::string& call : part) {
        at = std::find(at, calls.end(), call);
        if (at == calls.end()) return false;
        ++at;
    }
    return true;
}

// The log from the first entry equal to from, to its end.
Calls tailFrom(const Calls& calls, const std::string& from) {
    return Calls(std::find(calls.begin(), calls.end(), from), calls.end());
}

TEST_F(ProgramPath, AFirstRunSavesBothStoresStartsTheFrontEndAndDeliversTouchesInOrder) {
    ASSERT_FALSE(std::filesystem::exists(m_base + "/data")) << "the first save makes the data folder";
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
    EXPECT_EQ(touchesOf(calls),
              (Calls{"menu pressed 10 20 0 1", "menu dragged 15 25 0", "menu released 15 25 0"}));
    for (const std::string& update : TestScene::callsOf("update")) EXPECT_EQ(update, "menu update 33");
    EXPECT_EQ(TestScene::callsOf("end"), (Calls{"menu end"}));
}

TEST_F(ProgramPath, TwoHundredTouchesInOneFrameDeliverTheFirst150AndPrintALineForEachOther) {
    std::string script;
    for (int i = 0; i < 200; ++i) script += "2 move 0 " + std::to_string(i) + " 7\n";
    EXPECT_EQ(run(5, script), 0);
    Calls expected;
    for (int i = 0; i < 150; ++i) expected.push_back("menu dragged " + std::to_string(i) + " 7 0");
    EXPECT_EQ(touchesOf(TestScene::calls()), expected);
    size_t lines = 0;
    for (size_t at = 0; (at = m_stdout.find("ARGH!!! - hit the end of the pointer event queue ... \n", at)) !=
                        std::string::npos;
         ++at)
        ++lines;
    EXPECT_EQ(lines, 50u);
}

// Without a fixed step a stalled frame reaches the scene clamped to 135 ms.
TEST_F(ProgramPath, AStalledFrameReachesTheSceneClamped) {
    m_fixedStep = false;
    TestScene::setHook([](TestScene& scene, const std::string& call) {
        if (call.rfind("update", 0) == 0 && scene.updates() == 2)
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
    });
    EXPECT_EQ(run(5, ""), 0);
    const Calls updates = TestScene::callsOf("update");
    ASSERT_GE(updates.size(), 3u);
    EXPECT_EQ(updates[2], "menu update 135");
    for (const std::string& update : updates) EXPECT_LE(std::stoi(update.substr(12)), 135) << update;
}

// The first frame is drawn clear although the fade starts black; a fade in started by the scene
// then lightens a white frame by 24 in every byte per 33 ms frame until it is clear.
TEST_F(ProgramPath, TheFirstFrameIsClearAndAFadeInStepsByItsStepPerFrame) {
    constexpr int kFadeFrame = 3;  // the frame whose update starts the fade
    TestScene::setHook([](TestScene& scene, const std::string& call) {
        if (call.rfind("update", 0) == 0 && scene.updates() == kFadeFrame + 1) {
            scene.getEngine()->setFadeStep(0x060606);
            scene.getEngine()->startFadeIn();
        }
    });
    const std::string folder = m_root + "/frames";
    EXPECT_EQ(run(18, "", {"--capture", folder, "--capture-frames", "all"}), 0);
    for (int frame = 0; frame < 17; ++frame) {
        // The fade starts after the fade step of its frame, so that frame is drawn black.
        const int v = frame < kFadeFrame ? 255 : std::min(255, 24 * (frame - kFadeFrame));
        CapturedFrame picture(capturedFile(folder, frame));
        for (auto [x, y] : {std::pair{0, 0}, {512, 300}, {1023, 599}}) {
            const Rgb rgb = picture.at(x, y);
            for (int c : rgb) EXPECT_NEAR(c, v, 2) << "frame " << frame << " at " << x << ", " << y;
        }
    }
}

TEST_F(ProgramPath, OfTwoChangeRequestsInAFrameOnlyTheSecondIsBuilt) {
    TestScene::setHook([requested = false](TestScene& scene, const std::string& call) mutable {
        if (!requested && call.rfind("update", 0) == 0 && scene.updates() == 2) {
            requested = true;
            scene.getEngine()->changeScene(AppEngine::SCENE_MENU, 7);
            scene.getEngine()->changeScene(AppEngine::SCENE_GAME, 14);
        }
    });
    EXPECT_EQ(run(6, ""), 0);
    EXPECT_EQ(TestScene::callsOf("start"), (Calls{"menu start -1", "game start 14"}));
    const Calls& calls = TestScene::calls();
    const auto menuEnd = std::find(calls.begin(), calls.end(), "menu end");
    EXPECT_LT(menuEnd, std::find(calls.begin(), calls.end(), "game start 14"));
    EXPECT_EQ(std::count(calls.begin(), menuEnd, "menu update 33"), 2) << "changed in the next update";
    EXPECT_EQ(TestScene::callsOf("end"), (Calls{"menu end", "game end"}));
}

// Minimising pauses the game and restoring resumes it; the input service's show and hide pause
// and resume it too, but not while it is minimised. Once the start-up screen is over nothing
// updates while paused.
TEST_F(ProgramPath, WindowStatesAndTheInputServicePauseAndResume) {
    ASSERT_TRUE(platform::pps::publish("/pps/services/input/control", ""));
    TestScene::setHook([](TestScene& scene, const std::string& call) {
        if (call == "start -1") scene.getEngine()->setSplashShowing(false);
    });
    EXPECT_EQ(run(16,
                  "2 navigator windowState thumbnail\n"
                  "4 input show\n"
                  "6 navigator windowState fullscreen\n"
                  "8 input show\n"
                  "10 input hide\n"),
              0);
    Calls states;
    for (const std::string& call : TestScene::calls())
        if (call == "menu pause" || call == "menu resume") states.push_back(call);
    // Once the canvas has been shown again, a pause reaches pauseGame twice: through the MIDlet's
    // pause and through the canvas being hidden.
    EXPECT_EQ(states, (Calls{"menu pause", "menu resume", "menu pause", "menu pause", "menu resume"}))
        << joined(TestScene::calls());
    bool paused = false;
    for (const std::string& call : TestScene::calls()) {
        if (call == "menu pause") paused = true;
        if (call == "menu resume") paused = false;
        EXPECT_FALSE(paused && call.rfind("menu update", 0) == 0) << "an update while paused";
    }
}

// Outside the race a change of the audio device's route reaches the sound manager without a
// pause: the scene updates in every frame.
TEST_F(ProgramPath, ARouteChangeOutsideTheRaceDoesNotStopTheGame) {
    constexpr const char* kAudio = "/pps/services/audio/devices/default";
    ASSERT_TRUE(platform::pps::publish(kAudio, "path::/dev/snd/pcmPreferredp\n"));
    TestScene::setHook([&](TestScene& scene, const std::string& call) {
        if (call.rfind("update", 0) == 0 && scene.updates() == 2) {
            ASSERT_TRUE(platform::pps::publish(kAudio, "path::/dev/snd/hdmi_mix\n"));
        }
    });
    EXPECT_EQ(run(6, ""), 0);
    char route[256] = {};
    midp::getAudioRouteName(route, sizeof route);
    midp::setAudioRouteName("/dev/snd/pcmPreferredp");
    EXPECT_STREQ(route, "/dev/snd/hdmi_mix");
    EXPECT_TRUE(TestScene::callsOf("pause").empty());
    EXPECT_EQ(TestScene::callsOf("update").size(), 6u);
}

// The navigator's exit: the frame that receives it is still drawn; then the game data and the
// settings are saved, in that order, the scene ends and the saver writes both once more. (The
// saver may also write a fresh career again at any time, as the start-up check asks: extra game
// data saves are let through.)
TEST_F(ProgramPath, AnExitPaintsItsFrameSavesGameDataThenSettingsAndEndsTheScene) {
    std::filesystem::create_directory(m_base + "/data");
    SaveWatch saves(m_base + "/data");
    TestScene::setHook([&](TestScene&, const std::string&) { saves.log(); });
    EXPECT_EQ(run(20, "3 navigator exit\n"), 0);
    saves.log();
    const Calls& calls = TestScene::calls();
    EXPECT_EQ(TestScene::callsOf("update").size(), TestScene::callsOf("render").size());
    const auto lastUpdate = std::find(calls.rbegin(), calls.rend(), "menu update 33");
    ASSERT_NE(lastUpdate, calls.rend());
    const Calls tail(lastUpdate.base() - 1, calls.end());
    ASSERT_GE(tail.size(), 2u);
    EXPECT_EQ(tail[1], "menu render") << joined(tail);
    EXPECT_TRUE(inOrder(tail, {"menu render", "saved gamedata", "saved gamesett", "menu end",
                               "saved gamesett", "saved gamedata"}))
        << joined(tail);
    EXPECT_EQ(std::count(tail.begin(), tail.end(), "saved gamesett"), 2) << joined(tail);
    EXPECT_EQ(std::count(tail.begin(), tail.end(), "menu end"), 1) << joined(tail);
    EXPECT_LT(TestScene::callsOf("update").size(), 20u) << "the exit ended the run";
}

// A signal that asks the process to end (SIGTERM, SIGINT, SIGHUP) ends the game as the
// navigator's exit does: the frame that heard it is drawn, then both stores are saved and the
// scene ends, and the program returns 0. The frame loop hears it through the screen layer, not
// through the navigator's object.
TEST_F(ProgramPath, ASignalThatAsksTheEndEndsTheGameAsAnExitDoes) {
    std::filesystem::create_directory(m_base + "/data");
    for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(signal);
        prepareAnotherRun();
        SaveWatch saves(m_base + "/data");
        TestScene::setHook([&](TestScene& scene, const std::string& call) {
            saves.log();
            if (call.rfind("update", 0) == 0 && scene.updates() == 3) raise(signal);
        });
        EXPECT_EQ(run(20, ""), 0);
        saves.log();
        EXPECT_EQ(TestScene::callsOf("update").size(), 4u) << "the next pass heard it and was the last";
        const Calls after = tailFrom(TestScene::calls(), "menu render");
        EXPECT_TRUE(inOrder(after, {"saved gamedata", "saved gamesett", "menu end"})) << joined(after);
        TestScene::setHook({});
    }
}

// quit ends the run after one more full frame and saves nothing, neither in the loop nor at the
// end: no settings are saved after the start (a settings store is there, so the start-up asks for
// none). (The saver may write a fresh career at any time, as the start-up asks when there is none,
// so game data saves tell nothing here.)
TEST_F(ProgramPath, QuitEndsAfterOneMoreFrameAndSavesNothing) {
    std::filesystem::create_directory(m_base + "/data");
    midp::array<signed char> settings = SettingsRecord().encode();
    ASSERT_TRUE(SavedRecords::write("gamesett", settings));
    SaveWatch saves(m_base + "/data");
    TestScene::setHook([&](TestScene& scene, const std::string& call) {
        saves.log();
        if (call.rfind("update", 0) == 0 && scene.updates() == 3) scene.getEngine()->quit();
    });
    EXPECT_EQ(run(20, ""), 0);
    saves.log();
    const Calls after = tailFrom(TestScene::calls(), "menu start -1");
    EXPECT_EQ(std::count(after.begin(), after.end(), "saved gamesett"), 0) << joined(after);
    EXPECT_EQ(TestScene::callsOf("update").size(), 4u);
    EXPECT_EQ(TestScene::callsOf("end"), (Calls{"menu end"}));
}

// The saver writes both stores in every frame while the exit comes: the loop's final saves and the
// saver's never write a store at once, and both stores read back whole.
TEST_F(ProgramPath, AnExitDuringSavesLeavesBothStoresWhole) {
    TestScene::setHook([](TestScene& scene, const std::string& call) {
        if (call.rfind("update", 0) != 0) return;
        EngineThread* saver = scene.getEngine()->getSaver();
        saver->m_saveSettings.store(true);
        saver->m_saveGameData.store(true);
    });
    EXPECT_EQ(run(30, "6 navigator exit\n"), 0);
    EXPECT_EQ(m_stdout.find("damaged"), std::string::npos) << m_stdout;
    for (const char* name : {"gamesett", "gamedata"}) {
        midp::RecordStore* store = midp::RecordStore::openRecordStore(new midp::String(name), false, 1, true);
        ASSERT_NE(store, nullptr) << name;
        EXPECT_GT(store->records.length, 0) << name;
        midp::DECREF(store);
    }
}

// The engine is destroyed at the end of a run (no engine is left: the next run makes its own).
TEST_F(ProgramPath, RunsTwiceInOneProcess) {
    EXPECT_EQ(run(3, ""), 0);
    EXPECT_EQ(AppEngine::getCanvas(), nullptr);
    prepareAnotherRun();
    EXPECT_EQ(run(3, ""), 0);
    EXPECT_EQ(AppEngine::getCanvas(), nullptr);
    EXPECT_EQ(TestScene::callsOf("start"), (Calls{"menu start -1"}));
}

// The stores of a start that stops are left as they were, byte for byte.
TEST_F(ProgramPath, ARefusedTableEndsTheProgramWithItsLineAndStatusOne) {
    linkResourcesWithout({"cars.bin"});
    std::ofstream(resourcePath("cars.bin")) << std::string(7, '\x05');
    midp::array<signed char> settings = SettingsRecord().encode();
    midp::array<signed char> career(3);
    ASSERT_TRUE(SavedRecords::write("gamesett", settings) && SavedRecords::write("gamedata", career));
    const auto fileOf = [&](const char* store) {
        std::ifstream in(m_base + "/data/" + store, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    };
    const std::string settingsFile = fileOf("gamesett");
    const std::string careerFile = fileOf("gamedata");
    testing::internal::CaptureStderr();
    const int code = run(3, "");
    const std::string errors = testing::internal::GetCapturedStderr();
    EXPECT_EQ(code, 1);
    EXPECT_NE((m_stdout + errors).find("cars.bin"), std::string::npos) << m_stdout << errors;
    EXPECT_TRUE(TestScene::calls().empty());
    EXPECT_EQ(fileOf("gamesett"), settingsFile);
    EXPECT_EQ(fileOf("gamedata"), careerFile);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(m_base + "/data"), {}), 2)
        << "nothing beside them";
}

}  // namespace
