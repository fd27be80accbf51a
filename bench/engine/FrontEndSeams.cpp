// What the front end defines for the engine, as the benchmarks need it: no quick-race car choice
// is open.
#include "engine/career/QuickRaceCarChoice.h"

bool frontEndQuickRaceCarChoiceOpen() {
    return false;
}

// Both scenes are the loop benchmark's idle scene.
#include "bench/engine/IdleScene.h"
#include "engine/loop/SceneMakers.h"

Scene* makeSceneMenu(AppEngine* engine) {
    return new enginebench::IdleScene(engine);
}

Scene* makeSceneGame(AppEngine* engine, AnimationManager3D&) {
    return new enginebench::IdleScene(engine);
}
