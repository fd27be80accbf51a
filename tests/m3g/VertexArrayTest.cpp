/*
 * Pins down the half-float conversions and how VertexArray treats its own storage. The tests write
 * vertices with set, which takes elements of the array's component width, and read them with get,
 * whose float form converts while the other forms copy raw elements. Later tests build on these
 * two calls to check format changes, conversion in place, baking to 16.16 fixed point and the
 * counted C functions. Sentinel values in some output buffers show that a call wrote nothing.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

#include "m3g/VertexArray.h"

namespace {

using namespace m3g;

TEST(VertexArray, HalfToFloatIsExact) {
    struct Case {
        std::uint16_t half;
        float value;
    };
    const float inf = std::numeric_limits<float>::infinity();
    // A half has five exponent bits biased by 15 and ten mantissa bits: 0x3555 holds exponent 13
    // and mantissa 341, so it is (1 + 341/1024) x 2^-2 = 0.333251953125. With exponent 0 there is
    // no implied 1, so 0x0001 and 0x03FF simply count steps of 2^-24.
    const Case cases[] = {{0x3C00, 1.0f},
                          {0xBC00, -1.0f},
                          {0xC000, -2.0f},
                          {0x0001, 0x1p-24f},
                          {0x03FF, 1023 * 0x1p-24f},
                          {0x0400, 0x1p-14f},
                          {0x7BFF, 65504.0f},
                          {0x7C00, inf},
                          {0xFC00, -inf},
                          {0x3555, 0.333251953125f},
                          {0x0000, 0.0f}};
    for (const Case& c : cases) EXPECT_EQ(halfToFloat(c.half), c.value) << std::hex << c.half;
    // Negative zero compares equal to 0.0f, so only the sign bit shows that the sign survived.
    EXPECT_TRUE(std::signbit(halfToFloat(0x8000)));
    EXPECT_TRUE(std::isnan(halfToFloat(0x7E00)));
    EXPECT_TRUE(std::isnan(halfToFloat(0xFC01)));

    // Through an array, strided and converted.
    VertexArray array(2, 3, VertexArray::HALF);
    // 0xBC00 and 0xC000 are int constants above 32767, and without the casts the braces would
    // reject them as narrowing.
    const short halves[] = {0x3C00, static_cast<short>(0xBC00), static_cast<short>(0xC000), 0x0001, 0x7BFF,
                            0x7C00};
    array.set(0, 2, halves);
    float out[6];
    array.get(0, 2, out);
    EXPECT_EQ(out[0], 1.0f);
    EXPECT_EQ(out[2], -2.0f);
    EXPECT_EQ(out[3], 0x1p-24f);
    EXPECT_EQ(out[4], 65504.0f);
    EXPECT_EQ(out[5], inf);
}

TEST(VertexArray, FloatToHalfRoundsToNearestEven) {
    // The counter is an int because a 16-bit one would wrap before 0x10000 and never end the loop.
    for (int h = 0; h < 0x10000; ++h) {
        const auto half = static_cast<std::uint16_t>(h);
        // NaN patterns are left out, so their payload bits need not survive the round trip.
        if (std::isnan(halfToFloat(half))) continue;
        ASSERT_EQ(floatToHalf(halfToFloat(half)), half) << std::hex << h;
    }
    // Halves just above 1 are 2^-10 apart, so 1 + 2^-11 lies midway between 0x3C00 and 0x3C01 and
    // goes down to the even one. The next tie, between 0x3C01 and 0x3C02, goes up for the same
    // reason.
    EXPECT_EQ(floatToHalf(1.0f + 0x1p-11f), 0x3C00) << "a tie goes to the even neighbour";
    EXPECT_EQ(floatToHalf(1.0f + 3 * 0x1p-11f), 0x3C02);
    // The largest finite half is 65504 and the next step would be 65536. Their midpoint is 65520:
    // below it a value rounds down, and from it on the result is infinity.
    EXPECT_EQ(floatToHalf(65519.0f), 0x7BFF);
    EXPECT_EQ(floatToHalf(65520.0f), 0x7C00);
    EXPECT_EQ(floatToHalf(-1e9f), 0xFC00);
    // 2^-25 is half the smallest subnormal, a tie that goes to the even zero; anything above it,
    // such as 1.5 x 2^-25, rounds up to 0x0001.
    EXPECT_EQ(floatToHalf(0x1p-25f), 0x0000);
    EXPECT_EQ(floatToHalf(0x1p-25f * 1.5f), 0x0001);
    EXPECT_EQ(floatToHalf(std::nanf("")) & 0x7C00, 0x7C00);
}

TEST(VertexArray, ReadingAsFloatsByType) {
    VertexArray fixed(1, 2, VertexArray::FIXED);
    // FIXED elements are 16.16, so 0x00018000 is 98304 / 65536 = 1.5.
    const int fixedValues[] = {0x00018000, -65536};
    fixed.set(0, 1, fixedValues);
    float out[4] = {};
    fixed.get(0, 1, out);
    EXPECT_EQ(out[0], 1.5f);
    EXPECT_EQ(out[1], -1.0f);

    VertexArray bytes(1, 2, VertexArray::BYTE);
    // Bytes are signed and are not normalised on reading: -128 comes back as -128.0, not -1.0.
    const signed char byteValues[] = {-128, 127};
    bytes.set(0, 1, byteValues);
    bytes.get(0, 1, out);
    EXPECT_EQ(out[0], -128.0f);
    EXPECT_EQ(out[1], 127.0f);

    VertexArray shorts(1, 2, VertexArray::SHORT);
    const short shortValues[] = {-32768, 5};
    shorts.set(0, 1, shortValues);
    shorts.get(0, 1, out);
    EXPECT_EQ(out[0], -32768.0f);

    VertexArray floats(1, 2, VertexArray::FLOAT);
    const float floatValues[] = {0.25f, -7.5f};
    floats.set(0, 1, floatValues);
    floats.get(0, 1, out);
    EXPECT_EQ(out[1], -7.5f);
    // An int is as wide as a FLOAT element, so this form is accepted and copies bits without
    // converting.
    midp::array<int> bits(2);
    floats.get(0, 1, bits);
    EXPECT_EQ(bits[0], 0x3E800000) << "a FLOAT array read as ints yields its bit patterns";
}

TEST(VertexArray, FormatStorageAndStrides) {
    struct Case {
        int type, components, vertexSize, stride, strideComponents;
    };
    // Own storage is packed tightly: three shorts take 6 bytes with no padding to 8, and
    // strideComponents is the stride divided by the component size. Types 0 and 6 lie outside the
    // valid range and give zero sizes and no storage.
    const Case cases[] = {{VertexArray::BYTE, 4, 4, 4, 4},
                          {VertexArray::SHORT, 3, 6, 6, 3},
                          {VertexArray::FIXED, 3, 12, 12, 3},
                          {VertexArray::FLOAT, 2, 8, 8, 2},
                          {VertexArray::HALF, 4, 8, 8, 4},
                          {0, 3, 0, 0, 0},
                          {6, 3, 0, 0, 0}};
    for (const Case& c : cases) {
        VertexArray array(5, c.components, c.type);
        EXPECT_EQ(array.getVertexDataSize(), c.vertexSize) << c.type;
        EXPECT_EQ(array.stride, c.stride) << c.type;
        EXPECT_EQ(array.strideComponents, c.strideComponents) << c.type;
        EXPECT_EQ(array.external, 0);
        EXPECT_EQ(array.data == nullptr, c.vertexSize == 0) << c.type;
    }
    // A type outside 1 to 5: reading into floats writes nothing.
    VertexArray none(2, 2, 9);
    float out[4] = {3, 3, 3, 3};
    none.get(0, 2, out);
    EXPECT_EQ(out[0], 3.0f);

    // setFormat reallocates own storage, zeroed.
    VertexArray array(2, 2, VertexArray::SHORT);
    const short values[] = {1, 2, 3, 4};
    array.set(0, 2, values);
    // The new format needs 3 x 4 = 12 bytes where the old one held 8; none of the old values may
    // show through.
    array.setFormat(3, 4, VertexArray::BYTE);
    EXPECT_EQ(array.vertexCount, 3);
    EXPECT_EQ(array.stride, 4);
    signed char bytes[12];
    array.get(0, 3, bytes);
    for (signed char b : bytes) EXPECT_EQ(b, 0);
    EXPECT_EQ(VertexArray::allocate(-1, 3, VertexArray::FLOAT), nullptr);
    // 2^30 x 4 components x 4 bytes is 2^34, which would wrap to 0 in 32-bit arithmetic, so the
    // size has to be checked before it is used.
    EXPECT_EQ(VertexArray::allocate(1 << 30, 4, VertexArray::FLOAT), nullptr) << "does not fit an int";
    EXPECT_EQ(VertexArray::allocate(3, 3, 0), nullptr);
}

TEST(VertexArray, TypedCopiesStayInsideTheStorage) {
    VertexArray array(4, 2, VertexArray::SHORT);
    const short values[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    // First and count are in vertices, not elements: two vertices from vertex 1 fill elements 2 to
    // 5.
    array.set(1, 2, values);
    short out[8] = {};
    array.get(0, 4, out);
    EXPECT_EQ(std::vector<short>(out, out + 8), (std::vector<short>{0, 0, 1, 2, 3, 4, 0, 0}));

    // Ranges past the vertex count stop at the last vertex; negative first or count copy nothing.
    array.set(3, 5, values);
    // These sources start at 5, so a copy made by mistake would show as a number above 4 in the
    // next comparison.
    array.set(-1, 2, values + 4);
    array.set(0, -1, values + 4);
    array.get(0, 4, out);
    EXPECT_EQ(std::vector<short>(out, out + 8), (std::vector<short>{0, 0, 1, 2, 3, 4, 1, 2}));

    // Array forms stop at the array's length.
    midp::array<short> shortArray(3);
    shortArray[0] = 50;
    shortArray[1] = 51;
    shortArray[2] = 52;
    array.set(0, 4, shortArray);
    midp::array<short> readBack(3);
    array.get(0, 4, readBack);
    EXPECT_EQ(readBack[0], 50);
    EXPECT_EQ(readBack[1], 51);
    EXPECT_EQ(readBack[2], 0) << "only whole vertices: one vertex fits three elements";

    // A form whose element width is not the component size copies nothing.
    const signed char bytes[] = {9, 9, 9, 9};
    const float floats[] = {9, 9};
    // Only reading converts to float. Writing floats into a SHORT array is a width mismatch, 4
    // bytes against 2, and leaves the stored 50 alone.
    array.set(0, 1, bytes);
    array.set(0, 1, floats);
    array.get(0, 4, out);
    EXPECT_EQ(out[0], 50);
    signed char byteOut[2] = {7, 7};
    array.get(0, 1, byteOut);
    EXPECT_EQ(byteOut[0], 7);

    // HALF arrays take the short forms.
    VertexArray half(1, 2, VertexArray::HALF);
    // These are bit patterns, 1.0 and 2.0 as halves, and the short form moves them unconverted.
    const short halfValues[] = {0x3C00, 0x4000};
    half.set(0, 1, halfValues);
    short rawHalves[2];
    half.get(0, 1, rawHalves);
    EXPECT_EQ(rawHalves[1], 0x4000);
}

TEST(VertexArray, ConvertKeepsTheValues) {
    VertexArray array(2, 2, VertexArray::FLOAT);
    const float values[] = {300.7f, -1.9f, 2.5f, -0.5f};
    array.set(0, 2, values);

    // Values are truncated to an integer and then cut to the low 8 bits, not clamped: 300 is
    // 0x12C, which leaves 0x2C = 44. The stride shrinks from 8 to 2 with the component size.
    array.convert(VertexArray::BYTE);
    EXPECT_EQ(array.componentType, VertexArray::BYTE);
    EXPECT_EQ(array.stride, 2);
    signed char bytes[4];
    array.get(0, 2, bytes);
    EXPECT_EQ(bytes[0], 44) << "300 narrowed to 8 bits";
    EXPECT_EQ(bytes[1], -1) << "truncated toward zero";
    EXPECT_EQ(bytes[2], 2);
    EXPECT_EQ(bytes[3], 0);

    VertexArray toFixed(1, 2, VertexArray::FLOAT);
    const float fractions[] = {1.5f, -0.25f};
    toFixed.set(0, 1, fractions);
    toFixed.convert(VertexArray::FIXED);
    int fixed[2];
    toFixed.get(0, 1, fixed);
    // 1.5 x 65536 is 0x18000, and -0.25 x 65536 is -0x4000.
    EXPECT_EQ(fixed[0], 0x18000);
    EXPECT_EQ(fixed[1], -0x4000);
    // Both fractions are exact in FIXED and in HALF, so the chain of conversions can be checked
    // for equality.
    toFixed.convert(VertexArray::HALF);
    float back[2];
    toFixed.get(0, 1, back);
    EXPECT_EQ(back[0], 1.5f);
    EXPECT_EQ(back[1], -0.25f);
}

TEST(VertexArray, BakeToFixedAppliesScaleAndBias) {
    const midp::array<float> scaleBias = [] {
        midp::array<float> values(3);  // scale 2, bias x 1, bias y 0.5; bias z missing counts as 0
        values[0] = 2.0f;
        values[1] = 1.0f;
        values[2] = 0.5f;
        return values;
    }();
    struct Case {
        int type;
        std::vector<int> raw;  // one vertex of three components, as stored
    };
    // The three rows store the same vertex (3, -2, 7), so the baked results must agree; the FLOAT
    // row spells it as bit patterns, 0x40400000 being 3.0f.
    const Case cases[] = {{VertexArray::SHORT, {3, -2, 7}},
                          {VertexArray::FIXED, {3 << 16, -2 << 16, 7 << 16}},
                          {VertexArray::FLOAT, {0x40400000, static_cast<int>(0xC0000000), 0x40E00000}}};
    for (const Case& c : cases) {
        VertexArray source(1, 3, c.type);
        // SHORT needs a two-byte source, while FIXED and FLOAT both go through the int form, which
        // copies their 32 bits as they are.
        if (c.type == VertexArray::SHORT) {
            const short values[] = {3, -2, 7};
            source.set(0, 1, values);
        } else {
            source.set(0, 1, c.raw.data());
        }
        // The result is a separate array that the caller must release.
        VertexArray* baked = bakeVAToFixed(&source, scaleBias);
        ASSERT_NE(baked, nullptr);
        EXPECT_EQ(baked->componentType, VertexArray::FIXED);
        int out[3];
        baked->get(0, 1, out);
        EXPECT_EQ(out[0], 7 << 16) << c.type;   // 1 + 2 x 3
        EXPECT_EQ(out[1], -0x38000) << c.type;  // 0.5 + 2 x -2
        EXPECT_EQ(out[2], 14 << 16) << c.type;  // 0 + 2 x 7
        delete baked;
    }
}

TEST(VertexArray, CountedCFunctions) {
    VertexArray* array = m3gVertexArray_new(3, 2, VertexArray::SHORT);
    EXPECT_EQ(array->getRefCount(), 1);
    m3gVertexArray_INCREF(array);
    m3gVertexArray_INCREF(nullptr);
    // DECREF takes the pointer's address and nulls it, so the second reference is dropped through
    // an alias and array stays usable for checking the count.
    VertexArray* alias = array;
    m3gVertexArray_DECREF(&alias);
    EXPECT_EQ(alias, nullptr);
    EXPECT_EQ(array->getRefCount(), 1);
    m3gVertexArray_DECREF(&array);
    EXPECT_EQ(array, nullptr);
    EXPECT_EQ(m3g_cast<VertexArray>(static_cast<Object3D*>(nullptr)), nullptr);
}

}  // namespace
