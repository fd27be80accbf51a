// The engine as the scene base sees it, in the framework tests: recorded, not performed.
#include "SceneEngineStubs.h"

#include "framework/SceneEngine.h"

namespace frameworktest {

SceneEngineCalls& sceneEngine() {
    static SceneEngineCalls calls;
    return calls;
}

SceneEngineCalls& resetSceneEngine() {
    return sceneEngine() = SceneEngineCalls();
}

}  // namespace frameworktest

namespace framework {

using frameworktest::sceneEngine;

MediaManager* engineMediaManager(AppEngine* engine) {
    sceneEngine().engines.push_back(engine);
    return sceneEngine().media;
}

void engineClearCommandKeys(AppEngine* engine) {
    sceneEngine().engines.push_back(engine);
    ++sceneEngine().commandClears;
}

void engineClearKeyBit(AppEngine* engine, int bits) {
    sceneEngine().engines.push_back(engine);
    sceneEngine().keyBitClears.push_back(bits);
}

}  // namespace framework
