/*
 * Checks SDKString's conversion, placeholder filling, joining, searching and bounded editing for
 * one-byte and two-byte text. Encoding 0 is two-byte, 1 is plain one-byte text, and 2 is used here
 * as a code page whose bytes from 128 up are read through the static map in SDKTextUtils. The
 * fixture installs a Latin-1 map before each test and clears it afterwards, since a map left
 * behind would change what other tests read.
 */
#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <string>
#include <vector>

#include "TextTestSupport.h"
#include "sdk/SDKString.h"

using namespace sdktest;

namespace {

using Str = std::unique_ptr<SDKString>;

// A string over a copy of the bytes in the given encoding (two-byte text: bytes high first).
Str over(const Bytes& bytes, int encoding) {
    midp::array<signed char> block(static_cast<int>(bytes.size()));
    // The cast keeps the bit pattern, so 0xE9 is stored as -23 and has to be read back as
    // unsigned.
    for (size_t i = 0; i < bytes.size(); ++i) block[static_cast<int>(i)] = static_cast<signed char>(bytes[i]);
    Str s(new SDKString());
    s->setCharData(block, 0, block.length, static_cast<signed char>(encoding));
    return s;
}

Str latin(const std::string& s) {
    return over(Bytes(s.begin(), s.end()), 1);
}

class SDKStringTest : public testing::Test {
protected:
    void SetUp() override { setLatin1CharMap(); }
    void TearDown() override { clearCharMap(); }
};

TEST_F(SDKStringTest, DecimalText) {
    struct Case {
        int value;
        const char* text;
    };
    // INT_MIN is included because its magnitude does not fit in an int, so simply negating it
    // would overflow.
    for (const Case& c : {Case{0, "0"}, Case{-7, "-7"}, Case{1000, "1000"}, Case{123456789, "123456789"},
                          Case{INT_MIN, "-2147483648"}, Case{INT_MAX, "2147483647"}}) {
        SDKString s(c.value);
        std::unique_ptr<char[]> out(s.toString());
        EXPECT_STREQ(out.get(), c.text) << c.value;
        EXPECT_EQ(s.getEncoding(), 1);
        EXPECT_FALSE(s.isMutable());
    }
}

TEST_F(SDKStringTest, EmptyStrings) {
    SDKString empty("");
    EXPECT_EQ(empty.length(), 0);
    EXPECT_EQ(empty.charCodeAt(0), 0);  // nothing to read, nothing read
    Str both(empty.concat(&empty));
    EXPECT_EQ(both->length(), 0);
}

TEST_F(SDKStringTest, ReplaceFillsPlaceholders) {
    struct Case {
        const char* name;
        std::string templ;
        std::vector<const char*> pieces;  // null: an element without a piece
        std::string expected;
    };
    // A backslash and a character name a piece by the character's distance from '0', so 'A' is 65
    // - 48 = 17. A name at or past the piece count, or one whose piece is null, stays in the text
    // with its backslash. A double backslash is consumed first and gives a single one, which is
    // why the digit after it stays a plain digit.
    const Case cases[] = {
        {"lap", "Lap \\0 of \\1", {"2", "5"}, "Lap 2 of 5"},
        {"repeated", "\\0-\\0", {"ab"}, "ab-ab"},
        {"double backslash", "a\\\\b", {}, "a\\b"},
        {"escaped before digit", "\\\\0", {"x"}, "\\0"},
        {"lower-case letter", "a\\nb", {"x"}, "a\\nb"},
        {"trailing backslash", "end\\", {"x"}, "end\\"},
        {"no backslash", "plain", {"x"}, "plain"},
        {"piece past the count", "\\5 x \\0", {"y"}, "\\5 x y"},
        {"null piece", "\\0\\1.", {"a", nullptr}, "a\\1."},
        {"capital names piece 17", "\\A", {}, "\\A"},
    };
    for (const Case& c : cases) {
        std::vector<std::unique_ptr<SDKString>> owned;
        std::vector<SDKString*> pieces;
        for (const char* p : c.pieces) {
            // The null entry keeps its place so that later pieces keep their numbers. The raw
            // pointers stay valid as the owning vector grows, because the strings themselves do
            // not move.
            owned.emplace_back(p ? new SDKString(p) : nullptr);
            pieces.push_back(owned.back().get());
        }
        Str templ = latin(c.templ);
        Str out(templ->replace(pieces.data(), static_cast<int>(pieces.size())));
        std::unique_ptr<char[]> result(out->toString());
        EXPECT_EQ(std::string(result.get()), c.expected) << c.name;
        // The comparison above stops at the first zero byte; the length also catches surplus
        // characters after it.
        EXPECT_EQ(out->length(), static_cast<int>(c.expected.size())) << c.name;
        EXPECT_EQ(out->getEncoding(), 1) << c.name;
    }
}

TEST_F(SDKStringTest, ReplaceFirstFormsGiveOnePiece) {
    Str templ = latin("[\\0]");
    Str number(templ->replaceFirst(42));
    Str word(templ->replaceFirst("ok"));
    SDKString piece("p");
    Str string(templ->replaceFirst(&piece));
    EXPECT_EQ(text(*number), u"[42]");
    EXPECT_EQ(text(*word), u"[ok]");
    EXPECT_EQ(text(*string), u"[p]");
    // The template is destroyed at the end of this statement, so the result must not depend on its
    // storage.
    Str missing(latin("\\0\\1")->replaceFirst("x"));
    EXPECT_EQ(text(*missing), u"x\\1");
}

TEST_F(SDKStringTest, MixedEncodings) {
    // A two-byte template with a one-byte piece: two-byte, the piece through the map.
    Str templ = over(utf16(u"Круг \\0"), 0);
    Str piece = over({'D', 0xE9}, 2);
    SDKString* pieces[] = {piece.get()};
    Str filled(templ->replace(pieces, 1));
    // One two-byte participant makes the whole result two-byte, and byte 0xE9 becomes the
    // character the map gives for it.
    EXPECT_EQ(filled->getEncoding(), 0);
    EXPECT_EQ(text(*filled), u"Круг Dé");

    // A code-page template with a plain one-byte piece turns two-byte as well.
    Str page = over({'\\', '0', 0xE9}, 2);
    Str number(page->replaceFirst(7));
    EXPECT_EQ(number->getEncoding(), 0);
    EXPECT_EQ(text(*number), u"7é");

    // concat: encoding 1 then 2 widens; 2 then 1 keeps the code page and the bytes.
    Str ascii = latin("ab");
    Str code = over({0xE9}, 2);
    Str wide(ascii->concat(code.get()));
    // Concat is not symmetric: the order of the operands decides whether the result becomes
    // two-byte or stays in the code page.
    EXPECT_EQ(wide->getEncoding(), 0);
    EXPECT_EQ(codes(*wide), u"abé");
    Str narrow(code->concat("x\xE9"));
    EXPECT_EQ(narrow->getEncoding(), 2);
    EXPECT_EQ(codes(*narrow), std::u16string({0xE9, 'x', 0xE9}));
    Str number2(ascii->concat(-12L));
    EXPECT_EQ(text(*number2), u"ab-12");
}

TEST_F(SDKStringTest, TwoByteIntoOneByteIsRefused) {
    SDKString target(4, 1);
    Str wide = over(utf16(u"ab"), 0);
    std::string out = printed([&] { target.append(wide.get()); });
    EXPECT_EQ(out, "Cannot copy characters from a non ASCII string to a non UTF string.\n");
    // The refusal covers the whole append; not even characters that would fit in one byte are
    // copied.
    EXPECT_EQ(target.length(), 0);
}

TEST_F(SDKStringTest, TrimActsOnSpacesOnly) {
    Str s = latin("  ab  ");
    s->trim();
    EXPECT_EQ(text(*s), u"ab");
    // The leading tab is not a space, so it stays and only the trailing space goes.
    Str tab = latin("\tab ");
    tab->trim();
    EXPECT_EQ(text(*tab), u"\tab");
    Str blank = latin("   ");
    EXPECT_EQ(blank->trim()->length(), 0);
}

TEST_F(SDKStringTest, SearchAndCompare) {
    struct Find {
        const char* in;
        const char* what;
        int from;
        int at;
    };
    // Searching for an empty string gives -1, not 0. A negative start counts as 0, and starting at
    // 1 in "abab" skips the first match and finds the one at 2.
    for (const Find& c : {Find{"abcd", "cd", 0, 2}, Find{"abce", "cd", 0, -1}, Find{"abcd", "", 0, -1},
                          Find{"abab", "ab", 1, 2}, Find{"abab", "ab", -5, 0}, Find{"ab", "abc", 0, -1}}) {
        SDKString in(c.in), what(c.what);
        EXPECT_EQ(in.indexOf(&what, c.from), c.at) << c.in << " " << c.what;
    }
    struct Compare {
        const char* a;
        const char* b;
        int result;
    };
    // The result is the difference of the first codes that differ. Bytes count as unsigned, so
    // 0xE9 against 'z' gives 233 - 122 = 111; signed bytes would turn the order round. When one
    // string is the start of the other, the shorter comes first.
    for (const Compare& c : {Compare{"ab", "abc", -1}, Compare{"b", "a", 1}, Compare{"ab", "ab", 0},
                             Compare{"a\xE9", "az", 0xE9 - 'z'}}) {
        SDKString a(c.a), b(c.b);
        EXPECT_EQ(a.compareTo(&b), c.result) << c.a << " " << c.b;
    }
}

TEST_F(SDKStringTest, AppendClipsToCapacity) {
    SDKString s(4, 1);
    s.append("ab");
    // Two places are left of the four, so "xyz" is cut to "xy".
    s.append("xyz");
    EXPECT_EQ(text(s), u"abxy");
    s.setLength(0);
    // A number is cut like any other text: four places hold the sign and three digits.
    s.append(-123456);
    EXPECT_EQ(text(s), u"-123");

    SDKString wide(8, 0);
    wide.append("a\xE9");  // the byte arrives widened as 0xFFE9, which the map does not hold
    EXPECT_EQ(codes(wide), std::u16string({'a', 256}));
    Str page = over({0xE9}, 2);
    wide.append(page.get());
    EXPECT_EQ(codes(wide), std::u16string({'a', 256, 0xE9}));

    SDKString immutable("ab");
    // A string made from a literal is immutable, and the edits are ignored without an error.
    immutable.append("cd");
    immutable.setLength(1);
    immutable.setCharAt(0, 'x');
    EXPECT_EQ(text(immutable), u"ab");
}

TEST_F(SDKStringTest, SetCharAtOnBothWidths) {
    SDKString narrow(2, 1);
    // The length is set first so that the position belongs to the text before it is written.
    narrow.setLength(1);
    narrow.setCharAt(0, 0xE9);
    EXPECT_EQ(narrow.charCodeAt(0), 0xE9);
    EXPECT_EQ(narrow.charAt(0), 0xE9);  // through the Latin-1 map

    SDKString wide(2, 0);
    wide.setLength(2);
    wide.setCharAt(0, 0xE9);
    wide.setCharAt(1, 'a');
    EXPECT_EQ(codes(wide), std::u16string({233, 'a'}));
    clearCharMap();
    // Codes from 128 up depend on the map. With the map cleared, the 0xE9 that was stored as 233
    // before is now stored as 256.
    wide.setCharAt(0, 0xE9);
    EXPECT_EQ(wide.charCodeAt(0), 256);
}

TEST_F(SDKStringTest, OutOfRangeEditsStayInside) {
    SDKString s(4, 1);
    s.append("abcd");
    s.setCharAt(4, 'x');
    s.setCharAt(100, 'x');
    s.setCharAt(-1, 'x');
    EXPECT_EQ(text(s), u"abcd");
    s.setLength(2);
    s.setLength(3);  // past the length, within the capacity: legal, the byte is still there
    EXPECT_EQ(text(s), u"abc");
    // Lengths are limited to the capacity, here 4, even when the request exceeds 16 bits, and
    // negative ones become 0.
    s.setLength(70000);
    EXPECT_EQ(s.length(), 4);
    s.setLength(-1);
    EXPECT_EQ(s.length(), 0);

    // Trimming a buffer moves its start: the room left shrinks with it.
    SDKString buffer(4, 0);
    buffer.append(" ab");
    // Dropping the leading space moves the start by one, so three of the four places remain. "ab"
    // uses two and only the "x" still fits; index 3 is then outside the buffer and a length of 10
    // is limited to 3.
    buffer.trim();
    buffer.append("xyz");
    EXPECT_EQ(text(buffer), u"abx");
    buffer.setCharAt(3, 'q');
    buffer.setLength(10);
    EXPECT_EQ(text(buffer), u"abx");

    Str abc = latin("abc");
    struct Range {
        int start, end;
        const char16_t* text;
    };
    // The end is exclusive. Both ends are first brought into the text, so -3 to 100 covers all of
    // "abc", and a start at or past the end gives an empty string.
    for (const Range& r : {Range{-3, 100, u"abc"}, Range{1, 2, u"b"}, Range{3, 1, u""}, Range{5, 9, u""}}) {
        Str sub(abc->substring(r.start, r.end));
        EXPECT_EQ(text(*sub), r.text) << r.start << " " << r.end;
    }
    // Reading at the length or at a negative index gives 0.
    EXPECT_EQ(abc->charCodeAt(3), 0);
    EXPECT_EQ(abc->charCodeAt(-1), 0);
}

TEST_F(SDKStringTest, OneByteTextReadsTheMapCurrentWhenRead) {
    Str page = over({'a', 0xE9}, 2);
    EXPECT_EQ(text(*page), u"aé");
    // Only the map entry changes, index 105 for byte 0xE9; the string keeps its bytes and reads
    // differently from now on.
    SDKTextUtils::s_charMapISO[0xE9 - 128] = 0x0439;  // another code page
    EXPECT_EQ(text(*page), u"aй");
    std::unique_ptr<char[]> low(page->toString());
    // toString keeps just the low byte of each mapped character, so 0x0439 comes out as 0x39.
    EXPECT_EQ(static_cast<unsigned char>(low[1]), 0x39);
}

}  // namespace
