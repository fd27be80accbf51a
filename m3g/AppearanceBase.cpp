/*
 * Holds the counted modes shared by appearances: the setters exchange references, the destructor
 * drops them, and duplicateTo hands the same modes to the copy. Appearance calls duplicateTo and
 * getReferences here first, then adds its own parts.
 */
#include "m3g/AppearanceBase.h"

#include "m3g/CompositingMode.h"
#include "m3g/OpenGLESRenderer.h"
#include "m3g/PolygonMode.h"
#include "m3g/UnsupportedComponents.h"

namespace m3g {

AppearanceBase::~AppearanceBase() {
    // Tells the renderer while this object still holds its modes; the releases follow.
    OpenGLESRenderer::forgetDestroyed(this);
    midp::releaseRef(lineMode);
    midp::releaseRef(polygonMode);
    midp::releaseRef(compositingMode);
}

void AppearanceBase::duplicateTo(Object3D* target) {
    Object3D::duplicateTo(target);
    if (!target) return;
    auto* copy = static_cast<AppearanceBase*>(target);
    // The layer is a plain value, while the modes below go through setters so that the copy counts
    // its own references.
    copy->setLayer(layer);
    copy->setCompositingMode(compositingMode);
    copy->setPolygonMode(polygonMode);
    copy->setLineMode(lineMode);
}

int AppearanceBase::getReferences(midp::array<Object3D*>& references) const {
    int index = Object3D::getReferences(references);
    index = appendReference(references, index, compositingMode);
    index = appendReference(references, index, polygonMode);
    return appendReference(references, index, lineMode);
}

void AppearanceBase::setCompositingMode(CompositingMode* mode) {
    midp::assignRef(compositingMode, mode);
}

void AppearanceBase::setPolygonMode(PolygonMode* mode) {
    midp::assignRef(polygonMode, mode);
}

void AppearanceBase::setLineMode(LineMode* mode) {
    midp::assignRef(lineMode, mode);
}

}  // namespace m3g
