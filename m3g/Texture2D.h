#pragma once

#include "m3g/Transformable.h"

namespace m3g {

class Image2D;

MIDP_DECLARE_CLASS_DESCRIPTOR(Texture2D);

// Binds an image to a texture unit of an appearance, with the texture function, the filters,
// the wrapping and a texture matrix (the transformable's composite transform). The settings are
// stored unchecked; the renderer maps them to GL. find and animate do not visit the image.
class Texture2D : public Transformable {
public:
    static constexpr int FILTER_BASE_LEVEL = 208;
    static constexpr int FILTER_LINEAR = 209;
    static constexpr int FILTER_NEAREST = 210;
    static constexpr int FUNC_ADD = 224;
    static constexpr int FUNC_BLEND = 225;
    static constexpr int FUNC_DECAL = 226;
    static constexpr int FUNC_MODULATE = 227;
    static constexpr int FUNC_REPLACE = 228;
    static constexpr int WRAP_CLAMP = 240;
    static constexpr int WRAP_REPEAT = 241;

    Texture2D() = default;
    explicit Texture2D(Image2D* image);
    ~Texture2D() override;

    static bool isClassID(int id) { return id == ClassID::TEXTURE_2D; }
    midp::Class* getClass() override;
    // Transformable's, then the same image (shared), the texture function, both filters and
    // both wrap modes.
    void duplicateTo(Object3D* target) override;
    int getM3GUniqueClassID() const override { return ClassID::TEXTURE_2D; }

    // Takes a reference to the new image and releases the old one.
    void setImage(Image2D* value);
    Image2D* getImage() const { return image; }
    void setBlending(int function) { blending = function; }
    int getBlending() const { return blending; }
    // 0xAARRGGBB; stored only.
    void setBlendColor(int argb) { blendColor = argb; }
    int getBlendColor() const { return blendColor; }
    void setFiltering(int level, int imageFiltering) {
        levelFilter = level;
        imageFilter = imageFiltering;
    }
    int getLevelFilter() const { return levelFilter; }
    int getImageFilter() const { return imageFilter; }
    void setWrapping(int s, int t) {
        wrappingS = s;
        wrappingT = t;
    }
    int getWrappingS() const { return wrappingS; }
    int getWrappingT() const { return wrappingT; }

private:
    Image2D* image = nullptr;
    int blendColor = static_cast<int>(0xFFFFFFFFu);
    int blending = FUNC_MODULATE;
    int imageFilter = FILTER_NEAREST;
    int levelFilter = FILTER_BASE_LEVEL;
    int wrappingS = WRAP_REPEAT;
    int wrappingT = WRAP_REPEAT;
};

}  // namespace m3g
