#pragma once

// Race pictures: the engine over the sample folder with the race's tables, a new career in the
// first car, a quick race and a seeded generator, drawn by Mesa on the headless 1024 x 600 window
// through the start-up's canvas and 3D graphics; and a sample race loaded in this thread as the
// loading thread loads it.

#include <gtest/gtest.h>

#include "engine/loop/AppEngine.h"
#include "race/SceneGame.h"
#include "tests/engine/EngineFixture.h"
#include "tests/m3g/WorldPicture.h"
#include "tests/race/LoadingFixture.h"

class RacePicture : public EngineFixtureOn<m3gtest::WorldPicture> {
protected:
    void SetUp() override {
        EngineFixtureOn<m3gtest::WorldPicture>::SetUp();
        if (HasFatalFailure()) return;
        AppEngine& e = engine();
        ASSERT_TRUE(loadRaceTables(e));
        e.resetRMSGameData();
        e.rmsSetActiveCarIndex(0);
        e.setRaceParameters(AppEngine::RACE_MODE_QUICK);
        e.seedRandom(3);
        e.sizeChanged(1024, 600);
        EngineTestAccess::setGraphics3D(e, g3d);
    }
    void TearDown() override {
        EngineTestAccess::setGraphics3D(engine(), nullptr);
        EngineFixtureOn<m3gtest::WorldPicture>::TearDown();
    }

    // How many pixels of the region pass the test.
    template <class Test>
    static int count(const Frame& f, int x0, int x1, int y0, int y1, Test test) {
        int n = 0;
        for (int y = y0; y < y1; ++y) {
            for (int x = x0; x < x1; ++x) n += test(at(f, x, y)) ? 1 : 0;
        }
        return n;
    }

    // Runs the loading steps here, then starts the race (its intro runs); fatal when the load
    // does not finish or no player car stands on the grid.
    static void loadAndStart(SceneGame& scene) {
        scene.preLoadSetup();
        for (int step = 0; step < 100 && scene.getLoadingControl() != SceneGame::LOADING_FINISHED; ++step)
            scene.updateLoadingState(SceneGame::LOADING_THREAD_DT);
        ASSERT_EQ(scene.getLoadingControl(), SceneGame::LOADING_FINISHED);
        scene.stateTransition(SceneGame::STATE_START_RACE);
        ASSERT_NE(scene.getPlayerCar(), nullptr);
    }
};
