/*
 * Tests the free-storage check from its parts up to the whole: reading the reserve text, weighing
 * free space less that reserve against 100000 bytes, taking the reserve from the environment, and
 * the storage layer underneath. Most tests set the layer's block count, fragment size or failure
 * first, then ask for an Outcome, so the verdict does not depend on the machine's disk. Those
 * settings outlive a single call, so the fixture resets them after each test. The last test relies
 * on that, as it starts by asking the real file system.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "frontend/StorageCheck.h"
#include "platform/storage/Storage.h"
#include "platform/storage/StorageTest.h"

namespace {

using storagecheck::Outcome;
namespace storage = platform::storage;

class StorageCheckTest : public ::testing::Test {
protected:
    void TearDown() override { storage::test::reset(); }
};

// Parsing stops at the first character that is no digit, so "1e9" gives 1. Numbers out of range
// clamp to the nearest long long, and errno must still be 0 afterwards.
TEST_F(StorageCheckTest, ReserveTextIsReadAsSaturatedLeadingNumber) {
    struct Case {
        const char* text;
        long long reserve;
    } cases[] = {
        {nullptr, 0},
        {"", 0},
        {"plenty", 0},
        {"  42", 42},
        {"42 blocks", 42},
        {"-7", -7},
        {"1e9", 1},
        {"99999999999999999999999", LLONG_MAX},
        {"-99999999999999999999999", LLONG_MIN},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text ? c.text : "(unset)");
        errno = 0;
        EXPECT_EQ(storagecheck::parseReserve(c.text), c.reserve);
        EXPECT_EQ(errno, 0);
    }
}

// The free bytes beyond the reserve against 100000, with the file system's answer set through
// the storage layer.
TEST_F(StorageCheckTest, FreeBytesBeyondReserveAgainstTheMinimum) {
    constexpr uint64_t kMaxBlocks = UINT64_MAX;
    // With a fragment size of 1, blocks and bytes coincide: 100100 less 101 leaves 99999, one
    // short. Larger fragments multiply: 25 * 4000 is exactly 100000, while 24 * 4096 is 98304. The
    // extreme rows catch wrapping: 2^62 * 4 is 2^64, which 64 bits would hold as 0, yet Enough is
    // expected.
    struct Case {
        const char* name;
        uint64_t blocks;
        uint64_t fragment;
        const char* reserve;
        Outcome outcome;
    } cases[] = {
        {"exactly the minimum", 100000, 1, nullptr, Outcome::Enough},
        {"one byte short", 99999, 1, nullptr, Outcome::TooLittle},
        {"minimum beyond the reserve", 100100, 1, "100", Outcome::Enough},
        {"one block short of the reserve", 100100, 1, "101", Outcome::TooLittle},
        {"blocks times fragment size", 25, 4000, "0", Outcome::Enough},
        {"fragments just short", 24, 4096, nullptr, Outcome::TooLittle},
        {"reserve above the free blocks", 10, 4096, "11", Outcome::TooLittle},
        {"non-numeric reserve counts 0", 100000, 1, "lots", Outcome::Enough},
        {"huge reserve", 1u << 30, 4096, "99999999999999999999999", Outcome::TooLittle},
        {"huge reserve, huge fragments", 0, kMaxBlocks, "99999999999999999999999", Outcome::TooLittle},
        {"huge negative reserve", 0, 4096, "-99999999999999999999999", Outcome::Enough},
        {"product beyond 64 bits", 1ull << 62, 4, nullptr, Outcome::Enough},
        {"largest answer", kMaxBlocks, kMaxBlocks, "-99999999999999999999999", Outcome::Enough},
        {"no fragment size", kMaxBlocks, 0, nullptr, Outcome::TooLittle},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        storage::test::setAvailableBlocks(c.blocks);
        storage::test::setFragmentSize(c.fragment);
        EXPECT_EQ(storagecheck::checkFreeStorage(c.reserve), c.outcome);
    }
}

TEST_F(StorageCheckTest, FailingCallSkipsTheCheck) {
    storage::test::setAvailableBlocks(0);
    storage::test::setFragmentSize(4096);
    storage::test::setFailure(EIO);
    // Zero blocks alone would give TooLittle, so Unknown can come only from the failure; clearing
    // it below brings TooLittle back.
    EXPECT_EQ(storagecheck::checkFreeStorage("0"), Outcome::Unknown);
    storage::test::setFailure(0);
    EXPECT_EQ(storagecheck::checkFreeStorage("0"), Outcome::TooLittle);
}

TEST_F(StorageCheckTest, ReserveComesFromTheEnvironment) {
    const char* set = std::getenv("DISK_ALIMIT");
    // Copied because setenv and unsetenv may invalidate the pointer getenv returned.
    const std::string saved = set ? set : "";
    storage::test::setAvailableBlocks(100099);
    storage::test::setFragmentSize(1);
    // 100099 less 100 is 99999, too little; without the variable all 100099 count.
    ASSERT_EQ(setenv("DISK_ALIMIT", "100", 1), 0);
    EXPECT_EQ(storagecheck::checkFreeStorage(), Outcome::TooLittle);
    ASSERT_EQ(unsetenv("DISK_ALIMIT"), 0);
    EXPECT_EQ(storagecheck::checkFreeStorage(), Outcome::Enough);
    if (set) setenv("DISK_ALIMIT", saved.c_str(), 1);
}

// Without settings the layer answers from the real file system.
TEST_F(StorageCheckTest, LayerAsksTheFileSystem) {
    storage::FreeSpace space;
    ASSERT_TRUE(storage::freeSpace("/", space));
    EXPECT_GT(space.fragmentSize, 0u);
    // Only the block count is set, so the fragment size still has to come out positive.
    storage::test::setAvailableBlocks(7);
    ASSERT_TRUE(storage::freeSpace("/", space));
    EXPECT_EQ(space.availableBlocks, 7u);
    EXPECT_GT(space.fragmentSize, 0u);

    storage::test::reset();
    const storage::FreeSpace before = space;
    errno = 0;
    EXPECT_FALSE(storage::freeSpace("/no/such/folder/here", space));
    EXPECT_EQ(errno, ENOENT);
    // A failed call leaves the caller's struct as it was, here still with the 7 blocks.
    EXPECT_EQ(space.availableBlocks, before.availableBlocks);
}

}  // namespace
