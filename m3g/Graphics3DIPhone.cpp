/*
 * Makes the process-wide context and ties its target to the window: binding lets the base class
 * find the renderer and then binds that renderer at the window's size, and releasing undoes this
 * while the target is still held.
 */
#include "m3g/Graphics3DIPhone.h"

#include "m3g/Renderer.h"
#include "runtime/device/EAGLView.h"
#include "runtime/lcdui/Graphics.h"

namespace m3g {

Graphics3D* implementation_Graphics3D_getInstance() {
    static Graphics3D* g3d = [] {
        auto* instance = new Graphics3DIPhone();
        // This reference is never given back, so the instance outlives every other holder.
        instance->_incRef();
        return instance;
    }();
    return g3d;
}

void Graphics3DIPhone::bindTarget(midp::Object* newTarget, int newHints) {
    Graphics3D::bindTarget(newTarget, newHints);
    if (!newTarget) return;
    const midp::EAGLView* view = midp::EAGLView::getStaticEAGLView();
    if (Renderer* renderer = getRenderer()) renderer->bind(view->getWidth(), view->getHeight());
}

void Graphics3DIPhone::releaseTarget() {
    if (target) {
        if (Renderer* renderer = getRenderer()) renderer->release();
        if (auto* graphics = dynamic_cast<midp::Graphics*>(target)) graphics->bind2D();
    }
    // Comes last, because it drops the target that getRenderer and the cast above still use.
    Graphics3D::releaseTarget();
}

}  // namespace m3g
