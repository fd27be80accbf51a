#pragma once

class AnimationManager3D;
class AppEngine;
class Scene;

// The two scenes the engine switches between, made by the subsystems that hold them: the front
// end defines makeSceneMenu, the race defines makeSceneGame (test programs define scenes of their
// own). Each returns a new scene (reference count 0) that the engine then holds, or null when it
// could not be made.
Scene* makeSceneMenu(AppEngine* engine);
Scene* makeSceneGame(AppEngine* engine, AnimationManager3D& anim3D);
