#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "race/SceneGameThread.h"
#include "tests/race/LoadingFixture.h"

namespace {

using SceneGameThreadsTest = LoadingFixture;

// The frame loop's side of a load: frames until the progress is 100 and the thread let go.
TEST_F(SceneGameThreadsTest, PausedMidLoadTheLoaderWaitsThenEndsTheLoad) {
    SceneGame& scene = makeScene(Event::TYPE_CIRCUIT);
    scene.preLoadSetup();
    std::vector<int> seen;
    bool paused = false;
    for (int frame = 0; frame < 5000 && (scene.hasLoadingThread() || scene.getLoadingProgress() != 100);
         ++frame) {
        scene.updateLoading(40);
        seen.push_back(scene.getLoadingProgress());
        if (!paused && seen.back() >= 35) {
            paused = true;
            scene.pauseLoading();
            for (int held = 0; held < 3; ++held) {
                scene.updateLoading(40);
                EXPECT_EQ(scene.getLoadingControl(), SceneGame::LOADING_PAUSED);
                EXPECT_TRUE(scene.hasLoadingThread());
            }
            scene.resumeLoading();
        }
    }
    EXPECT_TRUE(paused);
    EXPECT_EQ(scene.getLoadingProgress(), 100);
    EXPECT_FALSE(scene.hasLoadingThread());
    EXPECT_EQ(scene.getLoadingControl(), SceneGame::LOADING_FINISHED);
    EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end())) << "the progress never falls";
    EXPECT_FALSE(scene.getWorker()->m_idle.load()) << "the end of the load wakes the worker";
    EXPECT_NE(scene.getPlayerCarModel(), nullptr);
}

// The loading screen draws the quad world every frame while the loader runs; the loader leaves
// its nodes alone (under ThreadSanitizer a change from the loader shows here), and the nitro gauge
// appears once the load is over.
TEST_F(SceneGameThreadsTest, TheQuadWorldChangesOnlyOnTheMainThreadDuringTheLoad) {
    constexpr int kNitroGauge = 101;
    QuadEffectManager& quads = engine().m_quads;
    SceneGame& scene = makeScene(Event::TYPE_CIRCUIT);
    ASSERT_NE(quads.getMesh(kNitroGauge), nullptr);
    scene.preLoadSetup();
    int frames = 0;
    for (; frames < 5000 && (scene.hasLoadingThread() || scene.getLoadingProgress() != 100); ++frames) {
        scene.updateLoading(40);
        if (scene.hasLoadingThread()) {
            EXPECT_FALSE(quads.getMeshVisible(kNitroGauge));
        }
    }
    EXPECT_GT(frames, 1);
    EXPECT_FALSE(scene.hasLoadingThread());
    EXPECT_TRUE(quads.getMeshVisible(kNitroGauge));
}

// A video still playing when the race is entered holds the start of the load until it ends.
TEST_F(SceneGameThreadsTest, LoadStartsOnlyOnceNoVideoPlays) {
    SceneGame& scene = makeScene(Event::TYPE_CIRCUIT);
    scene.preLoadSetup();
    EngineTestAccess::setVideoPlaying(engine(), true);
    for (int frame = 0; frame < 3; ++frame) scene.updateLoading(40);
    EXPECT_FALSE(scene.hasLoadingThread());
    EXPECT_EQ(scene.getLoadingProgress(), 0);
    EngineTestAccess::setVideoPlaying(engine(), false);
    scene.updateLoading(40);
    EXPECT_TRUE(scene.hasLoadingThread());
}

// The engine ends the scene in the middle of its load: the loader stops after its current step
// and is gone before anything of the scene is released.
TEST_F(SceneGameThreadsTest, EndDuringTheLoadStopsTheLoader) {
    SceneGame& scene = makeScene(Event::TYPE_CIRCUIT);
    scene.preLoadSetup();
    scene.updateLoading(40);
    ASSERT_TRUE(scene.hasLoadingThread());
    while (scene.getLoadingProgress() < 10) midp::Thread::yield();
    scene.end();
    EXPECT_FALSE(scene.hasLoadingThread());
    EXPECT_EQ(scene.getLoadingControl(), SceneGame::LOADING_FINISHED);
}

