#pragma once

#include "runtime/lang/Object.h"
#include "runtime/util/array.h"

namespace midp {

MIDP_DECLARE_CLASS_DESCRIPTOR(Image);

class InputStream;
class String;

// A 2D image: a block of RGBA pixels, drawn by the 2D graphics through a texture of the same
// pixels. Images are made by the static factories (count 0; the first holder takes a reference)
// and never change after construction.
class Image : public Object {
public:
    Class* getClass() override;

    // The image decoded from the named PNG file of the resource folder (pure magenta made
    // transparent); null, after one printed line, when the file is missing or cannot be decoded.
    static Image* createImage(String* name);
    // An image from 0xAARRGGBB integers, row after row; with processAlpha false every pixel is
    // opaque. Pixels the array does not hold stay transparent black.
    static Image* createRGBImage(const array<int>& argb, int width, int height, bool processAlpha);
    // A mutable image of transparent black pixels (nothing can draw into it).
    static Image* createImage(int width, int height);
    // Empty 0 x 0 images: neither the stream nor the bytes are read.
    static Image* createImage(InputStream* stream);
    static Image* createImage(array<signed char> data, int offset, int length);
    // Null: copying and transforming images is not offered.
    static Image* createImage(const Image* source);
    static Image* createImage(const Image* source, int x, int y, int width, int height, int transform);

    // Writes the pixels of the rectangle as 0xAARRGGBB integers into out, row r of the
    // rectangle from element offset + r * scanLength on. Rows are stored rows: row 0 of a
    // decoded image is the bottom of the picture.
    virtual void getRGB(array<int>& out, int offset, int scanLength, int x, int y, int width,
                        int height) const = 0;

    int getWidth() const { return m_width; }
    int getHeight() const { return m_height; }
    bool isMutable() const { return m_mutable; }
    void setSize(int width, int height) {
        m_width = width;
        m_height = height;
    }

protected:
    int m_width = 0;
    int m_height = 0;
    bool m_mutable = false;
};

// The platform's image constructors behind the factories; each returns a new ImageIPhone
// (count 0), or null for the copies.
Image* implementation_Image_createImage(String* name);
Image* implementation_Image_createImage(int width, int height);
Image* implementation_Image_createImage(InputStream* stream);
Image* implementation_Image_createImage(array<signed char> data, int offset, int length);
Image* implementation_Image_createImage(const Image* source);
Image* implementation_Image_createImage(const Image* source, int x, int y, int width, int height,
                                        int transform);
Image* implementation_Image_createRGBImage(const array<int>& argb, int width, int height, bool processAlpha);

}  // namespace midp
