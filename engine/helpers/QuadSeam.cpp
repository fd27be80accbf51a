// What the quad layer and its animations ask of the engine.

#include "engine/loop/AppEngine.h"
#include "framework/QuadEngine.h"
#include "runtime/device/EAGLView.h"

namespace framework {

m3g::Graphics3D* engineGraphics3D() {
    return AppEngine::getCanvas()->getGraphics3D();
}

int engineRand(int min, int max) {
    return AppEngine::getCanvas()->rand(min, max);
}

int engineCanvasWidth() {
    return midp::EAGLView::getStaticEAGLView()->getWidth();
}

int engineCanvasHeight() {
    return midp::EAGLView::getStaticEAGLView()->getHeight();
}

m3g::Image2D* engineLoadImage2D(int resourceId) {
    return AppEngine::getCanvas()->getResourceManager().loadM3GImage2D(resourceId);
}

}  // namespace framework
