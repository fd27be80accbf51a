// The engine tests' front end and race: both are recording scenes.
#include "engine/loop/SceneMakers.h"
#include "tests/engine/TestScenes.h"

Scene* makeSceneMenu(AppEngine* engine) {
    return new enginetest::TestScene(engine, "menu");
}

Scene* makeSceneGame(AppEngine* engine, AnimationManager3D&) {
    return new enginetest::TestScene(engine, "game");
}
