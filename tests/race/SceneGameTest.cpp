/*
 * Checks on the test engine that a race scene, just built and not loaded, holds no player car.
 */
#include <gtest/gtest.h>

#include "race/SceneGame.h"
#include "tests/engine/EngineFixture.h"

namespace {

using SceneGameTest = EngineFixtureOn<::testing::Test>;

TEST_F(SceneGameTest, ANewSceneHasNoPlayerCarYet) {
    SceneGame scene(&engine(), engine().getAnimationManager3D());
    EXPECT_EQ(scene.getPlayerCar(), nullptr);
}

}  // namespace
