/*
 * Tells the renderer when a fog is destroyed and converts the float settings to 16.16, so 0.5
 * reads as 32768.
 */
#include "m3g/Fog.h"

#include "m3g/FixedPoint.h"
#include "m3g/OpenGLESRenderer.h"

namespace m3g {

Fog::~Fog() {
    OpenGLESRenderer::forgetDestroyed(this);
}

int Fog::getDensityx() const {
    return toFixed(density);
}
int Fog::getNearDistancex() const {
    return toFixed(nearDistance);
}
int Fog::getFarDistancex() const {
    return toFixed(farDistance);
}

}  // namespace m3g
