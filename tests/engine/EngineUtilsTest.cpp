// The engine's array helpers and random numbers.

#include <gtest/gtest.h>

#include <climits>
#include <initializer_list>
#include <set>

#include "runtime/program/Program.h"
#include "tests/engine/EngineFixture.h"

namespace {

template <class T>
midp::array<T> arrayOf(std::initializer_list<int> values) {
    // Values are narrowed to the element type, so one list of ints can serve arrays of each width.
    midp::array<T> a(static_cast<int>(values.size()));
    int i = 0;
    for (int v : values) a[i++] = static_cast<T>(v);
    return a;
}

struct IndexCase {
    // Refers to the values in the braces without owning them. They live as long as the table they
    // initialise, so a copy of a case must not outlive it.
    std::initializer_list<int> elements;
    int value, start, expected;
};

TEST(EngineArrays, IndexOfEveryElementType) {
    const IndexCase cases[] = {
        {{4, 7, 4}, 4, 0, 0},   // the lower of two
        {{4, 7, 4}, 4, 1, 2},   // from start on
        {{4, 7, 4}, 4, 2, 2},   // start itself
        {{4, 7, 4}, 4, 3, -1},  // start at the length
        {{4, 7, 4}, 4, 9, -1},  // beyond it
        {{4, 7, 4}, 7, -5, 1},  // a negative start searches from 0
        {{4, 7, 4}, 5, 0, -1},  // absent
        {{}, 0, 0, -1},         // empty
        {{3, -1}, -1, 0, 1},    // -1 found in every width (0xFF, 0xFFFF sign-extended)
        {{3, -1}, 255, 0, -1},  // and not as its unsigned value
    };
    for (const IndexCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "value " << c.value << " start " << c.start);
        // The same case runs on 32, 16 and 8 bit elements. An element is widened with its sign
        // before it is compared, so a stored 0xFF matches -1 and not 255.
        EXPECT_EQ(AppEngine::indexOf(c.value, arrayOf<int>(c.elements), c.start), c.expected);
        EXPECT_EQ(AppEngine::indexOf(c.value, arrayOf<short>(c.elements), c.start), c.expected);
        EXPECT_EQ(AppEngine::indexOf(c.value, arrayOf<signed char>(c.elements), c.start), c.expected);
    }
    EXPECT_EQ(AppEngine::indexOf(4, arrayOf<int>({1, 4})), 1) << "the form without a start";
}

TEST(EngineArrays, FillCountAndCopy) {
    auto bytes = arrayOf<signed char>({1, 2, 3});
    // 0x1FF keeps its low 8 bits, 0xFF, which read as a signed byte is -1. In the same way 0x18000
    // keeps 0x8000 as a short, which is -32768.
    AppEngine::fillArray(bytes, 0x1FF);
    EXPECT_EQ(AppEngine::countOf(-1, bytes), 3) << "the low 8 bits, compared sign-extended";
    auto shorts = arrayOf<short>({1, 2});
    AppEngine::fillArray(shorts, 0x18000);
    EXPECT_EQ(shorts[0], -32768);
    EXPECT_EQ(shorts[1], -32768);
    auto ints = arrayOf<int>({1, 2});
    AppEngine::fillArray(ints, -7);
    // Starting at 1 skips the first element, so the match proves that the fill reached the second.
    EXPECT_EQ(AppEngine::indexOf(-7, ints, 1), 1);
    midp::array<bool> flags(2);
    AppEngine::fillArray(flags, true);
    EXPECT_TRUE(flags[0] && flags[1]);
    midp::array<int> empty;
    AppEngine::fillArray(empty, 1);
    EXPECT_EQ(empty.length, 0);

    auto source = arrayOf<int>({5, 6});
    midp::array<int> copy = AppEngine::copyArray(source);
    // The source changes after the copy was made, so a copy that shared its storage would now show
    // 9.
    source[0] = 9;
    EXPECT_EQ(copy.length, 2);
    EXPECT_EQ(copy[0], 5) << "the copy has storage of its own";
    EXPECT_EQ(AppEngine::copyArray(midp::array<int>()).length, 0);
}

using EngineRandom = EngineFixture;

TEST_F(EngineRandom, RangesIncludeBothEnds) {
    // A fixed seed makes every run draw the same numbers, so the check that all five values of -2
    // to 2 turn up cannot fail by chance.
    engine().seedRandom(42);
    std::set<int> seen;
    for (int i = 0; i < 2000; ++i) {
        const int percent = engine().randPercent();
        ASSERT_GE(percent, 0);
        ASSERT_LE(percent, 99);
        const int dice = engine().rand(-2, 2);
        ASSERT_GE(dice, -2);
        ASSERT_LE(dice, 2);
        seen.insert(dice);
        EXPECT_EQ(engine().rand(5, 5), 5);
    }
    EXPECT_EQ(seen.size(), 5u) << "both ends are reached";
    EXPECT_EQ(engine().rand(3, 1), 3) << "an empty range gives its minimum";
    // The range holds 2 to the power of 32 values, a count that does not fit an int, so it is
    // treated like an empty one.
    EXPECT_EQ(engine().rand(INT_MIN, INT_MAX), INT_MIN) << "a range wider than an int gives its minimum";

    engine().seedRandom(7);
    midp::JRandom reference(7);
    // 10 to 20 with both ends is 11 values, hence nextInt(11) plus the minimum. The two stay in
    // step because each call of rand draws once from the generator.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(engine().rand(10, 20), 10 + reference.nextInt(11));
}

// A --fixed-step run replays: its engine's random numbers start from the one seed.
class FixedStepEngineRandom : public EngineFixture {
protected:
    void SetUp() override {
        // The options must be in place before the engine is set up, since that is when it takes
        // its seed. They apply to the whole program, so tear-down puts the defaults back for the
        // tests that follow.
        midp::ProgramOptions options;
        options.fixedStep = true;
        midp::applyProgramOptions(options);
        EngineFixture::SetUp();
    }
    void TearDown() override {
        EngineFixture::TearDown();
        midp::applyProgramOptions(midp::ProgramOptions{});
    }
};

TEST_F(FixedStepEngineRandom, StartsFromTheFixedSeed) {
    midp::JRandom reference(AppEngine::FIXED_STEP_SEED);
    // The first number already has to match, so nothing in the set-up may draw from the engine's
    // generator after it is seeded.
    for (int i = 0; i < 5; ++i) EXPECT_EQ(engine().rand(0, 999), reference.nextInt(1000));
}

}  // namespace
