// Measuring text and drawing it glyph part by glyph part in the current font.
#include <algorithm>
#include <cstdio>

#include "runtime/lang/System.h"
#include "sdk/SDKFont.h"
#include "sdk/SDKTextUtils.h"

namespace {

constexpr unsigned short SPACE = 32;

// Cuts [start, start + count) to the string's characters; false when nothing is left.
bool cutRange(const SDKString* s, int& start, int& count) {
    if (!s || count <= 0 || start >= s->length()) return false;
    // A negative start loses the characters before the string from the count: start -2 with count
    // 5 becomes start 0 with count 3.
    if (start < 0) {
        count += start;
        start = 0;
    }
    // Subtracting from the length avoids the overflow that start + count could reach with a very
    // large count.
    count = std::min(count, s->length() - start);
    return count > 0;
}

int currentEncoding() {
    // Without a language the result is -1, which equals none of the documented encodings.
    return SDKTextUtils::s_currentLanguage ? SDKTextUtils::s_currentLanguage->m_encoding : -1;
}

// One glyph part as stored: the source rectangle and its place relative to pen and baseline.
struct Part {
    int sx, sy, dx, dy, w, h;
};

// Part size decides how the source position is stored: 8 has two-byte x and y, 7 a one-byte x and
// two-byte y, any other size one byte each. Four bytes for dx, dy, w and h follow.
Part readPart(const signed char* p, int partSize) {
    auto u8 = [p](int i) { return static_cast<int>(static_cast<uint8_t>(p[i])); };
    // High byte first, then read as signed: bytes 1 and 44 give 300, bytes 255 and 254 give -2.
    auto s16 = [&](int i) { return static_cast<int>(static_cast<int16_t>(u8(i) << 8 | u8(i + 1))); };
    Part part{};
    int at = 0;
    if (partSize == 8) {
        part.sx = s16(0);
        part.sy = s16(2);
        at = 4;
    } else if (partSize == 7) {
        part.sx = u8(0);
        part.sy = s16(1);
        at = 3;
    } else {
        part.sx = u8(0);
        part.sy = u8(1);
        at = 2;
    }
    // The offsets are signed, as a part may lie on either side of its reference point, while sizes
    // are unsigned and reach 255.
    part.dx = p[at];
    part.dy = p[at + 1];
    part.w = u8(at + 2);
    part.h = u8(at + 3);
    return part;
}

// Which of the four candidate offsets places a part across and along the line, by the advance
// direction a and the line direction d: o0 = dx, o1 = dy - B, o2 = -dx - w, o3 = B - dy - h.
int xCandidate(int a, int d) {
    // With a at 1 or 4 the line runs along x, so d is not consulted. The mirrored offset also
    // subtracts the width because parts are placed by their left edge: dx 2 and w 5 give -7,
    // covering -7 to -2.
    if (a == 1) return 0;
    if (a == 4) return 2;
    if (d == 1) return 3;
    if (d == 2) return 0;
    return 1;
}

int yCandidate(int a, int d) {
    // Counterpart of xCandidate: with a at 2 or 8 the line runs along y and takes dx or its
    // mirror; otherwise d chooses the offset across the line.
    if (a == 2) return 0;
    if (a == 8) return 2;
    if (d == 1) return 0;
    if (d == 2) return 3;
    return 1;
}

}  // namespace

// Adds up the advances of the characters left after cutting the range; no font or an empty range
// gives 0. drawSubString uses it to place right-aligned and centred text.
int SDKTextUtils::getSubStringSize(const SDKString* s, int start, int count) {
    if (!s_currentFont || !cutRange(s, start, count)) return 0;
    const int encoding = s->getEncoding();
    int width = 0;
    for (int i = start; i < start + count; ++i)
        width += s_currentFont->getCharAdvance(getCharOffset(s->charCodeAt(i), encoding));
    return width;
}

