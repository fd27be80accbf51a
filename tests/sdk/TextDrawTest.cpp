#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "FontBuilder.h"
#include "RecordingRender.h"
#include "sdk/SDKFont.h"
#include "sdk/SDKTextUtils.h"

namespace {

using namespace sdktest;
using U = SDKTextUtils;

// The test font current, drawing into the recorder.
class TextDrawTest : public testing::Test {
protected:
    void SetUp() override {
        parse(font, rffBytes(testFont()));
        font.m_image = reinterpret_cast<midp::Image*>(&image);
        U::setFont(&font);
        drawnParts().clear();
    }
    void TearDown() override { U::setFont(nullptr); }

    static SDKString text(const std::string& s) { return SDKString(s.c_str()); }
    // A two-byte string: its codes are looked up as they are.
    static void utf(SDKString& into, const std::u16string& s) {
        Bytes bytes = utf16(s);
        midp::array<signed char> storage(static_cast<int>(bytes.size()));
        for (size_t i = 0; i < bytes.size(); ++i)
            storage[static_cast<int>(i)] = static_cast<signed char>(bytes[i]);
        into.setCharData(storage, 0, storage.length, SDKString::TEXT_ENCODING_UTF);
    }
    void draw(const std::string& s, int x, int y, int anchor) {
        SDKString str = text(s);
        U::drawSubString(&str, 0, str.length(), x, y, anchor, recordPart);
    }
    // x and y of the parts drawn so far.
    static std::vector<std::pair<int, int>> places() {
        std::vector<std::pair<int, int>> out;
        for (const DrawnPart& p : drawnParts()) out.emplace_back(p.x, p.y);
        return out;
    }

