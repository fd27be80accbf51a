/*
 * Turns the bytes of an .rff file into lookup tables and answers glyph and pen questions from
 * them. A character code becomes an index into m_glyphOffsets, that entry an offset into
 * m_glyphData, and the record there gives the advance. Loading fills the byte table for codes
 * below 128; the upper half waits for refreshISOOffsets, which needs the character map. Loading
 * also reapplies the stored transform, since the pen and line directions derive from the base
 * directions in the header.
 */
#include "sdk/SDKFont.h"

#include <algorithm>
#include <cstdio>

#include "runtime/lang/String.h"
#include "runtime/lang/System.h"
#include "sdk/ByteReader.h"
#include "sdk/SDKTextUtils.h"

namespace {

constexpr int BYTE_CODES = 256;

// Turns a direction (one bit of a nibble) by `steps` quarter turns: 1 -> 2 -> 4 -> 8 -> 1.
int rotate(int direction, int steps) {
    // The bit that leaves the nibble comes back at its low end: 8 turned once is 16, and 16 >> 4
    // gives 1.
    unsigned shifted = (static_cast<unsigned>(direction) << steps) & 0xFF;
    return static_cast<int>((shifted >> 4 | shifted) & 0xF);
}

bool refuse(const char* fileName, const char* why) {
    char line[200];
    if (fileName) {
        std::snprintf(line, sizeof line, "%s: font metrics refused: %s; its fonts have no glyphs.", fileName,
                      why);
    } else {
        std::snprintf(line, sizeof line, "Font metrics (.rff) refused: %s; the font has no glyphs.", why);
    }
    midp::System::println(line);
    return false;
}

}  // namespace

// The transform survives, so that setFontData can apply it to the next font data.
void SDKFont::clear() {
    m_format = m_baseDirection = m_baseLineDirection = 0;
    m_leading = m_baseline = m_descent = m_spaceSpacing = m_charSpacing = 0;
    m_charCount = m_partCount = 0;
    m_codes = {};
    m_glyphOffsets = {};
    m_glyphData = {};
    m_byteGlyphs = {};
}

bool SDKFont::setFontData(const signed char* bytes, long length, const char* fileName) {
    clear();
    if (!bytes) return true;
    ByteReader in(bytes, length);
    int format = in.u8();
    int baseDirection = in.s8();
    int baseLineDirection = in.s8();
    int leading = in.s8();
    int baseline = in.s8();
    int descent = in.s8();
    int spaceSpacing = in.s8();
    int charSpacing = in.s8();
    const int C = in.s16();
    const int P = in.s16();
    if (in.failed()) return refuse(fileName, "it ends inside its header");
    if (C < 0 || P < 0) return refuse(fileName, "a count is negative");
    const int size = partSize(format);
    // With C = 100, P = 120 and six-byte parts this is 200 + 720 = 920 bytes; codes and offsets
    // take 400 more.
    const long dataBytes = 2L * C + static_cast<long>(P) * size;
    if (in.remaining() < 4L * C + dataBytes)
        return refuse(fileName, "its counts need more bytes than it has");

    // Fields are filled only once the sizes are proved, so a refused file leaves the cleared
    // state.
    m_format = format;
    m_baseDirection = baseDirection;
    m_baseLineDirection = baseLineDirection;
    m_leading = leading;
    m_baseline = baseline;
    m_descent = descent;
    m_spaceSpacing = spaceSpacing;
    m_charSpacing = charSpacing;
    m_charCount = C;
    m_partCount = P;
    m_codes = midp::array<unsigned short>(C);
    m_glyphOffsets = midp::array<short>(C + 1);
    m_glyphData = midp::array<signed char>(static_cast<int>(dataBytes));
    for (int i = 0; i < C; ++i) m_codes[i] = static_cast<unsigned short>(in.u16());
    for (int i = 0; i < C; ++i) m_glyphOffsets[i] = static_cast<short>(in.u16());
    // A failed code search yields index C, so this extra entry gives NO_GLYPH without a separate
    // test.
    m_glyphOffsets[C] = static_cast<short>(NO_GLYPH);
    if (dataBytes > 0) std::copy_n(in.bytes(dataBytes), dataBytes, m_glyphData.elements());

    // A record must lie whole within the glyph data: its two bytes and its parts.
    for (int i = 0; i < C; ++i) {
        // Offsets are unsigned although stored as short: 0x9000 must read as 36864, not as a
        // negative number.
        long offset = static_cast<unsigned short>(m_glyphOffsets[i]);
        bool fits =
            offset + 2 <= dataBytes &&
            offset + 2 + static_cast<uint8_t>(m_glyphData[static_cast<int>(offset) + 1]) * size <= dataBytes;
        if (!fits) m_glyphOffsets[i] = static_cast<short>(NO_GLYPH);
    }

    // Must follow the glyph data, because setTransform does nothing without it.
    setTransform(m_transform);

    // The upper half has no glyphs until a code page's map is applied.
    m_byteGlyphs = midp::array<unsigned short>(BYTE_CODES);
    const unsigned short* codes = m_codes.elements();
    for (int b = 0; b < BYTE_CODES; ++b)
        m_byteGlyphs[b] = static_cast<unsigned short>(
            b < 128 ? SDKTextUtils::getCodePos(codes, static_cast<unsigned short>(b), 0, C - 1, C) : C);
    return true;
}

