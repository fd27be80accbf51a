/*
 * Keeps an image as RGBA bytes in memory and copies them into a GL texture when it is first bound
 * for drawing. Pixel blocks are made by set, which leaves either a complete image or an empty 0 x
 * 0 one; for a decoded picture it also copies the pixels in, and setFrom then flips the rows and
 * clears the transparent colour. Construction makes no GL call: bindTexture uploads later, on the
 * thread that draws, and the destructor only queues the texture for deletion.
 */
#include "runtime/lcdui/ImageIPhone.h"

#include <GLES/gl.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include "platform/img/Img.h"
#include "runtime/io/FileInputStreamIPhone.h"
#include "runtime/io/InputStream.h"
#include "runtime/lang/String.h"
#include "runtime/lcdui/TextureDeletionQueue.h"

namespace midp {

namespace {

constexpr int kBytesPerPixel = 4;
constexpr int kLargestPowerOfTwoTexture = 2048;

namespace img = platform::img;

}  // namespace

ImageIPhone::ImageIPhone(String* name) {
    img::img_lib_t lib = nullptr;
    int error = img::img_lib_attach(&lib);
    img::img_t decoded{};
    String* path = FileInputStreamIPhone::getPathToAssetFile(name);
    // A folder, a pipe or a file the system will not read is said as such, and never opened by
    // the image library (a pipe would stop it until a writer came).
    std::string unreadable = path != nullptr ? FileInputStreamIPhone(path->c_str()).failure() : std::string();
    if (error == img::IMG_ERR_OK) {
        error = path != nullptr && unreadable.empty()
                    ? img::img_load_file(lib, path->c_str(), nullptr, &decoded)
                    : img::IMG_ERR_FILE;
    }
    // Stands in for a null name, which printf must not receive for %s.
    const char* nameText = name != nullptr ? name->c_str() : "(null)";
    if (error != img::IMG_ERR_OK) {
        std::printf("Image: %s not loaded: %s\n", nameText,
                    path == nullptr       ? "no such file in the resource folder"
                    : !unreadable.empty() ? unreadable.c_str()
                                          : img::img_strerror(error));
    } else if (!setFrom(&decoded)) {
        std::printf("Image: %s not loaded: %u x %u pixels are too many\n", nameText, decoded.w, decoded.h);
    }
    // Reached on success and failure alike. The pixels were copied by setFrom, so the decoder's
    // block can go; it is null if nothing was decoded, which free accepts.
    delete path;
    std::free(decoded.data);
    img::img_lib_detach(lib);
}

ImageIPhone::ImageIPhone(const array<int>& argb, int width, int height, bool processAlpha) {
    // A zero width or height succeeds without pixels, so both conditions are needed.
    if (!set(width, height, kBytesPerPixel) || m_pixels == nullptr) return;
    // Extra array elements are ignored, and a short array ends the copy early.
    const int64_t pixels = std::min<int64_t>(static_cast<int64_t>(width) * height, argb.length);
    const int* source = argb.elements();
    for (int64_t k = 0; k < pixels; ++k) {
        const auto value = static_cast<uint32_t>(source[k]);
        unsigned char* p = m_pixels + k * kBytesPerPixel;
        // The value 0x80FF0000 is stored as the bytes FF 00 00 80, the order GL_RGBA expects.
        p[0] = static_cast<unsigned char>(value >> 16);
        p[1] = static_cast<unsigned char>(value >> 8);
        p[2] = static_cast<unsigned char>(value);
        p[3] = processAlpha ? static_cast<unsigned char>(value >> 24) : 255;
    }
}

ImageIPhone::ImageIPhone(int width, int height) {
    set(width, height, kBytesPerPixel);
    m_mutable = true;
}

ImageIPhone::~ImageIPhone() {
    delete[] m_pixels;
    m_pixels = nullptr;
    if (m_textureName != 0) {
        // The last reference may be dropped on a thread without the GL context, so the name is
        // queued and actualBind2D deletes it later.
        m3g::glesRemoveTexture(static_cast<int>(m_textureName));
        m_textureName = 0;
    }
}

bool ImageIPhone::set(int width, int height, int bytesPerPixel) {
    // Empties the image first, so a refused size returns with no pixels, size 0 x 0 and nothing to
    // upload.
    delete[] m_pixels;
    m_pixels = nullptr;
    m_dirty = false;
    setSize(0, 0);
    if (width < 0 || height < 0 || bytesPerPixel <= 0) return false;
    // Computed in 64 bits: two non-negative ints times 4 stay below 2^64, so the product cannot
    // wrap before the check. 20000 x 30000 pixels need 2.4 billion bytes and are refused.
    const uint64_t bytes = static_cast<uint64_t>(width) * static_cast<uint64_t>(height) * bytesPerPixel;
    // The byte count must fit the int sizes that GL and the pixel arithmetic use.
    if (bytes > static_cast<uint64_t>(INT_MAX)) return false;
    if (bytes > 0) {
        // The trailing parentheses zero the block, which makes it transparent black; a failed
        // allocation gives null and no exception.
        m_pixels = new (std::nothrow) unsigned char[bytes]();
        if (m_pixels == nullptr) return false;
        m_dirty = true;
    }
    // Set before the conversion, which reads the width and height from the image.
    setSize(width, height);
    // Non-null only while setFrom is calling; other callers keep the zeroed block.
    if (m_decoded != nullptr && !convertDecoded()) {
        delete[] m_pixels;
        m_pixels = nullptr;
        m_dirty = false;
        setSize(0, 0);
        return false;
    }
    return true;
}

void ImageIPhone::getRGB(array<int>& out, int offset, int scanLength, int x, int y, int width,
                         int height) const {
    if (m_pixels == nullptr || width <= 0 || height <= 0) return;
    int* target = out.elements();
    const int64_t length = out.length;
    // Only the part of the rectangle inside the image.
    const int64_t firstRow = std::max<int64_t>(y, 0);
    const int64_t endRow = std::min<int64_t>(static_cast<int64_t>(y) + height, m_height);
    const int64_t firstColumn = std::max<int64_t>(x, 0);
    const int64_t endColumn = std::min<int64_t>(static_cast<int64_t>(x) + width, m_width);
    for (int64_t r = firstRow; r < endRow; ++r) {
        // Clipping does not shift the output: with y = -1, image row 0 is written as row 1 of the
        // rectangle. Elements for the part outside the image keep their old values.
        const int64_t rowStart = offset + (r - y) * scanLength;
        const unsigned char* p = m_pixels + (r * m_width + firstColumn) * kBytesPerPixel;
        for (int64_t c = firstColumn; c < endColumn; ++c, p += kBytesPerPixel) {
            const int64_t index = rowStart + (c - x);
            // Tested per element, so an offset or scan length that leaves the array skips just
            // those pixels.
            if (index < 0 || index >= length) continue;
            target[index] =
                static_cast<int>((static_cast<uint32_t>(p[3]) << 24) | (static_cast<uint32_t>(p[0]) << 16) |
                                 (static_cast<uint32_t>(p[1]) << 8) | p[2]);
        }
    }
}

int ImageIPhone::textureSize(int size) {
    if (size <= 1) return 1;
    // Up to the limit sizes grow to a power of two, 100 to 128 while 128 stays; 2049 is used as it
    // is. Returning here also keeps the doubling below from overflowing.
    if (size > kLargestPowerOfTwoTexture) return size;
    int texture = 2;
    while (texture < size) texture <<= 1;
    return texture;
}

int ImageIPhone::unpackAlignment(int width) {
    // Rows take width * 4 bytes, a multiple of each value returned here, so GL assumes no padding
    // between rows whichever is chosen.
    if (width % 2 != 0) return 1;
    if (width % 4 != 0) return 2;
    return 4;
}

void ImageIPhone::bindTexture() const {
    // An image without pixels is never dirty and takes this path too.
    if (!m_dirty) {
        glBindTexture(GL_TEXTURE_2D, m_textureName);
        return;
    }
    // Remembered because storage is reserved once per texture name; a later upload only replaces
    // the pixels.
    const bool created = m_textureName == 0;
    if (created) {
        GLuint name = 0;
        glGenTextures(1, &name);
        m_textureName = name;
    }
    glBindTexture(GL_TEXTURE_2D, m_textureName);
    const int textureWidth = textureSize(m_width);
    const int textureHeight = textureSize(m_height);
    glPixelStorei(GL_UNPACK_ALIGNMENT, unpackAlignment(m_width));
    // Null data reserves the storage without filling it. Texels beyond the picture stay undefined,
    // so source regions should keep inside the image.
    if (created) {
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, textureWidth, textureHeight, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                     nullptr);
    }
    // The pixels fill the lower left corner; stored bottom-up, so the metrics turn them upright:
    // t = (picture y - height) / -texture height.
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, m_width, m_height, GL_RGBA, GL_UNSIGNED_BYTE, m_pixels);
    // enableTexture reads these right after this call to build its texture matrix.
    m_textureOffsetX = 0;
    m_textureWidth = textureWidth;
    m_textureOffsetY = m_height;
    m_textureHeight = -textureHeight;
    m_dirty = false;
    glBindTexture(GL_TEXTURE_2D, m_textureName);
}

