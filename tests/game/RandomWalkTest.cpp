// Random walks of the whole program (RandomWalk.h): a few fixed seeds, one from each store seed of
// the e2e folder, and any list of seeds scripts/walk asks for through VOSKET_WALK_SEEDS and
// VOSKET_WALK_FRAMES.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "tests/game/RandomWalk.h"

namespace {

// The walks every test run makes: one from each store seed, short enough for the sanitizer build.
constexpr unsigned kFixedSeeds[] = {5, 1, 2, 3, 4};
constexpr int kFixedFrames = 1000;

class FixedWalk : public testing::TestWithParam<unsigned> {};

TEST_P(FixedWalk, KeepsTheCareerAndStartsAgain) {
    const std::string problems = walk::run(walk::make(GetParam(), kFixedFrames));
    EXPECT_TRUE(problems.empty()) << problems;
}

INSTANTIATE_TEST_SUITE_P(RandomWalk, FixedWalk, testing::ValuesIn(kFixedSeeds));

TEST(RandomWalk, ChosenSeeds) {
    const char* seeds = std::getenv("VOSKET_WALK_SEEDS");
    if (seeds == nullptr || *seeds == '\0') GTEST_SKIP() << "VOSKET_WALK_SEEDS names no walk";
    const char* frames = std::getenv("VOSKET_WALK_FRAMES");
    const int length = frames != nullptr && std::atoi(frames) >= 100 ? std::atoi(frames) : 3000;
    for (unsigned seed : walk::parseSeeds(seeds)) {
        const std::string problems = walk::run(walk::make(seed, length));
        std::printf("walk %u: %s\n", seed, problems.empty() ? "passed" : "FAILED");
        EXPECT_TRUE(problems.empty()) << problems;
    }
}

}  // namespace