int SDKFont::getLineSize() const {
    return hasGlyphData() ? m_leading + m_baseline + m_descent : 0;
}

int SDKFont::getCharAdvance(unsigned short glyphOffset) const {
    if (glyphOffset == NO_GLYPH) return m_charSpacing + m_spaceSpacing;
    return static_cast<uint8_t>(m_glyphData[glyphOffset]);
}

void SDKFont::advance(int* pen, int amount) const {
    switch (m_advanceDirection) {
        case DIRECTION_RIGHT:
            pen[0] += amount;
            break;
        case DIRECTION_DOWN:
            pen[1] += amount;
            break;
        case DIRECTION_LEFT:
            pen[0] -= amount;
            break;
        case DIRECTION_UP:
            pen[1] -= amount;
            break;
        // A value that is not one of the four directions leaves the pen where it is.
        default:
            break;
    }
}

unsigned short SDKFont::getISOCharOffset(unsigned short code) const {
    // A cleared font has an empty byte table, so the length test also covers it.
    if (code >= m_byteGlyphs.length) return NO_GLYPH;
    return static_cast<unsigned short>(m_glyphOffsets[m_byteGlyphs[code]]);
}

unsigned short SDKFont::getUTFCharOffset(unsigned short code) const {
    if (m_glyphOffsets.length == 0) return NO_GLYPH;
    int position = SDKTextUtils::getCodePos(m_codes.elements(), code, 0, m_charCount - 1, m_charCount);
    return static_cast<unsigned short>(m_glyphOffsets[position]);
}

void SDKFont::refreshISOOffsets() {
    if (m_byteGlyphs.length == BYTE_CODES) {
        const unsigned short* codes = m_codes.elements();
        // Codes below 128 do not depend on the code page and keep their entries.
        for (int b = 128; b < BYTE_CODES; ++b)
            m_byteGlyphs[b] = static_cast<unsigned short>(SDKTextUtils::getCodePos(
                codes, SDKTextUtils::s_charMapISO[b - 128], 0, m_charCount - 1, m_charCount));
    }
    if (SDKTextUtils::s_currentLanguage) m_byteGlyphsEncoding = SDKTextUtils::s_currentLanguage->m_encoding;
}

void SDKFont::setTransform(int t) {
    if (!hasGlyphData()) return;
    m_transform = t;
    t &= 7;
    const int a = (t >> 2) & 1;
    // Both turns start from the base directions, so repeated calls do not add up. With base right
    // and down, t = 5 gives a = 1 and one turn each: the pen goes down and lines go left. t = 3
    // gives two turns each: left and up.
    m_advanceDirection = rotate(m_baseDirection, (t & 2) + a);
    m_lineDirection = rotate(m_baseLineDirection, a + 2 * ((t >> 2) ^ (t & 1)));
}

midp::String* SDKFontIMClass::getName() {
    return new midp::String("com.zq.sdk.SDKFont");
}

midp::Object* SDKFontIMClass::newInstance() {
    return nullptr;
}

SDKFontIM::~SDKFontIM() {
    delete m_font;
}

midp::Class* SDKFontIM::getClass() {
    return new SDKFontIMClass();
}
