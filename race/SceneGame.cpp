// The race scene: construction, destruction and the operations the engine drives it through.
#include "race/SceneGame.h"

SceneGame::SceneGame(AppEngine* engine, AnimationManager3D& anim3D) : Scene(engine), m_anim3D(anim3D) {
    startWorker();
}

SceneGame::~SceneGame() {
    stopWorker();
    releaseCarModels();
    releaseLoadedScene();
}

void SceneGame::start(int) {}
void SceneGame::pause() {}
void SceneGame::resume() {}
void SceneGame::end() {}
void SceneGame::render(midp::Graphics*) {}
void SceneGame::processKeys(int, int) {}
void SceneGame::pointerDragged(int, int, int) {}
void SceneGame::pointerPressed(int, int, int, int) {}
void SceneGame::pointerReleased(int, int, int) {}
void SceneGame::update(int) {}
