// The text tables that tools/respack writes, read back through the tables' operations and
// compared with the generator's own list of every string (strings.txt).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "TextTestSupport.h"
#include "sdk/SDKTextUtils.h"
#include "tests/TestPaths.h"

using namespace sdktest;

namespace {

struct PackString {
    int encoding = 0;
    std::u16string chars;
};

// strings.txt: "header H", "language I NAME ENC", "chunk N FLAGS GROUP COUNT" and
// "string LANGUAGE ID ENC BYTES CHARS" lines (CHARS as 4-digit hex values, "-" when empty).
struct Pack {
    int header = 0;
    int total = 0;
    std::vector<std::string> names;
    std::vector<int> encodings;
    std::vector<int> chunkCounts;                  // chunk 1 first
    std::vector<std::vector<PackString>> strings;  // [language][id]

    explicit Pack(const std::filesystem::path& file) {
        std::ifstream in(file);
        std::string line;
        while (std::getline(in, line)) {
            std::istringstream words(line);
            std::string kind;
            words >> kind;
            if (kind == "header") words >> header;
            if (kind == "total") words >> total;
            if (kind == "language") {
                int index, encoding;
                std::string name;
                words >> index >> name >> encoding;
                names.push_back(name);
                encodings.push_back(encoding);
                strings.resize(encodings.size(), std::vector<PackString>(static_cast<size_t>(total)));
            }
            if (kind == "chunk") {
                int n, flags, group, count;
                words >> n >> flags >> group >> count;
                chunkCounts.push_back(count);
            }
            if (kind == "string") {
                size_t language, id;
                std::string bytes, chars;
                PackString s;
                words >> language >> id >> s.encoding >> bytes >> chars;
                for (size_t i = 0; chars != "-" && i + 4 <= chars.size(); i += 4)
                    s.chars += static_cast<char16_t>(std::stoi(chars.substr(i, 4), nullptr, 16));
                strings.at(language).at(id) = s;
            }
        }
    }

    // The first string id of a chunk.
    int firstOf(int chunk) const {
        int id = header;
        for (int c = 1; c < chunk; ++c) id += chunkCounts[static_cast<size_t>(c - 1)];
        return id;
    }
};

std::filesystem::path packDir(const std::string& name) {
    return std::filesystem::path(VOSKET_RESPACK_DIR) / name;
}

Bytes readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

// A generated pack copied into the test's resource folder, its header loaded, language 0 current.
class RespackText : public testing::Test {
protected:
    void load(const std::string& name) {
        for (const auto& entry : std::filesystem::directory_iterator(packDir(name)))
            std::filesystem::copy_file(entry.path(), folder.res() / entry.path().filename());
        pack = std::make_unique<Pack>(packDir(name) / "strings.txt");
        ASSERT_GT(pack->total, 0) << "no strings.txt in " << packDir(name);
        clearCharMap();
        SDKTextUtils::s_langIndex = 0;
        ASSERT_EQ(loadHeader(readFile(packDir(name) / "hdr")), static_cast<int>(pack->encodings.size()));
    }

    // Checks one string through the operation the engine uses for its id.
    void expectString(int language, int id) {
        const PackString& want = pack->strings[static_cast<size_t>(language)][static_cast<size_t>(id)];
        SDKString s;
        if (id < pack->header)
            SDKTextUtils::getHeaderString(language, id, &s);
        else
            SDKTextUtils::getString(id, &s);
        EXPECT_EQ(text(s), want.chars) << "language " << language << " id " << id;
        EXPECT_EQ(s.getEncoding(), want.encoding) << "language " << language << " id " << id;
    }

