// The engine's 2D animation data in the framework tests: whatever a test installs.
#include <cstdlib>

#include "framework/AnimationEngine.h"
#include "tests/framework/AnimationData.h"

namespace {

AnimationManagerData* installed = nullptr;

}  // namespace

void frameworktest::setCanvasAnimationData(AnimationManagerData* data) {
    installed = data;
}

AnimationManagerData& framework::canvasAnimationData() {
    if (!installed) std::abort();  // a test drew without installing data
    return *installed;
}
