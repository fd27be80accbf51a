// What the front end defines for the engine, as the benchmarks need it: no quick-race car choice
// is open.
#include "engine/QuickRaceCarChoice.h"

bool frontEndQuickRaceCarChoiceOpen() {
    return false;
}

// The benchmarks build no scenes.
#include "engine/SceneMakers.h"

Scene* makeSceneMenu(AppEngine*) {
    return nullptr;
}

Scene* makeSceneGame(AppEngine*, AnimationManager3D&) {
    return nullptr;
}
