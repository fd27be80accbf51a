// The engine's text services over the sample folder: start-up of the fonts and language, the
// text ring and buffer pool, formatting of numbers, money, times and records, measuring and
// wrapping.
#include <algorithm>
#include <cctype>
#include <climits>
#include <string>
#include <vector>

#include "runtime/lang/String.h"
#include "runtime/lcdui/Image.h"
#include "sdk/SDKFont.h"
#include "sdk/SDKTextUtils.h"
#include "sdk/SDKUtils.h"
#include "tests/engine/CareerFixture.h"
#include "tests/engine/EngineFixture.h"
#include "tests/support/AllocationCount.h"

namespace {

// The characters of a text as drawn (charAt), as UTF-16.
std::u16string text(const SDKStringIM& s) {
    std::u16string out;
    // A handle without storage gives the same empty text as an empty buffer, so a test that must
    // tell the two apart checks m_stringData itself.
    if (!s.m_stringData) return out;
    for (int i = 0; i < s.m_stringData->length(); ++i)
        out += static_cast<char16_t>(s.m_stringData->charAt(i));
    return out;
}

// Counts line ends, so a last line without one is not counted: "a\nb" gives 1.
int lineCount(const std::string& printed) {
    int lines = 0;
    for (char c : printed) lines += c == '\n';
    return lines;
}

// The pixels of an image as 0xAARRGGBB.
std::vector<unsigned int> pixelsOf(midp::Image* image) {
    const int w = image->getWidth(), h = image->getHeight();
    // The width is widened before the multiplication, so the product is not computed in int.
    midp::array<int> argb(static_cast<long long>(w) * h);
    // Offset 0 and a scan length of w put pixel (x, y) at index y * w + x, with no gaps between
    // rows.
    image->getRGB(argb, 0, w, 0, 0, w, h);
    // The copy is unsigned so that a shift by 24 gives the alpha as 0 to 255; on a signed int an
    // opaque pixel would come out as -1.
    return std::vector<unsigned int>(argb.elements(), argb.elements() + argb.length);
}

// Loads the texts before each test. The language is set through static calls and so is not tied to
// one engine object; tear-down puts it back to 0 because several tests switch it.
class EngineText : public EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        loadTexts();
    }
    void TearDown() override {
        SDKUtils::setCurrentLanguage(0);
        EngineFixture::TearDown();
    }

    // A pool buffer given back at the end of the test.
    SDKStringIM& buffer() {
        // The returned reference points into the vector, which may move its elements when it
        // grows. Finish with one buffer before asking for the next. The handles stay in m_lent for
        // the whole test, so a test that should stay within the pool can ask for at most 25.
        m_lent.push_back(AppEngine::getStringBuffer());
        return m_lent.back();
    }

private:
    std::vector<SDKStringIM> m_lent;
};

TEST_F(EngineText, StartUpMakesTwentyThreeFontsHeldWithTheirSheetsAndLanguageZero) {
    EXPECT_EQ(engine().getNumLanguages(), 3);
    EXPECT_EQ(SDKUtils::getCurrentLanguage(), 0);
    EXPECT_EQ(engine().getHeldObjectCount(), 46);  // 23 sheet slots, 23 font wrappers
    for (int f = 0; f < AppEngine::FONT_COUNT; ++f) {
        ASSERT_NE(engine().getFont(f), nullptr) << f;
        EXPECT_TRUE(engine().getFont(f)->hasGlyphData()) << f;
        EXPECT_NE(engine().getFont(f)->m_image, nullptr) << f;
    }
    auto image = [&](int f) { return engine().getFont(f)->m_image; };
    // 11 and 12 draw with the sheets of 8 and 10 in the all-capitals metrics of 9.
    EXPECT_EQ(image(11), image(8));
    // These compare pointers: the fonts share one image object, not two with equal content.
    EXPECT_EQ(image(12), image(10));
    EXPECT_EQ(engine().getFont(11)->m_charCount, engine().getFont(9)->m_charCount);
    // 16 and 17 load their own copies of the sheets of 2 and 1.
    EXPECT_NE(image(16), image(2));
    EXPECT_NE(image(17), image(1));
    // Different objects with equal pixels show that the same sheet was loaded a second time.
    EXPECT_EQ(pixelsOf(image(16)), pixelsOf(image(2)));

    // The wrap slots are empty.
    EXPECT_EQ(engine().getNumWrappedLines(), 0);
    for (int chunk = 0; chunk < AppEngine::WRAP_CHUNK_COUNT; ++chunk)
        EXPECT_EQ(engine().getNumWrappedLinesChunk(chunk), 0) << chunk;
    // Text 531 names its own language, so this proves that the loaded texts are those of language
    // 0 and not just that the index says so.
    EXPECT_EQ(text(engine().getString(531)), u"LANGUAGE_EN");
}

