#include <gtest/gtest.h>

#include "tests/frontend/MenuFixture.h"

using SceneMenuCoreTest = MenuFixture;

// The engine builds the front end for a request of scene 0 and makes it current.
TEST_F(SceneMenuCoreTest, EngineBuildsTheFrontEndAsScene0) {
    SceneMenu& m = startMenu(SceneMenu::STATE_MAIN_MENU);
    EXPECT_EQ(engine().getSceneId(), AppEngine::SCENE_MENU);
    EXPECT_EQ(engine().getCurrentScene(), static_cast<Scene*>(&m));
}
