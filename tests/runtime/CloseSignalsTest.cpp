// The signals that ask the program to end: while the program runs they only ask the screen layer
// for the exit (the frame loop ends the game as on a window's close); a second one ends the
// process as the signal's default does; the handlers before come back afterwards.

#include <signal.h>

#include <gtest/gtest.h>

#include "platform/screen/Screen.h"
#include "platform/screen/ScreenTest.h"
#include "runtime/program/CloseSignals.h"

namespace {

using midp::CloseSignals;

void countSignal(int) {}

TEST(CloseSignals, EachAsksForTheExitAndTheHandlersBeforeComeBack) {
    for (const int signal : CloseSignals::SIGNALS) {
        SCOPED_TRACE(signal);
        platform::screen::test::reset();
        struct sigaction mine {};
        mine.sa_handler = countSignal;
        sigemptyset(&mine.sa_mask);
        struct sigaction before {};
        ASSERT_EQ(sigaction(signal, &mine, &before), 0);
        {
            const CloseSignals signals;
            EXPECT_FALSE(platform::screen::exitRequested());
            ASSERT_EQ(raise(signal), 0);
            EXPECT_TRUE(platform::screen::exitRequested()) << "asked, and the process goes on";
        }
        struct sigaction back {};
        ASSERT_EQ(sigaction(signal, &before, &back), 0);
        EXPECT_EQ(back.sa_handler, &countSignal);
    }
    platform::screen::test::reset();
}

// A game stuck where the frame loop does not run still ends on the second signal.
TEST(CloseSignalsDeathTest, ASecondSignalEndsTheProcess) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    for (const int signal : CloseSignals::SIGNALS) {
        auto body = [signal] {
            const CloseSignals signals;
            raise(signal);
            raise(signal);
            std::_Exit(0);
        };
        EXPECT_EXIT(body(), ::testing::KilledBySignal(signal), "") << signal;
    }
}

}  // namespace
