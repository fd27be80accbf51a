// The test versions of what the front end defines for the engine.

#include "engine/career/QuickRaceCarChoice.h"
#include "framework/WidgetEngine.h"
#include "tests/engine/EngineFixture.h"

std::atomic<bool> enginetest::quickRaceCarChoiceOpen{false};
int enginetest::sceneMenuState = -1;

bool frontEndQuickRaceCarChoiceOpen() {
    return enginetest::quickRaceCarChoiceOpen.load();
}

int frontEndSceneMenuState(Scene*) {
    return enginetest::sceneMenuState;
}
