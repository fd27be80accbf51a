/*
 * Holds the pixels of a texture as a full chain of mipmap levels in the layout GL takes. Setting a
 * format and size allocates zeroed levels; commit then fills them, either by copying ready-made
 * compressed levels or by averaging the base pixels down to 1 x 1. Palette and Image input is
 * first expanded to plain channel bytes and then takes the same path. An empty level list stands
 * for an unsupported format or size, or for discarded pixels, and the methods test it before they
 * touch level data. The end of the code keeps a process-wide count of uploaded texture bytes and
 * gives up an image's GL texture.
 */
#include "m3g/Image2D.h"

#include <GLES/gl.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>

#include "runtime/lang/String.h"
#include "runtime/lcdui/Image.h"
#include "runtime/lcdui/TextureDeletionQueue.h"

namespace m3g {

namespace {

// Compressed internal formats of the GL extensions for ATC and PVRTC.
constexpr unsigned int GL_ATC_RGB = 0x8C92;
constexpr unsigned int GL_ATC_RGBA_EXPLICIT_ALPHA = 0x8C93;
constexpr unsigned int GL_PVRTC_RGB_4BPP = 0x8C00;
constexpr unsigned int GL_PVRTC_RGB_2BPP = 0x8C01;
constexpr unsigned int GL_PVRTC_RGBA_4BPP = 0x8C02;
constexpr unsigned int GL_PVRTC_RGBA_2BPP = 0x8C03;

// ALPHA, LUMINANCE and LUMINANCE_ALPHA keep GL's own 8-bit layouts (alpha; luminance; luminance
// then alpha), and RGBA5551 and RGBA4444 take red, green, blue and alpha bytes in the pixel data,
// which commit filters and packs into GL's 16-bit layouts (red in the top bits, alpha in the low).
constexpr Image2DFormat s_formats[] = {
    {Image2D::ALPHA, 8, 0, 1, true, GL_ALPHA, GL_UNSIGNED_BYTE, 0, 1},
    {Image2D::LUMINANCE, 8, 0, 1, true, GL_LUMINANCE, GL_UNSIGNED_BYTE, 0, 1},
    {Image2D::LUMINANCE_ALPHA, 16, 0, 2, true, GL_LUMINANCE_ALPHA, GL_UNSIGNED_BYTE, 0, 1},
    {Image2D::RGB, 24, 0, 3, true, GL_RGB, GL_UNSIGNED_BYTE, 0, 1},
    {Image2D::RGBA, 32, 0, 4, true, GL_RGBA, GL_UNSIGNED_BYTE, 0, 4},
    {Image2D::RGB565, 16, 0, 3, false, GL_RGB, GL_UNSIGNED_SHORT_5_6_5, 0, 2},
    {Image2D::RGBA5551, 16, 0, 4, false, GL_RGBA, GL_UNSIGNED_SHORT_5_5_5_1, 0, 2},
    {Image2D::RGBA4444, 16, 0, 4, false, GL_RGBA, GL_UNSIGNED_SHORT_4_4_4_4, 0, 2},
    {Image2D::ATC_RGB, 4, 8, 0, false, 0, 0, GL_ATC_RGB, 1},
    {Image2D::ATC_RGBA, 8, 16, 0, false, 0, 0, GL_ATC_RGBA_EXPLICIT_ALPHA, 1},
    {Image2D::PVRTC2_RGB, 2, 32, 0, false, 0, 0, GL_PVRTC_RGB_2BPP, 1},
    {Image2D::PVRTC2_RGBA, 2, 32, 0, false, 0, 0, GL_PVRTC_RGBA_2BPP, 1},
    {Image2D::PVRTC4_RGB, 4, 32, 0, false, 0, 0, GL_PVRTC_RGB_4BPP, 1},
    {Image2D::PVRTC4_RGBA, 4, 32, 0, false, 0, 0, GL_PVRTC_RGBA_4BPP, 1},
};

// In the data passed to commit, each level of these formats is preceded by ATC_LEVEL_HEADER bytes,
// which are skipped and not stored.
bool isATC(int format) {
    return format == Image2D::ATC_RGB || format == Image2D::ATC_RGBA;
}
// Only the 4-bit formats share their last blocks between the small levels; the 2-bit ones carry
// data for each level.
bool isPVRTC4(int format) {
    return format == Image2D::PVRTC4_RGB || format == Image2D::PVRTC4_RGBA;
}

// Halves once per level, rounding down but never below 1: a size of 20 is 2 at level 3 and 1 at
// level 5. Levels above 30 return early because shifting an int by its full width or more is
// undefined.
int levelDimension(int size, int level) {
    if (level < 0) level = 0;
    if (level > 30) return 1;
    return std::max(size >> level, 1);
}

// The number of halvings until a single texel is left: 64 gives 6, 1 gives 0.
int floorLog2(int value) {
    int log = 0;
    while ((value >> (log + 1)) > 0) ++log;
    return log;
}

void storeShort(unsigned char* out, unsigned int value) {
    // Written in the machine's own byte order, which is how GL reads its packed short types; the
    // memcpy is there because out need not be aligned for a 16-bit store.
    auto packed = static_cast<std::uint16_t>(value);
    std::memcpy(out, &packed, sizeof packed);
}

// Packs one texel of the 16-bit formats from its averaged 8-bit channels.
void packTexel(int format, const unsigned int* c, unsigned char* out) {
    switch (format) {
        case Image2D::RGB565:
            // Keeps the top 5, 6 and 5 bits: red 255, green 128, blue 64 become 0xF800 | 0x0400 |
            // 0x0008 = 0xFC08.
            storeShort(out, (c[0] & 0xF8u) << 8 | (c[1] & 0xFCu) << 3 | c[2] >> 3);
            break;
        case Image2D::RGBA5551:
            // Alpha keeps its top bit alone, so 128 and above is opaque and 127 and below is
            // transparent: 255, 0, 0, 128 packs to 0xF801.
            storeShort(out, (c[0] >> 3) << 11 | (c[1] >> 3) << 6 | (c[2] >> 3) << 1 | c[3] >> 7);
            break;
        case Image2D::RGBA4444:
            // One hex digit per channel: 0x12, 0x34, 0x56, 0x78 packs to 0x1357.
            storeShort(out, (c[0] >> 4) << 12 | (c[1] >> 4) << 8 | (c[2] >> 4) << 4 | c[3] >> 4);
            break;
        default:
            break;
    }
}

// Writes a level from per-texel channel values (base bytes or sums) shifted right by shift: the
// 8-bit formats store the channels as they are, the 16-bit ones pack them.
template <class Src>
void writeLevel(int format, const Src* values, int texels, int channels, int shift, unsigned char* out) {
    const int texelBytes = Image2D::formatInfo(format)->bitsPerPixel / 8;
    // Tells the two kinds of format apart: RGBA has 4 bytes for 4 channels and is stored as it is,
    // while RGB565 has 2 bytes for 3 channels and must be packed.
    if (texelBytes == channels) {
        const int count = texels * channels;
        // Only byte input can be copied whole; sums are 32 bits wide and have to be narrowed one
        // by one even when the shift is 0.
        if constexpr (sizeof(Src) == 1) {
            if (shift == 0) {
                std::memcpy(out, values, static_cast<size_t>(count));
                return;
            }
        }
        // The shift divides by the number of base pixels in the sum and rounds down: 4 pixels that
        // add up to 7 give 7 >> 2 = 1.
        for (int i = 0; i < count; ++i) out[i] = static_cast<unsigned char>(values[i] >> shift);
        return;
    }
    unsigned int c[4] = {0, 0, 0, 0};
    for (int i = 0; i < texels; ++i, values += channels, out += texelBytes) {
        for (int k = 0; k < channels; ++k) c[k] = static_cast<unsigned int>(values[k] >> shift);
        packTexel(format, c, out);
    }
}

// One step of the box filter on channel sums where both dimensions halve: each output texel sums
// the 2 x 2 texels of the previous level it covers. Every output value is written.
template <int Channels, class Src>
void reduceSums2x2(const Src* src, int srcWidth, int width, int height, std::uint32_t* dst) {
    // The row length in values, taken from the source width, so the step to the next pair of rows
    // does not depend on the output width.
    const size_t row = static_cast<size_t>(srcWidth) * Channels;
    for (int y = 0; y < height; ++y) {
        const Src* top = src + 2 * static_cast<size_t>(y) * row;
        const Src* bottom = top + row;
        for (int x = 0; x < width; ++x, top += 2 * Channels, bottom += 2 * Channels, dst += Channels) {
            for (int k = 0; k < Channels; ++k) {
                dst[k] =
                    static_cast<std::uint32_t>(top[k]) + top[Channels + k] + bottom[k] + bottom[Channels + k];
            }
        }
    }
}

// One step of the box filter on channel sums: each output texel sums stepX x stepY texels of the
// previous level (a step is 1 once that dimension has reached a single texel).
template <class Src>
void reduceSums(const Src* src, int srcWidth, int stepX, int stepY, int width, int height, int channels,
                std::vector<std::uint32_t>& out) {
    const size_t size = static_cast<size_t>(width) * height * channels;
    // The usual case, with the channel count fixed at compile time. It assigns every output value,
    // so resizing without clearing is enough.
    if (stepX == 2 && stepY == 2) {
        out.resize(size);
        switch (channels) {
            case 1:
                return reduceSums2x2<1>(src, srcWidth, width, height, out.data());
            case 2:
                return reduceSums2x2<2>(src, srcWidth, width, height, out.data());
            case 3:
                return reduceSums2x2<3>(src, srcWidth, width, height, out.data());
            case 4:
                return reduceSums2x2<4>(src, srcWidth, width, height, out.data());
            default:
                break;
        }
    }
    // This path adds into the output, which therefore has to start at 0; the buffer still holds
    // sums of an earlier level.
    out.assign(size, 0);
    std::uint32_t* dst = out.data();
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x, dst += channels) {
            for (int dy = 0; dy < stepY; ++dy) {
                // The first source texel of this row of the block. When 8 x 1 shrinks to 4 x 1,
                // the steps are 2 and 1, and output texel 3 starts at source texel 6.
                const Src* row =
                    src + (static_cast<size_t>(y * stepY + dy) * srcWidth + x * stepX) * channels;
                for (int dx = 0; dx < stepX; ++dx, row += channels) {
                    for (int k = 0; k < channels; ++k) dst[k] += row[k];
                }
            }
        }
    }
}