TEST_F(EngineText, FontFifteenIsFontFourteensSheetAtThirtyFivePercent) {
    midp::Image* bright = engine().getFont(14)->m_image;
    midp::Image* dim = engine().getFont(15)->m_image;
    ASSERT_NE(bright, dim);
    ASSERT_EQ(dim->getWidth(), bright->getWidth());
    ASSERT_EQ(dim->getHeight(), bright->getHeight());
    const std::vector<unsigned int> a = pixelsOf(bright), b = pixelsOf(dim);
    int lit = 0;
    for (size_t i = 0; i < a.size(); ++i) {
        // Counts the fully opaque pixels. A blank sheet would pass the comparison below with
        // nothing but zeros, so the test ends by requiring more than 100 of them.
        lit += (a[i] >> 24) == 255;
        for (int shift = 0; shift < 32; shift += 8) {
            // The factor is a fraction of 65536: 22938 / 65536 is about 0.35. The product is taken
            // before the shift, which drops the fraction: 255 * 22938 = 5849190, and shifted by 16
            // that is 89. The loop reaches shift 24 too, so alpha is scaled like the colours.
            const unsigned int expected = ((a[i] >> shift) & 0xFF) * 22938 >> 16;
            ASSERT_EQ((b[i] >> shift) & 0xFF, expected) << "pixel " << i << " shift " << shift;
        }
    }
    EXPECT_GT(lit, 100);
}

// The second pixel has a different value in each channel, so a mixed-up channel would show. With
// 22938 its bytes 128, 64, 32 and 16 become 44, 22, 11 and 5, which is 0x2C160B05. Factor 65536
// leaves the pixels as they are, and 32768 halves them rounding down, 255 to 127.
TEST(CopyImageDimmed, ScalesEveryChannelByTheFactor) {
    midp::array<int> argb(3);
    argb[0] = static_cast<int>(0xFFFFFFFFu);
    argb[1] = static_cast<int>(0x80402010u);
    argb[2] = 0x00000000;
    midp::Image* source = midp::Image::createRGBImage(argb, 3, 1, true);
    // The test holds its own reference on the source across the four copies, since each of them
    // reads it. Each copy gets a reference as well, dropped once its pixels are compared.
    midp::INCREF(source);
    struct Case {
        int factor;
        std::vector<unsigned int> expected;
    };
    for (const Case& c :
         {Case{65536, {0xFFFFFFFFu, 0x80402010u, 0}}, Case{0, {0, 0, 0}},
          Case{22938, {0x59595959u, 0x2C160B05u, 0}}, Case{32768, {0x7F7F7F7Fu, 0x40201008u, 0}}}) {
        midp::Image* dimmed = AppEngine::copyImageDimmed(source, c.factor);
        midp::INCREF(dimmed);
        EXPECT_EQ(pixelsOf(dimmed), c.expected) << c.factor;
        midp::DECREF(dimmed);
    }
    midp::DECREF(source);
}

using EngineTextMissingFiles = EngineFixture;

