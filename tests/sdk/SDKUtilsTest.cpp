/*
 * Drives the SDKUtils facade with a small built font and compares what it draws, wraps and loads
 * with values worked out by hand. The facade keeps its current font and graphics between calls, so
 * the fixture sets the font before a test and clears both afterwards, while each drawing test
 * hands over the graphics itself. Drawing ends in a recorder that lists regions, wrapping yields
 * arrays of shorts, and strings come from tables written to a resource folder.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "FontBuilder.h"
#include "RecordingGraphics.h"
#include "TextTableBuilder.h"
#include "sdk/SDKFont.h"
#include "sdk/SDKUtils.h"

namespace {

using namespace sdktest;

midp::array<signed char> byteArray(const Bytes& bytes) {
    midp::array<signed char> out(static_cast<int>(bytes.size()));
    for (size_t i = 0; i < bytes.size(); ++i) out[static_cast<int>(i)] = static_cast<signed char>(bytes[i]);
    return out;
}

// Widening through unsigned short keeps entries of 32768 and more positive, so they compare as the
// unsigned numbers they stand for.
std::vector<int> values(const midp::array<short>& a) {
    std::vector<int> out;
    for (int i = 0; i < a.length; ++i) out.push_back(static_cast<unsigned short>(a[i]));
    return out;
}

// The test font current through the facade, drawing into a recording graphics.
class SDKUtilsTest : public testing::Test {
protected:
    void SetUp() override {
        midp::array<signed char> rff = byteArray(rffBytes(testFont()));
        font.reset(SDKUtils::loadFont(glyphs, rff));
        SDKUtils::setFont(font.get());
        // The fixture holds a reference of its own, so the recorder outlives setGraphics(nullptr)
        // and its count can still be read.
        midp::INCREF(graphics);
    }
    void TearDown() override {
        // The facade lets go first: the font is destroyed with the fixture, after this method, and
        // must not be current by then.
        SDKUtils::setGraphics(nullptr);
        SDKUtils::setFont(nullptr);
        midp::DECREF(graphics);
    }

    // Only the address matters, as an identity to find again in the recorded regions. There is no
    // image behind it, so nothing may read through it.
    midp::Image* glyphs = reinterpret_cast<midp::Image*>(&marker);
    int marker = 0;
    std::unique_ptr<SDKFont> font;
    RecordingGraphics* graphics = new RecordingGraphics();
};

TEST_F(SDKUtilsTest, DrawStringDrawsEachPartAsARegionAtItsTopLeftCorner) {
    SDKStringIM s("aB");
    SDKUtils::drawString(s, 100, 50, 0);  // no graphics yet: nothing drawn
    SDKUtils::setGraphics(graphics);
    EXPECT_EQ(graphics->getRefCount(), 2);
    SDKUtils::drawString(s, 100, 50, 0);
    using R = RecordingGraphics::Region;
    // 'a' is 7 high and stands on baseline 14: 50 + 14 - 7 = 57. 'B' starts 9 further right and
    // reaches 2 below the baseline: 50 + 14 + 2 - 12 = 54.
    EXPECT_EQ(graphics->regions,
              (std::vector<R>{{glyphs, 40, 0, 7, 7, 0, 100, 57, 9}, {glyphs, 20, 0, 9, 12, 0, 109, 54, 9}}));
    EXPECT_EQ(SDKUtils::getStringSize(s), 9 + 11);

    graphics->regions.clear();
    midp::array<short> none;
    // At width 10 the 'a' (9) fits but "aB" (20) does not, which gives two lines. The second is
    // drawn 20 lower, so 'B' moves from 4 to 24.
    midp::array<short> wrap = SDKUtils::wrapString(s, none, 10, '|');
    SDKUtils::drawWrappedString(s, wrap, 1, wrap[0], 0, 0, 0);
    EXPECT_EQ(graphics->regions,
              (std::vector<R>{{glyphs, 40, 0, 7, 7, 0, 0, 7, 9}, {glyphs, 20, 0, 9, 12, 0, 0, 24, 9}}));

    SDKUtils::setGraphics(nullptr);
    EXPECT_EQ(graphics->getRefCount(), 1);
    SDKStringIM noData;
    EXPECT_EQ(SDKUtils::getStringSize(noData), 0);
}

TEST_F(SDKUtilsTest, WrapStringFillsTheGivenArrayOrReturnsANewOne) {
    SDKStringIM s("aaa aaa aaa");
    // Line count, the start of each line, the end, then the break character: lines + 3 entries.
    // "aaa a" takes 42 of 45 pixels and one more 'a' would make 51, so the line breaks after the
    // space, at 4.
    const std::vector<int> expected = {3, 0, 4, 8, 11, '|'};

    midp::array<short> empty;
    midp::array<short> made = SDKUtils::wrapString(s, empty, 45, '|');
    EXPECT_EQ(values(made), expected);
    EXPECT_EQ(empty.length, 0);

    midp::array<short> large(255);
    midp::array<short> filled = SDKUtils::wrapString(s, large, 45, '|');
    // Equal data pointers show that the caller's storage was filled and handed back, not copied.
    EXPECT_EQ(filled.data, large.data);
    std::vector<int> written = values(large);
    written.resize(expected.size());
    EXPECT_EQ(written, expected);

    midp::array<short> small(4);  // room for fewer lines: left as it is
    midp::array<short> grown = SDKUtils::wrapString(s, small, 45, '|');
    EXPECT_EQ(values(grown), expected);
    EXPECT_EQ(values(small), (std::vector<int>{0, 0, 0, 0}));

    // The length comes from the count in the first entry: 1 + 3 = 4 entries, so 77 stays out.
    const unsigned short data[] = {1, 0, 5, '|', 77};
    EXPECT_EQ(values(SDKUtils::convertWrapData(data)), (std::vector<int>{1, 0, 5, '|'}));
}

TEST_F(SDKUtilsTest, StringsFillHandlesInPlace) {
    ResourceFolder folder;
    TableSpec spec;
    spec.languages = {{"EN", 1, {u"English"}}};
    spec.chunks = {{0, 1, {{ascii("one"), ascii("two")}}}};
    writeChunkFiles(folder, spec);
    midp::array<signed char> header = byteArray(headerBytes(spec));
    SDKTextUtils::s_langIndex = 0;
    ASSERT_EQ(SDKUtils::loadTextHeader(header), 1);
    EXPECT_EQ(SDKUtils::chooseLanguage(-1), 0);
    // An index past the single loaded language comes back unchanged, so a result from here is not
    // proof that the language exists.
    EXPECT_EQ(SDKUtils::chooseLanguage(3), 3);
    EXPECT_EQ(SDKUtils::loadStringsChunk(1), 10);
    EXPECT_EQ(SDKUtils::loadStringsChunk(1), 10);  // already loaded

    // String 0 is the header string; chunk 1 holds 1 and 2.
    SDKStringIM shared("old"), other = shared;
    // Both handles share one data object, and getString fills that object in place, so the text
    // changes for the other handle too.
    SDKStringIM got = SDKUtils::getString(2, shared);
    EXPECT_EQ(text(*other.m_stringData->m_string), u"two");
    EXPECT_EQ(got.m_stringData, shared.m_stringData);

    // A handle without data has nothing to fill, so getString must give it a data object.
    SDKStringIM empty;
    SDKUtils::getString(1, empty);
    ASSERT_NE(empty.m_stringData, nullptr);
    EXPECT_EQ(text(*empty.m_stringData->m_string), u"one");
    EXPECT_EQ(SDKUtils::getStringSize(empty), 6 + 6 + 6);  // no glyphs for 'o', 'n', 'e'

    SDKStringIM header0 = SDKUtils::getHeaderString(0, 0, static_cast<SDKStringIM*>(nullptr));
    EXPECT_EQ(text(*header0.m_stringData->m_string), u"English");
}

}  // namespace
