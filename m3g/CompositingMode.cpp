/*
 * Implements the parts of a compositing mode that need more than a plain store: the counted
 * blender reference, the conversions between float and 16.16, duplication and destruction. The
 * fixed-point integers are the stored form, so float getters return what survived truncation.
 */
#include "m3g/CompositingMode.h"

#include "m3g/Blender.h"
#include "m3g/FixedPoint.h"
#include "m3g/OpenGLESRenderer.h"
#include "runtime/lang/String.h"

namespace m3g {

MIDP_DEFINE_CLASS_DESCRIPTOR(CompositingMode, "javax.microedition.m3g.CompositingMode", new CompositingMode())

CompositingMode::~CompositingMode() {
    OpenGLESRenderer::forgetDestroyed(this);
    midp::releaseRef(blender);
}

midp::Class* CompositingMode::getClass() {
    return new CompositingModeClass();
}

// The target must be a CompositingMode, because the cast is unchecked.
void CompositingMode::duplicateTo(Object3D* target) {
    Object3D::duplicateTo(target);
    if (!target) return;
    auto* copy = static_cast<CompositingMode*>(target);
    copy->setBlending(blending);
    // The copy shares this blender and holds its own reference to it; the blender is not
    // duplicated.
    copy->setBlender(blender);
    // Passes through float, which holds 24 significant bits: 32768 arrives unchanged, but 16777217
    // arrives as 16777216. The depth offsets below are copied as integers and stay exact.
    copy->setAlphaThreshold(getAlphaThreshold());
    copy->setColorWriteEnable(colorWriteEnabled);
    copy->setAlphaWriteEnable(alphaWriteEnabled);
    copy->setDepthWriteEnable(depthWriteEnabled);
    copy->setDepthTestEnable(depthTestEnabled);
    copy->setDepthOffsetx(depthOffsetFactor, depthOffsetUnits);
}

void CompositingMode::setBlender(Blender* value) {
    midp::assignRef(blender, value);
}

void CompositingMode::setAlphaThreshold(float threshold) {
    alphaThreshold = toFixed(threshold);
}

float CompositingMode::getAlphaThreshold() const {
    return fromFixed(alphaThreshold);
}

void CompositingMode::setDepthOffset(float factor, float units) {
    depthOffsetFactor = toFixed(factor);
    depthOffsetUnits = toFixed(units);
}

float CompositingMode::getDepthOffsetFactor() const {
    return fromFixed(depthOffsetFactor);
}

float CompositingMode::getDepthOffsetUnits() const {
    return fromFixed(depthOffsetUnits);
}

CompositingMode* m3gCompositingMode_new() {
    auto* mode = new CompositingMode();
    mode->_incRef();
    return mode;
}

void m3gCompositingMode_INCREF(CompositingMode* mode) {
    midp::INCREF(mode);
}

void m3gCompositingMode_DECREF(CompositingMode** mode) {
    midp::releaseRef(*mode);
}

}  // namespace m3g
