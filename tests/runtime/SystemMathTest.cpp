/*
 * Checks the runtime's maths, System and number box helpers against known values. Square roots and
 * trigonometry are compared with tolerances, byte order results by their bit patterns. The copying
 * tests concentrate on ranges that overlap, where the direction of the copy decides whether source
 * data is overwritten before it is read. Objects passed to or returned by the runtime follow its
 * reference counts, so the tests hold or delete them accordingly.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdio>
#include <limits>

#include "runtime/lang/Float.h"
#include "runtime/lang/Integer.h"
#include "runtime/lang/Long.h"
#include "runtime/lang/Math.h"
#include "runtime/lang/String.h"
#include "runtime/lang/System.h"

namespace {

TEST(Math, SqrtIsExactOverTheWholeRange) {
    struct Case {
        float x;
        float expected;
    };
    // The values run from 1e-6 to 1e30, so an approximation good only near 1 would fail. Negative
    // input gives 0 rather than NaN.
    const Case cases[] = {
        {4.0f, 2.0f},    {0.25f, 0.5f},   {100.0f, 10.0f},         {2.0f, 1.4142135f}, {0.0f, 0.0f},
        {1.0f, 1.0f},    {1e6f, 1000.0f}, {1e-6f, 0.001f},         {1e10f, 1e5f},      {-4.0f, 0.0f},
        {-1e-30f, 0.0f}, {1e30f, 1e15f},  {100000.0f, 316.22777f},
    };
    for (const Case& c : cases) EXPECT_FLOAT_EQ(midp::Math::sqrt(c.x), c.expected) << c.x;
    // NaN as input is also turned into 0.
    EXPECT_EQ(midp::Math::sqrt(std::numeric_limits<float>::quiet_NaN()), 0.0f);
}

TEST(Math, CosAndSinGoThroughTheFixedPointFunctions) {
    EXPECT_FLOAT_EQ(midp::Math::cos(0.0f), 1.0f);
    EXPECT_FLOAT_EQ(midp::Math::sin(0.0f), -1.0f / 65536.0f) << "the fixed-point sine's one unit below zero";
    EXPECT_FLOAT_EQ(midp::Math::cos(midp::Math::PI), -1.0f);
    // The range covers more than a full turn on both sides of zero. The tolerance leaves room for
    // the coarser steps of fixed point, 1/65536 each.
    for (float a = -7.0f; a < 7.0f; a += 0.37f) {
        EXPECT_NEAR(midp::Math::cos(a), std::cos(a), 5e-4) << a;
        EXPECT_NEAR(midp::Math::sin(a), std::sin(a), 5e-4) << a;
    }
    // Angles beyond the 16.16 range are reduced rather than overflowing the conversion.
    EXPECT_NEAR(midp::Math::cos(1e6f), std::cos(1e6), 5e-3);
    EXPECT_NEAR(midp::Math::sin(-4e5f), std::sin(-4e5), 5e-3);
    EXPECT_FLOAT_EQ(midp::Math::PI, 3.1415927f);
    EXPECT_FLOAT_EQ(midp::Math::E, 2.7182817f);
}

TEST(System, ByteCopyHandlesOverlapBothWays) {
    unsigned char up[16];
    unsigned char down[16];
    for (int i = 0; i < 16; ++i) up[i] = down[i] = static_cast<unsigned char>(i + 1);
    // Source bytes 0 to 7 and target bytes 4 to 11 share four positions. Copying from the front
    // would overwrite bytes 4 to 7 before they were read.
    midp::System::arraycopy(up, 0, up, 4, 8, 1);
    for (int i = 0; i < 8; ++i) EXPECT_EQ(up[4 + i], i + 1) << "towards higher addresses, byte " << i;
    // The opposite case: the target lies lower, so copying from the back would destroy bytes still
    // needed.
    midp::System::arraycopy(down, 4, down, 0, 8, 1);
    for (int i = 0; i < 8; ++i) EXPECT_EQ(down[i], i + 5) << "towards lower addresses, byte " << i;

    // Element sizes scale the positions.
    int words[6] = {1, 2, 3, 4, 5, 6};
    // With four-byte ints, positions 1 and 3 mean byte offsets 4 and 12, so the values 2 and 3
    // land in elements 3 and 4.
    midp::System::arraycopy(words, 1, words, 3, 2, static_cast<int>(sizeof(int)));
    EXPECT_EQ(words[3], 2);
    EXPECT_EQ(words[4], 3);
    midp::System::arraycopy(words, 0, words, 0, 0, 4);
    // A count of zero must return without touching the pointers, even when both are null.
    midp::System::arraycopy(nullptr, 0, nullptr, 0, 0, 4);
}

TEST(System, ElementCopies) {
    midp::array<int> a(6);
    for (int i = 0; i < 6; ++i) a[i] = i;
    // Elements 0 to 3 move up by two within the same array. A careless forward loop would repeat
    // 0, 1 and end with 0, 1, 0, 1, 0, 1.
    midp::System::arraycopy(a, 0, a, 2, 4);
    const int shifted[6] = {0, 1, 0, 1, 2, 3};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(a[i], shifted[i]) << i;

    const int raw[3] = {7, 8, 9};
    midp::System::arraycopy(raw, 1, a, 0, 2);
    EXPECT_EQ(a[0], 8);
    EXPECT_EQ(a[1], 9);

    int ints[4] = {1, 2, 3, 4};
    midp::System::arraycopy(ints, 1, ints, 0, 3);
    EXPECT_EQ(ints[0], 2);
    EXPECT_EQ(ints[2], 4);
    float floats[3] = {1.5f, 2.5f, 3.5f};
    midp::System::arraycopy(floats, 0, floats, 1, 2);
    EXPECT_EQ(floats[2], 2.5f);

    midp::array<short> s(3);
    midp::array<short> t(3);
    s[0] = -1;
    s[1] = 300;
    midp::System::arraycopy(s, 0, t, 1, 2);
    EXPECT_EQ(t[1], -1);
    EXPECT_EQ(t[2], 300);
}

TEST(System, ClockPropertiesAndPrinting) {
    long long before = midp::System::currentTimeMillis();
    EXPECT_GT(before, 1600000000000LL) << "milliseconds since 1970";
    EXPECT_GE(midp::System::currentTimeMillis(), before);
    // The nanosecond clock is a constant 0 here, so it cannot be used to measure time.
    EXPECT_EQ(midp::System::nanoTime(), 0);

    // The key has no references, so the call takes care of deleting it, and the pointer must not
    // be used afterwards.
    auto* key = new midp::String("microedition.locale");
    EXPECT_EQ(midp::System::getProperty(key), nullptr) << "a key nobody holds is deleted by the call";
    midp::String held("x");
    // With a reference held, the string on the stack survives the call and its count is back at 1.
    held._incRef();
    EXPECT_EQ(midp::System::getProperty(&held), nullptr);
    EXPECT_EQ(held.getRefCount(), 1);
    EXPECT_EQ(midp::System::getProperty(nullptr), nullptr);

    // Five calls give five line ends: null pointers and the empty string each print a blank line.
    // The casts select the overload that a bare nullptr would leave ambiguous.
    testing::internal::CaptureStdout();
    midp::System::println("abc");
    midp::System::println(midp::String("de"));
    midp::System::println(static_cast<const midp::String*>(nullptr));
    midp::System::println(midp::String());
    midp::System::println(static_cast<const char*>(nullptr));
    std::fflush(stdout);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "abc\nde\n\n\n\n");
}

TEST(ValueBoxes, IntegerLongAndFloatHelpers) {
    EXPECT_EQ(midp::Integer::MAX_VALUE, 2147483647);
    // Written as a subtraction because 2147483648 does not fit in an int, so negating it would not
    // give an int constant.
    EXPECT_EQ(midp::Integer::MIN_VALUE, -2147483647 - 1);
    EXPECT_EQ(midp::Integer::reverseBytes(1), 16777216);
    EXPECT_EQ(midp::Integer::reverseBytes(0x11223344), 0x44332211);
    // F0 moves to the top byte, which makes the int negative; the cast compares the bits instead.
    EXPECT_EQ(static_cast<unsigned int>(midp::Integer::reverseBytes(0x000000F0)), 0xF0000000u);

    struct Hex {
        unsigned int value;
        const char* text;
    };
    const Hex hex[] = {
        {255, "FF"}, {0, "0"}, {0x80000000u, "80000000"}, {0xFFFFFFFFu, "FFFFFFFF"}, {0x1A0, "1A0"}};
    for (const Hex& h : hex) EXPECT_STREQ(midp::Integer::toHexString(h.value).c_str(), h.text);
    EXPECT_STREQ(midp::Integer::toString(-42).c_str(), "-42");
    EXPECT_STREQ(midp::Integer::toString(midp::Integer::MIN_VALUE).c_str(), "-2147483648");

    midp::Integer boxed(7);
    EXPECT_EQ(boxed.intValue(), 7);
    midp::Long wide(-5000000000LL);
    EXPECT_EQ(wide.longValue(), -5000000000LL);

    float swapped = midp::Float::reverseBytes(1.0f);  // 3F 80 00 00 becomes 00 00 80 3F
    EXPECT_EQ(midp::Float::reverseBytes(swapped), 1.0f);
    // Compared as bits, since the swapped value is a tiny denormal float that would be hard to
    // recognise as a number.
    EXPECT_EQ(std::bit_cast<unsigned int>(swapped), 0x0000803Fu);
}

TEST(ValueBoxes, Descriptors) {
    struct Case {
        midp::Object* object;
        const char* name;
    };
    midp::Integer i(1);
    midp::Long l(2);
    const Case cases[] = {{&i, "java.lang.Integer"}, {&l, "java.lang.Long"}};
    for (const Case& c : cases) {
        midp::Class* cls = c.object->getClass();
        // The descriptor is held until the DECREF at the end of the loop, whereas the name is a
        // separate new string that is deleted by hand.
        midp::INCREF(cls);
        midp::String* name = cls->getName();
        EXPECT_TRUE(name->equals(c.name));
        delete name;
        // These classes offer no creation by descriptor, so the result is null.
        EXPECT_EQ(cls->newInstance(), nullptr);
        midp::DECREF(cls);
    }
}

}  // namespace