TEST_F(EngineTextMissingFiles, AMissingSheetOrMetricFileIsNamedOnceAndItsFontsDrawNothing) {
    // The files must be gone before the texts are loaded. That is why this test uses the plain
    // engine fixture, which leaves the loading to the test.
    removeResources({"0font_large_white.png", "0font_med.rff"});
    testing::internal::CaptureStdout();
    engine().loadTextSDKStrings();
    const std::string printed = testing::internal::GetCapturedStdout();
    // Five fonts are affected but two files are missing, so two lines show that a file shared by
    // several fonts is reported once.
    EXPECT_EQ(lineCount(printed), 2) << printed;
    EXPECT_NE(printed.find("0font_large_white.png"), std::string::npos) << printed;
    EXPECT_NE(printed.find("0font_med.rff"), std::string::npos) << printed;

    // The count is the same as after a complete start-up: a font whose file is missing still has
    // its slot and its wrapper, so getFont can be called for it.
    EXPECT_EQ(engine().getHeldObjectCount(), 46);
    // 14 and its dimmed copy 15 lack the sheet; 7, 8 and 10 the metrics.
    for (int f = 0; f < AppEngine::FONT_COUNT; ++f) {
        const bool missing = f == 14 || f == 15 || f == 7 || f == 8 || f == 10;
        // Fonts 11 and 12 stay usable although they take their sheets from 8 and 10: the metrics
        // missing there are not the ones they use, which come from 9.
        EXPECT_EQ(engine().getFont(f)->hasGlyphData(), !missing) << f;
        EXPECT_EQ(engine().getStringWidth(30, f) == 0, missing) << f;
    }
}

TEST_F(EngineText, GetStringFillsTheNextOfTenRingBuffersAndReadsHeaderStrings) {
    // The handle shares its storage with the ring buffer, so its text changes when that buffer is
    // filled again. A caller must use or copy the result before ten more calls of getString.
    SDKStringIM first = engine().getString(92);
    EXPECT_EQ(text(first), u"On");
    // Nine ids, which with the call above make ten and use up the ring once.
    const int ids[] = {93, 105, 106, 110, 111, 372, 371, 488, 0};
    for (int id : ids) engine().getString(id);
    EXPECT_EQ(text(first), u"On");  // ten calls: still its own buffer
    EXPECT_EQ(text(engine().getString(1)), u"Loading...");
    EXPECT_EQ(text(first), u"Loading...");  // the eleventh reuses the first buffer
    EXPECT_EQ(text(engine().getString(0)), u"English");
}

TEST_F(EngineText, TwentyFiveBuffersAreLentThenBuffersFromOutsideThePoolWithOneLine) {
    std::vector<SDKStringIM> lent;
    for (int i = 0; i < AppEngine::STRING_POOL_SIZE; ++i) {
        lent.push_back(AppEngine::getStringBuffer());
        ASSERT_NE(lent.back().m_stringData, nullptr);
        EXPECT_EQ(lent.back().m_stringData->length(), 0);
        // The capacity is checked as well as the length, because a buffer with too little room
        // would have to grow while a text is being built in it.
        EXPECT_EQ(lent.back().m_stringData->capacity(), AppEngine::STRING_POOL_CAPACITY);
        for (size_t j = 0; j + 1 < lent.size(); ++j)
            ASSERT_NE(lent[j].m_stringData, lent.back().m_stringData);
    }
    // The pool-only form has nothing to lend now, and says nothing.
    testing::internal::CaptureStdout();
    // The two ways to get a buffer differ when the pool is used up: this one returns a handle
    // without storage, so its caller has to check, while getStringBuffer still returns a usable
    // one.
    EXPECT_EQ(AppEngine::getPoolStringBuffer().m_stringData, nullptr);
    EXPECT_EQ(lineCount(testing::internal::GetCapturedStdout()), 0);
    testing::internal::CaptureStdout();
    SDKStringIM extra = AppEngine::getStringBuffer();
    SDKStringIM another = AppEngine::getStringBuffer();
    // Two buffers were taken from outside the pool but one line was printed: the message is not
    // repeated with every further request.
    EXPECT_EQ(lineCount(testing::internal::GetCapturedStdout()), 1);
    ASSERT_NE(extra.m_stringData, nullptr);
    EXPECT_EQ(extra.m_stringData->capacity(), AppEngine::STRING_POOL_CAPACITY);
    for (const SDKStringIM& s : lent) EXPECT_NE(s.m_stringData, extra.m_stringData);
    engine().copyString(extra, "usable");
    EXPECT_EQ(text(extra), u"usable");

    // A text from outside the pool given back changes nothing; a pool buffer given back is the
    // next one lent, emptied.
    testing::internal::CaptureStdout();
    AppEngine::releaseStringBuffer(extra);
    AppEngine::releaseStringBuffer(another);
    EXPECT_EQ(lineCount(testing::internal::GetCapturedStdout()), 0);
    engine().copyString(lent[7], "dirty");
    AppEngine::releaseStringBuffer(lent[7]);
    SDKStringIM again = AppEngine::getStringBuffer();
    // lent[7] still refers to the storage after the release, which lets the test recognise the
    // buffer. It also means that a handle kept after giving its buffer back sees the text of the
    // next borrower.
    EXPECT_EQ(again.m_stringData, lent[7].m_stringData);
    EXPECT_EQ(text(again), u"");
    // Given back once more, it is what the pool-only form lends.
    AppEngine::releaseStringBuffer(again);
    EXPECT_EQ(AppEngine::getPoolStringBuffer().m_stringData, lent[7].m_stringData);
    // lent[7] has the same storage as the buffer just lent by the pool-only form, so this loop
    // gives that one back too.
    for (SDKStringIM& s : lent) AppEngine::releaseStringBuffer(s);
}