// The bytes of one pixel in commit's layout for the format, picked from an ARGB pixel: RGB and
// RGB565 red, green, blue; RGBA, RGBA5551 and RGBA4444 red, green, blue, alpha; ALPHA alpha;
// LUMINANCE red; LUMINANCE_ALPHA red and alpha. Returns the byte count, 0 for the compressed
// formats.
int pixelBytes(int format, int argb, unsigned char* out) {
    // The cast keeps the low 8 bits, which drops the sign bits that the shift brings in for alpha
    // of 128 and above: 0x80FF4020 gives alpha 128, red 255, green 64, blue 32.
    const auto alpha = static_cast<unsigned char>(argb >> 24);
    const auto red = static_cast<unsigned char>(argb >> 16);
    const auto green = static_cast<unsigned char>(argb >> 8);
    const auto blue = static_cast<unsigned char>(argb);
    switch (format) {
        case Image2D::ALPHA:
            out[0] = alpha;
            return 1;
        case Image2D::LUMINANCE:
            out[0] = red;
            return 1;
        case Image2D::LUMINANCE_ALPHA:
            out[0] = red;
            out[1] = alpha;
            return 2;
        case Image2D::RGB:
        case Image2D::RGB565:
            out[0] = red;
            out[1] = green;
            out[2] = blue;
            return 3;
        case Image2D::RGBA:
        case Image2D::RGBA5551:
        case Image2D::RGBA4444:
            out[0] = red;
            out[1] = green;
            out[2] = blue;
            out[3] = alpha;
            return 4;
        default:
            return 0;
    }
}

}  // namespace

