/*
 * Checks the queue that collects texture names for later deletion: what queueing returns, the
 * order in which a drain deletes, and that no name is lost or deleted twice when threads compete.
 * The drain calls a deleter for each name, and here that deleter only appends the name to a list.
 * The queue and the list both outlive a single test, so the fixture empties them first.
 */
#include <atomic>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "runtime/lcdui/TextureDeletionQueue.h"

namespace {

// The names the recording deleter has seen, in order. Only the draining thread writes it.
std::vector<unsigned>& deleted() {
    static std::vector<unsigned> names;
    return names;
}

void record(unsigned name) {
    deleted().push_back(name);
}

class TextureDeletionQueue : public ::testing::Test {
protected:
    void SetUp() override {
        // Drains before clearing the list: names left in the queue by an earlier test are recorded
        // here, and the clear then removes them.
        m3g::glesDeleteRemovedTextures(record);
        deleted().clear();
    }
};

TEST_F(TextureDeletionQueue, DrainDeletesEveryQueuedNameLastQueuedFirst) {
    // Name 0 is refused: it is answered with 0 and does not raise the count.
    EXPECT_EQ(m3g::glesRemoveTexture(0), 0);
    EXPECT_EQ(m3g::glesRemovedTextureCount(), 0);
    EXPECT_EQ(m3g::glesDeleteRemovedTextures(record), 0);
    EXPECT_TRUE(deleted().empty());

    for (int name : {7, 8, 9}) EXPECT_EQ(m3g::glesRemoveTexture(name), name);
    EXPECT_EQ(m3g::glesRemovedTextureCount(), 3);
    EXPECT_EQ(m3g::glesDeleteRemovedTextures(record), 3);
    EXPECT_EQ(deleted(), (std::vector<unsigned>{9, 8, 7}));
    EXPECT_EQ(m3g::glesRemovedTextureCount(), 0);
    EXPECT_EQ(m3g::glesDeleteRemovedTextures(record), 0);
    EXPECT_EQ(deleted().size(), 3u);
}

TEST_F(TextureDeletionQueue, HoldsAnyNumberOfNamesBetweenDrains) {
    for (int name = 1; name <= 1000; ++name) m3g::glesRemoveTexture(name);
    EXPECT_EQ(m3g::glesRemovedTextureCount(), 1000);
    EXPECT_EQ(m3g::glesDeleteRemovedTextures(record), 1000);
    ASSERT_EQ(deleted().size(), 1000u);
    EXPECT_EQ(deleted().front(), 1000u);
    EXPECT_EQ(deleted().back(), 1u);
}

// Four threads queue 1,000 names each while one thread drains: every name is deleted exactly
// once, and the first drain finds more than 64 names waiting.
TEST_F(TextureDeletionQueue, ProducersOnManyThreadsAgainstOneDrainer) {
    constexpr int kProducers = 4;
    constexpr int kNamesEach = 1000;
    // Counts producers still at work. The release decrement pairs with the drainer's acquire load,
    // so a zero means that all their names are queued.
    std::atomic<int> producing{kProducers};
    int firstBatch = 0;
    std::thread drainer([&] {
        while (m3g::glesRemovedTextureCount() <= 64) std::this_thread::yield();
        firstBatch = m3g::glesDeleteRemovedTextures(record);
        while (producing.load(std::memory_order_acquire) > 0) m3g::glesDeleteRemovedTextures(record);
        // Names can arrive after the loop's last drain but before the last decrement, so one more
        // drain is needed.
        m3g::glesDeleteRemovedTextures(record);
    });
    std::vector<std::thread> producers;
    for (int p = 0; p < kProducers; ++p) {
        producers.emplace_back([&, p] {
            // The ranges do not overlap and leave out 0: producer 0 queues 1 to 1000, producer 3
            // queues 3001 to 4000.
            for (int i = 1; i <= kNamesEach; ++i) m3g::glesRemoveTexture(p * kNamesEach + i);
            producing.fetch_sub(1, std::memory_order_release);
        });
    }
    for (std::thread& t : producers) t.join();
    // The list has no lock, so it is read only after the drainer has ended.
    drainer.join();

    EXPECT_GT(firstBatch, 64);
    EXPECT_EQ(m3g::glesRemovedTextureCount(), 0);
    std::vector<int> times(kProducers * kNamesEach + 1, 0);
    for (unsigned name : deleted()) {
        // These bounds must stop the test, since the name is used as an index next.
        ASSERT_GE(name, 1u);
        ASSERT_LE(name, static_cast<unsigned>(kProducers * kNamesEach));
        ++times[name];
    }
    for (int name = 1; name <= kProducers * kNamesEach; ++name) EXPECT_EQ(times[name], 1) << name;
    EXPECT_EQ(deleted().size(), static_cast<size_t>(kProducers * kNamesEach));
}

}  // namespace