bool ImageIPhone::setFrom(img::img_t* decoded) {
    // Lent to set, which copies the pixels through convertDecoded, and withdrawn straight after,
    // since the caller frees the decoder's block.
    m_decoded = decoded;
    // The unsigned sizes are checked before the casts, which could otherwise turn them negative.
    const bool fits = decoded->w <= INT_MAX && decoded->h <= INT_MAX &&
                      set(static_cast<int>(decoded->w), static_cast<int>(decoded->h), kBytesPerPixel);
    m_decoded = nullptr;
    if (!fits || m_pixels == nullptr) return fits;

    // The rows go bottom-up.
    const size_t rowBytes = static_cast<size_t>(m_width) * kBytesPerPixel;
    unsigned char* scratch = new unsigned char[rowBytes];
    // Rows are swapped from the outside in; with 5 rows, 0 and 4 then 1 and 3 change places and
    // row 2 stays.
    for (int top = 0, bottom = m_height - 1; top < bottom; ++top, --bottom) {
        unsigned char* a = m_pixels + top * rowBytes;
        unsigned char* b = m_pixels + bottom * rowBytes;
        std::memcpy(scratch, a, rowBytes);
        std::memcpy(a, b, rowBytes);
        std::memcpy(b, scratch, rowBytes);
    }
    delete[] scratch;

    // Pure magenta, whatever its alpha, is the transparent colour.
    unsigned char* end = m_pixels + rowBytes * m_height;
    for (unsigned char* p = m_pixels; p < end; p += kBytesPerPixel) {
        // The colour bytes are cleared along with alpha: images are blended as premultiplied, so
        // magenta with alpha 0 would still be added to the screen.
        if (p[0] == 255 && p[1] == 0 && p[2] == 255) std::memset(p, 0, kBytesPerPixel);
    }
    return true;
}