// The scene waits for both threads before it goes: a load is stopped after its current step, and
// a save asked for just before is still written.
TEST_F(SceneGameThreadsTest, DestroyingTheSceneEndsItsThreads) {
    loadStores();  // the career is saved
    for (bool loading : {true, false}) {
        SCOPED_TRACE(loading ? "while loading" : "with a save pending");
        std::filesystem::remove(dataFile("gamedata"));
        SceneGame& scene = makeScene(Event::TYPE_CIRCUIT);
        SceneGameThread* worker = scene.getWorker();
        worker->_incRef();
        if (loading) {
            scene.preLoadSetup();
            scene.updateLoading(40);
            ASSERT_TRUE(scene.hasLoadingThread());
            while (scene.getLoadingProgress() < 10) midp::Thread::yield();
        } else {
            scene.requestSaveGameData();
        }
        m_scene.reset();
        EXPECT_FALSE(worker->isAlive());
        EXPECT_EQ(std::filesystem::exists(dataFile("gamedata")), !loading);
        if (worker->_decRef()) delete worker;
    }
}

// Counts the worker's work instead of doing it.
class CountingWorker : public SceneGameThread {
public:
    CountingWorker() : SceneGameThread(nullptr, nullptr) {}
    std::atomic<int> readings{0}, gameSaves{0}, settingsSaves{0};
    bool askAgainDuringWrite = false;

protected:
    void updateAccelerometer() override { ++readings; }
    bool writeGameData() override {
        // The career changes again while the first write runs, and asks for another save.
        if (++gameSaves == 1 && askAgainDuringWrite) m_saveGameData.store(true);
        return true;
    }
    bool writeSettings() override { return ++settingsSaves > 0; }
};

// Each request is served once; a save asked for just before the quit is still written, and finish
// returns once the thread has ended.
TEST(SceneGameThreadTest, ServesEachRequestOnceAndTheLastSavesBeforeEnding) {
    auto* worker = new CountingWorker();
    worker->_incRef();
    worker->m_idle.store(false);
    worker->start();
    worker->m_readAccelerometer.store(true);
    worker->m_saveGameData.store(true);
    worker->m_saveSettings.store(true);
    worker->wake();
    while (worker->m_readAccelerometer.load() || worker->gameSaves.load() == 0 ||
           worker->settingsSaves.load() == 0)
        midp::Thread::yield();
    EXPECT_EQ(worker->readings.load(), 1);
    EXPECT_EQ(worker->gameSaves.load(), 1);
    EXPECT_EQ(worker->settingsSaves.load(), 1);

    worker->m_saveSettings.store(true);
    EXPECT_TRUE(worker->finish(SceneGame::WORKER_QUIT_WAIT_MS));
    EXPECT_FALSE(worker->isAlive());
    EXPECT_EQ(worker->settingsSaves.load(), 2);
    if (worker->_decRef()) delete worker;
}

// A save asked for while a write runs is not swallowed by it: the next pass writes again.
TEST(SceneGameThreadTest, ASaveAskedForDuringAWriteIsWrittenAgain) {
    auto* worker = new CountingWorker();
    worker->_incRef();
    worker->askAgainDuringWrite = true;
    worker->m_idle.store(false);
    worker->start();
    worker->m_saveGameData.store(true);
    worker->wake();
    while (worker->gameSaves.load() < 2) midp::Thread::yield();
    EXPECT_TRUE(worker->finish(SceneGame::WORKER_QUIT_WAIT_MS));
    EXPECT_EQ(worker->gameSaves.load(), 2);
    if (worker->_decRef()) delete worker;
}

}  // namespace
