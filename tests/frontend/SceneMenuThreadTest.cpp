#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "tests/frontend/HeldClock.h"
#include "tests/frontend/RecordingSaver.h"

namespace {

using Writes = RecordingSaver::Writes;

// Requests made before a pass: the pass writes the settings, then the career, once each however
// often each was asked for.
TEST(SceneMenuThreadTest, APassWritesTheSettingsBeforeTheCareerOnceEach) {
    auto* saver = new RecordingSaver();
    saver->m_saveGameData.store(true);
    saver->m_saveSettings.store(true);
    saver->m_saveGameData.store(true);
    saver->start();
    saver->awaitStarted(2);
    bool ended = false;
    EXPECT_EQ(RecordingSaver::end(saver, ended), (Writes{"settings", "game"}));
    EXPECT_TRUE(ended);
}

// A request made while its own kind of save is being written is not cleared by that write: the
// next pass writes again.
TEST(SceneMenuThreadTest, ASaveAskedForDuringItsWriteIsWrittenAgain) {
    auto* saver = new RecordingSaver();
    saver->m_slow.store(false);
    saver->shutGate();
    saver->start();
    saver->request(saver->m_saveGameData);
    saver->awaitStarted(1);
    saver->request(saver->m_saveGameData);
    saver->openGate();
    saver->awaitStarted(2);
    bool ended = false;
    EXPECT_EQ(RecordingSaver::end(saver, ended), (Writes{"game", "game"}));
    EXPECT_TRUE(ended);
}

// Quit while a save is being written: the write completes, a request made before the quit is
// still written, and then the thread ends.
TEST(SceneMenuThreadTest, QuitDuringASaveLetsItFinishAndTheThreadEnds) {
    auto* saver = new RecordingSaver();
    saver->shutGate();
    saver->start();
    saver->request(saver->m_saveGameData);
    saver->awaitStarted(1);
    saver->m_saveSettings.store(true);
    saver->requestQuit();
    EXPECT_TRUE(saver->isAlive());
    EXPECT_TRUE(saver->written().empty());
    saver->openGate();
    bool ended = false;
    EXPECT_EQ(RecordingSaver::end(saver, ended), (Writes{"game", "settings"}));
    EXPECT_TRUE(ended);
}

// The saver sleeps on the media clock, a second while slow and 50 ms otherwise; a request or the
// end of slow wakes it at once (the clock here never moves on its own).
TEST(SceneMenuThreadTest, PollsSlowlyUntilToldAndARequestWakesIt) {
    HeldClock clock;
    auto* saver = new RecordingSaver();
    saver->start();
    EXPECT_EQ(clock.awaitSleeps(1), (std::vector<long>{1000}));
    saver->request(saver->m_saveGameData);
    EXPECT_EQ(clock.awaitSleeps(2), (std::vector<long>{1000, 1000}));
    EXPECT_EQ(saver->written(), (Writes{"game"}));
    saver->m_slow.store(false);
    saver->wake();
    EXPECT_EQ(clock.awaitSleeps(3), (std::vector<long>{1000, 1000, 50}));
    bool ended = false;
    RecordingSaver::end(saver, ended);
    EXPECT_TRUE(ended);
}

// A save that outlasts finish's bound, on a clock its owner lets go of meanwhile (the engine's
// clock under --fixed-step goes with the engine): the saver's share keeps the clock until its last
// pass has ended its work on it.
TEST(SceneMenuThreadTest, ASavePastItsBoundKeepsTheClockItRunsOn) {
    auto clock = std::make_shared<HeldClock>();
    MediaClock::installShared(clock);
    auto* saver = new RecordingSaver();
    saver->shutGate();
    saver->startOnClock();
    saver->request(saver->m_saveGameData);
    saver->awaitHeldWrite();
    EXPECT_FALSE(saver->finish(0));  // the bound gives up at once: the write is held
    MediaClock::uninstall(clock.get());
    clock.reset();
    saver->openGate();
    bool ended = false;
    EXPECT_EQ(RecordingSaver::end(saver, ended), (Writes{"game"}));
    EXPECT_TRUE(ended);
}

}  // namespace
