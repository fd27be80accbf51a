#include "tests/engine/EngineFixture.h"

using EngineInstanceTest = EngineFixture;

TEST_F(EngineInstanceTest, TheEngineIsTheCanvasUntilItIsDestroyed) {
    EXPECT_EQ(AppEngine::getCanvas(), &engine());
    auto* second = new AppEngine(nullptr);
    delete second;  // an engine that is not the instance leaves the instance alone
    EXPECT_EQ(AppEngine::getCanvas(), &engine());
}
