// The channel popup on the program path: other applications hold every PCM channel of the audio
// layer while a scene's loading thread plays interface sounds, so the sound manager is refused
// its channels; the popup shows on the main thread, dims the scene and holds the touches, and
// hides about a second after the channels come back.

#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/loop/AppEngine.h"
#include "media/MediaManager.h"
#include "platform/audio/AudioTest.h"
#include "runtime/lang/Thread.h"
#include "tests/engine/HeldChannels.h"
#include "tests/engine/ProgramRun.h"
#include "tests/engine/TestScenes.h"

namespace {

using enginetest::CapturedFrame;
using enginetest::ProgramRun;
using enginetest::Rgb;
using enginetest::TestScene;
using Calls = std::vector<std::string>;
namespace audio = platform::audio;

constexpr int UI_SOUND = 23;
constexpr int CAPTURED = 10;       // a frame with the popup up
constexpr int LOADING_ENDS = 30;   // the loading thread stops playing in this frame's render
constexpr int CHANNELS_BACK = 40;  // the other applications give the channels back
constexpr int FIRST_PROBE = 32;    // 31 popup updates of 33 ms after it showed in frame 1
constexpr int SECOND_PROBE = 63;   // 31 more: the first probe after the channels came back
constexpr int TOUCHES = 50;        // the script touches in this frame, under the popup
constexpr int FRAMES = 70;

class ProgramChannels : public ProgramRun {
protected:
    void SetUp() override {
        ProgramRun::SetUp();
        audio::test::reset();
        audio::test::setRecording(false);  // as in the program: the popup probes many channels
    }
    void TearDown() override {
        audio::test::reset();
        ProgramRun::TearDown();
    }
};

TEST_F(ProgramChannels, RefusedChannelsShowThePopupOnTheMainThreadUntilTheyAreFreeAgain) {
    auto others = std::make_unique<HeldChannels>(AppEngine::PROBE_CHANNEL_LIMIT);
    std::atomic<bool> go{false};
    std::atomic<bool> played{false};
    std::atomic<bool> stop{false};
    std::atomic<bool> stopped{false};
    // The loading thread loads the interface sounds and plays one of them until told to stop.
    TestScene::loadingBody() = [&](TestScene& scene) {
        AppEngine& engine = *scene.getEngine();
        for (int i = 0; i < 10000 && !go.load(); ++i) midp::Thread::sleep(1);
        engine.loadSounds();
        while (!stop.load()) {
            engine.getMediaManager()->playMedia(AppEngine::MEDIA_GROUP_UI, UI_SOUND, 100);
            played.store(true);
            midp::Thread::sleep(2);
        }
        stopped.store(true);
    };
    // By frame, as each frame's render saw them: the popup, and the channels the last probe found.
    std::vector<int> popupKinds;
    std::vector<int> available;
    TestScene::setHook([&](TestScene& scene, const std::string& call) {
        if (call.rfind("update", 0) == 0) {
            // The thread starts playing in the scene's first update (frame 0), which waits for the
            // first refusal, so the main thread shows the popup in the next update (frame 1).
            if (scene.updates() != 1) return;
            go.store(true);
            for (int i = 0; i < 10000 && !played.load(); ++i) midp::Thread::sleep(1);
            return;
        }
        if (call != "render") return;
        const int frame = static_cast<int>(popupKinds.size());
        popupKinds.push_back(scene.getPopupKind());
        available.push_back(scene.getEngine()->getAvailableChannels());
        if (frame == LOADING_ENDS) {
            stop.store(true);
            for (int i = 0; i < 10000 && !stopped.load(); ++i) midp::Thread::sleep(1);
        }
        if (frame == CHANNELS_BACK) others.reset();
    });
    const std::string touches = std::to_string(TOUCHES);
    testing::internal::CaptureStderr();  // the probes' lines
    const int code = run(FRAMES, touches + " down 0 100 200\n" + touches + " up 0 100 200\n",
                         captureFrames(std::to_string(CAPTURED)));
    const std::string probeLines = testing::internal::GetCapturedStderr();
    EXPECT_EQ(code, 0);
    EXPECT_TRUE(played.load());
    EXPECT_NE(probeLines.find("snd_pcm_plugin_params failed: "), std::string::npos) << probeLines;

    ASSERT_GE(popupKinds.size(), static_cast<size_t>(SECOND_PROBE + 2));
    for (int frame = 0; frame < static_cast<int>(popupKinds.size()); ++frame) {
        const bool shown = frame >= 1 && frame < SECOND_PROBE;
        EXPECT_EQ(popupKinds[frame], shown ? 0 : Scene::POPUP_NONE) << "frame " << frame;
    }
    // The probe in the popup's first second still found none; the one after the channels came
    // back found them all.
    EXPECT_EQ(available[FIRST_PROBE], 0);
    EXPECT_EQ(available[SECOND_PROBE], AppEngine::PROBE_CHANNEL_LIMIT);

    // The touches made under the popup reach the scene once it has gone, in order.
    Calls touchCalls;
    for (const std::string& call : TestScene::calls())
        if (call.find(" pressed") != std::string::npos || call.find(" released") != std::string::npos)
            touchCalls.push_back(call);
    EXPECT_EQ(touchCalls, (Calls{"menu pressed 100 200 0 1", "menu released 100 200 0"}));

    // The captured frame: the scene (white) under black lines on every second row, and the
    // message box over the centre.
    const CapturedFrame picture(capturedFile(captureFolder(), CAPTURED));
    ASSERT_EQ(picture.picture.w, 1024u);
    const Rgb black{0, 0, 0};
    const Rgb white{255, 255, 255};
    for (int y : {0, 2, 100, 598}) EXPECT_EQ(picture.at(20, y), black) << "row " << y;
    for (int y : {1, 3, 101, 599}) EXPECT_EQ(picture.at(20, y), white) << "row " << y;
    for (int y : {300, 301}) {
        EXPECT_NE(picture.at(512, y), black) << "row " << y;
        EXPECT_NE(picture.at(512, y), white) << "row " << y;
    }
}

}  // namespace
