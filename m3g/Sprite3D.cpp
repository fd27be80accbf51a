/*
 * Keeps a sprite's crop rectangle, which starts as the whole image and is later replaced through
 * setCrop, directly or by animation samples.
 */
#include "m3g/Sprite3D.h"

#include "m3g/AnimationTrack.h"
#include "m3g/FixedPoint.h"
#include "m3g/Image2D.h"

namespace m3g {

Sprite3D::Sprite3D(bool, Image2D* spriteImage, Appearance* spriteAppearance)
    : appearance(spriteAppearance), image(spriteImage) {
    if (image) setCrop(0, 0, image->getWidth(), image->getHeight());
}

void Sprite3D::updateAnimationProperty(int property, const midp::array<float>& values) {
    Node::updateAnimationProperty(property, values);
    // A sample with fewer than four values leaves the old rectangle whole; 2.9 becomes 2 and -2.9
    // becomes -2.
    if (property == AnimationTrack::CROP && values.length >= 4) {
        setCrop(saturatingTruncate<int>(values[0]), saturatingTruncate<int>(values[1]),
                saturatingTruncate<int>(values[2]), saturatingTruncate<int>(values[3]));
    }
}

void Sprite3D::setCrop(int x, int y, int width, int height) {
    cropX = x;
    cropY = y;
    cropWidth = width;
    cropHeight = height;
}

}  // namespace m3g
