/*
 * Implements the parts of the polygon mode that touch other objects, namely destruction,
 * duplication and reference counting, plus a flat function interface. The get, is and set
 * functions pass straight to the methods on the mode they are given, which must not be null. A
 * mode made by m3gPolygonMode_new starts with one reference, and the INCREF and DECREF functions
 * raise and lower that count from there.
 */
#include "m3g/PolygonMode.h"

#include "m3g/OpenGLESRenderer.h"
#include "runtime/lang/String.h"

namespace m3g {

MIDP_DEFINE_CLASS_DESCRIPTOR(PolygonMode, "javax.microedition.m3g.PolygonMode", new PolygonMode())

PolygonMode::~PolygonMode() {
    // Runs before the base destructor, so the renderer is told while the object still exists as an
    // Object3D.
    OpenGLESRenderer::forgetDestroyed(this);
}

midp::Class* PolygonMode::getClass() {
    return new PolygonModeClass();
}

void PolygonMode::duplicateTo(Object3D* target) {
    Object3D::duplicateTo(target);
    if (!target) return;
    // The cast checks nothing: target must really be a PolygonMode.
    auto* copy = static_cast<PolygonMode*>(target);
    copy->culling = culling;
    copy->winding = winding;
    copy->shading = shading;
    copy->twoSidedLightingEnabled = twoSidedLightingEnabled;
    copy->localCameraLightingEnabled = localCameraLightingEnabled;
    copy->perspectiveCorrectionEnabled = perspectiveCorrectionEnabled;
}

int m3gPolygonMode_getCulling(const PolygonMode* mode) {
    return mode->getCulling();
}
int m3gPolygonMode_getWinding(const PolygonMode* mode) {
    return mode->getWinding();
}
int m3gPolygonMode_getShading(const PolygonMode* mode) {
    return mode->getShading();
}
bool m3gPolygonMode_isTwoSidedLightingEnabled(const PolygonMode* mode) {
    return mode->isTwoSidedLightingEnabled();
}
bool m3gPolygonMode_isLocalCameraLightingEnabled(const PolygonMode* mode) {
    return mode->isLocalCameraLightingEnabled();
}
bool m3gPolygonMode_isPerspectiveCorrectionEnabled(const PolygonMode* mode) {
    return mode->isPerspectiveCorrectionEnabled();
}
void m3gPolygonMode_setCulling(PolygonMode* mode, int value) {
    mode->setCulling(value);
}
void m3gPolygonMode_setWinding(PolygonMode* mode, int value) {
    mode->setWinding(value);
}
void m3gPolygonMode_setShading(PolygonMode* mode, int value) {
    mode->setShading(value);
}
void m3gPolygonMode_setTwoSidedLightingEnable(PolygonMode* mode, bool enable) {
    mode->setTwoSidedLightingEnable(enable);
}
void m3gPolygonMode_setLocalCameraLightingEnable(PolygonMode* mode, bool enable) {
    mode->setLocalCameraLightingEnable(enable);
}
void m3gPolygonMode_setPerspectiveCorrectionEnable(PolygonMode* mode, bool enable) {
    mode->setPerspectiveCorrectionEnable(enable);
}

PolygonMode* m3gPolygonMode_new() {
    auto* mode = new PolygonMode();
    // This reference belongs to the caller, who gives it back through m3gPolygonMode_DECREF.
    mode->_incRef();
    return mode;
}

void m3gPolygonMode_INCREF(PolygonMode* mode) {
    midp::INCREF(mode);
}

void m3gPolygonMode_DECREF(PolygonMode** mode) {
    // Works on the caller's own variable through the double pointer; mode itself must point to a
    // variable, even when that variable is null.
    midp::releaseRef(*mode);
}

}  // namespace m3g