TEST_F(EngineText, AppendAndCopyFormsTakeBytesTextIdsAndTexts) {
    SDKStringIM& s = buffer();
    midp::String bytes("ab");
    SDKStringIM other("xy");
    engine().copyString(s, "Go ");
    // An int argument is taken as a text id, so 92 appends "On" and not the digits. Digits need
    // appendInt, as for -12 below. In order the parts are "Go ", "On", "ab", "xy" and "-12".
    engine().appendString(s, 92);
    engine().appendString(s, bytes);
    engine().appendString(s, other);
    engine().appendInt(s, -12);
    EXPECT_EQ(text(s), u"Go Onabxy-12");
    // The copy forms replace what the buffer held, so nothing of the longer text above may remain.
    engine().copyString(s, 93);
    EXPECT_EQ(text(s), u"Off");
    engine().copyString(s, other);
    EXPECT_EQ(text(s), u"xy");
    engine().copyString(s, bytes);
    EXPECT_EQ(text(s), u"ab");
}

// Expected texts per sample language: English separators "," "." ":" and money "$\0"; French
// "." "," ":" and "\0 $".
struct Formatted {
    int value;
    bool grouped;
    std::u16string english, french;
};

// Runs one table of cases in languages 0 and 1. Each case takes a buffer of its own, so a table
// costs twice its length: the eleven integers use 22 of the pool's 25.
class EngineTextFormats : public EngineText {
protected:
    template <class Format>
    void expectBoth(const std::vector<Formatted>& cases, Format format) {
        for (int language : {0, 1}) {
            // Zero means that the switch succeeded. If it failed, the cases would be compared with
            // the texts of the wrong language, so the test stops here.
            ASSERT_EQ(SDKUtils::setCurrentLanguage(language), 0);
            for (const Formatted& c : cases) {
                SDKStringIM& out = buffer();
                format(c, out);
                EXPECT_EQ(text(out), language == 0 ? c.english : c.french)
                    << "value " << c.value << " grouped " << c.grouped << " language " << language;
            }
        }
    }
};

// 999 and 1000 lie on either side of the first separator. INT_MIN is the hard case: its magnitude,
// 2147483648, does not fit an int, so negating the value before taking its digits would overflow.
TEST_F(EngineTextFormats, Integers) {
    expectBoth(
        {{0, true, u"0", u"0"},
         {0, false, u"0", u"0"},
         {999, true, u"999", u"999"},
         {1000, true, u"1,000", u"1.000"},
         {-1234, true, u"-1,234", u"-1.234"},
         {-1234, false, u"-1234", u"-1234"},
         {1000000, true, u"1,000,000", u"1.000.000"},
         {1234567, false, u"1234567", u"1234567"},
         {INT_MAX, true, u"2,147,483,647", u"2.147.483.647"},
         {INT_MIN, true, u"-2,147,483,648", u"-2.147.483.648"},
         {INT_MIN, false, u"-2147483648", u"-2147483648"}},
        [&](const Formatted& c, SDKStringIM& out) { engine().intToSDKString(c.value, c.grouped, out); });
}

// The amount takes the place of the template's \0. In English the minus goes before the currency
// sign, "-$1,500" and not "$-1,500"; in French the amount comes first, so the minus simply stands
// before its digits. The grouped field plays no part in the formatting here.
TEST_F(EngineTextFormats, Money) {
    expectBoth({{0, true, u"$0", u"0 $"},
                {999, true, u"$999", u"999 $"},
                {1234567, true, u"$1,234,567", u"1.234.567 $"},
                {-1500, true, u"-$1,500", u"-1.500 $"},
                {INT_MIN, true, u"-$2,147,483,648", u"-2.147.483.648 $"}},
               [&](const Formatted& c, SDKStringIM& out) { engine().moneyToSDKString(c.value, out); });
}

