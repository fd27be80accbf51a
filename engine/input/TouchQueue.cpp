// The queue of touches between the frame loop's event draining and the scene's update.
#include <cstdio>

#include "engine/loop/AppEngine.h"
#include "framework/Scene.h"

void AppEngine::pointerPressed(int x, int y, int id, int extra) {
    addPointerEvent(POINTER_PRESSED, x, y, id, extra);
}

void AppEngine::pointerDragged(int x, int y, int id) {
    addPointerEvent(POINTER_DRAGGED, x, y, id, 0);
}

void AppEngine::pointerReleased(int x, int y, int id) {
    addPointerEvent(POINTER_RELEASED, x, y, id, 0);
}

void AppEngine::addPointerEvent(int kind, int x, int y, int id, int extra) {
    const int half = m_touchWriteHalf;
    const int n = m_touchCounts[half];
    if (n >= TOUCH_QUEUE_CAPACITY) {
        std::printf("ARGH!!! - hit the end of the pointer event queue ... \n");
        return;
    }
    m_touchKinds[half][n] = kind;
    m_touchX[half][n] = x;
    m_touchY[half][n] = y;
    m_touchIds[half][n] = id;
    m_touchExtras[half][n] = extra;
    m_touchCounts[half] = n + 1;
}

void AppEngine::processPointerEvents() {
    Scene* scene = m_scene;
    if (!scene || scene->getPopupKind() != Scene::POPUP_NONE) return;
    const int half = m_touchWriteHalf;
    m_touchWriteHalf = 1 - half;
    // The scene stays held while it handles the events: a change it requests happens at the
    // next update, so every event of the half reaches this scene.
    for (int i = 0; i < m_touchCounts[half]; ++i) {
        const int x = m_touchX[half][i];
        const int y = m_touchY[half][i];
        const int id = m_touchIds[half][i];
        switch (m_touchKinds[half][i]) {
            case POINTER_DRAGGED:
                scene->pointerDragged(x, y, id);
                break;
            case POINTER_RELEASED:
                scene->pointerReleased(x, y, id);
                break;
            case POINTER_PRESSED:
                scene->pointerPressed(x, y, id, m_touchExtras[half][i]);
                break;
            default:
                break;
        }
    }
    m_touchCounts[half] = 0;
}

void AppEngine::clearPointerEvents() {
    m_touchCounts[0] = 0;
    m_touchCounts[1] = 0;
}
