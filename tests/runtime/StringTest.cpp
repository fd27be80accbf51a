/*
 * Checks String's constructors, comparison, hashing, appending, searching and the methods that
 * make new strings. Contents are compared through text(), while results returned as pointers go
 * through owned(), which also deletes them. Many cases sit at the borders of the type: empty
 * strings without storage, bytes above 0x7F, embedded NULs and lengths that do not fit in 16 bits.
 */
#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <string>

#include "runtime/lang/String.h"

namespace {

using midp::String;

// Takes the length from the String and not from the first NUL, so embedded NULs would show up in a
// comparison.
std::string text(const String& s) {
    return std::string(s.c_str(), static_cast<size_t>(s.length()));
}
// Takes over a newly made string. The count must be 0, as the unique_ptr deletes the object
// regardless of other holders.
std::string owned(String* s) {
    std::unique_ptr<String> holder(s);
    EXPECT_EQ(s->getRefCount(), 0);
    return text(*s);
}

TEST(String, DecimalAndOtherValueConstructors) {
    // The casts choose the constructor under test. A signed char of -7 must come out as a number,
    // not as a character, and floats carry six decimals.
    struct Case {
        String value;
        const char* expected;
    } cases[] = {
        {String(-45), "-45"},
        {String(0), "0"},
        {String(INT_MIN), "-2147483648"},
        {String(4000000000u), "4000000000"},
        {String(static_cast<signed char>(-7)), "-7"},
        {String(static_cast<signed char>(-128)), "-128"},
        {String(static_cast<short>(-32768)), "-32768"},
        {String(static_cast<unsigned short>(65535)), "65535"},
        {String(static_cast<unsigned char>(200)), "200"},
        {String(-1234567L), "-1234567"},
        {String(true), "true"},
        {String(false), "false"},
        {String(1.5f), "1.500000"},
        {String(-0.25f), "-0.250000"},
    };
    for (const Case& c : cases) EXPECT_EQ(text(c.value), c.expected);
}

TEST(String, SubstringOfCString) {
    EXPECT_EQ(text(String("abcdef", 2, 3)), "cde");
    // Two characters remain from index 4 but three are wanted, so the result is empty rather than
    // "ef". The byte-array constructor clamps instead.
    EXPECT_EQ(text(String("abcdef", 4, 3)), "") << "past the end of the C string";
    EXPECT_EQ(text(String("abcdef", -1, 2)), "");
    EXPECT_EQ(text(String(nullptr, 0, 2)), "");
    EXPECT_EQ(text(String("abcdef", 0, 0)), "");
    // Cut to 16 bits, 65536 would become 0.
    std::string longText(70000, 'q');
    EXPECT_EQ(String(longText.c_str(), 0, 65536).length(), 65536) << "the count is a full int";
}

TEST(String, EmptyStrings) {
    String none, fromEmpty("");
    EXPECT_EQ(none.length(), 0);
    EXPECT_EQ(fromEmpty.length(), 0);
    EXPECT_EQ(none.chars.length, 0) << "an empty string has no storage";
    EXPECT_TRUE(none.equals(fromEmpty));
    EXPECT_TRUE(none.equals(""));
    EXPECT_FALSE(none.equals("a"));
    // The cast picks the C string overload; a bare nullptr would also fit the one taking a String
    // pointer.
    EXPECT_FALSE(none.equals(static_cast<const char*>(nullptr)));
    EXPECT_EQ(none.hashCode(), 0);
    EXPECT_EQ(none.toCharArray().length, 0);
}

TEST(String, Equality) {
    String abc("abc");
    EXPECT_FALSE(abc.equals("abcd"));
    EXPECT_FALSE(String("abcd").equals("abc"));
    EXPECT_TRUE(abc.equals("abc"));
    EXPECT_TRUE(abc.equals(String("abc")));
    EXPECT_FALSE(abc.equals(static_cast<const String*>(nullptr)));
    // Called through the base type, equals compares addresses, so equal text in two objects is not
    // enough. Code holding Object pointers cannot rely on it to compare contents.
    const midp::Object* asObject = &abc;
    String same("abc");
    EXPECT_FALSE(asObject->equals(static_cast<const midp::Object*>(&same))) << "Object equality is identity";
}

TEST(String, HashCode) {
    EXPECT_EQ(String("hello").hashCode(), 99162322);
    // 0xE9 is 233 unsigned and 233 - 256 = -23 signed, and a single byte is its own hash.
    EXPECT_EQ(String("\xE9").hashCode(), -23) << "bytes hash as signed";
    EXPECT_EQ(String("polygenelubricants").hashCode(), INT_MIN) << "wrapping arithmetic";
}

TEST(String, AppendingInPlace) {
    String x("x");
    x += -12;
    EXPECT_EQ(text(x), "x-12");
    String y("x");
    // Above INT_MAX, so this passes only if the unsigned overload formats it; as an int it would
    // turn negative.
    y += 3000000000u;
    EXPECT_EQ(text(y), "x3000000000");

    String s;
    s += "";
    EXPECT_EQ(s.chars.length, 0);
    s += "ab";
    s += 'c';
    s += String("de");
    // Source and target are the same object here, so the old characters must be read before their
    // storage is replaced.
    s += s;
    EXPECT_EQ(text(s), "abcdeabcde");
    s += '\0';
    EXPECT_EQ(s.length(), 11) << "appending NUL lengthens the string";
}

TEST(String, NewStringsByValue) {
    String ab("ab");
    EXPECT_EQ(text(ab + String("cd")), "abcd");
    EXPECT_EQ(text(ab + 'z'), "abz");
    EXPECT_EQ(text(ab + -3), "ab-3");
    EXPECT_EQ(text(ab + 7u), "ab7");
    EXPECT_EQ((String() + String()).chars.length, 0);
    EXPECT_EQ(text(ab), "ab") << "operands are left alone";
}

TEST(String, AssignmentCopiesStorage) {
    String a("hello"), b;
    b = a;
    EXPECT_NE(b.chars.data, a.chars.data) << "storage is never shared";
    EXPECT_TRUE(b.equals("hello"));
    const String& self = b;  // through a reference: the compiler would flag b = b
    b = self;
    EXPECT_TRUE(b.equals("hello"));
    // Assigning an empty string also drops the storage, back to length 0.
    b = String();
    EXPECT_EQ(b.chars.length, 0);
    String c(a);
    EXPECT_NE(c.chars.data, a.chars.data);
}

TEST(String, Searches) {
    String abcb("abcb");
    EXPECT_EQ(abcb.indexOf('b', 0), 1);
    EXPECT_EQ(abcb.indexOf('b', 2), 3);
    EXPECT_EQ(abcb.lastIndexOf('b'), 3);
    EXPECT_EQ(abcb.indexOf('z', 0), -1);
    EXPECT_EQ(String().lastIndexOf('a'), -1);
    // The character is an int compared with the byte's unsigned value: E9 matches 233 but not -23,
    // although hashCode treats the same byte as -23.
    EXPECT_EQ(String("\xE9").indexOf(0xE9, 0), 0);
    EXPECT_EQ(String("\xE9").indexOf(-23, 0), -1) << "a negative character never matches";
}

TEST(String, PrefixesAndSuffixes) {
    // Each string starts with the empty one, but the two directions differ for an empty subject:
    // "" does not end with "", while "abc" does.
    struct Case {
        const char* s;
        const char* affix;
        bool starts, ends;
    } cases[] = {
        {"abc", "", true, true},           {"", "", true, false},       {"file.wav", ".wav", false, true},
        {"file.wav", "file", true, false}, {"ab", "abc", false, false}, {"abc", "abc", true, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(String(c.s).startsWith(String(c.affix)), c.starts) << c.s << " / " << c.affix;
        EXPECT_EQ(String(c.s).endsWith(String(c.affix)), c.ends) << c.s << " / " << c.affix;
    }
    // The string is 40001 long and the match begins at 39999, which a signed 16-bit index could
    // not hold.
    std::string big(40000, 'a');
    big += "z";
    EXPECT_TRUE(String(big.c_str()).endsWith(String("az"))) << "positions past 32767";
}

TEST(String, Makers) {
    String abcde("abcde");
    EXPECT_EQ(owned(abcde.substring(1, 3)), "bc");
    EXPECT_EQ(owned(abcde.substring(3)), "de");
    EXPECT_EQ(owned(abcde.substring(2, 2)), "");
    // A start out of range gives an empty string, not null, so the result can be used and must be
    // deleted as usual.
    EXPECT_EQ(owned(abcde.substring(-1, 2)), "");
    EXPECT_EQ(owned(String("  ab ").trim()), "ab");
    EXPECT_EQ(owned(String("ab  ").trim()), "ab");
    EXPECT_EQ(owned(String("   ").trim()), "");
    // As signed chars these bytes are negative, so a plain signed comparison with the space would
    // wrongly strip them.
    EXPECT_EQ(owned(String("\x80 x\x80").trim()), "\x80 x\x80") << "high bytes are not blanks";
    String ab("ab");
    // A new object comes back even when there is nothing to trim. Returning the original would
    // make the caller's delete destroy a string on the stack.
    String* trimmed = ab.trim();
    EXPECT_NE(trimmed, &ab);
    EXPECT_EQ(owned(trimmed), "ab");
    // Only A to Z change; digits, punctuation and the high byte stay as they are.
    EXPECT_EQ(owned(String("Res_01.PNG\xC9").toLowerCase()), "res_01.png\xC9");
    EXPECT_EQ(owned(String::valueOf(true)), "true");
    EXPECT_EQ(owned(String::valueOf("txt")), "txt");
    EXPECT_EQ(owned(String::valueOf('q')), "q");
    // Here NUL gives an empty string, while += with NUL adds a character.
    EXPECT_EQ(owned(String::valueOf('\0')), "");
}

TEST(String, FromArrays) {
    // Only two of the five elements are set; the zeros in the rest end the text.
    midp::array<char> chars(5);
    chars[0] = 'h';
    chars[1] = 'i';
    EXPECT_EQ(text(String(chars)), "hi") << "up to the first NUL";
    midp::array<char> full(2);
    full[0] = 'o';
    full[1] = 'k';
    EXPECT_EQ(text(String(full)), "ok") << "or the end of the array";

    midp::array<signed char> bytes(4);
    for (int i = 0; i < 4; ++i) bytes[i] = static_cast<signed char>('a' + i);
    EXPECT_EQ(text(String(bytes, 1, 2)), "bc");
    EXPECT_EQ(text(String(bytes, 1, 0)), "");
    EXPECT_EQ(text(String(bytes, 2, 10)), "cd") << "clamped to the array";
}

TEST(String, ToCharArray) {
    // The array has one element more than the string, a closing zero. An empty string is the
    // exception and gives length 0.
    midp::array<short> a = String("ab").toCharArray();
    ASSERT_EQ(a.length, 3);
    EXPECT_EQ(a[0], 97);
    EXPECT_EQ(a[1], 98);
    EXPECT_EQ(a[2], 0);
    EXPECT_EQ(String("\xFF").toCharArray()[0], 255) << "bytes are zero-extended";
}

}  // namespace
