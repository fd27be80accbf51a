/*
 * Holds one counted reference to an image beside plain texture settings. The reference is swapped
 * in setImage alone, so the constructor and duplicateTo go through it, and the destructor releases
 * what is held.
 */
#include "m3g/Texture2D.h"

#include "m3g/Image2D.h"
#include "m3g/OpenGLESRenderer.h"
#include "runtime/lang/String.h"

namespace m3g {

MIDP_DEFINE_CLASS_DESCRIPTOR(Texture2D, "javax.microedition.m3g.Texture2D", new Texture2D())

Texture2D::Texture2D(Image2D* value) {
    setImage(value);
}

Texture2D::~Texture2D() {
    // The renderer is told first, while the image is still held.
    OpenGLESRenderer::forgetDestroyed(this);
    midp::releaseRef(image);
}

midp::Class* Texture2D::getClass() {
    return new Texture2DClass();
}

void Texture2D::duplicateTo(Object3D* target) {
    Transformable::duplicateTo(target);
    if (!target) return;
    auto* copy = static_cast<Texture2D*>(target);
    copy->setImage(image);
    copy->setBlending(blending);
    copy->setFiltering(levelFilter, imageFilter);
    copy->setWrapping(wrappingS, wrappingT);
}

void Texture2D::setImage(Image2D* value) {
    midp::assignRef(image, value);
}

}  // namespace m3g
