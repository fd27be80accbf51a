#pragma once

#include <vector>

#include "m3g/Object3D.h"

namespace midp {
class Image;
}

namespace m3g {

struct Image2DPlatformData;

// Called when an image's GL side goes away; the renderer installs it at the first upload.
using Image2DDestructorHook = void (*)(Image2DPlatformData* data);

// The GL side of an image, owned by it: the texture name (0 until the first upload), the texture
// parameters last set on that texture (shared by every texture that uses the image) and the hook
// that queues the texture name for deletion when the image dies.
struct Image2DPlatformData {
    // Bits of the result of updateParameters.
    static constexpr int MAG_FILTER_CHANGED = 1;
    static constexpr int MIN_FILTER_CHANGED = 2;
    static constexpr int WRAP_S_CHANGED = 4;
    static constexpr int WRAP_T_CHANGED = 8;

    unsigned int textureName = 0;
    int magFilter = 0;
    int minFilter = 0;
    int wrapS = 0;
    int wrapT = 0;
    Image2DDestructorHook destructorHook = nullptr;
    // The driver cannot take the image's compressed format: it was reported once and is drawn
    // without texture.
    bool uploadRefused = false;
    // The bytes of the levels uploaded into the texture (counted in uploadedTextureBytes).
    long long uploadedBytes = 0;

    // The per-image parameter cache: stores the four values and returns which of them differ from
    // the stored ones (the bits above), so that the binder sets only those on the texture.
    int updateParameters(int mag, int min, int s, int t);
};

// Layout and GL upload of one image format. Uncompressed levels are rows of pixels one after the
// other without padding, 16-bit pixels as native shorts; compressed levels are their blocks.
struct Image2DFormat {
    int format;
    int bitsPerPixel;
    // Smallest level size in bytes (the compressed formats' block minimum), else 0.
    int minimumLevelBytes;
    // Channels (bytes) of one pixel in commit's pixel data and in a palette entry; 0 for the
    // compressed formats. The filter averages channel by channel.
    int sourceChannels;
    // Whether commit accepts a palette for the format.
    bool takesPalette;
    // GL upload: format and type for glTexImage2D, or the compressed internal format (format and
    // type 0 then), and the unpack alignment.
    unsigned int glFormat;
    unsigned int glType;
    unsigned int glCompressedFormat;
    int unpackAlignment;
};

MIDP_DECLARE_CLASS_DESCRIPTOR(Image2D);

// A texture image: its format, its size and its chain of mipmap levels, each level in the layout
// that OpenGL ES takes for the format, plus the GL side. The scene loader makes images with set
// and fills them with one commit; the renderer uploads them at first use.
class Image2D : public Object3D {
public:
    static constexpr int ALPHA = 96;
    static constexpr int LUMINANCE = 97;
    static constexpr int LUMINANCE_ALPHA = 98;
    static constexpr int RGB = 99;
    static constexpr int RGBA = 100;
    static constexpr int RGB565 = 101;
    static constexpr int RGBA5551 = 102;
    static constexpr int RGBA4444 = 103;
    static constexpr int ATC_RGB = 120;
    static constexpr int ATC_RGBA = 121;
    static constexpr int PVRTC2_RGB = 122;
    static constexpr int PVRTC2_RGBA = 123;
    static constexpr int PVRTC4_RGB = 124;
    static constexpr int PVRTC4_RGBA = 125;

    // Widths and heights that get levels. Larger sizes (or sizes from a damaged file) would make
    // the level buffers overflow or exhaust memory, so they get none.
    static constexpr int MAX_SIZE = 4096;
    // Bytes skipped before each level of ATC pixel data.
    static constexpr int ATC_LEVEL_HEADER = 12;

    // The GL side: texture name, cached parameters, destructor hook.
    Image2DPlatformData platformData;

    // An empty image: format 0, size 0, mutable, no levels.
    Image2D() = default;
    // set(format, width, height) on a new image.
    Image2D(int format, int width, int height);
    // set(format, image) on a new image, holding a reference to the image meanwhile (an image
    // that nobody else holds is deleted at the end).
    Image2D(int format, midp::Image* image);
    // Frees the levels, runs the destructor hook (which queues the GL texture for deletion).
    ~Image2D() override;

    static bool isClassID(int id) { return id == ClassID::IMAGE_2D; }
    midp::Class* getClass() override;
    // Object3D's, then the format, size, mutability and bits per pixel: no levels, no texture.
    void duplicateTo(Object3D* target) override;
    int getM3GUniqueClassID() const override { return ClassID::IMAGE_2D; }

