// The hand-assembled text header and chunk files, and damaged forms of them.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <memory>

#include "TextTestSupport.h"
#include "sdk/SDKTextUtils.h"
#include "tests/TestPaths.h"

using namespace sdktest;

namespace {

// Field by field, big-endian.
const Bytes kHeader = {0x00,              // not used
                       0x01,              // layout 1: one file per language and chunk
                       0x00, 0x00, 0x04,  // encodings mask: encoding 2 has a charmap table
                       0x00, 0x02,        // H = 2 header strings
                       0x03,              // 3 languages
                       0x01,              // 2 storage groups
                       0x02,              // 3 chunks
                       // language 0: "EN   ", encoding 1, flag 0, header string offsets 0 6 10
                       'E', 'N', ' ', ' ', ' ', 0x01, 0x00, 0x00, 0x00, 0x00, 0x06, 0x00, 0x0A,
                       // language 1: "FR   ", encoding 2, offsets 10 16 22
                       'F', 'R', ' ', ' ', ' ', 0x02, 0x00, 0x00, 0x0A, 0x00, 0x10, 0x00, 0x16,
                       // language 2: "RU   ", encoding 0, offsets 22 26 32
                       'R', 'U', ' ', ' ', ' ', 0x00, 0x00, 0x00, 0x16, 0x00, 0x1A, 0x00, 0x20,
                       // header string bytes (two-byte): Yes No Oui Non Да Нет
                       0x00, 'Y', 0x00, 'e', 0x00, 's', 0x00, 'N', 0x00, 'o', 0x00, 'O', 0x00, 'u', 0x00, 'i',
                       0x00, 'N', 0x00, 'o', 0x00, 'n', 0x04, 0x14, 0x04, 0x30, 0x04, 0x1D, 0x04, 0x35, 0x04,
                       0x42,
                       // chunk 1: group 1, 3 strings, sizes EN 16, FR 20, RU 36
                       0x01, 0x00, 0x03, 0x00, 0x10, 0x00, 0x14, 0x00, 0x24,
                       // chunk 2: language-independent, group 1, 1 string, size 8 in every language
                       0x41, 0x00, 0x01, 0x00, 0x08, 0x00, 0x08, 0x00, 0x08};

// Chunk 1 of language 0: offsets 0 0 12 16, then "" "Lap \0 of \1" "Race".
const Bytes kChunkEN1 = {0x00, 0x00, 0x00, 0x00, 0x00, 0x0C, 0x00, 0x10, 'L', 'a', 'p', ' ',
                         '\\', '0',  ' ',  'o',  'f',  ' ',  '\\', '1',  'R', 'a', 'c', 'e'};

// Binary mode keeps every byte as stored. A file that cannot be opened gives an empty result,
// which shows up as a failed comparison or a refused load rather than an error here.
Bytes fileBytes(const std::string& name) {
    std::ifstream in(std::string(VOSKET_TEST_DATA) + "/sdk/" + name, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

// The hand-assembled tables in a resource folder, with the header loaded and language 0 current.
class TextHeaderTest : public testing::Test {
protected:
    // The SDKTextUtils state is static and outlives a test, so the character map is cleared and
    // language 0 chosen before the header loads. The chunk files come from disk, while the header
    // comes from kHeader.
    void SetUp() override {
        for (const char* name : {"t_EN1", "t_FR1", "t_RU1", "t_EN2", "charmap"})
            folder.write(name, fileBytes(name));
        clearCharMap();
        SDKTextUtils::s_langIndex = 0;
        ASSERT_EQ(loadHeader(kHeader), 3);
    }

    // With a null target getString returns a new SDKString that the caller owns. The text is
    // copied out before it is deleted, so the result does not follow later changes to the storage,
    // unlike the views held in the tests below.
    std::u16string string(long id) {
        std::unique_ptr<SDKString> s(SDKTextUtils::getString(id, nullptr));
        return text(*s);
    }

    ResourceFolder folder;
};

// The other tests take the header from the array and the chunks from the files, so the two forms
// have to agree byte for byte.
TEST_F(TextHeaderTest, SharedFilesHoldTheHandAssembledBytes) {
    EXPECT_EQ(fileBytes("hdr"), kHeader);
    EXPECT_EQ(fileBytes("t_EN1"), kChunkEN1);
}

TEST_F(TextHeaderTest, HeaderParsesToItsRecords) {
    EXPECT_EQ(SDKTextUtils::s_chunkConfig, 1);
    EXPECT_EQ(SDKTextUtils::s_textEncodings, 4);
    // The header stores the group and chunk counts less one: 1 means 2 groups and 2 means 3
    // chunks. Chunk 0 is counted although it has no record at the end of the file, because it
    // holds the header strings.
    EXPECT_EQ(SDKTextUtils::s_numStorageChunks, 2);
    EXPECT_EQ(SDKTextUtils::s_numActualChunks, 3);

    struct Language {
        const char* name;
        int encoding;
        int chunk1Size;
        std::u16string header0, header1;
    };
    const Language languages[] = {
        {"EN   ", 1, 16, u"Yes", u"No"}, {"FR   ", 2, 20, u"Oui", u"Non"}, {"RU   ", 0, 36, u"Да", u"Нет"}};
    for (int l = 0; l < 3; ++l) {
        const SDKStringLanguage& record = SDKTextUtils::s_languageArray[l];
        // The record keeps the name with its padding, all five bytes. The current language name,
        // checked in the next test, is cut to "EN".
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(record.m_name.elements()), 5), languages[l].name);
        EXPECT_EQ(record.m_encoding, languages[l].encoding);
        EXPECT_EQ(record.m_flag, 0);
        ASSERT_EQ(record.m_chunkSizes.length, 3);
        EXPECT_EQ(record.m_chunkSizes[1], languages[l].chunk1Size);
        EXPECT_EQ(record.m_chunkSizes[2], 8);
        SDKString s;
        EXPECT_EQ(text(*SDKTextUtils::getHeaderString(l, 0, &s)), languages[l].header0);
        // Header strings are two-byte text whatever the language's own encoding is, here 1, 2 and
        // 0.
        EXPECT_EQ(s.getEncoding(), 0);
        EXPECT_EQ(text(*SDKTextUtils::getHeaderString(l, 1, &s)), languages[l].header1);
    }

    struct Chunk {
        int count, flags, group;
    };
    // The first byte of a chunk record carries both flags and group: 0x41 splits into flag 0x40
    // and group 1. Chunk 0 gets its count from H, flag 0x80 and group 0.
    const Chunk chunks[] = {{2, 0x80, 0}, {3, 0x00, 1}, {1, 0x40, 1}};
    for (int c = 0; c < 3; ++c) {
        EXPECT_EQ(SDKTextUtils::s_actualChunkArray[c].m_stringCount, chunks[c].count) << c;
        EXPECT_EQ(SDKTextUtils::s_actualChunkArray[c].m_flags, chunks[c].flags) << c;
        EXPECT_EQ(SDKTextUtils::s_actualChunkArray[c].m_storageGroup, chunks[c].group) << c;
    }
    // A group is sized for the largest chunk in any language that may be loaded into it: of 16,
    // 20, 36 and 8 bytes that is 36. Its offsets need one more entry than the longest chunk has
    // strings, 3 + 1.
    EXPECT_EQ(SDKTextUtils::s_groupArray[1].m_maxDataSize, 36);
    EXPECT_EQ(SDKTextUtils::s_groupArray[1].m_maxOffsetCount, 4);
    // Three languages with H + 1 = 3 offsets each make 9, and the 16 characters of the header
    // strings take 32 bytes.
    EXPECT_EQ(SDKTextUtils::s_storageChunkArray[0].m_offsets.length, 9);
    EXPECT_EQ(SDKTextUtils::s_storageChunkArray[0].m_bytes.length, 32);

    // n >= H and unknown languages leave the target untouched.
    SDKString target("keep");
    for (auto [language, n] : {std::pair{0L, 2L}, std::pair{3L, 0L}, std::pair{-1L, 0L}, std::pair{0L, -1L}})
        EXPECT_EQ(SDKTextUtils::getHeaderString(language, n, &target), &target);
    EXPECT_EQ(text(target), u"keep");
}

TEST_F(TextHeaderTest, ChunksLoadIntoTheirGroup) {
    EXPECT_EQ(string(3), u"");  // chunk 1 not loaded yet: an empty view
    SDKTextUtils::loadStringsChunk(1);
    EXPECT_TRUE(SDKTextUtils::isLoadedStringsChunk(1));
    EXPECT_STREQ(SDKTextUtils::s_currentLanguageName, "EN");
    // Ids run on through the chunks: 0 and 1 are header strings, 2 to 4 belong to chunk 1 and 5 to
    // chunk 2. Id 2 is a real string of length zero, since its two offsets are both 0.
    EXPECT_EQ(string(2), u"");
    EXPECT_EQ(string(3), u"Lap \\0 of \\1");
    EXPECT_EQ(string(4), u"Race");
    EXPECT_EQ(string(0), u"Yes");  // ids below H read language 0's header strings
    for (long id : {5L, 6L, 1000L, -1L}) EXPECT_EQ(string(id), u"") << id;

    // Chunk 2 shares group 1: it replaces chunk 1, and a view over chunk 1 shows the new bytes.
    std::unique_ptr<SDKString> held(SDKTextUtils::getString(3, nullptr));
    SDKTextUtils::loadStringsChunk(2);
    EXPECT_FALSE(SDKTextUtils::isLoadedStringsChunk(1));
    EXPECT_EQ(string(5), u"km/h");
    EXPECT_EQ(string(4), u"");
    // The view still reads one byte per character from offset 0, as for chunk 1, so the two-byte
    // "km/h" shows up as zero bytes between letters.
    EXPECT_EQ(text(*held).substr(0, 4), std::u16string({0, 'k', 0, 'm'}));
}

TEST_F(TextHeaderTest, ViewsKeepTheirBytesWhenTheStorageGoes) {
    SDKTextUtils::loadStringsChunk(1);
    // The view has to share ownership of the storage: it is read again after the chunk is freed,
    // and once more after a new header has replaced the tables.
    std::unique_ptr<SDKString> held(SDKTextUtils::getString(3, nullptr));
    SDKTextUtils::freeStringsChunk(1);
    EXPECT_FALSE(SDKTextUtils::isLoadedStringsChunk(1));
    EXPECT_EQ(string(3), u"");
    EXPECT_EQ(text(*held), u"Lap \\0 of \\1");
    ASSERT_EQ(loadHeader(kHeader), 3);
    EXPECT_EQ(text(*held), u"Lap \\0 of \\1");
}

TEST_F(TextHeaderTest, SwitchingTheLanguageReloadsInPlace) {
    SDKTextUtils::loadStringsChunk(1);
    std::unique_ptr<SDKString> held(SDKTextUtils::getString(3, nullptr));
    EXPECT_EQ(SDKTextUtils::setCurrentLanguage(1), 0);
    // The view keeps its English offset and length of 12, so the French string of 14 characters is
    // cut before its "\1". After a switch, strings have to be fetched again to get their proper
    // bounds.
    EXPECT_EQ(text(*held), u"Tour \\0 sur ");  // the same bytes of the storage, now in French
    EXPECT_EQ(string(4), u"Départ");           // through the map loaded with the language
    EXPECT_STREQ(SDKTextUtils::s_currentLanguageName, "FR");
    // The map covers the codes from 128 up, so 0xE9 is found at index 105.
    EXPECT_EQ(SDKTextUtils::s_charMapISO[0xE9 - 128], 0xE9);

    // The current language again: nothing reloads (its file is gone, no line is printed).
    folder.remove("t_FR1");
    EXPECT_EQ(printed([] { EXPECT_EQ(SDKTextUtils::setCurrentLanguage(1), 0); }), "");
    // Index 3 is one past the last language. A refused index returns 1 and leaves the current
    // language as it was.
    EXPECT_EQ(SDKTextUtils::setCurrentLanguage(3), 1);
    EXPECT_EQ(SDKTextUtils::setCurrentLanguage(-1), 1);
    EXPECT_EQ(SDKTextUtils::s_langIndex, 1);

    // To two-byte Russian: the text follows, the map stays.
    EXPECT_EQ(SDKTextUtils::setCurrentLanguage(2), 0);
    EXPECT_EQ(string(4), u"Гонка");
    EXPECT_EQ(string(3), u"Круг \\0 из \\1");
    EXPECT_EQ(SDKTextUtils::s_charMapISO[0xE9 - 128], 0xE9);
}

TEST_F(TextHeaderTest, DamagedHeadersAreRefused) {
    // Works on a copy, so a case holds only its own changes. at() throws if an index lies outside
    // the header, which keeps a mistyped position from going unnoticed.
    auto with = [](std::initializer_list<std::pair<size_t, uint8_t>> changes) {
        Bytes b = kHeader;
        for (auto [at, value] : changes) b.at(at) = value;
        return b;
    };
    struct Case {
        const char* name;
        Bytes bytes;
    };
    // Positions count from the start of kHeader: language 0 begins at 10, language 1 at 23, the
    // string bytes at 49, and the chunk records at 81 and 90. For example, 0x0B at 19 turns offset
    // 6 into 0x0B06, above the 10 that follows. Encoding 24 is the first one without a bit in the
    // three-byte mask.
    std::vector<Case> cases = {
        {"no language", with({{7, 0}})},
        {"negative H", with({{5, 0x80}})},
        {"chunk in group 0", with({{81, 0x00}})},
        {"chunk past the group count", with({{90, 0x42}})},
        {"encoding 24", with({{15, 24}})},
        {"negative encoding", with({{28, 0xFF}})},
        {"falling offsets", with({{19, 0x0B}})},
        {"offset past the string bytes", with({{21, 0x30}})},
        {"negative string count", with({{82, 0xFF}})},
        {"no bytes", {}},
    };
    // Every proper prefix of the 99 bytes, from none to 98, so the data ends once at each possible
    // place.
    for (size_t n = 0; n < kHeader.size(); ++n)
        cases.push_back({"truncated", Bytes(kHeader.begin(), kHeader.begin() + static_cast<long>(n))});

    SDKTextUtils::loadStringsChunk(1);
    // A refused header must leave the loaded tables in place. The address of the array tells
    // whether it was replaced, even by one with equal contents.
    const SDKStringLanguage* languages = SDKTextUtils::s_languageArray.elements();
    for (const Case& c : cases) {
        // The 3 is the count of the languages still loaded, not of those in the damaged header, so
        // the return value alone does not reveal a refusal; the printed line does.
        std::string out = printed([&] { EXPECT_EQ(loadHeader(c.bytes), 3) << c.name; });
        EXPECT_EQ(lineCount(out), 1) << c.name << " (" << c.bytes.size() << " bytes): " << out;
        EXPECT_NE(out.find("\"hdr\""), std::string::npos) << out;
        EXPECT_EQ(SDKTextUtils::s_languageArray.elements(), languages) << c.name;
        EXPECT_EQ(SDKTextUtils::s_numActualChunks, 3);
    }
    EXPECT_EQ(string(4), u"Race");
    EXPECT_EQ(lineCount(printed([] { EXPECT_EQ(SDKTextUtils::loadTextHeader(nullptr, 10), 3); })), 1);
}

TEST_F(TextHeaderTest, DamagedChunkFilesAreRefused) {
    SDKTextUtils::loadStringsChunk(1);
    std::unique_ptr<SDKString> held(SDKTextUtils::getString(4, nullptr));
    // The intact French offsets are 0 0 14 20, two bytes each, so byte 3 is the low half of the
    // second offset and byte 7 that of the last.
    Bytes falling = fileBytes("t_FR1");
    falling[3] = 0x10;  // offsets 0 16 14 20
    Bytes past = fileBytes("t_FR1");
    past[7] = 0x15;  // last offset 21 of a 20-byte chunk
    Bytes full = fileBytes("t_FR1");
    struct Case {
        const char* name;
        bool present;
        Bytes bytes;
    };
    const Case cases[] = {{"missing", false, {}},
                          {"short", true, Bytes(full.begin(), full.end() - 1)},
                          {"falling offsets", true, falling},
                          {"offset past the strings", true, past}};
    for (const Case& c : cases) {
        if (c.present)
            folder.write("t_FR1", c.bytes);
        else
            folder.remove("t_FR1");
        // The language is put back by hand, without a load. Otherwise language 1 would already be
        // current from the case before, and setCurrentLanguage would return without touching the
        // file. The storage needs no reset, since it still holds the English chunk after each
        // refusal.
        SDKTextUtils::s_langIndex = 0;
        SDKTextUtils::s_currentLanguage = &SDKTextUtils::s_languageArray[0];
        // The switch itself reports success although the chunk could not be read; only the printed
        // line tells of it.
        std::string out = printed([] { EXPECT_EQ(SDKTextUtils::setCurrentLanguage(1), 0); });
        EXPECT_EQ(lineCount(out), 1) << c.name << ": " << out;
        EXPECT_NE(out.find("\"t_FR1\""), std::string::npos) << out;
        EXPECT_TRUE(SDKTextUtils::isLoadedStringsChunk(1)) << c.name;
        EXPECT_EQ(text(*held), u"Race") << c.name;  // the group keeps the chunk it held
    }
}

TEST_F(TextHeaderTest, MissingOrShortCharmapKeepsTheMap) {
    // A mark to find again: had the 0x11 bytes of the short file been copied before the length was
    // checked, this entry would differ at the end.
    SDKTextUtils::s_charMapISO[5] = 0x1234;
    folder.remove("charmap");
    std::string out = printed([] { SDKTextUtils::loadCharMap(2); });
    EXPECT_EQ(lineCount(out), 1) << out;
    // 128 two-byte entries take 256 bytes, so this file is one byte short.
    folder.write("charmap", Bytes(255, 0x11));
    out = printed([] { SDKTextUtils::loadCharMap(2); });
    EXPECT_EQ(lineCount(out), 1) << out;
    EXPECT_EQ(SDKTextUtils::s_charMapISO[5], 0x1234);
}

}  // namespace
