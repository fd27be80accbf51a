#pragma once

#include <cstdint>

#include "runtime/lang/Object.h"
#include "runtime/util/array.h"

namespace midp {
class Image;
}

// A bitmap font: a glyph image and the metrics of an .rff file, which say for every character
// how far the pen advances and which rectangles of the image make up its glyph.
//
// The .rff format (big-endian): bytes 0-7 part layout, advance direction, line direction,
// leading, baseline, descent, space spacing, char spacing (signed); then the character count C
// and the glyph part count P (signed 16 bits); C character codes, ascending; C byte offsets of
// the characters' glyph records; the glyph data, 2C + P x part size bytes. A glyph record is its
// advance and part count (unsigned bytes) and then its parts: source x, source y, dx (the part's
// left edge right of the pen), dy (its bottom edge above the baseline), width, height.
class SDKFont {
public:
    static constexpr unsigned short NO_GLYPH = 0xFFFF;
    // Directions of the pen and of successive lines.
    static constexpr int DIRECTION_RIGHT = 1;
    static constexpr int DIRECTION_DOWN = 2;
    static constexpr int DIRECTION_LEFT = 4;
    static constexpr int DIRECTION_UP = 8;

    midp::Image* m_image = nullptr;  // not owned
    int32_t m_format = 0;
    int32_t m_baseDirection = 0;
    int32_t m_baseLineDirection = 0;
    int32_t m_leading = 0;
    int32_t m_baseline = 0;
    int32_t m_descent = 0;
    int32_t m_spaceSpacing = 0;
    int32_t m_charSpacing = 0;
    int32_t m_charCount = 0;
    int32_t m_partCount = 0;
    midp::array<unsigned short> m_codes;
    // C + 1 entries: each character's glyph record offset in m_glyphData, NO_GLYPH last (and for
    // a character whose record does not lie within the glyph data).
    midp::array<short> m_glyphOffsets;
    midp::array<signed char> m_glyphData;
    // For each one-byte code, the index into m_glyphOffsets of its glyph (C when none).
    midp::array<unsigned short> m_byteGlyphs;
    int32_t m_byteGlyphsEncoding = 1;  // the encoding the upper half of m_byteGlyphs was built for
    int32_t m_transform = 0;
    int32_t m_advanceDirection = 0;
    int32_t m_lineDirection = 0;

    SDKFont() = default;
    // Copies the values and shares the arrays.
    SDKFont(const SDKFont&) = default;
    SDKFont& operator=(const SDKFont&) = default;
    ~SDKFont() = default;

    // Parses length bytes of an .rff file. Null bytes clear the font. A file whose counts are
    // negative or need more bytes than there are is refused with one printed line (naming the
    // file when its name is given): the font then has no glyph data, and false is returned. A
    // glyph record that does not lie within the glyph data leaves its character without a glyph.
    bool setFontData(const signed char* bytes, long length, const char* fileName = nullptr);
    bool hasGlyphData() const { return m_glyphData.length > 0; }
    int partSize() const { return partSize(m_format); }
    static int partSize(int format) { return format == 0x30 ? 8 : (format & 0x80) ? 7 : 6; }

    // Leading + baseline + descent; 0 without glyph data.
    int getLineSize() const;
    // The advance of the glyph record at the offset; char spacing + space spacing for NO_GLYPH.
    int getCharAdvance(unsigned short glyphOffset) const;
    // Moves the pen (x, y) by amount along the advance direction.
    void advance(int* pen, int amount) const;
    // Glyph offset of a one-byte code through the byte table.
    unsigned short getISOCharOffset(unsigned short code) const;
    // Glyph offset of a two-byte code, searched in the sorted codes.
    unsigned short getUTFCharOffset(unsigned short code) const;
    // Rebuilds the upper half of the byte table from the current character map.
    void refreshISOOffsets();
    // With glyph data only: stores the transform (0-7) and turns both directions by it.
    void setTransform(int t);

private:
    void clear();
};

MIDP_DECLARE_CLASS_DESCRIPTOR(SDKFontIM);

// A font as an object of the runtime, which the engine keeps among its held objects.
class SDKFontIM : public midp::Object {
public:
    SDKFont* m_font;  // owned

    explicit SDKFontIM(SDKFont* font) : m_font(font) {}
    ~SDKFontIM() override;
    SDKFontIM(const SDKFontIM&) = delete;
    SDKFontIM& operator=(const SDKFontIM&) = delete;

    midp::Class* getClass() override;
};