bool ImageIPhone::convertDecoded() {
    // The decoder gives 8-bit RGBA whatever the file held (palette and grey expanded).
    const img::img_t& source = *m_decoded;
    const size_t rowBytes = static_cast<size_t>(m_width) * kBytesPerPixel;
    // A false result makes set empty the image again. The stride test keeps the row copies from
    // running past the decoder's rows.
    if (source.format != img::IMG_FMT_RGBA8888 || source.w != static_cast<unsigned>(m_width) ||
        source.h != static_cast<unsigned>(m_height) || source.stride < rowBytes ||
        (source.data == nullptr && rowBytes > 0)) {
        return false;
    }
    for (int row = 0; row < m_height; ++row) {
        // The source rows may be padded and these are not: at width 3, 12 bytes are copied from
        // each row even if the stride is 16.
        std::memcpy(m_pixels + row * rowBytes, source.data + static_cast<size_t>(row) * source.stride,
                    rowBytes);
    }
    return true;
}

}  // namespace midp

namespace midp {

Image* implementation_Image_createImage(String* name) {
    // Every decodable picture has pixels: an empty result is a failure, already reported.
    auto* image = new ImageIPhone(name);
    if (image->getWidth() == 0 || image->getHeight() == 0) {
        // Nobody holds a reference yet, so it is deleted directly.
        delete image;
        return nullptr;
    }
    return image;
}
Image* implementation_Image_createImage(int width, int height) {
    return new ImageIPhone(width, height);
}
Image* implementation_Image_createImage(InputStream*) {
    return new ImageIPhone();
}
Image* implementation_Image_createImage(array<signed char>, int, int) {
    return new ImageIPhone();
}
Image* implementation_Image_createImage(const Image*) {
    return nullptr;
}
Image* implementation_Image_createImage(const Image*, int, int, int, int, int) {
    return nullptr;
}
Image* implementation_Image_createRGBImage(const array<int>& argb, int width, int height, bool processAlpha) {
    return new ImageIPhone(argb, width, height, processAlpha);
}

int InputStreamGetBytes(void* stream, void* buffer, unsigned int count) {
    // The pointer must have been an InputStream* when it became void*, because the cast back
    // adjusts nothing. The count is capped at what the int parameter can carry.
    const int got = static_cast<InputStream*>(stream)->read(
        static_cast<signed char*>(buffer), static_cast<int>(std::min<unsigned>(count, INT_MAX)));
    // A negative result from read is reported as 0 bytes.
    return got < 0 ? 0 : got;
}
int InputStreamSkipBytes(void* stream, int count) {
    return static_cast<int>(static_cast<InputStream*>(stream)->skip(count));
}
int InputStreamRewind(void* stream) {
    static_cast<InputStream*>(stream)->reset();
    return 0;
}
// The stream stays with whoever passed it in; nothing is closed or freed.
void InputStreamRelease(void*) {}

}  // namespace midp
