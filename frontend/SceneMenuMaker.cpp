// What the front end defines for the engine: its scene 0 and the two questions the engine's
// widgets and career ask of it.
#include "engine/career/QuickRaceCarChoice.h"
#include "engine/loop/AppEngine.h"
#include "engine/loop/SceneMakers.h"
#include "framework/WidgetEngine.h"
#include "frontend/SceneMenu.h"

Scene* makeSceneMenu(AppEngine* engine) {
    return new SceneMenu(engine);
}

int frontEndSceneMenuState(Scene* menu) {
    auto* scene = dynamic_cast<SceneMenu*>(menu);
    return scene != nullptr ? scene->getState() : -1;
}

bool frontEndQuickRaceCarChoiceOpen() {
    AppEngine* engine = AppEngine::getCanvas();
    auto* menu = engine != nullptr ? dynamic_cast<SceneMenu*>(engine->getSceneMenu()) : nullptr;
    return menu != nullptr && menu->isQuickRaceCarChoice();
}