// Money is formatted every frame by the race's panels: into the engine's buffers, allocating
// nothing.
TEST_F(EngineText, MoneyFormatsWithoutAllocating) {
    SDKStringIM& out = buffer();
    for (int i = 0; i < 10; ++i) engine().moneyToSDKString(i, out);  // every text ring buffer used once
    // The count is read after the warm-up, so allocations made on the first use of a ring buffer
    // do not count. The text comparison comes last because it builds strings of its own.
    const long long before = testsupport::allocationCount();
    for (int v : {0, 999, -1500, 1234567, INT_MIN}) engine().moneyToSDKString(v, out);
    EXPECT_EQ(testsupport::allocationCount() - before, 0);
    EXPECT_EQ(text(out), u"-$2,147,483,648");
}

// Digits are cut off, not rounded: 59999 ms with two digits is 00:59.99, not a full minute. More
// than three digits give three, and the fraction keeps its leading zeros, as in .005. Hours appear
// once there are some: 3723000 ms is 3600 + 120 + 3 seconds, 01:02:03. INT_MIN is 2147483 seconds
// and 648 ms, of which 596 hours take 2145600 and leave 1883, which is 31:23.
TEST_F(EngineTextFormats, Times) {
    struct Time {
        int ms, digits;
        std::u16string english, french;
    };
    const Time times[] = {
        {0, 0, u"00:00", u"00:00"},
        {83456, 1, u"01:23.4", u"01:23,4"},
        {59999, 2, u"00:59.99", u"00:59,99"},
        {1234, 3, u"00:01.234", u"00:01,234"},
        {59999, 5, u"00:59.999", u"00:59,999"},
        {1005, 3, u"00:01.005", u"00:01,005"},
        {-5000, 0, u"-00:05", u"-00:05"},
        {3723000, 0, u"01:02:03", u"01:02:03"},
        {36000000 + 61000, 1, u"10:01:01.0", u"10:01:01,0"},
        {INT_MIN, 3, u"-596:31:23.648", u"-596:31:23,648"},
    };
    for (int language : {0, 1}) {
        ASSERT_EQ(SDKUtils::setCurrentLanguage(language), 0);
        for (const Time& t : times) {
            SDKStringIM& out = buffer();
            engine().timeToSDKString(t.ms, t.digits, out);
            EXPECT_EQ(text(out), language == 0 ? t.english : t.french) << t.ms << " ms, " << t.digits;
        }
    }
}

// Types 0 to 5 and 7 are times with one decimal, 6 is money and 8 is a grouped score. A negative
// value means that there is no record and shows as "--", except for a score, where it shows as 0.
// A time of 0 is a real record. A type outside 0 to 8 gives "--" whatever the value.
TEST_F(EngineText, RecordsByEventType) {
    struct Record {
        int type, value;
        std::u16string expected;
    };
    const Record records[] = {
        {0, 83456, u"01:23.4"}, {1, 61000, u"01:01.0"}, {2, 61000, u"01:01.0"}, {3, 61000, u"01:01.0"},
        {4, 61000, u"01:01.0"}, {5, 61000, u"01:01.0"}, {7, 61000, u"01:01.0"}, {0, 0, u"00:00.0"},
        {6, 1500, u"$1,500"},   {8, 12345, u"12,345"},  {8, 0, u"0"},           {8, -1, u"0"},
        {3, -1, u"--"},         {6, -1, u"--"},         {9, 100, u"--"},        {9, -1, u"--"},
        {-1, 100, u"--"},
    };
    for (const Record& r : records) {
        SDKStringIM& out = buffer();
        // The old text shows that setRecordToString replaces the content; if it appended, each
        // result would begin with "stale".
        engine().copyString(out, "stale");
        engine().setRecordToString(out, r.type, r.value);
        EXPECT_EQ(text(out), r.expected) << "type " << r.type << " value " << r.value;
    }
}

