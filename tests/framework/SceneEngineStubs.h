#pragma once

#include <vector>

class AppEngine;
class MediaManager;

// The framework tests' version of the engine a scene calls: it hands out the media manager a
// test installs and records the key clears, each with the engine it was asked of.
namespace frameworktest {

struct SceneEngineCalls {
    MediaManager* media = nullptr;    // what engineMediaManager answers
    std::vector<AppEngine*> engines;  // the engine of every call, in order
    int commandClears = 0;            // engineClearCommandKeys calls
    std::vector<int> keyBitClears;    // the bits of every engineClearKeyBit call
};

// Back to no calls and no media manager.
SceneEngineCalls& resetSceneEngine();
SceneEngineCalls& sceneEngine();

}  // namespace frameworktest
