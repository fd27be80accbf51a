/*
 * Forwards every image factory to a platform function with the same parameters, which picks the
 * concrete class, so this layer knows no decoder and no texture. Arguments go through unchecked
 * and results come back as they are, null included.
 */
#include "runtime/lcdui/Image.h"

#include "runtime/lang/String.h"

namespace midp {

MIDP_DEFINE_CLASS_DESCRIPTOR(Image, "javax.microedition.lcdui.Image", nullptr)

Class* Image::getClass() {
    return new ImageClass();
}

Image* Image::createImage(String* name) {
    return implementation_Image_createImage(name);
}
Image* Image::createRGBImage(const array<int>& argb, int width, int height, bool processAlpha) {
    return implementation_Image_createRGBImage(argb, width, height, processAlpha);
}
Image* Image::createImage(int width, int height) {
    // Negative or oversized dimensions still give an image, one of 0 x 0 without pixels.
    return implementation_Image_createImage(width, height);
}
Image* Image::createImage(InputStream* stream) {
    return implementation_Image_createImage(stream);
}
Image* Image::createImage(array<signed char> data, int offset, int length) {
    return implementation_Image_createImage(data, offset, length);
}
Image* Image::createImage(const Image* source) {
    return implementation_Image_createImage(source);
}
Image* Image::createImage(const Image* source, int x, int y, int width, int height, int transform) {
    return implementation_Image_createImage(source, x, y, width, height, transform);
}

}  // namespace midp
