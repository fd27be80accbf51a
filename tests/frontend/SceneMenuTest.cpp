#include <gtest/gtest.h>

#include "engine/SceneMakers.h"
#include "frontend/SceneMenu.h"

// The engine's scene 0 is the front end.
TEST(SceneMenuTest, MakerBuildsTheFrontEnd) {
    Scene* scene = makeSceneMenu(nullptr);
    ASSERT_NE(dynamic_cast<SceneMenu*>(scene), nullptr);
    midp::INCREF(scene);
    midp::DECREF(scene);
}
