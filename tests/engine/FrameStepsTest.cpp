// The update's steps for fades and touches over the recording test scenes: where the touches
// arrive in a frame, what a popup holds back, and the fade's frame time and reset.

#include <gtest/gtest.h>

#include "tests/engine/SceneHostFixture.h"
#include "tests/engine/TestScenes.h"

namespace {

using enginetest::TestScene;
using Calls = std::vector<std::string>;

class FrameStepsTest : public SceneHostFixture<> {
protected:
    void SetUp() override {
        SceneHostFixture::SetUp();
        // The call list outlives a single test, so it is emptied first. The update lets the
        // requested menu scene take over, and the second clear drops the calls this caused.
        TestScene::calls().clear();
        engine().changeScene(AppEngine::SCENE_MENU, -1);
        engine().update(33);
        TestScene::calls().clear();
    }
};

TEST_F(FrameStepsTest, TouchesArriveBetweenTheKeysAndTheSceneUpdate) {
    engine().pointerPressed(5, 6, 0, 1);
    engine().pointerReleased(5, 6, 0);
    engine().update(33);
    EXPECT_EQ(TestScene::calls(),
              (Calls{"menu keys 0 0", "menu pressed 5 6 0 1", "menu released 5 6 0", "menu update 33"}));
}

TEST_F(FrameStepsTest, APopupHoldsTheTouchesAndTheFade) {
    engine().startFadeIn();
    engine().setFadeStep(0x060606);
    // Kind 0 is already a popup; only POPUP_NONE means that there is none.
    TestScene::latest()->setPopupKind(0);
    engine().pointerPressed(1, 2, 0, 1);
    engine().update(33);
    EXPECT_EQ(engine().getFadeLevel(), 0);
    // The scene gets neither its keys nor its update while the popup is up. The press stays queued
    // and arrives in the first frame after it closes, but the fade does not make up the held time:
    // it moves a single 33 ms step.
    EXPECT_TRUE(TestScene::calls().empty());
    TestScene::latest()->setPopupKind(Scene::POPUP_NONE);
    engine().update(33);
    EXPECT_EQ(engine().getFadeLevel(), 0x181818);
    EXPECT_EQ(TestScene::callsOf("pressed"), (Calls{"menu pressed 1 2 0 1"}));
}

TEST_F(FrameStepsTest, TheFadeStepsWithTheClampedFrameTimeAndASceneChangeClearsIt) {
    engine().startFadeIn();
    engine().setFadeStep(0x060606);
    engine().update(500);
    EXPECT_EQ(engine().getFadeLevel(), 0x606060) << "135 ms: 16 steps";
    // A fade out is under way when the scene changes, so the clear level and the faded-in answer
    // can only come from the change.
    engine().startFadeOut();
    engine().update(33);
    engine().changeScene(AppEngine::SCENE_GAME, 3);
    engine().update(33);
    EXPECT_EQ(engine().getFadeLevel(), AppEngine::FADE_CLEAR);
    EXPECT_TRUE(engine().isFadedIn());
}

}  // namespace
