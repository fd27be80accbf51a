#pragma once

class AnimationManagerData;

// What the 2D animations ask of the engine: its animation data, reached through the engine's
// canvas. The engine defines it; the framework tests define a version of their own.
namespace framework {

AnimationManagerData& canvasAnimationData();

}  // namespace framework