// Short numbers are padded with spaces on the left, and a minus sign takes one of the three
// places: -5 becomes " -5". Three is a minimum, so 1234 is written in full. The ">" put in first
// shows that the padding follows the existing text.
TEST_F(EngineText, AppendInt000RightAlignsInThreeCharacters) {
    const std::pair<int, std::u16string> cases[] = {
        {0, u">  0"}, {5, u">  5"}, {42, u"> 42"}, {123, u">123"}, {1234, u">1234"}, {-5, u"> -5"},
    };
    for (const auto& [value, expected] : cases) {
        SDKStringIM& out = buffer();
        engine().copyString(out, ">");
        engine().appendInt000(out, value);
        EXPECT_EQ(text(out), expected) << value;
    }
}

TEST_F(EngineText, MeasuringSelectsTheFontFirst) {
    const int small = engine().getStringWidth(30, 0);
    const int large = engine().getStringWidth(30, 13);
    EXPECT_GT(small, 0);
    EXPECT_GT(large, small);
    // Measured again after the large font: the same width as before shows that the width depends
    // on the font passed in and not on the one used last.
    EXPECT_EQ(engine().getStringWidth(30, 0), small);
    // Measuring leaves its font selected, so code that draws afterwards must select its own.
    EXPECT_EQ(SDKUtils::getFont(), engine().getFont(0));
    EXPECT_GT(engine().getLineHeight(13), engine().getLineHeight(0));
    // A toggle is as wide as the wider of "On" and "Off" plus 5, so it keeps its width when it is
    // switched.
    EXPECT_EQ(AppEngine::getToggleWidth(14),
              std::max(engine().getStringWidth(92, 14), engine().getStringWidth(93, 14)) + 5);
    EXPECT_EQ(engine().getStringLength(105), 2);
    EXPECT_EQ(engine().getStringLength(2), 0);
    EXPECT_EQ(engine().stringHasSpaces(20), 1);  // "Quick Race"
    EXPECT_EQ(engine().stringHasSpaces(24), 0);  // "Options"
}

TEST_F(EngineText, WrappingBreaksAtBarsAndKeepsEachSlotApart) {
    // "VOSKET|Version \0||Street racing ...||Thanks for playing!": six lines when wide enough.
    EXPECT_EQ(engine().wrapString(34, 0, 1000), 6);
    // Id 0 means no text to wrap here, although getString(0) returns one. The call returns 0 and
    // leaves the earlier result in place, so the return value and getNumWrappedLines can differ.
    EXPECT_EQ(engine().wrapString(0, 0, 1000), 0);
    EXPECT_EQ(engine().getNumWrappedLines(), 6);  // left as it was
    const int narrow = engine().wrapString(34, 14, 300);
    EXPECT_GT(narrow, 6);

    // The help pages: eight titles, each over its text (one of them two lines) and a blank line.
    EXPECT_EQ(engine().wrapStringChunk(1, 422, 0, 1000), 24);
    // Slot 2 is wrapped after slot 1 with nothing in it, and the counts below show that neither
    // slot 1 nor the result of wrapString was disturbed.
    EXPECT_EQ(engine().wrapStringChunk(2, 0, 0, 1000), 0);
    EXPECT_EQ(engine().getNumWrappedLinesChunk(1), 24);
    EXPECT_EQ(engine().getNumWrappedLinesChunk(2), 0);
    EXPECT_EQ(engine().getNumWrappedLines(), narrow);
}