// Compares before it stores and returns one bit per setting that differs. A second call with the
// same values returns 0, so the caller has to apply the reported changes at once.
int Image2DPlatformData::updateParameters(int mag, int min, int s, int t) {
    int changed = 0;
    if (mag != magFilter) changed |= MAG_FILTER_CHANGED;
    if (min != minFilter) changed |= MIN_FILTER_CHANGED;
    if (s != wrapS) changed |= WRAP_S_CHANGED;
    if (t != wrapT) changed |= WRAP_T_CHANGED;
    magFilter = mag;
    minFilter = min;
    wrapS = s;
    wrapT = t;
    return changed;
}

MIDP_DEFINE_CLASS_DESCRIPTOR(Image2D, "javax.microedition.m3g.Image2D", new Image2D())

Image2D::Image2D(int imageFormat, int imageWidth, int imageHeight) {
    set(imageFormat, imageWidth, imageHeight);
}

Image2D::Image2D(int imageFormat, midp::Image* image) {
    // Holds the image while its pixels are read; the matching release lets go of an image that
    // nobody else holds.
    midp::INCREF(image);
    set(imageFormat, image);
    midp::DECREF(image);
}

Image2D::~Image2D() {
    discard();
    // The texture outlives the pixel levels, so it is given up separately, through the hook, if
    // one was set.
    if (platformData.destructorHook) platformData.destructorHook(&platformData);
}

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
    copy->mutableFlag = mutableFlag;
    copy->bitsPerPixel = bitsPerPixel;
}

