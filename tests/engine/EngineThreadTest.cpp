// The saver's loop, stepped pass by pass: a saver whose writes are recorded instead of performed.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/career/EngineThread.h"
#include "tests/engine/SteppedSleep.h"

namespace {

// A saver that records its writes ("settings", "gamedata"); a test may give each write something
// to do while it is "writing".
class RecordingSaver : public EngineThread {
public:
    // The saver gets no engine. Both write methods are replaced by recording ones, which do
    // without it.
    RecordingSaver() : EngineThread(nullptr) {}

    std::function<void(const std::string&)> duringWrite;

    // Returns a copy made under the lock, because the saver's thread may add a record while the
    // test reads.
    std::vector<std::string> writes() {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_writes;
    }

protected:
    bool writeSettings() override { return record("settings"); }
    bool writeGameData() override { return record("gamedata"); }

private:
    bool record(const std::string& store) {
        // Runs on the saver's thread and before the lock is taken, so an action that blocks does
        // not also block a test calling writes().
        if (duringWrite) duringWrite(store);
        std::lock_guard<std::mutex> lock(m_mutex);
        m_writes.push_back(store);
        return true;
    }

    std::mutex m_mutex;
    std::vector<std::string> m_writes;
};

using Writes = std::vector<std::string>;

class SaverLoop : public ::testing::Test {
protected:
    void SetUp() override {
        m_saver = new RecordingSaver();
        // The test holds its own reference, which keeps the saver alive beyond the end of its
        // thread until tear-down drops it.
        m_saver->_incRef();
    }
    // Starts the saver and waits until it is in its first pause (the first pass finds nothing).
    void start(bool idle) {
        // Set before the thread starts, so that the first pause already has the length the test
        // expects.
        m_saver->m_idle = idle;
        m_saver->start();
        m_sleep.awaitPauses(1);
    }
    void TearDown() override {
        // The thread must have ended before the object is deleted. Some tests have finished the
        // saver already, so finishing twice must succeed as well.
        EXPECT_TRUE(m_saver->finish(10000));
        if (m_saver->_decRef()) delete m_saver;
    }

    RecordingSaver& saver() { return *m_saver; }

    SteppedSleep m_sleep;

private:
    RecordingSaver* m_saver = nullptr;
};

TEST_F(SaverLoop, BothRequestsGiveSettingsThenGameDataOnePassEach) {
    start(false);
    // The game data is requested first on purpose: the order of the writes comes from the saver,
    // not from the order of the requests.
    saver().m_saveGameData = true;
    saver().m_saveSettings = true;
    m_sleep.step();
    EXPECT_EQ(saver().writes(), Writes{"settings"}) << "one record per pass, the settings first";
    EXPECT_TRUE(saver().m_saveGameData) << "the game-data request waits for the next pass";
    m_sleep.step();
    EXPECT_EQ(saver().writes(), (Writes{"settings", "gamedata"}));
    m_sleep.step();
    EXPECT_EQ(saver().writes().size(), 2u) << "a request is written once";
    // Four pauses: the one reached by start() and one after each of the three steps.
    EXPECT_EQ(m_sleep.pauses(), (std::vector<long>{50, 50, 50, 50}));
}

// The request has to be cleared before its write begins. Cleared afterwards, it would take the
// newer request with it and that change would be lost.
TEST_F(SaverLoop, ARequestRaisedDuringItsWriteGivesOneMoreWrite) {
    start(false);
    int raised = 0;
    saver().duringWrite = [&](const std::string& store) {
        // Just the first write raises the request again; otherwise every write would cause another
        // without end.
        if (raised++ > 0) return;
        // The player changes something while the first write runs.
        (store == "settings" ? saver().m_saveSettings : saver().m_saveGameData) = true;
    };
    for (auto* request : {&saver().m_saveSettings, &saver().m_saveGameData}) {
        raised = 0;
        const size_t before = saver().writes().size();
        *request = true;
        // The first step writes, the second writes again for the request raised meanwhile, and the
        // third shows that nothing is left.
        m_sleep.step();
        m_sleep.step();
        m_sleep.step();
        EXPECT_EQ(saver().writes().size(), before + 2) << "the change made during the write is saved";
        EXPECT_FALSE(*request);
    }
    EXPECT_EQ(saver().writes(), (Writes{"settings", "settings", "gamedata", "gamedata"}));
}

TEST_F(SaverLoop, ExitServesEveryPendingRequest) {
    start(true);
    saver().m_saveSettings = true;
    saver().m_saveGameData = true;
    // No step is made here: ending the saver must itself get both requests written, even out of
    // the long idle pause.
    EXPECT_TRUE(saver().finish(10000));
    EXPECT_FALSE(saver().isAlive());
    EXPECT_EQ(saver().writes(), (Writes{"settings", "gamedata"}));
}

TEST_F(SaverLoop, IdleWaitsOneSlowPassAndRunningPollsFast) {
    start(true);
    saver().m_saveGameData = true;
    EXPECT_EQ(m_sleep.pauses(), std::vector<long>{1000}) << "idle: the slow pause";
    EXPECT_TRUE(saver().writes().empty()) << "a request waits for the pause to end";
    // The new value counts from the next pause on. The one already running stays at 1000, and the
    // step ends it, writes and begins one of 50.
    saver().m_idle = false;
    m_sleep.step();
    EXPECT_EQ(saver().writes(), Writes{"gamedata"});
    saver().m_idle = true;
    m_sleep.step();
    EXPECT_EQ(m_sleep.pauses(), (std::vector<long>{1000, 50, 1000}));
}

TEST_F(SaverLoop, AWriteThatDoesNotEndIsWaitedForUpToTheBound) {
    start(false);
    std::mutex gate;
    // The test holds the gate, so the write stops at its own lock until the gate is opened. The
    // gate must outlive that write, which the second finish ensures.
    std::unique_lock<std::mutex> held(gate);
    saver().duringWrite = [&](const std::string&) { std::lock_guard<std::mutex> wait(gate); };
    saver().m_saveSettings = true;
    testing::internal::CaptureStdout();
    EXPECT_FALSE(saver().finish(20)) << "the write is still held";
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "EngineThread: the saver did not end within 20 ms\n");
    held.unlock();
    EXPECT_TRUE(saver().finish(10000));
    EXPECT_EQ(saver().writes(), Writes{"settings"});
}

TEST_F(SaverLoop, HeldRequestsWaitAndAreNeverWrittenWhileHeld) {
    // Set before the start, so that even the first pass finds the saver held.
    saver().m_held = true;
    start(false);
    saver().m_saveSettings = true;
    saver().m_saveGameData = true;
    m_sleep.step();
    EXPECT_TRUE(saver().writes().empty()) << "the start-up is still loading";
    saver().m_held = false;
    // Two steps, because a pass writes one record. The requests raised while held were kept, not
    // dropped.
    m_sleep.step();
    m_sleep.step();
    EXPECT_EQ(saver().writes(), (Writes{"settings", "gamedata"}));

    // A start that failed stays held: even the requests of the end are not written.
    saver().m_held = true;
    saver().m_saveSettings = true;
    EXPECT_TRUE(saver().finish(10000));
    EXPECT_EQ(saver().writes().size(), 2u);
}

TEST(SaverLoopNotStarted, FinishesAtOnce) {
    auto* saver = new EngineThread(nullptr);
    saver->_incRef();
    // A wait of 0 ms is enough, because there is no thread to wait for.
    EXPECT_TRUE(saver->finish(0));
    if (saver->_decRef()) delete saver;
}

}  // namespace