void SDKTextUtils::drawSubString(const SDKString* s, int start, int count, int x, int y, int anchor,
                                 RenderFunc render) {
    const SDKFont* font = s_currentFont;
    if (!font || !font->hasGlyphData() || !s) return;
    const int L = font->getLineSize();
    const int B = font->m_baseline;

    // Anchor shifts are worked out as if text ran to the right, then turned into the font's real
    // direction below. Right wins over centre when both bits are set: a width of 51 shifts by 51
    // or by 25.
    int along = 0;
    if (anchor & ANCHOR_RIGHT) {
        along = -getSubStringSize(s, start, count);
    } else if (anchor & ANCHOR_HCENTER) {
        along = -(getSubStringSize(s, start, count) >> 1);
    }
    int across = 0;
    if (anchor & ANCHOR_BASELINE) {
        across = -B;
    } else if (anchor & ANCHOR_BOTTOM) {
        across = -L;
    }
    int pen[2] = {x, y};
    // Turns the two shifts onto the screen axes. Text running down with along -40 and across -12
    // starts at x + 12, y - 40.
    switch (font->m_advanceDirection) {
        case SDKFont::DIRECTION_RIGHT:
            pen[0] = x + along, pen[1] = y + across;
            break;
        case SDKFont::DIRECTION_LEFT:
            pen[0] = x - along, pen[1] = y - across;
            break;
        case SDKFont::DIRECTION_DOWN:
            pen[0] = x - across, pen[1] = y + along;
            break;
        case SDKFont::DIRECTION_UP:
            pen[0] = x - across, pen[1] = y - along;
            break;
        default:
            break;
    }

    const int encoding = s->getEncoding();
    const int languageEncoding = currentEncoding();
    // Encodings 0 and 1 may be drawn under any language. The unsigned cast also brings negative
    // values into this check. A mismatch is only reported, and drawing goes on.
    if (static_cast<unsigned>(encoding) > 1 && encoding != languageEncoding) {
        char line[160];
        std::snprintf(
            line, sizeof line,
            "ERROR: SDKTextUtils::drawString: SDKString has encoding %d, but the currently set language "
            "has encoding %d",
            encoding, languageEncoding);
        midp::System::println(line);
    }
    // Cut only now, since the measuring above cuts its own copies of start and count. From here on
    // the range lies inside the string.
    if (!cutRange(s, start, count)) return;

    const int a = font->m_advanceDirection, d = font->m_lineDirection;
    // The directions are fixed for the whole font, so the choice is made once and applied to each
    // part.
    const int xPick = xCandidate(a, d), yPick = yCandidate(a, d);
    const int partSize = font->partSize();
    const signed char* data = font->m_glyphData.elements();
    const int end = start + count;
    for (int i = start; i < end; ++i) {
        const unsigned short code = s->charCodeAt(i);
        // A soft hyphen shows only as the last character of the range, where a line breaks;
        // elsewhere it is passed over without moving the pen.
        if (code == SOFT_HYPHEN && i != end - 1) continue;
        const unsigned short offset = getCharOffset(code, encoding);
        if (offset != SDKFont::NO_GLYPH) {
            const int parts = static_cast<uint8_t>(data[offset + 1]);
            for (int k = 0; k < parts; ++k) {
                // The parts follow the two leading bytes of the glyph record, the second of which
                // counts them. For offset 100 and part size 7, part 2 starts at 100 + 2 + 14 =
                // 116.
                const Part p = readPart(data + offset + 2 + k * partSize, partSize);
                const int candidates[4] = {p.dx, p.dy - B, -p.dx - p.w, B - p.dy - p.h};
                render(font->m_image, static_cast<short>(pen[0] + candidates[xPick]),
                       static_cast<short>(pen[1] + candidates[yPick]), static_cast<short>(p.w),
                       static_cast<short>(p.h), static_cast<short>(p.sx), static_cast<short>(p.sy));
            }
        }
        // Runs for characters without a glyph too, so their advance is also applied to the pen.
        font->advance(pen, font->getCharAdvance(offset));
    }
}

// Draws a range of lines, counted from 1, from wrap data laid out as line count, line starts, end
// of the last line, break character. Each line goes through drawSubString with the anchor's
// along-line part intact.
void SDKTextUtils::drawWrappedString(const SDKString* s, const unsigned short* wrap, int wrapLength,
                                     int firstLine, int lineCount, int x, int y, int anchor,
                                     RenderFunc render) {
    const SDKFont* font = s_currentFont;
    // Four entries are the least that can describe one line: count, start, end and break
    // character.
    if (!font || !font->hasGlyphData() || !s || !wrap || wrapLength < 4) return;
    // The lines the data holds: entry 0 counts them, and their starts, end and break character
    // must all be there.
    const int total = std::min<int>(wrap[0], wrapLength - 3);
    const int first = std::max(firstLine, 1);
    const int last = std::min(firstLine + lineCount - 1, total);
    if (first > last) return;
    lineCount = last - first + 1;

    const int L = font->getLineSize();
    int shift = 0;
    if (anchor & ANCHOR_VCENTER) {
        // The block height counts all wrapped lines, not just those drawn, and leaves out the
        // leading after the last. Three lines of size 12 with leading 2 are 34 high, so centring
        // shifts by 17.
        shift = (wrap[0] * L - font->m_leading) >> 1;
    } else if (anchor & ANCHOR_BOTTOM) {
        shift = wrap[0] * L - font->m_leading;
        // The whole block has been shifted already; with the bit left set, drawSubString would
        // move each line by another line size.
        anchor &= ~ANCHOR_BOTTOM;
    }
    int stepX = 0, stepY = 0;
    switch (font->m_lineDirection) {
        case SDKFont::DIRECTION_RIGHT:
            x -= shift, stepX = L;
            break;
        case SDKFont::DIRECTION_LEFT:
            x += shift, stepX = -L;
            break;
        case SDKFont::DIRECTION_DOWN:
            y -= shift, stepY = L;
            break;
        default:
            // Lines stack upwards here, so the first one drawn starts lowest: three lines of size
            // 12 go to y + 24, y + 12 and y.
            y += (lineCount - 1) * L, stepY = -L;
            break;
    }

    const unsigned short breakChar = wrap[total + 2];
    for (int k = first; k <= last; ++k) {
        // The next line's start doubles as this line's end; for the last line the closing entry
        // serves.
        const int start = wrap[k], end = wrap[k + 1];
        int length = end - start;
        const unsigned short lastCode = s->charCodeAt(end - 1);
        // One trailing space or break character is left out, so it does not widen the line when it
        // is right-aligned or centred. A line "ABC " from 0 to 4 is drawn with length 3.
        if (lastCode == SPACE || lastCode == breakChar) --length;
        drawSubString(s, start, length, x, y, anchor, render);
        // The position moves on even when a line had nothing to draw, which keeps blank lines in
        // the layout.
        x += stepX;
        y += stepY;
    }
}