// Searches the table by format value. An unknown format gives null, which the methods that take
// the image's own format test before using the entry.
const Image2DFormat* Image2D::formatInfo(int value) {
    for (const Image2DFormat& info : s_formats) {
        if (info.format == value) return &info;
    }
    return nullptr;
}

// Counts the powers of two that fit in the larger side: 64 x 16 gives 7 levels, 64 down to 1. A
// size of 0 x 0 gives none, and the limit of 31 keeps the shift out of the sign bit.
int Image2D::levelCountFor(int w, int h) {
    int n = 0;
    while (n < 31 && ((1 << n) <= w || (1 << n) <= h)) ++n;
    return n;
}

void Image2D::set(int imageFormat, int imageWidth, int imageHeight) {
    format = imageFormat;
    width = imageWidth;
    height = imageHeight;
    mutableFlag = true;
    levels.clear();
    levelCount = 0;
    const Image2DFormat* info = formatInfo(format);
    bitsPerPixel = info ? info->bitsPerPixel : 0;
    // Format and size are stored even when they are unsupported; the empty level list is what
    // makes the later methods do nothing.
    if (!info || !isSizeSupported(width, height)) return;
    levelCount = levelCountFor(width, height);
    levels.resize(static_cast<size_t>(levelCount));
    for (int l = 0; l < levelCount; ++l) {
        int w = levelDimension(width, l);
        int h = levelDimension(height, l);
        // Rounds the bits up to whole bytes and then up to the smallest size of the format: a 1 x
        // 1 level of ATC_RGB has 4 bits, which makes 1 byte, raised to 8.
        int bytes = std::max((w * h * bitsPerPixel + 7) / 8, info->minimumLevelBytes);
        levels[static_cast<size_t>(l)].assign(static_cast<size_t>(bytes), 0);
    }
}

void Image2D::set(int imageFormat, const midp::Image* image) {
    if (!image) {
        set(imageFormat, 0, 0);
        return;
    }
    set(imageFormat, image->getWidth(), image->getHeight());
    const Image2DFormat* info = formatInfo(format);
    // Compressed formats have no channel layout to convert to, so their levels stay zero.
    if (levels.empty() || info->sourceChannels == 0) return;
    const int pixelCount = width * height;
    midp::array<int> argb(pixelCount);
    image->getRGB(argb, 0, width, 0, 0, width, height);
    std::vector<unsigned char> pixels(static_cast<size_t>(pixelCount) * info->sourceChannels);
    unsigned char* out = pixels.data();
    // Each call returns how many bytes it wrote, which moves out to the next pixel.
    for (int i = 0; i < pixelCount; ++i) out += pixelBytes(format, argb[i], out);
    commit(pixels.data(), static_cast<int>(pixels.size()));
}

// How many bytes commit reads when no length is given. Uncompressed formats need the base level
// alone, as RGB at 4 x 4 takes 48 bytes; compressed ones bring their levels along.
int Image2D::getPixelDataSize() const {
    const Image2DFormat* info = formatInfo(format);
    if (!info || levels.empty()) return 0;
    if (info->sourceChannels > 0) return width * height * info->sourceChannels;
    int total = 0;
    for (int l = 0; l < static_cast<int>(levels.size()); ++l) {
        total += static_cast<int>(levels[static_cast<size_t>(l)].size());
        if (isATC(format)) total += ATC_LEVEL_HEADER;
        // Stops after the first level at most 8 pixels wide, matching copyCompressedLevels. PVRTC4
        // at 64 x 64 takes 2048 + 512 + 128 + 32 = 2720 bytes.
        if (isPVRTC4(format) && levelDimension(width, l) <= 8) break;
    }
    return total;
}

