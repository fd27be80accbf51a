/*
 * Checks by runtime cast that the scene maker returns a SceneMenu.
 */
#include <gtest/gtest.h>

#include "engine/loop/SceneMakers.h"
#include "frontend/SceneMenu.h"
#include "tests/frontend/MenuFixture.h"

using SceneMenuTest = MenuFixture;

// The engine's scene 0 is the front end.
TEST_F(SceneMenuTest, MakerBuildsTheFrontEnd) {
    Scene* scene = makeSceneMenu(&engine());
    ASSERT_NE(dynamic_cast<SceneMenu*>(scene), nullptr);
    // Paired with the DECREF, so the test keeps no reference.
    midp::INCREF(scene);
    midp::DECREF(scene);
}
