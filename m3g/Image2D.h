#pragma once

#include "m3g/Object3D.h"

namespace m3g {

MIDP_DECLARE_CLASS_DESCRIPTOR(Image2D);

// A texture image: its format and size. Textures hold images by reference.
class Image2D : public Object3D {
public:
    static constexpr int ALPHA = 96;
    static constexpr int LUMINANCE = 97;
    static constexpr int LUMINANCE_ALPHA = 98;
    static constexpr int RGB = 99;
    static constexpr int RGBA = 100;

    // An empty image: format 0, size 0.
    Image2D() = default;
    Image2D(int format, int width, int height);

    static bool isClassID(int id) { return id == ClassID::IMAGE_2D; }
    midp::Class* getClass() override;
    // Object3D's, then the format and the size.
    void duplicateTo(Object3D* target) override;
    int getM3GUniqueClassID() const override { return ClassID::IMAGE_2D; }

    int getFormat() const { return format; }
    int getWidth() const { return width; }
    int getHeight() const { return height; }

private:
    int format = 0;
    int width = 0;
    int height = 0;
};

}  // namespace m3g