long long Image2D::getCommitScratchSize() const {
    const Image2DFormat* info = formatInfo(format);
    if (!info || levels.empty() || info->sourceChannels == 0) return 0;
    const long long channels = info->sourceChannels;
    long long bytes = static_cast<long long>(width) * height * channels;
    // buildLevelsFromChannels swaps two buffers of sums, which grow to the sizes of levels 1 and
    // 2; later levels fit into them. RGBA at 64 x 64 comes to 16384 for the base, 16384 for level
    // 1 and 4096 for level 2, 36864 bytes in all.
    for (int l = 1; l <= 2 && l < levelCount; ++l) {
        bytes += static_cast<long long>(levelDimension(width, l)) * levelDimension(height, l) * channels *
                 static_cast<long long>(sizeof(std::uint32_t));
    }
    return bytes;
}

void Image2D::commit(const midp::array<signed char>& palette, const signed char* indices, int indexCount) {
    // Set before the checks, so the image counts as committed even when nothing is written.
    mutableFlag = false;
    const Image2DFormat* info = formatInfo(format);
    if (!info || !info->takesPalette || levels.empty()) return;
    const int channels = info->sourceChannels;
    // Whole entries only: 10 bytes of an RGB palette make 3 entries, and the last byte is ignored.
    const int entries = palette.length / channels;
    const auto* entryBytes = reinterpret_cast<const unsigned char*>(palette.elements());
    const int pixelCount = width * height;
    std::vector<unsigned char> base(static_cast<size_t>(pixelCount) * channels, 0);
    for (int i = 0; i < pixelCount; ++i) {
        // Indices are unsigned although the bytes are signed: -56 means entry 200. Pixels past the
        // end of the index data use entry 0.
        int index = indices && i < indexCount ? static_cast<unsigned char>(indices[i]) : 0;
        if (index >= entries) index = 0;
        // False only for a palette without a single whole entry, as a bad index has just become 0;
        // the pixel then stays 0.
        if (index < entries)
            std::memcpy(&base[static_cast<size_t>(i) * channels], entryBytes + index * channels, channels);
    }
    buildLevelsFromChannels(base.data(), channels);
}

void Image2D::commit(const midp::array<signed char>& palette, const signed char* indices) {
    commit(palette, indices, width * height);
}

void Image2D::commit(const unsigned char* pixels, int length) {
    mutableFlag = false;
    const Image2DFormat* info = formatInfo(format);
    if (!info || levels.empty()) return;
    // Missing pixels count as data of length 0, so the commit goes on and fills the levels with
    // zeros.
    if (!pixels || length < 0) length = 0;
    if (info->sourceChannels == 0) {
        copyCompressedLevels(pixels, length);
        return;
    }
    const int channels = info->sourceChannels;
    const int needed = width * height * channels;
    if (length >= needed) {
        // Enough data is used in place, without the copy that short data needs below; bytes beyond
        // the base level are ignored.
        buildLevelsFromChannels(pixels, channels);
        return;
    }
    // Short data: the missing pixels read as 0.
    std::vector<unsigned char> base(static_cast<size_t>(needed), 0);
    if (length > 0) std::memcpy(base.data(), pixels, static_cast<size_t>(length));
    buildLevelsFromChannels(base.data(), channels);
}

// The buffer must hold at least getPixelDataSize() bytes, since no length is passed to check
// against.
void Image2D::commit(const unsigned char* pixels) {
    commit(pixels, getPixelDataSize());
}

void Image2D::buildLevelsFromChannels(const unsigned char* channels, int channelCount) {
    const int logW = floorLog2(width);
    const int logH = floorLog2(height);

    // Level 0 is a copy of the base pixels.
    writeLevel(format, channels, width * height, channelCount, 0, levels[0].data());

    // Every further level sums 2 x 2 (or 2 x 1, 1 x 2 once a side is a single texel) texels of
    // the sums of the level above, so texel (x, y) of level l holds the exact sum of the
    // 2^a x 2^b base pixels it covers; the average is that sum shifted right by a + b.
    std::vector<std::uint32_t> sums;
    // Sums are kept instead of averages so that rounding happens once per level and does not add
    // up down the chain. 32 bits are enough for 4096 x 4096 base pixels of 255, a sum of
    // 4278190080.
    std::vector<std::uint32_t> next;
    int prevWidth = width;
    for (int l = 1; l < levelCount; ++l) {
        const int w = levelDimension(width, l);
        const int h = levelDimension(height, l);
        // A side stops halving once it is a single texel: at 8 x 2 the logs are 3 and 1, so level
        // 1 steps 2 x 2 and levels 2 and 3 step 2 x 1.
        const int stepX = l <= logW ? 2 : 1;
        const int stepY = l <= logH ? 2 : 1;
        if (l == 1) {
            // Level 1 reads the base bytes directly; later levels read the 32-bit sums of the
            // level before.
            reduceSums(channels, prevWidth, stepX, stepY, w, h, channelCount, next);
        } else {
            reduceSums(sums.data(), prevWidth, stepX, stepY, w, h, channelCount, next);
        }
        // The new sums become the source of the next level, and the old buffer is written over
        // without a new allocation.
        sums.swap(next);
        prevWidth = w;
        // The log of the number of base pixels per texel. At 8 x 2, level 2 is 2 x 1 and shifts by
        // 2 + 1 = 3, so each texel averages 8 pixels.
        const int shift = std::min(l, logW) + std::min(l, logH);
        writeLevel(format, sums.data(), w * h, channelCount, shift, levels[static_cast<size_t>(l)].data());
    }
}

