// The test versions of what the front end defines for the engine.

#include "engine/QuickRaceCarChoice.h"
#include "tests/engine/EngineFixture.h"

std::atomic<bool> enginetest::quickRaceCarChoiceOpen{false};

bool frontEndQuickRaceCarChoiceOpen() {
    return enginetest::quickRaceCarChoiceOpen.load();
}
