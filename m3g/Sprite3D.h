#pragma once

#include "m3g/Node.h"

namespace m3g {

class Appearance;
class Image2D;

// A screen-aligned image node. It holds state only: the renderer draws meshes alone. The
// appearance and the image are plain pointers, neither counted nor released.
class Sprite3D : public Node {
public:
    // Neither counted nor released.
    Appearance* appearance;
    Image2D* image;
    // Crop rectangle, animated by CROP tracks.
    int cropX = 0;
    int cropY = 0;
    int cropWidth = 0;
    int cropHeight = 0;

    // The scaled flag is ignored. The crop starts as the whole image (empty without an image).
    Sprite3D(bool scaled, Image2D* image, Appearance* appearance);

    // Node's, then CROP sets the rectangle from values 0 to 3, each truncated toward zero.
    void updateAnimationProperty(int property, const midp::array<float>& values) override;
    using Node::updateAnimationProperty;
    int getM3GUniqueClassID() const override { return ClassID::SPRITE_3D; }

    void setCrop(int x, int y, int width, int height);
};

}  // namespace m3g
