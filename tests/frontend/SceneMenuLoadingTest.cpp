#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "frontend/SceneMenuThread.h"
#include "tests/frontend/HeldClock.h"
#include "tests/frontend/MenuFixture.h"
#include "tests/frontend/RecordingSaver.h"
#include "tests/frontend/SceneMenuTestAccess.h"

// Reaches the scene's loading and saver state for the tests.
struct SceneMenuTestAccess::Loading {
    // Puts saver (counted) in the place of the scene's own, which is ended first.
    static void setSaver(SceneMenu& scene, SceneMenuThread* saver) {
        if (scene.m_thread) scene.m_thread->finish(SceneMenu::SAVER_QUIT_WAIT_MS);
        midp::assignRef(scene.m_thread, saver);
    }
    // A load about to make the given step with the given progress (no loading thread may run).
    static void rewind(SceneMenu& scene, int step, int progress) {
        scene.m_loadingStep = step;
        scene.m_loadingControl.store(SceneMenu::LOADING_RUN);
        scene.setLoadingProgress(progress);
    }
};

namespace {

using Probe = SceneMenuTestAccess::Loading;

class SceneMenuLoadingTest : public MenuFixture {
protected:
    SceneMenu& loadingMenu() {
        SceneMenu& scene = startMenu(SceneMenu::STATE_MAIN_MENU);
        Probe::rewind(scene, 0, 0);
        return scene;
    }
    // Frames of the loading state until the scene has let its loading thread go (at most
    // maxFrames); the progress each frame saw.
    std::vector<int> framesUntilLoaded(SceneMenu& scene, int maxFrames = 500) {
        std::vector<int> seen;
        for (int i = 0; i < maxFrames && (scene.hasLoadingThread() || scene.getLoadingProgress() != 100);
             ++i) {
            scene.updateLoading(40);
            seen.push_back(scene.getLoadingProgress());
        }
        return seen;
    }
    void TearDown() override {
        if (SceneMenu* scene = dynamic_cast<SceneMenu*>(engine().getSceneMenu())) scene->stopThreads();
        MenuFixture::TearDown();
    }
};

// A pause between two steps holds the load where it is (the loading thread waits in rounds of a
// second); the resume goes on with the next step, and the load ends once, the thread let go by
// the frame that sees 100.
TEST_F(SceneMenuLoadingTest, PauseHoldsTheLoadBetweenStepsAndResumeGoesOnFromThere) {
    SceneMenu& scene = loadingMenu();
    HeldClock clock;  // the loading thread's waits end when the test says
    scene.updateLoading(40);
    ASSERT_TRUE(scene.hasLoadingThread());
    EXPECT_EQ(clock.awaitSleeps(1).back(), 1) << "after step 0 the thread yields to the frame";
    clock.step();                // step 1
    EXPECT_EQ(clock.step(), 1);  // step 2
    EXPECT_EQ(scene.getLoadingProgress(), 15);

    scene.pauseLoading();
    EXPECT_EQ(scene.getLoadingControl(), SceneMenu::LOADING_PAUSED);
    EXPECT_EQ(clock.step(), 1000) << "paused: the thread waits instead of loading";
    EXPECT_EQ(clock.step(), 1000);
    for (int i = 0; i < 3; ++i) scene.updateLoading(40);
    EXPECT_EQ(scene.getLoadingProgress(), 15);
    EXPECT_TRUE(scene.hasLoadingThread());

    const size_t sleeps = clock.awaitSleeps(0).size();
    scene.resumeLoading();  // wakes the thread at once
    EXPECT_EQ(clock.awaitSleeps(sleeps + 1).back(), 1);
    EXPECT_EQ(scene.getLoadingProgress(), 20) << "step 3 follows step 2";

    clock.releaseAll();
    const std::vector<int> seen = framesUntilLoaded(scene);
    EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
    EXPECT_EQ(scene.getLoadingProgress(), 100);
    EXPECT_FALSE(scene.hasLoadingThread());
    EXPECT_EQ(scene.getLoadingControl(), SceneMenu::LOADING_DONE);
    scene.updateLoading(40);
    EXPECT_FALSE(scene.hasLoadingThread()) << "a finished load starts no thread again";
}

// The scene stopped in the middle of its load (its end, or its destruction): the thread makes no
// further step and is gone when stopLoading returns; nothing starts it again.
TEST_F(SceneMenuLoadingTest, StopLoadingEndsTheThreadBetweenSteps) {
    SceneMenu& scene = loadingMenu();
    HeldClock clock;
    scene.updateLoading(40);
    clock.awaitSleeps(1);
    EXPECT_EQ(clock.step(), 1);  // step 1 made
    scene.stopLoading();
    EXPECT_FALSE(scene.hasLoadingThread());
    EXPECT_EQ(scene.getLoadingControl(), SceneMenu::LOADING_DONE);
    EXPECT_EQ(scene.getLoadingProgress(), 10);
    scene.updateLoading(40);
    EXPECT_FALSE(scene.hasLoadingThread());
}

// Pause and resume hammered while the loading thread makes its last step: the load always ends
// DONE and is let go once; a pause or resume after the end leaves it DONE.
TEST_F(SceneMenuLoadingTest, PauseAndResumeRacingTheLastStepLeaveTheLoadDone) {
    SceneMenu& scene = loadingMenu();
    for (int round = 0; round < 20; ++round) {
        SCOPED_TRACE(round);
        Probe::rewind(scene, SceneMenu::LOADING_STEP_LAST, 97);
        int frames = 0;
        for (; frames < 200 && (frames == 0 || scene.hasLoadingThread()); ++frames) {
            scene.updateLoading(0);
            for (int i = 0; i < 20; ++i) {
                scene.pauseLoading();
                scene.resumeLoading();
            }
        }
        ASSERT_FALSE(scene.hasLoadingThread());
        EXPECT_EQ(scene.getLoadingControl(), SceneMenu::LOADING_DONE);
        EXPECT_EQ(scene.getLoadingProgress(), 100);
    }
    scene.pauseLoading();
    EXPECT_EQ(scene.getLoadingControl(), SceneMenu::LOADING_DONE);
    scene.resumeLoading();
    EXPECT_EQ(scene.getLoadingControl(), SceneMenu::LOADING_DONE);
    scene.updateLoading(0);
    EXPECT_FALSE(scene.hasLoadingThread());
}

// Step 4 raises the progress by one per call while its five groups load a few images at a time;
// however many calls that takes, the progress stays below the 60 its end sets (at 100 the scene
// would take the load as finished).
TEST_F(SceneMenuLoadingTest, StepFourKeepsTheProgressBelowSixtyUntilItEnds) {
    SceneMenu& scene = loadingMenu();
    Probe::rewind(scene, 4, 58);
    std::vector<int> seen;
    while (scene.getLoadingStep() == 4 && seen.size() < 500) {
        scene.updateLoadingState(100);
        seen.push_back(scene.getLoadingProgress());
    }
    ASSERT_GE(seen.size(), 6u) << "five groups, then the menu's group";
    EXPECT_EQ(scene.getLoadingStep(), 5);
    EXPECT_EQ(seen.back(), 60);
    seen.pop_back();
    EXPECT_EQ(*std::max_element(seen.begin(), seen.end()), 59);
}

// The fade is drawn by the main thread, so the main thread stops it as it starts the loading
// thread (a paused load shows it: the thread has made no step yet).
TEST_F(SceneMenuLoadingTest, TheMainThreadStopsTheFadeAsTheLoadStarts) {
    SceneMenu& scene = loadingMenu();
    engine().startFadeOut();
    for (int i = 0; i < 100 && engine().isFading(); ++i) engine().updateFade(100);
    ASSERT_TRUE(engine().isFadedOut());
    scene.pauseLoading();
    scene.updateLoading(40);
    ASSERT_TRUE(scene.hasLoadingThread());
    EXPECT_TRUE(engine().isFadedIn());
    EXPECT_EQ(scene.getLoadingProgress(), 0) << "the held thread has made no step";
    scene.resumeLoading();
    framesUntilLoaded(scene);
    EXPECT_EQ(scene.getLoadingProgress(), 100);
}

// The timing hooks bracket every call of a step, and each end names the step that ran: a measuring
// program reads the ten steps' times from them.
TEST_F(SceneMenuLoadingTest, TimingHooksNameEachStepThatRan) {
    static std::vector<std::string> heard;
    heard.clear();
    SceneMenu& scene = loadingMenu();
    AppEngine::setTimerObserver(
        [](const char* label, bool end) { heard.push_back(std::string(end ? "end " : "begin ") + label); });
    for (int i = 0; i < 500 && scene.getLoadingControl() != SceneMenu::LOADING_DONE; ++i)
        scene.updateLoadingState(100);
    AppEngine::setTimerObserver(nullptr);
    ASSERT_EQ(scene.getLoadingControl(), SceneMenu::LOADING_DONE);
    std::vector<int> steps;
    for (size_t i = 0; i + 1 < heard.size(); i += 2) {
        ASSERT_EQ(heard[i], "begin SceneMenu::updateLoading");
        int step = -1, progress = -1;
        ASSERT_EQ(std::sscanf(heard[i + 1].c_str(), "end SceneMenu::updateLoading: step %d, progress %d",
                              &step, &progress),
                  2)
            << heard[i + 1];
        if (steps.empty() || steps.back() != step) steps.push_back(step);
    }
    EXPECT_EQ(heard.size() % 2, 0u);
    EXPECT_EQ(steps, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
}

// A video still playing holds the start of the loading thread until it ends.
TEST_F(SceneMenuLoadingTest, AVideoHoldsTheStartOfTheLoad) {
    SceneMenu& scene = loadingMenu();
    EngineTestAccess::setVideoPlaying(engine(), true);
    for (int i = 0; i < 3; ++i) scene.updateLoading(40);
    EXPECT_FALSE(scene.hasLoadingThread());
    EXPECT_EQ(scene.getLoadingProgress(), 0);
    EngineTestAccess::setVideoPlaying(engine(), false);
    scene.updateLoading(40);
    EXPECT_TRUE(scene.hasLoadingThread());
    framesUntilLoaded(scene);
    EXPECT_EQ(scene.getLoadingProgress(), 100);
}

// The scene's end of its threads waits for a save in progress to be written, then lets the saver
// go; the saver polls fast once the load has ended.
TEST_F(SceneMenuLoadingTest, StopThreadsWaitsForASaveInProgress) {
    SceneMenu& scene = loadingMenu();
    auto* saver = new RecordingSaver();
    saver->start();
    Probe::setSaver(scene, saver);
    framesUntilLoaded(scene);
    EXPECT_FALSE(saver->m_slow.load()) << "the end of the load";

    // Back from a race the end of the load asked for a career save too: whichever write the gate
    // holds, stopThreads returns only once it has ended.
    saver->shutGate();
    scene.requestSaveGameData();
    saver->awaitHeldWrite();
    std::thread opener([saver] {
        while (!saver->m_quit.load()) midp::Thread::yield();
        saver->openGate();
    });
    scene.stopThreads();
    opener.join();
    EXPECT_EQ(scene.getSaver(), nullptr);
    EXPECT_FALSE(saver->isAlive());
    const size_t started = saver->started();
    bool ended = false;
    const RecordingSaver::Writes written = RecordingSaver::end(saver, ended);
    EXPECT_EQ(written.size(), started) << "no write was cut short";
    ASSERT_FALSE(written.empty());
    EXPECT_EQ(written.back(), "game");
    EXPECT_TRUE(ended);
}

}  // namespace
