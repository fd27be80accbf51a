// The engine's scene switch and its frame of logic, over the recording test scenes.

#include <gtest/gtest.h>

#include "tests/engine/EngineFixture.h"
#include "tests/engine/TestScenes.h"

namespace {

using enginetest::TestScene;
using Calls = std::vector<std::string>;

class ScenesTest : public EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        TestScene::calls().clear();
    }
    void TearDown() override {
        EngineTestAccess::setScene(engine(), nullptr);
        EngineFixture::TearDown();
    }
};

TEST_F(ScenesTest, RequestTakesEffectAtTheNextUpdateAndStartsTheScene) {
    engine().changeScene(AppEngine::SCENE_MENU, -1);
    EXPECT_EQ(engine().getCurrentScene(), nullptr);
    engine().update(33);
    EXPECT_EQ(TestScene::calls(), (Calls{"menu start -1", "menu keys 0 0", "menu update 33"}));
    EXPECT_NE(engine().getSceneMenu(), nullptr);
    EXPECT_EQ(engine().getSceneGame(), nullptr);

    engine().changeScene(AppEngine::SCENE_GAME, 14);
    engine().update(33);
    EXPECT_EQ(TestScene::callsOf("end"), (Calls{"menu end"}));
    EXPECT_EQ(TestScene::callsOf("start"), (Calls{"menu start -1", "game start 14"}));
    EXPECT_EQ(engine().getSceneMenu(), nullptr);
    EXPECT_EQ(engine().getSceneGame(), engine().getCurrentScene());
}

TEST_F(ScenesTest, ASecondRequestInOneFrameReplacesTheFirst) {
    engine().changeScene(AppEngine::SCENE_GAME, 14);
    engine().changeScene(AppEngine::SCENE_MENU, -1);
    engine().update(33);
    EXPECT_EQ(TestScene::callsOf("start"), (Calls{"menu start -1"}));
    engine().update(33);
    EXPECT_EQ(TestScene::callsOf("start").size(), 1u);
}

TEST_F(ScenesTest, FrameTimeIsClampedBeforeTheSceneSeesIt) {
    engine().changeScene(AppEngine::SCENE_MENU, -1);
    for (int dt : {0, 33, 135, 136, 500}) engine().update(dt);
    EXPECT_EQ(TestScene::callsOf("update"),
              (Calls{"menu update 0", "menu update 33", "menu update 135", "menu update 135", "menu update 135"}));
}

TEST_F(ScenesTest, APopupFreezesKeysAndUpdatesButNotTheRender) {
    engine().changeScene(AppEngine::SCENE_MENU, -1);
    engine().update(33);
    TestScene::latest()->setPopupKind(0);
    TestScene::calls().clear();
    engine().update(33);
    EXPECT_TRUE(TestScene::calls().empty());
    TestScene::latest()->setPopupKind(Scene::POPUP_NONE);
    engine().update(33);
    EXPECT_EQ(TestScene::calls(), (Calls{"menu keys 0 0", "menu update 33"}));
}

TEST_F(ScenesTest, AnUnknownIdPrintsOneLineAndKeepsTheScene) {
    engine().changeScene(AppEngine::SCENE_MENU, -1);
    engine().update(33);
    Scene* menu = engine().getCurrentScene();
    testing::internal::CaptureStdout();
    engine().changeScene(7, 0);
    engine().update(33);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "AppEngine: no scene 7; the current scene stays\n");
    EXPECT_EQ(engine().getCurrentScene(), menu);
    EXPECT_EQ(engine().getSceneId(), AppEngine::SCENE_MENU);
    EXPECT_TRUE(TestScene::callsOf("end").empty());
}

}  // namespace