    ResourceFolder folder;
    std::unique_ptr<Pack> pack;
};

TEST_F(RespackText, EveryGameStringOfEveryLanguage) {
    load("text");
    const int languages = static_cast<int>(pack->encodings.size());
    ASSERT_EQ(languages, 3);
    for (int l = 0; l < languages; ++l) {
        EXPECT_EQ(SDKTextUtils::setCurrentLanguage(l), 0);
        SDKTextUtils::loadStringsChunk(1);
        for (int id = 0; id < pack->total; ++id) expectString(l, id);
    }
}

TEST_F(RespackText, SwitchingReloadsChunkOneAndTheMap) {
    load("text");
    SDKTextUtils::loadStringsChunk(1);
    // A held view keeps its place in the storage: the first text of chunk 1 starts the bytes in
    // every language, so after a switch the view reads the start of that text in the new language.
    int first = pack->header;
    while (pack->strings[0][static_cast<size_t>(first)].chars.empty()) ++first;
    for (int l = 0; l < 3; ++l)
        for (int id = pack->header; id < first; ++id)
            ASSERT_TRUE(pack->strings[static_cast<size_t>(l)][static_cast<size_t>(id)].chars.empty());
    std::unique_ptr<SDKString> held(SDKTextUtils::getString(first, nullptr));
    const size_t length = static_cast<size_t>(held->length());

    ASSERT_EQ(pack->encodings[1], 2);
    EXPECT_EQ(SDKTextUtils::setCurrentLanguage(1), 0);
    EXPECT_EQ(text(*held), pack->strings[1][static_cast<size_t>(first)].chars.substr(0, length));
    EXPECT_EQ(SDKTextUtils::s_charMapISO[0xE9 - 128], 0xE9);  // Latin-1 came with French

    EXPECT_EQ(SDKTextUtils::setCurrentLanguage(1), 0);
    EXPECT_EQ(SDKTextUtils::setCurrentLanguage(3), 1);
    EXPECT_EQ(SDKTextUtils::s_langIndex, 1);

    EXPECT_EQ(SDKTextUtils::setCurrentLanguage(2), 0);  // two-byte: the map stays
    EXPECT_EQ(SDKTextUtils::s_charMapISO[0xE9 - 128], 0xE9);
    expectString(2, first);
}

class RespackTextLayouts : public RespackText, public testing::WithParamInterface<int> {};

// Both chunk file layouts: a five-letter language name, a language-independent chunk 2 (only in
// the first language's file), a two-byte chunk 3 sharing group 1 with chunk 1, and code pages
// 2 (Latin-1) and 4 (an unsorted Cyrillic one) in one charmap file.
TEST_P(RespackTextLayouts, EveryChunkOfEveryLanguage) {
    load("text-fixtures/layout" + std::to_string(GetParam()));
    EXPECT_EQ(SDKTextUtils::s_chunkConfig, GetParam());
    EXPECT_EQ(SDKTextUtils::s_textEncodings, 0x14);
    const int chunks = static_cast<int>(pack->chunkCounts.size());
    for (int l = 0; l < 3; ++l) {
        EXPECT_EQ(SDKTextUtils::setCurrentLanguage(l), 0);
        for (int id = 0; id < pack->header; ++id) expectString(l, id);
        // Each chunk loaded alone, latest first, so that each load skips a different part of
        // a layout-0 file.
        for (int c = chunks; c >= 1; --c) {
            SDKTextUtils::loadStringsChunk(c);
            ASSERT_TRUE(SDKTextUtils::isLoadedStringsChunk(c)) << "chunk " << c << " language " << l;
            for (int id = pack->firstOf(c); id < pack->firstOf(c + 1); ++id) expectString(l, id);
        }
        EXPECT_STREQ(SDKTextUtils::s_currentLanguageName, pack->names[static_cast<size_t>(l)].c_str());
    }

    // Mask bits 2 and 4: encoding 2 reads table 0, encoding 4 table 1.
    const Bytes charmap = readFile(folder.res() / "charmap");
    for (int l : {1, 2}) {
        EXPECT_EQ(SDKTextUtils::setCurrentLanguage(l), 0);
        const size_t table = static_cast<size_t>(l - 1);
        for (int k = 0; k < 128; ++k) {
            size_t at = table * 256 + static_cast<size_t>(2 * k);
            EXPECT_EQ(SDKTextUtils::s_charMapISO[k], charmap[at] << 8 | charmap[at + 1]) << l << " " << k;
            EXPECT_EQ(SDKTextUtils::utf2iso(SDKTextUtils::s_charMapISO[k]), 128 + k) << l << " " << k;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Layouts, RespackTextLayouts, testing::Values(0, 1));

}  // namespace
