// Breaking text into lines that fit a width.
#include <algorithm>

#include "sdk/SDKFont.h"
#include "sdk/SDKTextUtils.h"

midp::array<unsigned short> SDKTextUtils::s_wrapOffsets;

namespace {

constexpr int WRAP_GROWTH = 50;
constexpr unsigned short SPACE = 32;
// A range makes at most one line more than it has characters; this many keep the line count
// within the 16 bits of the wrap data.
constexpr int MAX_WRAP_CHARACTERS = 0xFFFE;

// Makes room in the work buffer for entries up to slot + 2 (a line start, then the range's end
// and the break character).
unsigned short* workBuffer(int slot) {
    midp::array<unsigned short>& buffer = SDKTextUtils::s_wrapOffsets;
    if (slot + 3 >= buffer.length) {
        midp::array<unsigned short> grown(buffer.length + WRAP_GROWTH);
        std::copy_n(buffer.elements(), buffer.length, grown.elements());
        buffer = grown;
    }
    return buffer.elements();
}

}  // namespace

unsigned short* SDKTextUtils::wrapSubString(const SDKString* s, int start, int count, unsigned short* out,
                                            int capacity, int width, unsigned short breakChar) {
    const int length = s ? s->length() : 0;
    start = std::clamp(start, 0, length);
    count = std::clamp(count, 0, std::min(length - start, MAX_WRAP_CHARACTERS));
    const SDKFont* font = s_currentFont;
    const int encoding = s ? s->getEncoding() : 0;

    unsigned short* wrap = workBuffer(1);
    wrap[1] = static_cast<unsigned short>(start);
    int slot = 2;  // the next line's entry
    auto newLine = [&](int at) {
        wrap = workBuffer(slot);
        wrap[slot++] = static_cast<unsigned short>(at);
    };
    int lineWidth = 0;
    int sinceBreak = 0;  // width since the last break opportunity
    int breakAt = -1;    // the last break opportunity, or none
    for (int a = start; a < start + count; ++a) {
        const unsigned short c = s->charCodeAt(a);
        if (c == breakChar) {
            newLine(a + 1);
            lineWidth = sinceBreak = 0;
            breakAt = -1;
            continue;
        }
        const int h = font ? font->getCharAdvance(getCharOffset(c, encoding)) : 0;
        lineWidth += h;
        sinceBreak += h;
        const bool opportunity = c == SPACE || c == SOFT_HYPHEN;
        if (lineWidth > width && breakAt < 0) {
            newLine(a);  // the character moves to the next line
            lineWidth = h;
            sinceBreak = 0;
        } else if (lineWidth > width) {
            newLine(breakAt + 1);
            lineWidth = sinceBreak;
            sinceBreak = 0;
            breakAt = opportunity ? a : -1;
        } else if (opportunity) {
            breakAt = a;
            sinceBreak = 0;
        }
    }
    wrap = workBuffer(slot);
    wrap[0] = static_cast<unsigned short>(slot - 1);
    wrap[slot] = static_cast<unsigned short>(start + count);
    wrap[slot + 1] = breakChar;

    const int entries = slot + 2;
    unsigned short* result = out && capacity >= entries ? out : new unsigned short[entries];
    std::copy_n(wrap, entries, result);
    return result;
}
