// The 2D animations' way to the engine's animation data.

#include "engine/loop/AppEngine.h"
#include "framework/AnimationEngine.h"

AnimationManagerData& framework::canvasAnimationData() {
    return AppEngine::getCanvas()->getAnimationData();
}
