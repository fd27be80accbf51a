#pragma once

#include <vector>

#include "TextTableBuilder.h"
#include "sdk/SDKFont.h"
#include "sdk/SDKTextUtils.h"

namespace sdktest {

// Writes .rff font metrics for the tests.
struct GlyphPart {
    int sx, sy, dx, dy, w, h;
};

struct GlyphSpec {
    unsigned short code;
    int advance;
    std::vector<GlyphPart> parts;
};

struct FontSpec {
    int format = 0x31;
    int advanceDirection = 1;
    int lineDirection = 2;
    int leading = 2;
    int baseline = 14;
    int descent = 4;
    int spaceSpacing = 5;
    int charSpacing = 1;
    std::vector<GlyphSpec> glyphs;  // ascending codes
};

inline Bytes rffBytes(const FontSpec& spec) {
    const int size = SDKFont::partSize(spec.format);
    Bytes data;
    std::vector<int> offsets;
    int parts = 0;
    for (const GlyphSpec& g : spec.glyphs) {
        offsets.push_back(static_cast<int>(data.size()));
        data.push_back(static_cast<uint8_t>(g.advance));
        data.push_back(static_cast<uint8_t>(g.parts.size()));
        for (const GlyphPart& p : g.parts) {
            if (size == 8)
                put16(data, p.sx);
            else
                data.push_back(static_cast<uint8_t>(p.sx));
            if (size == 6)
                data.push_back(static_cast<uint8_t>(p.sy));
            else
                put16(data, p.sy);
            for (int v : {p.dx, p.dy, p.w, p.h}) data.push_back(static_cast<uint8_t>(v));
        }
        parts += static_cast<int>(g.parts.size());
    }
    Bytes out;
    for (int v : {spec.format, spec.advanceDirection, spec.lineDirection, spec.leading, spec.baseline,
                  spec.descent, spec.spaceSpacing, spec.charSpacing})
        out.push_back(static_cast<uint8_t>(v));
    put16(out, static_cast<int>(spec.glyphs.size()));
    put16(out, parts);
    for (const GlyphSpec& g : spec.glyphs) put16(out, g.code);
    for (int o : offsets) put16(out, o);
    out.insert(out.end(), data.begin(), data.end());
    return out;
}

inline void parse(SDKFont& font, const Bytes& bytes) {
    font.setFontData(reinterpret_cast<const signed char*>(bytes.data()), static_cast<long>(bytes.size()));
}

// Glyphs told apart by their advances: 'A' of two parts, 'B', 'a', the bar, the soft hyphen,
// 'é' and Cyrillic 'А'; the space has none (it advances by 1 + 5). Source coordinates past 255 where the
// layout reaches them.
inline FontSpec testFont(int format = 0x31) {
    const int far = SDKFont::partSize(format) == 8 ? 300 : 200;
    const int low = SDKFont::partSize(format) == 6 ? 100 : 260;
    FontSpec spec;
    spec.format = format;
    spec.glyphs = {
        {'A', 10, {{far, low, 1, 0, 8, 10}, {3, 4, 2, 10, 4, 3}}},
        {'B', 11, {{20, 0, 0, -2, 9, 12}}},
        {'a', 9, {{40, 0, 0, 0, 7, 7}}},
        {'|', 3, {{90, 0, 0, 0, 1, 12}}},
        {SDKTextUtils::SOFT_HYPHEN, 6, {{50, 0, 0, 4, 5, 2}}},
        {0xE9, 12, {{60, 0, 0, 0, 7, 7}, {70, 0, 2, 8, 3, 3}}},
        {0x410, 13, {{80, 0, 0, 0, 9, 10}}},
    };
    return spec;
}

// Languages EN (one-byte), FR (code page 2, Latin-1) and RU (code page 4: byte 128 + k is
// U+0400 + k, so 0x90 is Cyrillic 'А'), with their "charmap"; loads the header (EN current).
inline void loadCodePageLanguages(const ResourceFolder& folder) {
    TableSpec spec;
    spec.mask = 0x14;
    spec.languages = {{"EN", 1, {}}, {"FR", 2, {}}, {"RU", 4, {}}};
    Bytes charmap;
    for (int k = 0; k < 128; ++k) put16(charmap, 128 + k);
    for (int k = 0; k < 128; ++k) put16(charmap, 0x400 + k);
    folder.write("charmap", charmap);
    SDKTextUtils::s_langIndex = 0;
    ASSERT_EQ(loadHeader(headerBytes(spec)), 3);
}

}  // namespace sdktest
