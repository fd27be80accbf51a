/*
 * Parses font metrics, built in memory by rffBytes or read from fixture files, and checks what the
 * font then answers about glyphs, spacing and directions. Some tests work on an SDKFont directly,
 * others go through SDKTextUtils, which forwards to the font last given to setFont. That font and
 * the language are static state shared between tests, so the fixture clears the font and the code
 * page test restores language 0 itself.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

#include "FontBuilder.h"
#include "runtime/lang/String.h"
#include "sdk/SDKFont.h"
#include "sdk/SDKTextUtils.h"
#include "tests/TestPaths.h"

namespace {

using namespace sdktest;

constexpr unsigned short NO_GLYPH = SDKFont::NO_GLYPH;

class FontTest : public testing::Test {
protected:
    // Tests pass setFont the address of a local font. Clearing it here keeps the next test from
    // starting with a pointer to a destroyed object.
    void TearDown() override { SDKTextUtils::setFont(nullptr); }
};

TEST_F(FontTest, EachPartLayoutParsesToItsRecords) {
    struct Case {
        int format, partSize;
    };
    // A part takes 8 bytes when both source coordinates are 16-bit, 7 when only sy is, and 6 when
    // both are single bytes; dx, dy, w and h are one byte each.
    for (Case c : {Case{0x30, 8}, Case{0x80, 7}, Case{0x31, 6}}) {
        SCOPED_TRACE(c.format);
        const FontSpec spec = testFont(c.format);
        SDKFont font;
        parse(font, rffBytes(spec));
        EXPECT_EQ(font.partSize(), c.partSize);
        EXPECT_EQ(font.m_charCount, 7);
        EXPECT_EQ(font.m_partCount, 9);
        // Each glyph has two bytes, advance and part count, ahead of its parts. With 6-byte parts
        // that is 14 + 54 = 68.
        EXPECT_EQ(font.m_glyphData.length, 2 * 7 + 9 * c.partSize);
        // The line size is the sum of leading, baseline and descent, 20 with the FontSpec
        // defaults.
        EXPECT_EQ(font.getLineSize(), 2 + 14 + 4);
        for (const GlyphSpec& g : spec.glyphs)
            EXPECT_EQ(font.getCharAdvance(font.getUTFCharOffset(g.code)), g.advance);
        // A code without a glyph still advances, by the character spacing plus the space spacing,
        // which is how a space gets its width.
        EXPECT_EQ(font.getUTFCharOffset(' '), NO_GLYPH);
        EXPECT_EQ(font.getCharAdvance(NO_GLYPH), 1 + 5);
    }
    SDKFontIM wrapper(new SDKFont());
    std::unique_ptr<midp::Class> type(wrapper.getClass());
    std::unique_ptr<midp::String> name(type->getName());
    EXPECT_STREQ(name->c_str(), "com.zq.sdk.SDKFont");
}

TEST_F(FontTest, OneByteAndTwoByteCodesFindTheSameGlyphs) {
    SDKFont font;
    parse(font, rffBytes(testFont()));
    EXPECT_NE(font.getUTFCharOffset('A'), NO_GLYPH);
    EXPECT_EQ(font.getISOCharOffset('A'), font.getUTFCharOffset('A'));
    EXPECT_EQ(font.getISOCharOffset('a'), font.getUTFCharOffset('a'));
    EXPECT_EQ(font.getISOCharOffset('z'), NO_GLYPH);
    // Before any code page applies, the upper bytes have no glyph (not the first one).
    for (int b = 128; b < 256; ++b)
        EXPECT_EQ(font.getISOCharOffset(static_cast<unsigned short>(b)), NO_GLYPH) << b;
    // 256 is the first value past the one-byte range and must give NO_GLYPH, not an entry beyond
    // the byte table.
    EXPECT_EQ(font.getISOCharOffset(256), NO_GLYPH);
}

TEST_F(FontTest, UpperBytesFollowTheCurrentCodePage) {
    ResourceFolder folder;
    loadCodePageLanguages(folder);
    SDKFont current, other;
    parse(current, rffBytes(testFont()));
    parse(other, rffBytes(testFont()));
    // Both fonts are parsed from equal bytes, so offsets taken from one also hold for the other.
    const unsigned short eAcute = current.getUTFCharOffset(0xE9), cyrillicA = current.getUTFCharOffset(0x410);

    ASSERT_EQ(SDKTextUtils::setCurrentLanguage(1), 0);  // FR, code page 2
    // Making each font current once under FR gives both their code page 2 glyphs. The later check
    // on the other font depends on this step.
    SDKTextUtils::setFont(&other);
    SDKTextUtils::setFont(&current);
    EXPECT_EQ(SDKTextUtils::getCharOffset(0xE9, 2), eAcute);
    EXPECT_EQ(SDKTextUtils::getCharOffset(0x410, 0), cyrillicA);
    // A one-byte string of another encoding: upper bytes glyph-less, lower ones as usual.
    EXPECT_EQ(SDKTextUtils::getCharOffset(0xE9, 1), NO_GLYPH);
    EXPECT_EQ(SDKTextUtils::getCharOffset(0xE9, 4), NO_GLYPH);
    EXPECT_EQ(SDKTextUtils::getCharOffset('A', 4), current.getUTFCharOffset('A'));

    // Switching the language also updates the font that is current at that moment, without another
    // setFont call.
    ASSERT_EQ(SDKTextUtils::setCurrentLanguage(2), 0);  // RU, code page 4
    EXPECT_EQ(current.m_byteGlyphsEncoding, 4);
    // Byte 0x90 is 128 + 16, which the RU map turns into U+0410. Byte 0xE9 is 128 + 105, so it
    // becomes U+0469, for which the font has no glyph.
    EXPECT_EQ(SDKTextUtils::getCharOffset(0x90, 4), cyrillicA);
    EXPECT_EQ(SDKTextUtils::getCharOffset(0xE9, 4), NO_GLYPH);
    // The other font still holds code page 2 until it becomes current.
    EXPECT_EQ(other.getISOCharOffset(0xE9), eAcute);
    SDKTextUtils::setFont(&other);
    EXPECT_EQ(other.m_byteGlyphsEncoding, 4);
    EXPECT_EQ(SDKTextUtils::getCharOffset(0x90, 4), cyrillicA);

    SDKTextUtils::setFont(nullptr);
    EXPECT_EQ(SDKTextUtils::getCharOffset('A', 0), NO_GLYPH);
    ASSERT_EQ(SDKTextUtils::setCurrentLanguage(0), 0);
}

TEST_F(FontTest, TransformsTurnBothDirections) {
    SDKFont font;
    parse(font, rffBytes(testFont()));
    const int pairs[8][2] = {{1, 2}, {1, 8}, {4, 2}, {4, 8}, {2, 1}, {2, 4}, {8, 1}, {8, 4}};
    for (int t = 0; t < 8; ++t) {
        // The transforms are set one after another on the same font, so each result must come from
        // the directions in the file and not from the previous transform.
        font.setTransform(t);
        EXPECT_EQ(font.m_advanceDirection, pairs[t][0]) << t;
        EXPECT_EQ(font.m_lineDirection, pairs[t][1]) << t;
    }
    // Parsing again keeps the transform set before.
    parse(font, rffBytes(testFont()));
    // These are the values of row 7, the last transform the loop set.
    EXPECT_EQ(font.m_advanceDirection, 8);
    EXPECT_EQ(font.m_lineDirection, 4);
}

TEST_F(FontTest, SettersActOnlyOnAFontWithGlyphData) {
    SDKFont font, bare;
    parse(font, rffBytes(testFont()));
    SDKTextUtils::setFont(&font);
    // Spacings are kept as signed bytes: 0x1FF is cut to 0xFF and reads as -1, and 0x80 reads as
    // -128.
    SDKTextUtils::setCharSpacing(0x1FF);
    SDKTextUtils::setSpaceSpacing(0x80);
    SDKTextUtils::setLeadingSpacing(7);
    EXPECT_EQ(SDKTextUtils::getCharSpacing(), -1);
    EXPECT_EQ(SDKTextUtils::getSpaceSpacing(), -128);
    EXPECT_EQ(SDKTextUtils::getLeadingSpacing(), 7);
    EXPECT_EQ(SDKTextUtils::getLineSize(), 7 + 14 + 4);

    // This font was never parsed, so the setters must leave its fields at zero.
    SDKTextUtils::setFont(&bare);
    SDKTextUtils::setCharSpacing(3);
    SDKTextUtils::setLeadingSpacing(3);
    SDKTextUtils::setTransform(4);
    EXPECT_EQ(bare.m_charSpacing, 0);
    EXPECT_EQ(bare.m_leading, 0);
    EXPECT_EQ(bare.m_transform, 0);

    SDKTextUtils::setFont(nullptr);
    SDKTextUtils::setCharSpacing(3);  // no font: nothing happens
    EXPECT_EQ(SDKTextUtils::getBaselinePosition(), 0);
    EXPECT_EQ(SDKTextUtils::getLineSize(), 0);
}

Bytes readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

// The damaged files of respack's manifest ("name | what a reader does | what is wrong"), and
// every truncation of the intact one, each with the one printed line of a refusal.
TEST_F(FontTest, DamagedFilesAreRefusedOrLoseOnlyTheirBrokenGlyphs) {
    const std::filesystem::path dir = std::filesystem::path(VOSKET_RESPACK_DIR) / "font-fixtures";
    std::ifstream manifest(dir / "manifest.txt");
    ASSERT_TRUE(manifest) << dir;
    int files = 0;
    for (std::string line; std::getline(manifest, line);) {
        if (line.empty() || line[0] == '#') continue;
        // The name ends at the first separator and the outcome lies between the first and the
        // second; the 3 skips the three characters of " | ".
        const std::string name = line.substr(0, line.find(" | "));
        const std::string outcome =
            line.substr(name.size() + 3, line.find(" | ", name.size() + 3) - name.size() - 3);
        SCOPED_TRACE(name);
        ++files;
        SDKFont font;
        std::string out = printed([&] { parse(font, readFile(dir / name)); });
        // A refused file leaves the font as if nothing had been parsed: no glyph data, no line
        // size, no glyphs.
        if (outcome == "refused") {
            EXPECT_EQ(lineCount(out), 1) << out;
            EXPECT_FALSE(font.hasGlyphData());
            EXPECT_EQ(font.getLineSize(), 0);
            EXPECT_EQ(font.getUTFCharOffset('A'), NO_GLYPH);
            continue;
        }
        EXPECT_EQ(out, "");
        // rfind from position 0 tests for a prefix. One broken glyph must not take the others with
        // it, so 'A' keeps its advance of 9.
        if (outcome.rfind("'B' glyph-less", 0) == 0) {
            EXPECT_EQ(font.getUTFCharOffset('B'), NO_GLYPH);
            EXPECT_EQ(font.getCharAdvance(font.getUTFCharOffset('A')), 9);
        }
        if (name == "empty.rff") {
            EXPECT_EQ(font.getCharAdvance(font.getISOCharOffset('A')), 6);
        }
    }
    // The count keeps the test from passing when manifest lines are lost or not read.
    EXPECT_EQ(files, 12);

    const Bytes good = readFile(dir / "good.rff");
    // Prefixes run from one byte to one byte short of the whole file.
    for (size_t n = 1; n < good.size(); ++n) {
        SDKFont font;
        std::string out =
            printed([&] { parse(font, Bytes(good.begin(), good.begin() + static_cast<long>(n))); });
        EXPECT_EQ(lineCount(out), 1) << n;
        EXPECT_FALSE(font.hasGlyphData()) << n;
    }
}

}  // namespace
