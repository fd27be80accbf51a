// Header shapes beyond the hand-assembled one: code page numbering, a header without chunks,
// chunk numbers past 127, layouts that load nothing, and the code-page searches.
#include <gtest/gtest.h>

#include <memory>

#include "TextTableBuilder.h"
#include "sdk/SDKTextUtils.h"

using namespace sdktest;

namespace {

// A charmap of n tables; table t maps byte 128 + k to 0x1000 * (t + 1) + k.
Bytes charmapOf(int tables) {
    Bytes out;
    for (int t = 0; t < tables; ++t)
        for (int k = 0; k < 128; ++k) put16(out, 0x1000 * (t + 1) + k);
    return out;
}

class TextTableShapes : public testing::Test {
protected:
    void SetUp() override {
        clearCharMap();
        SDKTextUtils::s_langIndex = 0;
    }
    std::u16string string(long id) {
        std::unique_ptr<SDKString> s(SDKTextUtils::getString(id, nullptr));
        return text(*s);
    }
    ResourceFolder folder;
};

TEST_F(TextTableShapes, MaskBytesCountAsUnsigned) {
    // Code pages 7 and 9: the mask's last byte has its top bit set, and page 9 is table 1.
    TableSpec spec;
    spec.mask = (1 << 7) | (1 << 9);
    spec.groups = 1;
    spec.languages = {{"a", 7, {}}, {"b", 9, {}}};
    folder.write("charmap", charmapOf(2));
    ASSERT_EQ(loadHeader(headerBytes(spec)), 2);
    EXPECT_EQ(SDKTextUtils::s_textEncodings, 0x280);
    EXPECT_EQ(SDKTextUtils::s_charMapISO[0], 0x1000);
    EXPECT_EQ(SDKTextUtils::setCurrentLanguage(1), 0);
    EXPECT_EQ(SDKTextUtils::s_charMapISO[0], 0x2000);
}

TEST_F(TextTableShapes, HeaderWithoutChunks) {
    TableSpec spec;
    spec.mask = 1 << 2;
    spec.groups = 1;
    spec.languages = {{"en", 1, {u"Hi"}}, {"fr", 2, {u"Salut"}}};
    folder.write("charmap", charmapOf(1));
    ASSERT_EQ(loadHeader(headerBytes(spec)), 2);
    EXPECT_EQ(SDKTextUtils::s_numActualChunks, 1);
    EXPECT_EQ(string(0), u"Hi");
    EXPECT_EQ(string(1), u"");
    // Nothing to reload, but the map comes with the code page.
    EXPECT_EQ(printed([] { EXPECT_EQ(SDKTextUtils::setCurrentLanguage(1), 0); }), "");
    EXPECT_EQ(SDKTextUtils::s_charMapISO[0], 0x1000);
}

TEST_F(TextTableShapes, ChunkNumbersPast127) {
    TableSpec spec;
    spec.groups = 2;
    spec.languages = {{"en", 1, {}}};
    for (int c = 1; c <= 200; ++c) spec.chunks.push_back({0, 1, {{ascii("s" + std::to_string(c))}}});
    writeChunkFiles(folder, spec);
    ASSERT_EQ(loadHeader(headerBytes(spec)), 1);
    SDKTextUtils::loadStringsChunk(150);
    EXPECT_TRUE(SDKTextUtils::isLoadedStringsChunk(150));
    EXPECT_FALSE(SDKTextUtils::isLoadedStringsChunk(22));  // 150 in 8 bits is -106, not 22
    EXPECT_EQ(string(149), u"s150");
}

TEST_F(TextTableShapes, UnknownLayoutLoadsNothing) {
    TableSpec spec;
    spec.layout = 2;
    spec.languages = {{"en", 1, {}}};
    spec.chunks = {{0, 1, {{ascii("x")}}}};
    ASSERT_EQ(loadHeader(headerBytes(spec)), 1);
    EXPECT_EQ(printed([] { SDKTextUtils::loadStringsChunk(1); }), "");
    EXPECT_FALSE(SDKTextUtils::isLoadedStringsChunk(1));
    EXPECT_EQ(string(0), u"");
}

TEST_F(TextTableShapes, CodePageSearches) {
    // An unsorted page: the search in order finds every entry; a miss is 256.
    for (int k = 0; k < 128; ++k) SDKTextUtils::s_charMapISO[k] = static_cast<unsigned short>(0x500 - 3 * k);
    SDKTextUtils::s_charMapISO[0] = 0x20;
    for (int k = 0; k < 128; ++k) EXPECT_EQ(SDKTextUtils::utf2iso(SDKTextUtils::s_charMapISO[k]), 128 + k);
    EXPECT_EQ(SDKTextUtils::utf2iso(0x501), 256);

    const unsigned short sorted[] = {2, 5, 9, 40, 41};
    for (int i = 0; i < 5; ++i) EXPECT_EQ(SDKTextUtils::getCodePos(sorted, sorted[i], 0, 4, -1), i);
    EXPECT_EQ(SDKTextUtils::getCodePos(sorted, 6, 0, 4, -1), -1);
}

}  // namespace
