/*
 * Pins down how floats become 16.16 fixed-point integers across the m3g classes. One table of
 * inputs is run through a list of small conversions, each paired with the rule it must follow,
 * truncation or rounding. The classes do not share one rule, so changing a single conversion to
 * match its neighbour fails here. The last test checks the saturating cast on its own at the edges
 * of int and int64_t.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <limits>

#include "m3g/CompositingMode.h"
#include "m3g/FixedPoint.h"
#include "m3g/Fog.h"
#include "m3g/Group.h"
#include "m3g/Transform.h"

namespace {

using namespace m3g;

constexpr int MAX = std::numeric_limits<int>::max();
constexpr int MIN = std::numeric_limits<int>::min();
const float NaN = std::numeric_limits<float>::quiet_NaN();

// The inputs of the table, and what each rule makes of them: "truncate" is the float times 65536
// truncated toward zero; "round" adds 0.5 before truncating, which rounds positive halves up
// and negative halves toward zero. Out-of-range values saturate and NaN gives 0.
const float inputs[] = {1.0f, -1.0f, 0.25f, -0.5f, 1.5f / 65536, -1.5f / 65536, 1e10f, -1e10f, NaN};
// The entries follow the order of the inputs: 1.5 / 65536 becomes 1.5 when scaled and is cut to 1,
// while 1e10 times 65536 is far beyond int and gives MAX.
const int truncated[] = {65536, -65536, 16384, -32768, 1, -1, MAX, MIN, 0};
// Adding 0.5 shows on negative numbers: -1.0 gives -65536 + 0.5 = -65535.5, cut to -65535. For the
// small inputs, 1.5 + 0.5 gives 2 and -1.5 + 0.5 gives -1.
const int rounded[] = {65536, -65535, 16384, -32767, 2, -1, MAX, MIN, 0};

struct Getter {
    const char* name;
    std::function<int(float)> convert;
    // Points at one of the two tables above. No length goes with it, so both tables need one entry
    // for each input, in the same order.
    const int* expected;
};

TEST(FixedPoint, GetterRoundingRules) {
    const Getter getters[] = {
        {"Transform::getx",
         [](float v) {
             Transform t;
             t.matrix[6] = v;
             int out[16];
             t.getx(out);
             return out[6];
         },
         rounded},
        {"Transform::transformx",
         [](float v) {
             Transform t;
             t.matrix[3] = v;  // x' = x + v w with x = 0, w = 1
             midp::array<int> vector(4);
             // 65536 is 1.0 in 16.16; the other three components stay 0, and the result replaces
             // the vector's contents.
             vector[3] = 65536;
             t.transformx(vector);
             return vector[0];
         },
         rounded},
        {"Transformable::getTranslationx",
         [](float v) {
             Group g;
             g.setTranslation(0, v, 0);
             int out[3];
             g.getTranslationx(out);
             return out[1];
         },
         truncated},
        {"Transformable::getScalex",
         [](float v) {
             Group g;
             g.setScale(v, 1, 1);
             midp::array<int> out(3);
             g.getScalex(out);
             return out[0];
         },
         rounded},
        {"Node::setAlphaFactor",
         [](float v) {
             Group g;
             // No clamping to the range 0 to 1 takes place: the table expects -65535 for -1.0 and
             // MAX for 1e10.
             g.setAlphaFactor(v);
             return g.getAlphaFactorx();
         },
         rounded},
        {"Fog::getDensityx",
         [](float v) {
             Fog f;
             f.setDensity(v);
             return f.getDensityx();
         },
         truncated},
        {"Fog::getNearDistancex",
         [](float v) {
             Fog f;
             f.setLinear(v, 0);
             return f.getNearDistancex();
         },
         truncated},
        {"Fog::getFarDistancex",
         [](float v) {
             Fog f;
             f.setLinear(0, v);
             return f.getFarDistancex();
         },
         truncated},
        {"CompositingMode::setAlphaThreshold",
         [](float v) {
             CompositingMode c;
             c.setAlphaThreshold(v);
             return c.getAlphaThresholdx();
         },
         truncated},
        {"CompositingMode::setDepthOffset factor",
         [](float v) {
             CompositingMode c;
             c.setDepthOffset(v, 0);
             return c.getDepthOffsetFactorx();
         },
         truncated},
        {"CompositingMode::setDepthOffset units",
         [](float v) {
             CompositingMode c;
             c.setDepthOffset(0, v);
             return c.getDepthOffsetUnitsx();
         },
         truncated},
    };
    for (const Getter& getter : getters) {
        for (size_t i = 0; i < std::size(inputs); ++i) {
            EXPECT_EQ(getter.convert(inputs[i]), getter.expected[i]) << getter.name << " of " << inputs[i];
        }
    }
}

TEST(FixedPoint, SaturatingTruncation) {
    EXPECT_EQ(saturatingTruncate<int>(2147483520.0f), 2147483520);  // the largest float below 2^31
    // MAX itself has no float form and rounds up to 2^31, so a test for values greater than MAX
    // would let this one through to an overflowing cast.
    EXPECT_EQ(saturatingTruncate<int>(2147483648.0f), MAX);
    EXPECT_EQ(saturatingTruncate<int>(-2147483648.0f), MIN);
    EXPECT_EQ(saturatingTruncate<int>(-2.9f), -2);
    EXPECT_EQ(saturatingTruncate<int>(std::numeric_limits<float>::infinity()), MAX);
    EXPECT_EQ(saturatingTruncate<int64_t>(-std::numeric_limits<float>::infinity()),
              std::numeric_limits<int64_t>::min());
    EXPECT_EQ(saturatingTruncate<int64_t>(1e30f), std::numeric_limits<int64_t>::max());
    EXPECT_EQ(saturatingTruncate<int64_t>(NaN), 0);
    // 2^32 fits int64_t but not int, so this fails if the value passes through int on the way.
    EXPECT_EQ(saturatingTruncate<int64_t>(4294967296.0f), 4294967296LL);
}

}  // namespace
