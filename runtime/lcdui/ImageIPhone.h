#pragma once

#include "runtime/lcdui/Image.h"

namespace platform::img {
struct img_t;
}

namespace midp {

class InputStream;

// The runtime's image: width x height RGBA pixels in memory (bytes red, green, blue, alpha),
// stored bottom-up (stored row 0 is the bottom row of the picture as drawn), and, from its first
// draw on, a GL texture holding the same pixels. The texture is uploaded on the drawing thread
// at first use; destroying the image on any thread only queues its name for deletion.
class ImageIPhone : public Image {
public:
    // An immutable empty image.
    ImageIPhone() = default;
    // Decodes the named PNG file of the resource folder; a missing or damaged file gives an
    // empty image and one printed line.
    explicit ImageIPhone(String* name);
    // From 0xAARRGGBB integers (array order is stored row order); with processAlpha false every
    // pixel is opaque. A size that is negative or too large gives an empty image.
    ImageIPhone(const array<int>& argb, int width, int height, bool processAlpha);
    // A mutable image of transparent black pixels.
    ImageIPhone(int width, int height);
    ~ImageIPhone() override;

    ImageIPhone(const ImageIPhone&) = delete;
    ImageIPhone& operator=(const ImageIPhone&) = delete;

    // Only the part of the rectangle inside the image is read, and only elements inside the
    // array are written; the others are left as they are.
    void getRGB(array<int>& out, int offset, int scanLength, int x, int y, int width,
                int height) const override;

    // Uploads the pixels when they are new (first use) and binds the texture to GL_TEXTURE_2D.
    // Only on the thread that holds the GL context.
    void bindTexture() const;
    // The metrics that map a picture position (x, y from the top left) to texture coordinates:
    // s = (x - offset x) / texture width, t = (y - offset y) / texture height. Set by the upload.
    int getTextureOffsetX() const { return m_textureOffsetX; }
    int getTextureOffsetY() const { return m_textureOffsetY; }
    int getTextureWidth() const { return m_textureWidth; }
    int getTextureHeight() const { return m_textureHeight; }
    unsigned getTextureName() const { return m_textureName; }
    // True while the pixels still wait for their upload.
    bool isDirty() const { return m_dirty; }
    const unsigned char* getPixels() const { return m_pixels; }

    // The size, a new block of width x height x bytesPerPixel zero bytes and the dirty flag; the
    // decoded source, when present, converted into it. A size that is negative or whose byte
    // count overflows leaves an empty image and returns false.
    bool set(int width, int height, int bytesPerPixel);
    // Takes the pixels of a decoded picture: converts them to RGBA, turns the rows bottom-up and
    // makes pure magenta (any alpha) transparent black. False, with an empty image, when the
    // picture's size or format cannot be taken.
    bool setFrom(platform::img::img_t* decoded);

    // The texture size for an image size: 1 up to 1, then the next power of two up to 2048;
    // larger sizes are used as they are.
    static int textureSize(int size);
    // GL_UNPACK_ALIGNMENT for rows of `width` pixels: 1 for odd widths, 2 for widths that are
    // even but not a multiple of 4, else 4.
    static int unpackAlignment(int width);

private:
    bool convertDecoded();

    unsigned char* m_pixels = nullptr;
    mutable unsigned m_textureName = 0;
    mutable int m_textureOffsetX = 0;
    mutable int m_textureOffsetY = 0;
    mutable int m_textureWidth = 0;
    mutable int m_textureHeight = 0;
    platform::img::img_t* m_decoded = nullptr;
    mutable bool m_dirty = false;
};

// Adapters in the shape of a decoder's data callbacks over a midp::InputStream (the first
// argument); the decoder reads files directly, so nothing uses them.
int InputStreamGetBytes(void* stream, void* buffer, unsigned int count);
int InputStreamSkipBytes(void* stream, int count);
int InputStreamRewind(void* stream);
void InputStreamRelease(void* stream);

}  // namespace midp
