/*
 * Checks that Image2D builds mip chains, fills them from raw, palette, compressed and 2D picture
 * data, and releases its texture name, plus how Texture2D shares an image when duplicated. Most
 * tests run a table of cases through the same path: construct or set an image, which makes zeroed
 * levels, then commit pixels, then compare copied level bytes with expected ones. Expected bytes
 * are either written out or computed by a second, independent box filter. The hook tests share
 * global counters and the texture deletion queue, so they measure from a reset or from a count
 * taken beforehand.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

#include "m3g/Image2D.h"
#include "m3g/Texture2D.h"
#include "runtime/lcdui/Image.h"
#include "runtime/lcdui/TextureDeletionQueue.h"

namespace {

using namespace m3g;
using Bytes = std::vector<unsigned char>;

// Copies the level's bytes out, so the result stays valid after the image is set again or
// discarded. An image without levels reports null data and size 0, which gives an empty vector.
Bytes level(const Image2D& image, int l) {
    const unsigned char* data = image.getMipMapData(l);
    return Bytes(data, data + image.getMipMapDataSize(l));
}

// Reads the index-th 16-bit texel in native byte order, matching how packed formats are compared
// here: by value, not by byte. memcpy avoids an unaligned or aliasing read from the byte vector.
std::uint16_t shortAt(const Bytes& bytes, int index) {
    std::uint16_t value;
    std::memcpy(&value, &bytes[static_cast<size_t>(index) * 2], 2);
    return value;
}

// Palettes are passed as signed bytes, so values above 127 turn negative: 255 is stored as -1. The
// expected levels hold 255 again, which means commit has to read the entries back as unsigned.
midp::array<signed char> paletteOf(const Bytes& bytes) {
    midp::array<signed char> palette(static_cast<int>(bytes.size()));
    for (size_t i = 0; i < bytes.size(); ++i)
        palette[static_cast<int>(i)] = static_cast<signed char>(bytes[i]);
    return palette;
}

// Each side halves per level, rounding down but never below 1, until both are 1. So 3 x 5 goes to
// 1 x 2 and then 1 x 1, and the RGB sizes are 3*5*3 = 45, 1*2*3 = 6 and 3.
TEST(Image2D, LevelCountsAndSizes) {
    struct Case {
        int format, width, height;
        std::vector<std::pair<int, int>> dims;  // width x height per level
        // Bytes per level. For the compressed formats this is the larger of the size by bit rate
        // and the format's minimum: PVRTC4 at 16 x 16 needs 256 / 2 = 128, while 4 x 4 would need
        // 8 and is raised to 32.
        std::vector<int> bytes;
    };
    const Case cases[] = {
        {Image2D::RGB, 1, 1, {{1, 1}}, {3}},
        {Image2D::RGB, 3, 5, {{3, 5}, {1, 2}, {1, 1}}, {45, 6, 3}},
        {Image2D::RGBA, 4, 2, {{4, 2}, {2, 1}, {1, 1}}, {32, 8, 4}},
        {Image2D::RGB565, 3, 5, {{3, 5}, {1, 2}, {1, 1}}, {30, 4, 2}},
        {Image2D::ALPHA, 2, 2, {{2, 2}, {1, 1}}, {4, 1}},
        {Image2D::LUMINANCE_ALPHA, 2, 1, {{2, 1}, {1, 1}}, {4, 2}},
        // The compressed minimums: 8 bytes for ATC_RGB, 16 for ATC_RGBA, 32 for PVRTC.
        {Image2D::ATC_RGB, 8, 8, {{8, 8}, {4, 4}, {2, 2}, {1, 1}}, {32, 8, 8, 8}},
        {Image2D::ATC_RGBA, 4, 4, {{4, 4}, {2, 2}, {1, 1}}, {16, 16, 16}},
        {Image2D::PVRTC4_RGB,
         32,
         32,
         {{32, 32}, {16, 16}, {8, 8}, {4, 4}, {2, 2}, {1, 1}},
         {512, 128, 32, 32, 32, 32}},
        {Image2D::PVRTC2_RGBA, 16, 16, {{16, 16}, {8, 8}, {4, 4}, {2, 2}, {1, 1}}, {64, 32, 32, 32, 32}},
    };
    for (const Case& c : cases) {
        Image2D image(c.format, c.width, c.height);
        SCOPED_TRACE(testing::Message() << c.format << " " << c.width << "x" << c.height);
        // Must stop the test on a mismatch, because the loop below indexes dims and bytes by
        // level.
        ASSERT_EQ(image.getNumMipMapLevels(), static_cast<int>(c.dims.size()));
        EXPECT_EQ(image.getLevelBufferCount(), image.getNumMipMapLevels());
        EXPECT_TRUE(image.isMutable());
        for (size_t l = 0; l < c.dims.size(); ++l) {
            const int li = static_cast<int>(l);
            EXPECT_EQ(image.getMipMapWidth(li), c.dims[l].first) << l;
            EXPECT_EQ(image.getMipMapHeight(li), c.dims[l].second) << l;
            EXPECT_EQ(image.getMipMapDataSize(li), c.bytes[l]) << l;
            EXPECT_EQ(level(image, li), Bytes(static_cast<size_t>(c.bytes[l]), 0)) << "levels start zeroed";
        }
    }
    // The longer side alone sets the count: 256 halves eight times to reach 1, giving 9 levels
    // whether the other side is 256 or 64. A side of 4096, the largest accepted, gives 13.
    EXPECT_EQ(Image2D(Image2D::RGBA, 256, 256).getNumMipMapLevels(), 9);
    EXPECT_EQ(Image2D(Image2D::RGBA, 256, 64).getNumMipMapLevels(), 9);
    EXPECT_EQ(Image2D(Image2D::RGBA, 4096, 1).getNumMipMapLevels(), 13);
}

// A refused image is still a usable object: it keeps the width it was given, answers level queries
// with null or 0, and can be committed without writing anywhere.
TEST(Image2D, RefusedFormatsAndSizesGetNoLevels) {
    struct Case {
        int format, width, height, bitsPerPixel;
    };
    // Sizes from a file are UInt32s: outside 1..4096 the level loop and the level sizes would
    // overflow, so the image gets no levels.
    const Case cases[] = {{Image2D::RGB, 0, 0, 24},
                          {Image2D::RGB, 0, 5, 24},
                          {Image2D::RGB, 4097, 1, 24},
                          {Image2D::RGBA, 1, 1 << 20, 32},
                          {Image2D::RGBA, -1, -1, 32},
                          {Image2D::RGBA, 65536, 65536, 32},
                          {104, 4, 4, 0},
                          {0, 4, 4, 0}};
    for (const Case& c : cases) {
        Image2D image(c.format, c.width, c.height);
        SCOPED_TRACE(testing::Message() << c.format << " " << c.width << "x" << c.height);
        EXPECT_EQ(image.getNumMipMapLevels(), 0);
        // The bit depth depends on the format alone, so a known format keeps 24 or 32 even when
        // its size is refused. An unknown format reports 0.
        EXPECT_EQ(image.getBitsPerPixel(), c.bitsPerPixel);
        EXPECT_EQ(image.getWidth(), c.width);
        EXPECT_TRUE(image.isMutable());
        EXPECT_EQ(image.getMipMapData(0), nullptr);
        EXPECT_EQ(image.getMipMapDataSize(3), 0);
        EXPECT_EQ(image.getPixelDataSize(), 0);
        Bytes pixels(64, 7);
        // There is no level to receive these 64 bytes, yet the commit still ends the mutable
        // state, just as it does for an image with levels.
        image.commit(pixels.data(), static_cast<int>(pixels.size()));
        EXPECT_FALSE(image.isMutable());
    }
}

// The box filter as the definition states it: texel (x, y) of level l averages (rounding down)
// the 2^a x 2^b base pixels it covers, a = min(l, floor(log2 W)), b likewise.
Bytes referenceLevel(const Bytes& base, int width, int height, int channels, int l) {
    // Floor of the base-2 logarithm for v of at least 1: 5 gives 2, since 5 >> 2 is 1 and 5 >> 3
    // is 0. Zero would also give 0.
    auto log2 = [](int v) {
        int n = 0;
        while ((v >> (n + 1)) > 0) ++n;
        return n;
    };
    // Once a side has shrunk to 1 it stops halving, so its exponent stops growing too. For 256 x
    // 64 at level 8, a = 8 but b stays 6; without the limit the row loop would run past the base
    // image.
    const int a = std::min(l, log2(width));
    const int b = std::min(l, log2(height));
    const int w = std::max(width >> l, 1);
    const int h = std::max(height >> l, 1);
    Bytes out;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            for (int k = 0; k < channels; ++k) {
                unsigned sum = 0;
                // The shift binds tighter than the comparison, so the bound is ((y + 1) << b).
                // With b = 2, y = 1 covers rows 4 to 7.
                for (int row = y << b; row < (y + 1) << b; ++row) {
                    for (int col = x << a; col < (x + 1) << a; ++col)
                        sum += base[(row * width + col) * channels + k];
                }
                // Each texel sums exactly 2^(a + b) base pixels, so the shift is an exact division
                // that rounds down. The largest case sums 256 * 64 values of at most 255, about
                // 4.2 million, well within unsigned.
                out.push_back(static_cast<unsigned char>(sum >> (a + b)));
            }
        }
    }
    return out;
}

// The sizes cover the awkward shapes: one side already 1 (7 x 1, 1 x 9), sides that run out at
// different levels (256 x 64), and odd sides such as 33 x 17, where the last column and row drop
// out from level 1 on.
TEST(Image2D, BoxFilterFollowsTheDefinitionOnEveryLevel) {
    struct Case {
        int format, channels, width, height;
    };
    const Case cases[] = {{Image2D::RGB, 3, 3, 5},     {Image2D::RGBA, 4, 256, 64},
                          {Image2D::RGBA, 4, 7, 1},    {Image2D::LUMINANCE, 1, 1, 9},
                          {Image2D::ALPHA, 1, 33, 17}, {Image2D::LUMINANCE_ALPHA, 2, 6, 10},
                          {Image2D::RGB, 3, 64, 64}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.format << " " << c.width << "x" << c.height);
        Bytes base(static_cast<size_t>(c.width * c.height * c.channels));
        // A fixed seed makes a failure repeat with the same pixels. Unsigned arithmetic wraps by
        // definition, and the byte is taken from bits 16 to 23 because the low bits of such a
        // generator repeat after short periods.
        std::uint32_t seed = 12345;
        for (unsigned char& byte : base) {
            seed = seed * 1103515245u + 12345u;
            byte = static_cast<unsigned char>(seed >> 16);
        }
        Image2D image(c.format, c.width, c.height);
        image.commit(base.data(), static_cast<int>(base.size()));
        EXPECT_FALSE(image.isMutable());
        for (int l = 0; l < image.getNumMipMapLevels(); ++l)
            EXPECT_EQ(level(image, l), referenceLevel(base, c.width, c.height, c.channels, l))
                << "level " << l;
    }
}

TEST(Image2D, BoxFilterExamples) {
    // A 256 x 64 image: level 7 is 2 x 1, each texel the average of 128 x 64 base pixels.
    Image2D wide(Image2D::LUMINANCE, 256, 64);
    Bytes base(256 * 64);
    for (int y = 0; y < 64; ++y) {
        // In the left half, even rows hold 10 and odd rows 11, so any block with as many even as
        // odd rows averages 10.5 and shows the rounding direction. The right half is a flat 200.
        for (int x = 0; x < 256; ++x) base[y * 256 + x] = x < 128 ? (y % 2 ? 11 : 10) : 200;
    }
    wide.commit(base.data(), static_cast<int>(base.size()));
    EXPECT_EQ(wide.getMipMapWidth(7), 2);
    EXPECT_EQ(wide.getMipMapHeight(7), 1);
    EXPECT_EQ(level(wide, 7), (Bytes{10, 200})) << "10.5 rounds down";
    // The whole image averages (10.5 + 200) / 2 = 105.25, which rounds down to 105.
    EXPECT_EQ(level(wide, 8), (Bytes{105}));

    // 4 x 1 luminance: 2 x 1, then 1 x 1.
    Image2D row(Image2D::LUMINANCE, 4, 1);
    const Bytes rowPixels{0, 10, 20, 31};
    row.commit(rowPixels.data(), 4);
    EXPECT_EQ(level(row, 0), rowPixels);
    // (0 + 10) / 2 = 5 and (20 + 31) / 2 = 25.5, stored as 25. Level 2 is 61 / 4 = 15.25, stored
    // as 15.
    EXPECT_EQ(level(row, 1), (Bytes{5, 25}));
    EXPECT_EQ(level(row, 2), (Bytes{15}));

    // An RGB palette image: four indices naming black, red, green and blue give level 1 (63, 63, 63).
    Image2D palette(Image2D::RGB, 2, 2);
    const signed char indices[] = {0, 1, 2, 3};
    palette.commit(paletteOf({0, 0, 0, 255, 0, 0, 0, 255, 0, 0, 0, 255}), indices);
    EXPECT_FALSE(palette.isMutable());
    EXPECT_EQ(level(palette, 0), (Bytes{0, 0, 0, 255, 0, 0, 0, 255, 0, 0, 0, 255}));
    // Each channel is 255 in one of the four texels, so 255 / 4 = 63.75 rounds down to 63.
    // Filtering happens on the looked-up colours, not on the indices.
    EXPECT_EQ(level(palette, 1), (Bytes{63, 63, 63}));
}

// Packing keeps the top bits of each channel and drops the rest, without rounding. For RGB565, (8,
// 4, 8) is the smallest colour with a bit in every field: 1 << 11 | 1 << 5 | 1 = 0x0821.
TEST(Image2D, SixteenBitFormatsPackFilteredChannels) {
    struct Case {
        int format;
        // One source pixel at 8 bits per channel, three or four bytes by format. The image narrows
        // it to the 16-bit value in packed, so alpha 127 becomes 0 and 128 becomes 1 in RGBA5551.
        Bytes pixel;
        std::uint16_t packed;
    };
    const Case cases[] = {
        {Image2D::RGB565, {255, 255, 255}, 0xFFFF},    {Image2D::RGB565, {8, 4, 8}, 0x0821},
        {Image2D::RGB565, {255, 0, 0}, 0xF800},        {Image2D::RGB565, {0, 255, 0}, 0x07E0},
        {Image2D::RGB565, {0, 0, 255}, 0x001F},        {Image2D::RGBA5551, {255, 0, 0, 255}, 0xF801},
        {Image2D::RGBA5551, {0, 255, 0, 127}, 0x07C0}, {Image2D::RGBA5551, {0, 0, 255, 128}, 0x003F},
        {Image2D::RGBA4444, {255, 0, 0, 0}, 0xF000},   {Image2D::RGBA4444, {0x12, 0x34, 0x56, 0x78}, 0x1357},
    };
    for (const Case& c : cases) {
        Image2D image(c.format, 1, 1);
        image.commit(c.pixel.data(), static_cast<int>(c.pixel.size()));
        EXPECT_EQ(shortAt(level(image, 0), 0), c.packed)
            << c.format << " " << testing::PrintToString(c.pixel);
    }
    // Filtered per 8-bit channel before packing: (255, 0, 0) and (0, 0, 255) average to (127, 0, 127).
    Image2D pair(Image2D::RGB565, 2, 1);
    const Bytes two{255, 0, 0, 0, 0, 255};
    pair.commit(two.data(), 6);
    // Red is 127 >> 3 = 15, and 15 << 11 equals 0x78 << 8; blue is 15 as well, giving 0x780F.
    // Packing first and then averaging would start from 5-bit values instead.
    EXPECT_EQ(shortAt(level(pair, 1), 0), (0x78 << 8) | (127 >> 3));
    Image2D pair5551(Image2D::RGBA5551, 2, 1);
    const Bytes twoAlpha{255, 255, 255, 255, 255, 255, 255, 0};
    pair5551.commit(twoAlpha.data(), 8);
    EXPECT_EQ(shortAt(level(pair5551, 1), 0), 0xFFFE) << "alpha 127 drops to 0";
}

// Compressed levels are copied from the data, not filtered, so what matters is where each one
// starts. For ATC_RGB at 8 x 8: 12, then 12 + 32 + 12 = 56, then 56 + 8 + 12 = 76, then 96, ending
// at 104.
TEST(Image2D, CompressedLevelsCopyFromTheirOffsets) {
    struct Case {
        int format, width, height;
        std::vector<int> offsets;  // where each level's bytes start in the data
        int dataSize;
    };
    const Case cases[] = {
        // ATC: 12 header bytes before each level.
        {Image2D::ATC_RGB, 8, 8, {12, 56, 76, 96}, 104},
        {Image2D::ATC_RGBA, 4, 4, {12, 40, 68}, 84},
        // PVRTC4: the position moves on only after a level wider than 8 pixels.
        {Image2D::PVRTC4_RGB, 32, 32, {0, 512, 640, 640, 640, 640}, 672},
        {Image2D::PVRTC4_RGBA, 8, 8, {0, 0, 0, 0}, 32},
        // PVRTC2: every level in order.
        {Image2D::PVRTC2_RGB, 16, 16, {0, 64, 96, 128, 160}, 192},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.format << " " << c.width << "x" << c.height);
        Image2D image(c.format, c.width, c.height);
        ASSERT_EQ(image.getPixelDataSize(), c.dataSize);
        Bytes data(static_cast<size_t>(c.dataSize));
        // i * 7 alone repeats every 256 bytes, so a level read 256 bytes off would still match.
        // Adding i / 251 makes bytes that far apart differ.
        for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<unsigned char>(i * 7 + i / 251);
        // Exactly the bytes the format needs: ASan reports any read past them.
        auto exact = std::make_unique<unsigned char[]>(data.size());
        std::memcpy(exact.get(), data.data(), data.size());
        // With no size argument, commit relies on getPixelDataSize, so the buffer has to hold at
        // least that many bytes.
        image.commit(exact.get());
        ASSERT_EQ(image.getNumMipMapLevels(), static_cast<int>(c.offsets.size()));
        for (int l = 0; l < image.getNumMipMapLevels(); ++l) {
            const auto start = data.begin() + c.offsets[static_cast<size_t>(l)];
            // Levels that share an offset hold the same leading bytes: in the 32 x 32 PVRTC4 case,
            // levels 2 to 5 all read the 32 bytes at 640.
            EXPECT_EQ(level(image, l), Bytes(start, start + image.getMipMapDataSize(l))) << "level " << l;
        }
    }
}

// When commit is given a size, it must not read beyond it. Bytes that are absent become zeros and
// still take part in filtering, so the single pixel (200, 100, 40) among four gives (50, 25, 10)
// at level 1.
TEST(Image2D, ShortDataReadsAsZero) {
    // Pixel data cut after the first pixel.
    Image2D rgb(Image2D::RGB, 2, 2);
    const Bytes one{200, 100, 40};
    rgb.commit(one.data(), 3);
    EXPECT_EQ(level(rgb, 0), (Bytes{200, 100, 40, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(level(rgb, 1), (Bytes{50, 25, 10}));

    // ATC data cut inside level 1: the rest of level 1 and the later levels are zeros.
    Image2D atc(Image2D::ATC_RGB, 8, 8);
    Bytes cut(60, 9);
    atc.commit(cut.data(), static_cast<int>(cut.size()));
    EXPECT_EQ(level(atc, 0), Bytes(32, 9));
    Bytes expected(8, 0);
    // Level 1 starts at offset 56, so a 60-byte input supplies only its first 4 bytes.
    std::fill(expected.begin(), expected.begin() + 4, 9);
    EXPECT_EQ(level(atc, 1), expected);
    EXPECT_EQ(level(atc, 3), Bytes(8, 0));

    // A second commit with less data leaves no bytes of the first one behind.
    Image2D pvrtc(Image2D::PVRTC2_RGB, 16, 16);
    Bytes full(192, 5);
    pvrtc.commit(full.data(), 192);
    // The image is already immutable here, yet a further commit is accepted and replaces
    // everything: 10 bytes arrive, and the remaining 54 of level 0 and all of level 1 go back to
    // zero.
    pvrtc.commit(full.data(), 10);
    Bytes first(64, 0);
    std::fill(first.begin(), first.begin() + 10, 5);
    EXPECT_EQ(level(pvrtc, 0), first);
    EXPECT_EQ(level(pvrtc, 1), Bytes(32, 0));

    // No data at all.
    Image2D none(Image2D::RGBA, 2, 1);
    // A null pointer counts as no data whatever size is passed with it.
    none.commit(nullptr, 100);
    EXPECT_EQ(level(none, 0), Bytes(8, 0));
}

TEST(Image2D, PaletteFormsAndBadIndices) {
    // An index past the palette names entry 0; missing indices read as 0.
    Image2D rgba(Image2D::RGBA, 2, 2);
    // 200 is stored as the signed value -56 and has to be read as unsigned 200. That is past the
    // two entries, so entry 0 is used. The length 3 leaves the fourth pixel without an index, and
    // it takes entry 0 as well.
    const signed char indices[] = {1, static_cast<signed char>(200), 1};
    rgba.commit(paletteOf({10, 20, 30, 40, 50, 60, 70, 80}), indices, 3);
    EXPECT_EQ(level(rgba, 0), (Bytes{50, 60, 70, 80, 10, 20, 30, 40, 50, 60, 70, 80, 10, 20, 30, 40}));

    // A palette shorter than one entry gives zeros; a trailing partial entry is no entry.
    Image2D partial(Image2D::RGB, 2, 1);
    const signed char twoIndices[] = {0, 1};
    // Five bytes hold one whole RGB entry, with 4 and 5 left over. Index 1 is therefore past the
    // palette and falls back to entry 0.
    partial.commit(paletteOf({1, 2, 3, 4, 5}), twoIndices);
    EXPECT_EQ(level(partial, 0), (Bytes{1, 2, 3, 1, 2, 3}));
    Image2D empty(Image2D::RGB, 2, 1);
    empty.commit(midp::array<signed char>(), twoIndices);
    EXPECT_EQ(level(empty, 0), Bytes(6, 0));

    // The 8-bit formats take 1- and 2-byte entries and keep their own layouts.
    Image2D la(Image2D::LUMINANCE_ALPHA, 2, 1);
    la.commit(paletteOf({100, 255, 50, 0}), twoIndices);
    EXPECT_EQ(level(la, 0), (Bytes{100, 255, 50, 0}));
    // Luminance and alpha are averaged separately: (100 + 50) / 2 = 75 and 255 / 2 = 127.
    EXPECT_EQ(level(la, 1), (Bytes{75, 127}));
    Image2D alpha(Image2D::ALPHA, 2, 1);
    alpha.commit(paletteOf({9, 99}), twoIndices);
    EXPECT_EQ(level(alpha, 0), (Bytes{9, 99}));

    // Formats without a palette form are left unfilled, yet committed.
    Image2D packed(Image2D::RGB565, 2, 1);
    packed.commit(paletteOf({255, 255, 255}), twoIndices);
    EXPECT_FALSE(packed.isMutable());
    EXPECT_EQ(level(packed, 0), Bytes(4, 0));
}

// The expected size is that of the source data passed to commit, not of the stored level. The
// 16-bit formats take 3 or 4 bytes per pixel, so RGB565 at 3 x 2 reads 18 bytes but stores 12.
TEST(Image2D, PixelDataSizesOfTheLayouts) {
    struct Case {
        int format, width, height, size;
    };
    const Case cases[] = {
        {Image2D::ALPHA, 3, 2, 6},     {Image2D::LUMINANCE, 3, 2, 6}, {Image2D::LUMINANCE_ALPHA, 3, 2, 12},
        {Image2D::RGB, 3, 2, 18},      {Image2D::RGBA, 3, 2, 24},     {Image2D::RGB565, 3, 2, 18},
        {Image2D::RGBA5551, 3, 2, 24}, {Image2D::RGBA4444, 3, 2, 24}};
    for (const Case& c : cases) {
        Image2D image(c.format, c.width, c.height);
        EXPECT_EQ(image.getPixelDataSize(), c.size) << c.format;
        // The unmeasured commit reads exactly that many bytes.
        auto exact = std::make_unique<unsigned char[]>(static_cast<size_t>(c.size));
        for (int i = 0; i < c.size; ++i) exact[static_cast<size_t>(i)] = static_cast<unsigned char>(i);
        image.commit(exact.get());
        EXPECT_FALSE(image.isMutable());
    }
    // The GL layouts of the formats left open.
    EXPECT_EQ(Image2D::formatInfo(Image2D::ALPHA)->glFormat, 0x1906u);
    EXPECT_EQ(Image2D::formatInfo(Image2D::LUMINANCE_ALPHA)->glFormat, 0x190Au);
    EXPECT_EQ(Image2D::formatInfo(Image2D::RGBA4444)->glType, 0x8033u);
    EXPECT_EQ(Image2D::formatInfo(Image2D::PVRTC2_RGBA)->glCompressedFormat, 0x8C03u);
    EXPECT_EQ(Image2D::formatInfo(126), nullptr);
}

// A level index out of range is clamped to the first or last level rather than refused. A 4 x 4
// image has levels 0 to 2, so 7 and 40 mean level 2, and negative indices mean level 0.
TEST(Image2D, LevelAccessDiscardAndDuplicate) {
    Image2D image(Image2D::RGBA, 4, 4);
    Bytes pixels(64, 80);
    image.commit(pixels.data(), 64);
    EXPECT_EQ(image.getMipMapDataSize(2), 4);
    EXPECT_EQ(image.getMipMapData(7), image.getMipMapData(2)) << "past the last level: the last one";
    EXPECT_EQ(image.getMipMapData(-3), image.getMipMapData(0));
    EXPECT_EQ(image.getMipMapWidth(40), 1);
    EXPECT_EQ(image.getMipMapWidth(-1), 4);

    image.userID = 8;
    // The duplicate carries over the description (user ID, format, size, bit depth) and the
    // committed state but no pixels, so its level data must be checked for null.
    Object3D* copy = image.duplicate();
    auto* duplicate = m3g_cast<Image2D>(copy);
    ASSERT_NE(duplicate, nullptr);
    EXPECT_EQ(duplicate->userID, 8);
    EXPECT_EQ(duplicate->getFormat(), Image2D::RGBA);
    EXPECT_EQ(duplicate->getWidth(), 4);
    EXPECT_EQ(duplicate->getBitsPerPixel(), 32);
    EXPECT_FALSE(duplicate->isMutable());
    EXPECT_EQ(duplicate->getMipMapData(0), nullptr) << "no levels";
    delete copy;

    // Discarding frees the level buffers but keeps the level count, so a count above 0 doesn't
    // mean there is data. Only getLevelBufferCount or a null check tells that.
    image.discard();
    EXPECT_EQ(image.getLevelBufferCount(), 0);
    EXPECT_EQ(image.getNumMipMapLevels(), 3) << "the count stays";
    EXPECT_EQ(image.getMipMapData(0), nullptr);
    EXPECT_EQ(image.getMipMapDataSize(0), 0);

    // set again starts over: new levels, mutable.
    image.set(Image2D::RGB, 2, 2);
    EXPECT_TRUE(image.isMutable());
    EXPECT_EQ(image.getNumMipMapLevels(), 2);
    EXPECT_EQ(level(image, 0), Bytes(12, 0));
}

// Written by recordingHook and read after an image is destroyed, when its platform data can no
// longer be examined. The test resets the count before it relies on it.
int g_hookCalls = 0;
unsigned int g_hookName = 0;
// Saves the name before clearing it, since the data belongs to an image that is being destroyed.
void recordingHook(Image2DPlatformData* data) {
    ++g_hookCalls;
    g_hookName = data->textureName;
    data->textureName = 0;
}

TEST(Image2D, PlatformDataParameterCacheAndDestructorHook) {
    Image2DPlatformData data;
    EXPECT_EQ(data.textureName, 0u);
    EXPECT_EQ(data.destructorHook, nullptr);
    // Returns a mask of the parameters that differ from the stored ones, then stores the new ones.
    // Fresh data reports all four as changed, so the first use of a texture sets everything.
    EXPECT_EQ(data.updateParameters(0x2601, 0x2600, 0x2901, 0x812F),
              Image2DPlatformData::MAG_FILTER_CHANGED | Image2DPlatformData::MIN_FILTER_CHANGED |
                  Image2DPlatformData::WRAP_S_CHANGED | Image2DPlatformData::WRAP_T_CHANGED);
    EXPECT_EQ(data.updateParameters(0x2601, 0x2600, 0x2901, 0x812F), 0) << "nothing changed";
    // Two textures sharing the image with different image filters switch the filter each time.
    EXPECT_EQ(data.updateParameters(0x2600, 0x2600, 0x2901, 0x812F), Image2DPlatformData::MAG_FILTER_CHANGED);
    EXPECT_EQ(data.updateParameters(0x2601, 0x2600, 0x2901, 0x812F), Image2DPlatformData::MAG_FILTER_CHANGED);
    EXPECT_EQ(data.magFilter, 0x2601);

    g_hookCalls = 0;
    { Image2D neverUploaded(Image2D::RGB, 2, 2); }
    EXPECT_EQ(g_hookCalls, 0);
    {
        Image2D uploaded(Image2D::RGB, 2, 2);
        uploaded.platformData.textureName = 42;
        // The hook is run by the image's destructor at the end of this scope, and exactly once. An
        // image that never received a hook is destroyed without a call.
        uploaded.platformData.destructorHook = recordingHook;
    }
    EXPECT_EQ(g_hookCalls, 1);
    EXPECT_EQ(g_hookName, 42u);
}

TEST(Image2D, FromA2DImage) {
    // Stored rows, row 0 first: red, green / blue, half-transparent white.
    midp::array<int> argb(4);
    argb[0] = static_cast<int>(0xFFFF0000u);
    argb[1] = static_cast<int>(0xFF00FF00u);
    argb[2] = static_cast<int>(0xFF0000FFu);
    argb[3] = static_cast<int>(0x80FFFFFFu);
    midp::Image* picture = midp::Image::createRGBImage(argb, 2, 2, true);
    // Holds the picture for the whole test. Each image takes and returns its own reference, and
    // without this one the first return would delete the picture.
    picture->_incRef();
    struct Case {
        int format;
        Bytes base;
    };
    // The source colours keep their full values whatever their alpha: the last pixel stays 255
    // with alpha 128. Luminance is taken from the red channel, so red gives 255 while green and
    // blue give 0.
    const Case cases[] = {
        {Image2D::RGB, {255, 0, 0, 0, 255, 0, 0, 0, 255, 255, 255, 255}},
        {Image2D::RGBA, {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 128}},
        {Image2D::RGB565, {0x00, 0xF8, 0xE0, 0x07, 0x1F, 0x00, 0xFF, 0xFF}},
        {Image2D::LUMINANCE_ALPHA, {255, 255, 0, 255, 0, 255, 255, 128}},
        {Image2D::ALPHA, {255, 255, 255, 128}},
    };
    for (const Case& c : cases) {
        Image2D image(c.format, 1, 1);
        // Replaces the 1 x 1 image with one sized after the picture and commits it at once, so no
        // separate commit is needed.
        image.set(c.format, picture);
        EXPECT_EQ(image.getWidth(), 2);
        EXPECT_FALSE(image.isMutable()) << c.format;
        Bytes expected = c.base;
        if (c.format == Image2D::RGB565) {
            // Native shorts: compare as values.
            const std::uint16_t shorts[] = {0xF800, 0x07E0, 0x001F, 0xFFFF};
            expected.assign(reinterpret_cast<const unsigned char*>(shorts),
                            reinterpret_cast<const unsigned char*>(shorts) + 8);
        }
        EXPECT_EQ(level(image, 0), expected) << c.format;
    }
    // Compressed formats stay unfilled and mutable.
    Image2D compressed(Image2D::ATC_RGB, picture);
    EXPECT_TRUE(compressed.isMutable());
    EXPECT_EQ(compressed.getNumMipMapLevels(), 2);
    // Back to the test's own reference alone, which shows that the calls above kept none. The
    // DECREF that follows then deletes the picture.
    EXPECT_EQ(picture->getRefCount(), 1);
    midp::DECREF(picture);

    // The constructor holds the image for the call: one nobody else holds is deleted (the leak
    // check would report it otherwise).
    Image2D owned(Image2D::RGB, midp::Image::createRGBImage(argb, 2, 2, false));
    // Each channel is 255 in two of the four pixels (its own colour and white), so 510 / 4 = 127.5
    // rounds down to 127.
    EXPECT_EQ(level(owned, 1), (Bytes{127, 127, 127}));
    Image2D none(Image2D::RGB, static_cast<midp::Image*>(nullptr));
    EXPECT_EQ(none.getNumMipMapLevels(), 0);
}

TEST(Image2D, TextureDestructorQueuesTheNameOnce) {
    const int before = glesRemovedTextureCount();
    {
        Image2D image(Image2D::RGB, 2, 2);
        image.platformData.textureName = 4242;
        image.platformData.destructorHook = glesTextureDestructor;
        // The first call queues 4242 and sets the name to 0. The image's destructor then calls the
        // same hook again at the end of the scope, and a name of 0 adds nothing to the queue.
        glesTextureDestructor(&image.platformData);
        EXPECT_EQ(image.platformData.textureName, 0u);
    }
    EXPECT_EQ(glesRemovedTextureCount(), before + 1) << "the second call queued nothing";
    // Static, so the lambda can use it without a capture. It outlives the test, which is why it is
    // cleared before use when the test is repeated in one process.
    static std::vector<unsigned> deleted;
    deleted.clear();
    glesDeleteRemovedTextures([](unsigned name) { deleted.push_back(name); });
    ASSERT_FALSE(deleted.empty());
    // Holds only if no name queued earlier is handed out ahead of this one.
    EXPECT_EQ(deleted.front(), 4242u);
}

// Duplicating a texture copies its settings but shares the image by reference. The count goes from
// 1 to 2 with the copy and back to 1 when the copy is deleted, so the image pointer stays valid as
// long as the first texture holds it.
TEST(Texture2D, SharesItsImageWhenDuplicated) {
    auto* image = new Image2D(Image2D::RGBA, 2, 2);
    Texture2D texture(image);
    texture.setFiltering(Texture2D::FILTER_LINEAR, Texture2D::FILTER_LINEAR);
    texture.setWrapping(Texture2D::WRAP_CLAMP, Texture2D::WRAP_REPEAT);
    Object3D* copy = texture.duplicate();
    auto* duplicate = m3g_cast<Texture2D>(copy);
    ASSERT_NE(duplicate, nullptr);
    EXPECT_EQ(duplicate->getImage(), image);
    EXPECT_EQ(image->getRefCount(), 2);
    EXPECT_EQ(duplicate->getLevelFilter(), Texture2D::FILTER_LINEAR);
    EXPECT_EQ(duplicate->getWrappingS(), Texture2D::WRAP_CLAMP);
    delete copy;
    EXPECT_EQ(image->getRefCount(), 1);
}

}  // namespace
