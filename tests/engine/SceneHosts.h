#pragma once

// Scenes that host the scene base's popup and volume screen as the front end and the race do:
// every update advances the message window or the volume screen, every render draws it, and the
// volume screen takes every touch. They count what the engine hands them.

#include "engine/loop/AppEngine.h"
#include "framework/Scene.h"
#include "tests/framework/SceneDoubles.h"

namespace enginetest {

class HostScene : public frameworktest::PlainScene {
public:
    // With volumes set, the scene hosts the volume screen; otherwise the message window.
    HostScene(AppEngine* engine, bool volumes) : PlainScene(engine), m_volumes(volumes) {}
    void render(midp::Graphics* g) override {
        if (m_volumes) {
            renderVolumes(g);
        } else {
            m_engine->renderWindow(g);
        }
    }
    void pointerPressed(int x, int y, int id, int) override { touch(AppEngine::POINTER_PRESSED, x, y, id); }
    void pointerDragged(int x, int y, int id) override { touch(AppEngine::POINTER_DRAGGED, x, y, id); }
    void pointerReleased(int x, int y, int id) override { touch(AppEngine::POINTER_RELEASED, x, y, id); }
    void update(int dt) override {
        ++updates;
        if (m_volumes) {
            updateVolumes(dt);
        } else {
            m_engine->updateWindow(dt);
        }
    }

    int updates = 0;
    int touches = 0;

private:
    void touch(int kind, int x, int y, int id) {
        ++touches;
        if (m_volumes) processPointerVolumes(kind, x, y, id);
    }
    bool m_volumes;
};

}  // namespace enginetest