void Image2D::copyCompressedLevels(const unsigned char* pixels, int length) {
    long long position = 0;
    for (int l = 0; l < static_cast<int>(levels.size()); ++l) {
        std::vector<unsigned char>& level = levels[static_cast<size_t>(l)];
        const long long size = static_cast<long long>(level.size());
        if (isATC(format)) position += ATC_LEVEL_HEADER;
        // Copy what the data holds of the level; the rest reads as 0.
        const long long available = std::clamp(static_cast<long long>(length) - position, 0LL, size);
        // When the position lies past the end of the data, the clamp gives 0 and nothing is read.
        // With 2060 bytes of PVRTC4 at 64 x 64, level 1 starts at 2048, gets 12 bytes and has its
        // other 500 cleared.
        if (available > 0) std::memcpy(level.data(), pixels + position, static_cast<size_t>(available));
        // Needed because a level may still hold the bytes of an earlier commit.
        std::fill(level.begin() + available, level.end(), 0);
        // PVRTC4 data stops at the first level at most 8 pixels wide: every smaller level reads
        // the same blocks again.
        if (!isPVRTC4(format) || levelDimension(width, l) > 8) position += size;
    }
}

void Image2D::discard() {
    // Clearing alone would keep the outer storage, hence the shrink. Format and size stay, but
    // getMipMapData returns null and a commit writes no pixels until set allocates the levels
    // again.
    levels.clear();
    levels.shrink_to_fit();
}

// Computed from the image size and not from the stored levels, so it also answers after discard.
int Image2D::getMipMapWidth(int level) const {
    return levelDimension(width, level);
}

int Image2D::getMipMapHeight(int level) const {
    return levelDimension(height, level);
}

// Needs at least one level: with none, the upper bound would be -1, below the lower one, which
// std::clamp does not allow. Both callers check for that first.
int Image2D::levelIndex(int level) const {
    return std::clamp(level, 0, static_cast<int>(levels.size()) - 1);
}

// A level outside the chain gives the nearest one: negative the base, too large the smallest.
const unsigned char* Image2D::getMipMapData(int level) const {
    if (levels.empty()) return nullptr;
    return levels[static_cast<size_t>(levelIndex(level))].data();
}

int Image2D::getMipMapDataSize(int level) const {
    if (levels.empty()) return 0;
    return static_cast<int>(levels[static_cast<size_t>(levelIndex(level))].size());
}

namespace {

std::atomic<long long>& textureBytes() {
    // A static inside the function is set up on first use, so the count also works for callers
    // that run during static initialisation.
    static std::atomic<long long> bytes{0};
    return bytes;
}

}  // namespace

long long uploadedTextureBytes() {
    // Relaxed order is enough for a plain total; reading it says nothing about other memory.
    return textureBytes().load(std::memory_order_relaxed);
}

// Takes negative amounts as well, which is how a removed texture is subtracted.
void countUploadedTextureBytes(long long bytes) {
    textureBytes().fetch_add(bytes, std::memory_order_relaxed);
}

void glesTextureDestructor(Image2DPlatformData* data) {
    if (!data || data->textureName == 0) return;
    const unsigned int name = data->textureName;
    // Cleared before the texture is given up, so a second call for the same data returns at the
    // top and neither subtracts the bytes nor removes the name twice.
    data->textureName = 0;
    countUploadedTextureBytes(-data->uploadedBytes);
    data->uploadedBytes = 0;
    glesRemoveTexture(static_cast<int>(name));
}

}  // namespace m3g
