// The engine's scene 1 is the race (alone in its file: test programs define scenes of their own).
#include "engine/loop/SceneMakers.h"
#include "race/SceneGame.h"

Scene* makeSceneGame(AppEngine* engine, AnimationManager3D& anim3D) {
    return new SceneGame(engine, anim3D);
}
