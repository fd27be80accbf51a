// The engine's scene switch and its frame of logic, over the recording test scenes.

#include <gtest/gtest.h>

#include "media/ChannelProbe.h"
#include "platform/audio/AudioTest.h"
#include "tests/engine/HeldChannels.h"
#include "tests/engine/SceneHostFixture.h"
#include "tests/engine/TestScenes.h"

namespace {

using enginetest::TestScene;
using Calls = std::vector<std::string>;

class ScenesTest : public SceneHostFixture<> {
protected:
    void SetUp() override {
        SceneHostFixture::SetUp();
        TestScene::calls().clear();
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
    EXPECT_EQ(TestScene::callsOf("update"), (Calls{"menu update 0", "menu update 33", "menu update 135",
                                                   "menu update 135", "menu update 135"}));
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

// The sound manager's hooks: what its probe found is the engine's count, and its popup is the
// current scene's channel popup (none without a scene).
TEST_F(ScenesTest, TheSoundManagerShowsTheChannelPopupOfTheCurrentScene) {
    media::setDeviceChannelCount(7);
    EXPECT_EQ(engine().getAvailableChannels(), 7);
    media::showChannelPopup();
    engine().changeScene(AppEngine::SCENE_MENU, -1);
    engine().update(33);
    media::showChannelPopup();
    EXPECT_EQ(TestScene::latest()->getPopupKind(), Scene::POPUP_CHANNELS);
    TestScene::calls().clear();
    engine().update(33);
    EXPECT_TRUE(TestScene::callsOf("update").empty()) << "the popup holds the scene";
}

// While the popup is up the channels are probed once a second of frame time: with 33 ms frames the
// first probe runs in the 32nd update (1023 ms), and the popup goes there when every channel the
// game may need is free; the scene updates again from the next frame.
TEST_F(ScenesTest, TheProbeHidesThePopupOnlyWhenEveryChannelIsFree) {
    struct Case {
        const char* name;
        int held;              // channels other applications hold
        int firstSceneUpdate;  // the update that reaches the scene again, 0: none of the 40
    };
    const Case cases[] = {{"all free", 0, 33}, {"four held", 4, 0}};
    for (const Case& c : cases) {
        platform::audio::test::reset();
        HeldChannels others(c.held);
        engine().changeScene(AppEngine::SCENE_MENU, -1);
        engine().update(33);
        TestScene::latest()->showPopup(Scene::POPUP_CHANNELS);
        TestScene::calls().clear();
        int firstSceneUpdate = 0;
        testing::internal::CaptureStderr();
        for (int u = 1; u <= 40 && firstSceneUpdate == 0; ++u) {
            engine().update(33);
            if (!TestScene::callsOf("update").empty()) firstSceneUpdate = u;
            if (u == 32) {
                EXPECT_EQ(engine().getAvailableChannels(), 24 - c.held) << c.name;
            }
        }
        testing::internal::GetCapturedStderr();
        EXPECT_EQ(firstSceneUpdate, c.firstSceneUpdate) << c.name;
        EngineTestAccess::setScene(engine(), nullptr);
    }
    platform::audio::test::reset();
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
