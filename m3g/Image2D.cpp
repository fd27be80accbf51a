#include "m3g/Image2D.h"

#include "runtime/String.h"

namespace m3g {

midp::String* Image2DClass::getName() {
    return new midp::String("javax.microedition.m3g.Image2D");
}
midp::Object* Image2DClass::newInstance() {
    return new Image2D();
}

Image2D::Image2D(int imageFormat, int imageWidth, int imageHeight)
    : format(imageFormat), width(imageWidth), height(imageHeight) {}

midp::Class* Image2D::getClass() {
    return new Image2DClass();
}

void Image2D::duplicateTo(Object3D* target) {
    Object3D::duplicateTo(target);
    if (!target) return;
    auto* copy = static_cast<Image2D*>(target);
    copy->format = format;
    copy->width = width;
    copy->height = height;
}

}  // namespace m3g
