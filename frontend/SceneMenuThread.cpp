// The front end's saver thread: record-store saves on request.
#include "frontend/SceneMenuThread.h"

#include "frontend/SceneMenu.h"
#include "runtime/lang/String.h"

MIDP_DEFINE_CLASS_DESCRIPTOR(SceneMenuThread, "game.SceneMenuThread", nullptr)

SceneMenuThread::SceneMenuThread(SceneMenu* menu, AppEngine* engine) : m_menu(menu), m_engine(engine) {}

midp::Class* SceneMenuThread::getClass() {
    return new SceneMenuThreadClass();
}

void SceneMenuThread::run() {}
