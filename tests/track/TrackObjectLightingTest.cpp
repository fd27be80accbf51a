// The track's light on a car: the tint of each kind of section at chosen fractions of its way.
#include <gtest/gtest.h>

#include <cstdlib>

#include "tests/track/TrackObjectFixture.h"

namespace {

using T = TrackObject;
constexpr int ONE = 1 << 16;

struct LightCase {
    int flags;
    int t;  // 16.16
    unsigned argb;
};

// Blends whose weight is 0 or 1.0 give the colours exactly, up to one step of the fixed-point sine.
const LightCase LIGHT_CASES[] = {
    {0, ONE / 3, 0xFFFFFFFF},
    {0x20, 0, 0xFFFFFFFF},            // flash: before it starts
    {0x20, ONE / 8, 0xFFFFAF7F},      // at its peak
    {0x20, ONE / 2, 0xFFFFFFFF},      // between the flashes
    {0x20, 7 * ONE / 8, 0xFFFFAF7F},  // the second flash's peak
    {0x41, 0, 0xFF646464},            // one blue light: grey at the section's start
    {0x41, ONE / 2, 0xFF6EB9FF},      // full in its middle
    {0x401, ONE / 2, 0xFF646464},     // a grey light shines on white
    {0x401, ONE - 1, 0xFFFFFFFF},
    {0x49, 0, 0xFFFFFFFF},                   // the first light starts from white
    {0x2040, ONE / 4, 0xFF646464},           // no first light
    {0x4040, 3 * ONE / 4, 0xFF646464},       // no second light
    {0x20000, ONE / 4, 0xFF787878},          // alternating pale pair
    {0x8040, ONE / 4, 0xFF646464},           // swapped pair: off away from the middle
    {0x8040, ONE / 2, 0xFF6EB9FF},           // swapped at the middle
    {0x10040, ONE / 2, 0xFF6EB9FF},          // joined pair: lit across the middle
    {0x50, ONE - 1, 0xFFFFFFFF},             // the last light ends in white
    {0x42, 3 * ONE / 8, 0xFF6EB9FF},         // four lights: the second's middle
    {0x44, ONE / 16 + ONE / 8, 0xFF6EB9FF},  // eight lights: the second's middle
};

class TrackLighting : public ::testing::TestWithParam<LightCase> {};

TEST_P(TrackLighting, TintsByTheSectionsLights) {
    const LightCase& c = GetParam();
    const unsigned got = static_cast<unsigned>(T::trackLightingColor(c.flags, c.t));
    EXPECT_EQ(got >> 24, 0xFFu);
    for (int shift = 0; shift <= 16; shift += 8) {
        EXPECT_LE(
            std::abs(static_cast<int>((got >> shift) & 0xFF) - static_cast<int>((c.argb >> shift) & 0xFF)), 1)
            << std::hex << "got " << got << " expected " << c.argb;
    }
}

INSTANTIATE_TEST_SUITE_P(Sections, TrackLighting, ::testing::ValuesIn(LIGHT_CASES));

TEST_F(TrackObjectFixture, SectionFractionRunsToTheSplinesEndInTheLastSection) {
    NonUniformSpline road;
    for (int i = 0; i < 4; ++i) road.addNode(i * 10 * ONE, 0, 0, 0, 0, 0x41, i < 2 ? 0 : 1);
    road.buildSpline(false);
    scene.spline = &road;
    TrackObject& car = slot();
    ASSERT_TRUE(car.init(T::TYPE_ENEMY));
    const int sectionStart = road.getDistanceAtSection(1);
    car.setLocation(sectionStart / 2, 0);
    EXPECT_NEAR(car.getSectionFraction(), ONE / 2, ONE / 100);
    car.setLocation((sectionStart + road.getMaxDistance()) / 2, 0);
    EXPECT_NEAR(car.getSectionFraction(), ONE / 2, ONE / 100);
}

}  // namespace
