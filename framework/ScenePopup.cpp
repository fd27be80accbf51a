// The popup over the scene: the engine's message window over the dimmed scene, and the window
// and soft keys that showed before it, restored when it closes.
#include "framework/QuadEffectManager.h"
#include "framework/Scene.h"
#include "framework/WidgetEngine.h"

namespace {

constexpr int WINDOW_FRAME_MESH = 426;  // the message window's frame, the popup's backing
// The window kind the front end's quick-race screen records: it shows no engine window, so the
// popup's box shows the frame itself and hides it again.
constexpr int WINDOW_KIND_QUICK_RACE = 8;
constexpr int TEXT_CHANNELS_WARNING = 529;

}  // namespace

void Scene::showPopup(signed char kind) {
    // Set first: the engine records neither the box nor the cleared soft keys while it is set.
    m_popupKind = kind;
    if (framework::engineWindowKind(m_engine) == WINDOW_KIND_QUICK_RACE) {
        framework::engineQuadLayer(m_engine).setMeshVisible(WINDOW_FRAME_MESH, true);
    }
    framework::engineInitWindowMessageBox(m_engine, kind == POPUP_CHANNELS ? TEXT_CHANNELS_WARNING : 0);
    framework::engineSetSoftKeys(m_engine, 0, 0);
}

void Scene::hidePopup() {
    m_popupKind = POPUP_NONE;
    // The popup's box took the engine's single wrap buffer from the loading screen's tip.
    framework::engineWrapLoadingTip(m_engine);
    // The quick-race screen's kind gets an empty box, unrecorded, and its frame hidden again.
    framework::engineReopenWindow(m_engine);
    framework::engineUnsetSMSKeys(m_engine);
    framework::engineSetSoftKeys(m_engine, framework::enginePopupSoftKeyLeft(m_engine),
                                 framework::enginePopupSoftKeyRight(m_engine));
}

void Scene::updatePopup(int dt) {
    framework::engineUpdateWindow(m_engine, dt);
}

void Scene::renderPopup(midp::Graphics* g) {
    framework::engineRenderBackgroundDim(m_engine, g);
    framework::engineRenderWindow(m_engine, g);
}
