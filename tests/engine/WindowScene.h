#pragma once

// A scene that hosts the engine's message window as the front end and the race do: releases go
// to the window's buttons, every update advances it, every render draws it. The test raises and
// lowers its popup.

#include "engine/loop/AppEngine.h"
#include "framework/Scene.h"
#include "tests/framework/SceneDoubles.h"

namespace enginetest {

class WindowScene : public frameworktest::PlainScene {
public:
    explicit WindowScene(AppEngine* engine) : PlainScene(engine) {}
    void showPopup(bool shown) { m_popupKind = shown ? 0 : POPUP_NONE; }
    void render(midp::Graphics* g) override { m_engine->renderWindow(g); }
    void pointerReleased(int x, int y, int) override { m_engine->windowPointerReleased(x, y); }
    void update(int dt) override { m_engine->updateWindow(dt); }
};

}  // namespace enginetest
