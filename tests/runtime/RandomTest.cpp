/*
 * Compares JRandom with known sequences of the standard generator and checks ranges, reseeding and
 * its class descriptor. The sequences depend on how many draws each call consumes, so an extra or
 * a lost draw shifts the values that follow.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "runtime/lang/String.h"
#include "runtime/util/JRandom.h"

namespace {

// Sequences of the standard API's generator for the same seeds.
TEST(JRandom, SequencesMatchTheStandardGenerator) {
    struct Case {
        long long seed;
        int bound;  // 0: nextInt()
        std::vector<int> expected;
    };
    // Bound 16 is a power of two and 10 is not. For 2^30 + 1 one whole block fits below 2^31,
    // leaving 2^30 - 1 values that are rejected.
    const Case cases[] = {
        {0, 0, {-1155484576, -723955400, 1033096058, -1690734402}},
        {42, 0, {-1170105035, 234785527, -1360544799, 205897768}},
        {-1, 0, {1155099827, 1887904451, 52699159, -1941176418}},
        {0, 10, {0, 8, 9, 7, 5, 3, 1, 1}},
        {42, 10, {0, 3, 8, 4, 0, 5, 5, 8}},
        {7, 16, {11, 10, 11, 0, 5, 7, 14, 11}},
        // About half the draws fall in the incomplete last block and are drawn again.
        {0, (1 << 30) + 1, {516548029, 663681053, 251269761, 715581077, 542832677, 827187473}},
    };
    for (const Case& c : cases) {
        midp::JRandom random(c.seed);
        for (size_t i = 0; i < c.expected.size(); ++i) {
            // A bound of 0 in the table selects the unbounded call; it is not passed to nextInt.
            int value = c.bound ? random.nextInt(c.bound) : random.nextInt();
            EXPECT_EQ(value, c.expected[i]) << "seed " << c.seed << " bound " << c.bound << " draw " << i;
        }
    }
}

TEST(JRandom, BoundsFloatsAndReseeding) {
    midp::JRandom random(5);
    EXPECT_FLOAT_EQ(random.nextFloat(), 0.7305198311805725f);
    EXPECT_FLOAT_EQ(random.nextFloat(), 0.1766020655632019f);
    random.setSeed(42);
    // Same first value as the table's seed 42, so setSeed drops the state left by the floats.
    EXPECT_EQ(random.nextInt(), -1170105035);

    for (int i = 0; i < 1000; ++i) {
        EXPECT_EQ(random.nextInt(1), 0);
        int v = random.nextInt(16);
        EXPECT_GE(v, 0);
        EXPECT_LT(v, 16);
        int w = random.nextInt(7);
        EXPECT_GE(w, 0);
        EXPECT_LT(w, 7);
        float f = random.nextFloat();
        EXPECT_GE(f, 0.0f);
        EXPECT_LT(f, 1.0f);
    }

    // A bound of 0 or less gives 0 and still consumes one draw, never hanging.
    midp::JRandom a(3);
    midp::JRandom b(3);
    EXPECT_EQ(a.nextInt(0), 0);
    EXPECT_EQ(a.nextInt(-2147483647), 0);
    EXPECT_EQ(a.nextInt(-5), 0);
    b.nextInt();
    b.nextInt();
    b.nextInt();
    // The three bounded calls on a and the three plain draws on b must leave both at the same
    // state.
    EXPECT_EQ(a.nextInt(), b.nextInt());
}

TEST(JRandom, DescriptorMakesAClockSeededGenerator) {
    midp::JRandom random(1);
    midp::Class* cls = random.getClass();
    midp::INCREF(cls);
    std::unique_ptr<midp::String> name(cls->getName());
    EXPECT_TRUE(name->equals("java.util.Random"));
    midp::Object* made = cls->newInstance();
    ASSERT_NE(made, nullptr);
    // A new object has a count of 0; the INCREF and DECREF pair then deletes it.
    EXPECT_EQ(made->getRefCount(), 0);
    midp::INCREF(made);
    midp::DECREF(made);
    midp::DECREF(cls);
}

}  // namespace