    // The layout of a format, or null for a value that is not an image format.
    static const Image2DFormat* formatInfo(int format);
    // Whether a width and height get levels: both within 1..MAX_SIZE.
    static bool isSizeSupported(int width, int height) {
        return width >= 1 && width <= MAX_SIZE && height >= 1 && height <= MAX_SIZE;
    }
    // The level count of a width and height: the smallest n with 2^n above both.
    static int levelCountFor(int width, int height);

    // Stores the format and size and allocates every level, zero-filled, for a format of the
    // table and a size within 1..MAX_SIZE (otherwise the image has no levels). Mutable afterwards.
    void set(int format, int width, int height);
    // set(format, image width, image height), then the image's pixels (stored rows, bottom row
    // first as GL reads them) are committed in the format's pixel layout: red, green, blue for
    // RGB and RGB565; red, green, blue, alpha for RGBA, RGBA5551 and RGBA4444; alpha for ALPHA;
    // red for LUMINANCE; red and alpha for LUMINANCE_ALPHA. Compressed formats stay unfilled and
    // mutable; a null image is an image of size 0.
    void set(int format, const midp::Image* image);

    // Fills every level from a palette and one index byte per base-level pixel (rows one after the
    // other), averaging the named entries down the mip chain. RGB entries are 3 bytes, RGBA 4,
    // ALPHA and LUMINANCE 1, LUMINANCE_ALPHA 2; other formats are left unfilled. Missing indices
    // read as 0 and an index past the palette names entry 0; a missing entry reads as zeros.
    // The image becomes immutable in every case.
    void commit(const midp::array<signed char>& palette, const signed char* indices, int indexCount);
    // The same with width x height indices.
    void commit(const midp::array<signed char>& palette, const signed char* indices);
    // Fills every level from pixel data of length bytes, laid out by format (getPixelDataSize);
    // bytes past the data read as 0. Immutable afterwards.
    void commit(const unsigned char* pixels, int length);
    // The same with getPixelDataSize() bytes.
    void commit(const unsigned char* pixels);

    // The bytes of pixel data that commit(pixels) reads for this image's format and size.
    int getPixelDataSize() const;

    // The most bytes that a commit takes beside the levels while it builds them: the base pixels
    // as channels (a palette expanded, short data completed) and the sums of two levels.
    long long getCommitScratchSize() const;

    // Frees every level buffer; the level count is kept.
    void discard();

    int getFormat() const { return format; }
    int getWidth() const { return width; }
    int getHeight() const { return height; }
    bool isMutable() const { return mutableFlag; }
    int getBitsPerPixel() const { return bitsPerPixel; }
    int getNumMipMapLevels() const { return levelCount; }
    // How many level buffers exist: the level count after set, 0 after discard.
    int getLevelBufferCount() const { return static_cast<int>(levels.size()); }
    int getMipMapWidth(int level) const;
    int getMipMapHeight(int level) const;
    // A level's bytes and size; a level past the last buffer is taken as the last one (and a
    // negative one as level 0). Null and 0 without levels.
    const unsigned char* getMipMapData(int level) const;
    int getMipMapDataSize(int level) const;

private:
    // Pixel form of the 8-bit-channel formats: the base pixels as channels, then the filter.
    void buildLevelsFromChannels(const unsigned char* channels, int channelCount);
    void copyCompressedLevels(const unsigned char* pixels, int length);
    int levelIndex(int level) const;

    int format = 0;
    int width = 0;
    int height = 0;
    bool mutableFlag = true;
    int bitsPerPixel = 0;
    int levelCount = 0;
    std::vector<std::vector<unsigned char>> levels;
};

// Returns its argument; checks nothing.
inline int requirePowerOf2(int value) {
    return value;
}

// The bytes of every image's texture levels now in GL: uploaded and not yet given up by their image.
long long uploadedTextureBytes();
// Adds to (or, negative, takes from) that count; the upload and the destructor hook keep it.
void countUploadedTextureBytes(long long bytes);

// The destructor hook that an image's first upload installs: queues the texture name for deletion
// at the renderer's next bind (glesRemoveTexture) and clears it, so a second call queues nothing.
void glesTextureDestructor(Image2DPlatformData* data);

// Makes the image's GL texture current on target, uploading the image at its first use and
// setting the texture parameters that changed (Image2DPlatformData::updateParameters). False,
// with nothing bound, for an image in a compressed format the driver does not offer (reported in
// one printed line at the first attempt). Defined beside the OpenGL ES renderer.
bool Image2DBindGLES(Image2D* image, int target, int magFilter, int minFilter, int wrapS, int wrapT);

}  // namespace m3g