// Every sample language holds, for each text id the services and widgets use by role, a text
// that can play that role.
TEST_F(EngineText, SampleLanguagesHoldTextsFitForTheirRoles) {
    auto has = [](const std::u16string& s, char16_t c) { return s.find(c) != std::u16string::npos; };
    auto noDigits = [](const std::u16string& s) {
        return std::none_of(s.begin(), s.end(), [](char16_t c) { return c >= u'0' && c <= u'9'; });
    };
    for (int language = 0; language < engine().getNumLanguages(); ++language) {
        ASSERT_EQ(SDKUtils::setCurrentLanguage(language), 0);
        SDKUtils::loadStringsChunk(1);
        auto get = [&](int id) { return text(engine().getString(id)); };
        const std::string where = "language " + std::to_string(language);
        for (int separator : {AppEngine::TEXT_TIME_SEPARATOR, AppEngine::TEXT_THOUSANDS_SEPARATOR,
                              AppEngine::TEXT_DECIMAL_SEPARATOR}) {
            EXPECT_FALSE(get(separator).empty()) << where << " text " << separator;
            EXPECT_TRUE(noDigits(get(separator))) << where << " text " << separator;
        }
        // With the same sign for both, a reader could not tell a grouped number from one with
        // decimals.
        EXPECT_NE(get(AppEngine::TEXT_THOUSANDS_SEPARATOR), get(AppEngine::TEXT_DECIMAL_SEPARATOR)) << where;
        // The money template: one placeholder for the amount and no other.
        const std::u16string money = get(AppEngine::TEXT_MONEY);
        // The placeholder is two characters, a backslash and the digit 0, which is why the text
        // after it starts at placeholder + 2.
        const size_t placeholder = money.find(u"\\0");
        // Must stop the test: npos + 2 wraps round to 1, and the checks below would look at the
        // wrong part of the text.
        ASSERT_NE(placeholder, std::u16string::npos) << where;
        EXPECT_FALSE(has(money.substr(placeholder + 2), u'\\')) << where;
        // The two parts around the placeholder are joined without it, since its own 0 would count
        // as a digit.
        EXPECT_TRUE(noDigits(money.substr(0, placeholder) + money.substr(placeholder + 2))) << where;

        EXPECT_FALSE(get(AppEngine::TEXT_ON).empty()) << where;
        EXPECT_FALSE(get(AppEngine::TEXT_OFF).empty()) << where;
        EXPECT_NE(get(AppEngine::TEXT_ON), get(AppEngine::TEXT_OFF)) << where;
        EXPECT_FALSE(get(AppEngine::TEXT_NO_RECORD).empty()) << where;
        EXPECT_FALSE(get(110).empty()) << where;  // "Page" of the page counter
        EXPECT_FALSE(get(111).empty()) << where;  // between page and page count
        // The language's key, made of its name in the header.
        std::u16string key = u"LANGUAGE_";
        // The first two letters of the name are put in capitals, so the key of language 0 ends in
        // "EN".
        for (int i = 0; i < 2; ++i)
            key += static_cast<char16_t>(std::toupper(SDKTextUtils::s_currentLanguageName[i]));
        EXPECT_EQ(get(531), key) << where;
        // The distance unit: kilometres when it starts with "k", otherwise miles.
        const std::u16string unit = get(466);
        // Must stop the test when it fails, because the next check reads the first character.
        ASSERT_FALSE(unit.empty()) << where;
        EXPECT_TRUE(unit[0] == u'k' || unit[0] == u'K' || unit[0] == u'm' || unit[0] == u'M') << where;
    }
}

// The record of an event of the sample career, shown by that event's type.
class EngineTextRecords : public CareerFixture {
protected:
    void SetUp() override {
        CareerFixture::SetUp();
        // The texts and the temporary buffers are prepared on top of the career, since the test
        // below needs both.
        engine().loadTextSDKStrings();
        engine().initTempStringBuffers();
    }
};

TEST_F(EngineTextRecords, AnEventsRecordIsShownByItsType) {
    AppEngine& e = engine();
    SDKStringIM out = AppEngine::getStringBuffer();
    e.setRecordForEventToString(out, 0, 0);
    EXPECT_EQ(text(out), u"--");
    // Without a result the two events differ: a timed event shows "--", while a drift event shows
    // a score of 0.
    e.setRecordForEventToString(out, AppEngine::DRIFT_SECTOR, 1);
    EXPECT_EQ(text(out), u"0");

    // submitBestRaceTime is given a time and no track, so the event's track has to be loaded
    // first.
    e.loadTrack(e.getEvent(0, 0).m_track);
    e.submitBestRaceTime(83456);
    e.setRecordForEventToString(out, 0, 0);
    EXPECT_EQ(text(out), u"01:23.4");
    // submitDriftEventScore is given just the score. The sector, event and race mode set here say
    // which event it belongs to, so they must come before it.
    e.setCurrentRaceSectorIndex(AppEngine::DRIFT_SECTOR);
    e.setCurrentRaceEventIndex(1);
    e.setRaceParameters(AppEngine::RACE_MODE_CAREER);
    e.submitDriftEventScore(12345);
    e.setRecordForEventToString(out, AppEngine::DRIFT_SECTOR, 1);
    EXPECT_EQ(text(out), u"12,345");
    AppEngine::releaseStringBuffer(out);
}

}  // namespace
