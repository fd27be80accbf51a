// What the scene base asks of the engine it belongs to.

#include "engine/loop/AppEngine.h"
#include "framework/SceneEngine.h"

namespace framework {

MediaManager* engineMediaManager(AppEngine* engine) {
    return engine->getMediaManager();
}

void engineClearCommandKeys(AppEngine* engine) {
    engine->clearCommandKeys();
}

void engineClearKeyBit(AppEngine* engine, int bits) {
    engine->clearKeyBit(bits);
}

}  // namespace framework
