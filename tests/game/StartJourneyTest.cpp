// The shortest journey: a first start reaches the logo and the intro and ends on the navigator's
// exit with code 0.

#include <gtest/gtest.h>

#include "tests/game/Journey.h"

TEST(StartJourney, AFirstStartShowsTheLogoAndTheIntroAndEndsOnExit) {
    journey::Journey j("start");
    const journey::Run run =
        j.run("after menu 1\n30 capture\nafter menu 4\n10 capture\n11 navigator exit\n", 2000);
    EXPECT_EQ(run.exitCode, 0) << run.out;
    EXPECT_TRUE(run.traced({"menu start", "menu 1", "menu 4"})) << run.out;
    EXPECT_EQ(run.frames.size(), 3u);  // frame 0 and the two chosen
}
