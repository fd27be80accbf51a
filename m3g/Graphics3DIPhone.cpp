#include "m3g/Graphics3DIPhone.h"

#include "m3g/Renderer.h"
#include "runtime/device/EAGLView.h"
#include "runtime/lcdui/Graphics.h"

namespace m3g {

Graphics3D* implementation_Graphics3D_getInstance() {
    static Graphics3D* g3d = [] {
        auto* instance = new Graphics3DIPhone();
        instance->_incRef();
        return instance;
    }();
    return g3d;
}

void Graphics3DIPhone::bindTarget(midp::Object* newTarget, int newHints) {
    Graphics3D::bindTarget(newTarget, newHints);
    if (!newTarget) return;
    const midp::EAGLView* view = midp::EAGLView::getStaticEAGLView();
    Renderer* renderer = getRenderer();
    if (!renderer) return;
    renderer->bind(view->getWidth(), view->getHeight());
    // A Graphics clipped to part of the screen clips the 3D drawing into it too (a Graphics whose
    // clip was never set has an empty one, and clips nothing).
    if (auto* graphics = dynamic_cast<midp::Graphics*>(newTarget)) {
        const int x = graphics->getClipX(), y = graphics->getClipY();
        const int w = graphics->getClipWidth(), h = graphics->getClipHeight();
        const bool part = x > 0 || y > 0 || x + w < view->getWidth() || y + h < view->getHeight();
        if (w > 0 && h > 0 && part) {
            renderer->setScissor(x, y, w, h);
        }
    }
}

void Graphics3DIPhone::releaseTarget() {
    if (target) {
        if (Renderer* renderer = getRenderer()) renderer->release();
        if (auto* graphics = dynamic_cast<midp::Graphics*>(target)) graphics->bind2D();
    }
    Graphics3D::releaseTarget();
}

}  // namespace m3g
