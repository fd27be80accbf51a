// What the front end defines for the engine, in the race tests: no quick-race car choice is open
// and the menu is a recording scene, so program runs reach the race library's own scene 1.
#include "engine/career/QuickRaceCarChoice.h"
#include "engine/loop/SceneMakers.h"
#include "tests/engine/TestScenes.h"

bool frontEndQuickRaceCarChoiceOpen() {
    return false;
}

Scene* makeSceneMenu(AppEngine* engine) {
    return new enginetest::TestScene(engine, "menu");
}