    int image = 0;
    SDKFont font;
};

using Places = std::vector<std::pair<int, int>>;

TEST_F(TextDrawTest, UprightPartsStandOnTheBaselineInEveryLayout) {
    for (int format : {0x30, 0x80, 0x31}) {
        SCOPED_TRACE(format);
        const GlyphPart first = testFont(format).glyphs[0].parts[0];
        parse(font, rffBytes(testFont(format)));
        drawnParts().clear();
        draw("AB", 100, 50, U::ANCHOR_LEFT | U::ANCHOR_TOP);
        ASSERT_EQ(drawnParts().size(), 3u);
        const DrawnPart& a = drawnParts()[0];
        EXPECT_EQ(a.image, static_cast<void*>(&image));
        // (pen x + dx, pen y + baseline - dy - h)
        EXPECT_EQ(a.x, 100 + 1);
        EXPECT_EQ(a.y, 50 + 14 - 0 - 10);
        EXPECT_EQ(a.w, 8);
        EXPECT_EQ(a.h, 10);
        EXPECT_EQ(a.sx, first.sx);
        EXPECT_EQ(a.sy, first.sy);
        EXPECT_EQ(places(), (Places{{101, 54}, {102, 51}, {110, 54}}));
    }
}

TEST_F(TextDrawTest, TransformsTurnThePenAndTheParts) {
    // 'B' (a part 9 x 12 at dx 0, dy -2) after 'A' (advance 10) from (100, 50), baseline 14.
    const Places expected = {{110, 54}, {110, 34}, {81, 54},  {81, 34},
                             {104, 60}, {84, 60},  {104, 31}, {84, 31}};
    for (int t = 0; t < 8; ++t) {
        font.setTransform(t);
        drawnParts().clear();
        draw("AB", 100, 50, 0);
        ASSERT_EQ(drawnParts().size(), 3u);
        EXPECT_EQ(places()[2], expected[static_cast<size_t>(t)]) << "transform " << t;
    }
}

TEST_F(TextDrawTest, AnchorsShiftTheRange) {
    const std::string wide = "BAAAAAAAAA";  // 11 + 9 x 10 = 101 pixels
    SDKString s = text(wide);
    ASSERT_EQ(U::getSubStringSize(&s, 0, s.length()), 101);
    struct Case {
        int anchor;
        int penX, penY;
    };
    for (Case c :
         {Case{U::ANCHOR_LEFT | U::ANCHOR_TOP, 500, 200}, Case{U::ANCHOR_HCENTER, 450, 200},
          Case{U::ANCHOR_RIGHT, 399, 200}, Case{U::ANCHOR_RIGHT | U::ANCHOR_HCENTER, 399, 200},
          Case{U::ANCHOR_BASELINE, 500, 186}, Case{U::ANCHOR_BOTTOM, 500, 180},
          Case{U::ANCHOR_BASELINE | U::ANCHOR_BOTTOM, 500, 186}, Case{U::ANCHOR_VCENTER, 500, 200}}) {
        drawnParts().clear();
        draw(wide, 500, 200, c.anchor);
        ASSERT_EQ(drawnParts().size(), 19u);
        // 'B' stands at dx 0, 4 below the pen; the last 'A' ends at the pen's end.
        EXPECT_EQ(places()[0], std::make_pair(c.penX, c.penY + 4)) << "anchor " << c.anchor;
        EXPECT_EQ(drawnParts()[17].x + 10 - 1, c.penX + 101) << "anchor " << c.anchor;
    }
}

TEST_F(TextDrawTest, SoftHyphenIsDrawnOnlyAtTheEndOfARange) {
    SDKString str;
    utf(str, u"a\u00ADa");
    EXPECT_EQ(U::getSubStringSize(&str, 0, 3), 9 + 6 + 9);
    U::drawSubString(&str, 0, 3, 0, 0, 0, recordPart);
    EXPECT_EQ(places(), (Places{{0, 7}, {9, 7}}));  // takes no room

    drawnParts().clear();
    U::drawSubString(&str, 0, 2, 0, 0, 0, recordPart);
    ASSERT_EQ(drawnParts().size(), 2u);
    EXPECT_EQ(drawnParts()[1].sx, 50);
}

TEST_F(TextDrawTest, CodePageTextUnderAnotherLanguageSaysSoAndDrawsItsLowerBytes) {
    ResourceFolder folder;
    loadCodePageLanguages(folder);  // the current language has encoding 1
    SDKString s(4, 2);
    s.setLength(3);
    s.setCharAt(0, 'A');
    s.setCharAt(1, 0xE9);
    s.setCharAt(2, 'a');
    const std::string message =
        "ERROR: SDKTextUtils::drawString: SDKString has encoding 2, but the currently set "
        "language has encoding 1\n";
    EXPECT_EQ(printed([&] { U::drawSubString(&s, 0, 3, 0, 0, 0, recordPart); }), message);
    // 'A' of two parts, then 'é' glyph-less (advance 6), then 'a'.
    EXPECT_EQ(places(), (Places{{1, 4}, {2, 1}, {16, 7}}));
    drawnParts().clear();
    EXPECT_EQ(printed([&] { U::drawSubString(&s, 0, 0, 0, 0, 0, recordPart); }), message);
    EXPECT_TRUE(drawnParts().empty());
}

TEST_F(TextDrawTest, NoFontOrNoGlyphDataDrawsNothing) {
    SDKString s = text("AB c");
    U::setFont(nullptr);
    EXPECT_EQ(U::getSubStringSize(&s, 0, 4), 0);
    U::drawSubString(&s, 0, 4, 0, 0, 0, recordPart);

    // No characters: every character advances by char spacing + space spacing.
    SDKFont empty;
    parse(empty, rffBytes(FontSpec{}));
    U::setFont(&empty);
    EXPECT_EQ(U::getSubStringSize(&s, 0, 4), 4 * 6);
    U::drawSubString(&s, 0, 4, 0, 0, 0, recordPart);
    EXPECT_TRUE(drawnParts().empty());

    // Ranges are cut to the string.
    U::setFont(&font);
    EXPECT_EQ(U::getSubStringSize(&s, 2, 100), 6 + 6);
    EXPECT_EQ(U::getSubStringSize(&s, -1, 2), 10);
    U::drawSubString(&s, 3, 1000, 0, 0, 0, recordPart);
    EXPECT_TRUE(drawnParts().empty());  // 'c' has no glyph
}

// Wrap data as a vector: line count, starts, end, break character.
std::vector<int> wrapOf(const SDKString& s, int width) {
    unsigned short* w = U::wrapSubString(&s, 0, s.length(), nullptr, 0, width, '|');
    std::vector<int> out(w, w + w[0] + 3);
    delete[] w;
    return out;
}

TEST_F(TextDrawTest, WrapTable) {
    // 'a' 9 pixels, the space and the soft hyphen 6, width 45: "aaa a" fits, "aaa aa" does not.
    struct Case {
        std::u16string text;
        int width;
        std::vector<int> wrap;
    };
    const Case cases[] = {
        {u"aaa aaa", 45, {2, 0, 4, 7, '|'}},
        {u"aaaaaaa", 45, {2, 0, 5, 7, '|'}},  // broken before the first character that does not fit
        {u"aa|aa", 45, {2, 0, 3, 5, '|'}},
        {u"aa||aa", 45, {3, 0, 3, 4, 6, '|'}},
        {u"", 45, {1, 0, 0, '|'}},
        {u"aaa\u00ADaaa", 45, {2, 0, 4, 7, '|'}},
        {u"aaa aaa aaa", 100, {1, 0, 11, '|'}},
        {u"aaa", 5, {4, 0, 0, 1, 2, 3, '|'}},  // narrower than every character
        {u"a aaaaaa a", 45, {3, 0, 2, 7, 10, '|'}},
    };
    for (size_t k = 0; k < std::size(cases); ++k) {
        SDKString s;
        utf(s, cases[k].text);
        EXPECT_EQ(wrapOf(s, cases[k].width), cases[k].wrap) << "case " << k;
    }
    // The soft hyphen at the end of a wrapped line is drawn.
    SDKString shy;
    utf(shy, u"aaa\u00ADaaa");
    unsigned short* lines = U::wrapSubString(&shy, 0, shy.length(), nullptr, 0, 45, '|');
    U::drawWrappedString(&shy, lines, lines[0] + 3, 1, 1, 0, 0, 0, recordPart);
    delete[] lines;
    ASSERT_EQ(drawnParts().size(), 4u);
    EXPECT_EQ(drawnParts()[3].sx, 50);

    // A range within a longer text.
    SDKString s = text("xx aaa aaa");
    unsigned short* w = U::wrapSubString(&s, 3, 7, nullptr, 0, 45, '|');
    EXPECT_EQ(std::vector<int>(w, w + 5), (std::vector<int>{2, 3, 7, 10, '|'}));
    delete[] w;
}

TEST_F(TextDrawTest, WrapThatOutgrowsTheCallersArrayComesBackWhole) {
    for (int lines : {20, 60}) {
        std::string s = "a";
        for (int k = 1; k < lines; ++k) s += "|a";
        SDKString str = text(s);
        std::vector<unsigned short> room(14, 0xBEEF);  // 10 entries, then guards
        unsigned short* w = U::wrapSubString(&str, 0, str.length(), room.data(), 10, 45, '|');
        ASSERT_NE(w, room.data());
        ASSERT_EQ(w[0], lines);
        for (int k = 1; k <= lines; ++k) EXPECT_EQ(w[k], 2 * (k - 1)) << k;
        EXPECT_EQ(w[lines + 1], str.length());
        EXPECT_EQ(w[lines + 2], '|');
        delete[] w;
        EXPECT_EQ(room, std::vector<unsigned short>(14, 0xBEEF));
    }
    SDKString str = text("a|a");
    std::vector<unsigned short> room(5, 0xBEEF);
    EXPECT_EQ(U::wrapSubString(&str, 0, 3, room.data(), 5, 45, '|'), room.data());
    EXPECT_EQ(room, (std::vector<unsigned short>{2, 0, 2, 3, '|'}));
}

TEST_F(TextDrawTest, WrappedLinesFollowTheLineDirection) {
    SDKString s = text("aa|aB|Ba ");
    unsigned short* w = U::wrapSubString(&s, 0, s.length(), nullptr, 0, 200, '|');
    ASSERT_EQ(w[0], 3);
    const int wrapLength = w[0] + 3;
    // Line size 20 and leading 2: three lines centred on y start at y - 29.
    U::drawWrappedString(&s, w, wrapLength, 1, 3, 10, 300, U::ANCHOR_VCENTER, recordPart);
    EXPECT_EQ(places(), (Places{{10, 278}, {19, 278}, {10, 298}, {19, 295}, {10, 315}, {21, 318}}));

    // Bottom: the block's last line ends at y; a line's break character and trailing space stay
    // out, and the range is cut to the lines the data holds.
    drawnParts().clear();
    U::drawWrappedString(&s, w, wrapLength, 2, 9, 10, 300, U::ANCHOR_BOTTOM | U::ANCHOR_RIGHT, recordPart);
    // The first line drawn stands at y - (3 x 20 - 2) = 242, each at 20 pixels' width to the left.
    EXPECT_EQ(places(), (Places{{-10, 249}, {-1, 246}, {-10, 266}, {1, 269}}));
    drawnParts().clear();
    std::vector<unsigned short> claims(w, w + wrapLength);
    claims[0] = 9;  // more lines than the data holds
    U::drawWrappedString(&s, claims.data(), wrapLength, 1, 9, 0, 0, 0, recordPart);
    EXPECT_EQ(drawnParts().size(), 6u);
    drawnParts().clear();
    U::drawWrappedString(&s, w, wrapLength, 0, 1, 0, 0, 0, recordPart);
    U::drawWrappedString(&s, w, wrapLength, 4, 1, 0, 0, 0, recordPart);
    EXPECT_TRUE(drawnParts().empty());
    delete[] w;
}

}  // namespace
