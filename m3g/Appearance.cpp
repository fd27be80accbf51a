/*
 * Manages the counted references an appearance holds on top of its base's modes. The setters
 * exchange them through assignRef, the destructor releases them, and duplication goes through the
 * copy's setters, so both objects share the same parts. Searching and listing visit those parts in
 * one order, but only listing includes the base's modes.
 */
#include "m3g/Appearance.h"

#include "m3g/Fog.h"
#include "m3g/Texture2D.h"
#include "m3g/UnsupportedComponents.h"
#include "runtime/lang/String.h"

namespace m3g {

MIDP_DEFINE_CLASS_DESCRIPTOR(Appearance, "javax.microedition.m3g.Appearance", new Appearance())

Appearance::Appearance() : textures(TEXTURE_UNITS) {}

// Releases only this class's references; the base destructor runs afterwards and releases its own
// modes.
Appearance::~Appearance() {
    midp::releaseRef(pointSpriteMode);
    for (int unit = 0; unit < TEXTURE_UNITS; ++unit) midp::releaseRef(textures[unit]);
    midp::releaseRef(material);
    midp::releaseRef(fog);
}

midp::Class* Appearance::getClass() {
    return new AppearanceClass();
}

void Appearance::duplicateTo(Object3D* target) {
    AppearanceBase::duplicateTo(target);
    if (!target) return;
    // The cast is unchecked, so a non-null target must really be an Appearance.
    auto* copy = static_cast<Appearance*>(target);
    copy->setPointSpriteMode(pointSpriteMode);
    // setTexture takes a reference for the copy; with a bare pointer copy, both destructors would
    // release the same single reference.
    for (int unit = 0; unit < TEXTURE_UNITS; ++unit) copy->setTexture(unit, textures[unit]);
    copy->setMaterial(material);
    copy->setFog(fog);
}

void Appearance::findReference(Object3DFinder& finder) const {
    // Object3D's, not AppearanceBase's: the modes of the base are not searched.
    Object3D::findReference(finder);
    searchReference(finder, pointSpriteMode);
    searchReference(finder, material);
    searchReference(finder, fog);
    for (int unit = 0; unit < TEXTURE_UNITS; ++unit) searchReference(finder, textures[unit]);
}

int Appearance::getReferences(midp::array<Object3D*>& references) const {
    int index = AppearanceBase::getReferences(references);
    // The index passes from call to call, so these entries follow the base's.
    index = appendReference(references, index, pointSpriteMode);
    index = appendReference(references, index, material);
    index = appendReference(references, index, fog);
    for (int unit = 0; unit < TEXTURE_UNITS; ++unit)
        index = appendReference(references, index, textures[unit]);
    return index;
}

void Appearance::setTexture(int unit, Texture2D* texture) {
    // An invalid unit, such as 2, leaves the texture's count untouched.
    if (validateTextureUnit(unit)) midp::assignRef(textures[unit], texture);
}

Texture2D* Appearance::getTexture(int unit) const {
    return validateTextureUnit(unit) ? textures[unit] : nullptr;
}

void Appearance::setFog(Fog* value) {
    midp::assignRef(fog, value);
}

void Appearance::setMaterial(Material* value) {
    midp::assignRef(material, value);
}

void Appearance::setPointSpriteMode(PointSpriteMode* value) {
    midp::assignRef(pointSpriteMode, value);
}

}  // namespace m3g
