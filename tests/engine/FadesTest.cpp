// The engine's fade: the level's steps and ends, what the scenes' queries answer, and the
// line pattern of the background dim.
#include <string>
#include <vector>

#include "tests/engine/EngineFixture.h"
#include "tests/framework/AnimationData.h"

namespace {

using FadesTest = EngineFixture;

// One way to start a fade, with the frame time fed to each update and the levels expected from it.
// Levels are packed as three equal bytes, and frames is -1 for a case whose level does not move.
struct FadeCase {
    const char* name;
    void (AppEngine::*start)();
    int dt;
    int firstLevel;  // after the first update
    int frames;      // updates until the fade stops
    int endLevel;
};

TEST_F(FadesTest, AFadeMovesByItsStepPerEightMillisecondsAndStopsAtItsEnd) {
    // With step 6 per byte, 33 ms holds 4 whole eights, so a byte moves 24: 0xFF falls to 0xE7 and
    // the dimmed start 0xAA to 0x92. The dimmed fade ends sooner, as 170 / 24 takes 8 updates and
    // 255 / 24 takes 11. A 135 ms frame holds 16 eights and moves 96, or 0x60.
    const FadeCase cases[] = {
        {"in", &AppEngine::startFadeIn, 33, 0x181818, 11, 0xFFFFFF},
        {"out", &AppEngine::startFadeOut, 33, 0xE7E7E7, 11, 0},
        {"out dimmed", &AppEngine::startFadeOutDim, 33, 0x929292, 8, 0},
        {"in, a long frame", &AppEngine::startFadeIn, 135, 0x606060, 3, 0xFFFFFF},
        {"in, a frame under 8 ms", &AppEngine::startFadeIn, 7, 0, -1, 0},
    };
    for (const FadeCase& c : cases) {
        (engine().*c.start)();
        // The step is given after the start, because a start alone does not count as fading.
        engine().setFadeStep(0x060606);
        engine().updateFade(c.dt);
        EXPECT_EQ(engine().getFadeLevel(), c.firstLevel) << c.name;
        int frames = 1;
        // The limit of 100 ends the loop if a fade misses its end. The 7 ms case starts at its end
        // level 0, so it skips the loop with frames at 1.
        while (engine().getFadeLevel() != c.endLevel && frames < 100) {
            engine().updateFade(c.dt);
            ++frames;
        }
        if (c.frames < 0) continue;  // never moves
        EXPECT_EQ(frames, c.frames) << c.name;
        // Stopped: a further update leaves it there.
        engine().updateFade(c.dt);
        EXPECT_EQ(engine().getFadeLevel(), c.endLevel) << c.name;
    }
}

TEST_F(FadesTest, AFadeInPassesEveryTwentyFourthGreyBeforeClear) {
    engine().startFadeIn();
    engine().setFadeStep(0x060606);
    for (int frame = 1; frame <= 10; ++frame) {
        engine().updateFade(33);
        EXPECT_EQ(engine().getFadeLevel(), 0x181818 * frame) << frame;
    }
    // Ten steps reach 0xF0 in each byte. An eleventh would give 0x108, which must stop at 0xFF and
    // not carry into the next byte.
    engine().updateFade(33);
    EXPECT_EQ(engine().getFadeLevel(), 0xFFFFFF);
}

TEST_F(FadesTest, TheQueriesTellTheLastDirectionAtOnce) {
    struct Case {
        const char* name;
        void (AppEngine::*start)();
        bool fadedOut, fadedIn;
        int level;
    };
    const Case cases[] = {{"out", &AppEngine::startFadeOut, true, false, 0xFFFFFF},
                          {"out dimmed", &AppEngine::startFadeOutDim, true, false, 0xAAAAAA},
                          {"in", &AppEngine::startFadeIn, false, true, 0},
                          {"stop", &AppEngine::stopFade, false, true, 0xFFFFFF}};
    EXPECT_FALSE(engine().isFadedOut());
    EXPECT_FALSE(engine().isFadedIn());
    EXPECT_EQ(engine().getFadeLevel(), 0) << "black until the first scene change stops the fade";
    // The cases share one engine and their order matters: stop comes last, so the check after the
    // loop starts from a stopped fade at 0xFFFFFF.
    for (const Case& c : cases) {
        (engine().*c.start)();
        EXPECT_FALSE(engine().isFading()) << c.name;
        EXPECT_FALSE(engine().isFadingOut() || engine().isFadingIn()) << c.name;
        EXPECT_EQ(engine().isFadedOut(), c.fadedOut) << c.name;
        EXPECT_EQ(engine().isFadedIn(), c.fadedIn) << c.name;
        EXPECT_EQ(engine().getFadeLevel(), c.level) << c.name;
    }
    // Stopped, the level stays whatever the step.
    engine().setFadeStep(0x060606);
    engine().updateFade(33);
    EXPECT_EQ(engine().getFadeLevel(), 0xFFFFFF);
}

TEST_F(FadesTest, TheBackgroundDimDrawsEverySecondRowInBlack) {
    engine().sizeChanged(1024, 600);
    frameworktest::RecordingGraphics g;
    engine().renderBackgroundDim(&g);
    // One setColor and 300 rows, 0 to 598 in twos.
    ASSERT_EQ(g.calls.size(), 301u);
    EXPECT_EQ(g.calls.front(), "setColor 0 0 0");
    EXPECT_EQ(g.calls[1], "fillRect 0 0 1024 1");
    EXPECT_EQ(g.calls.back(), "fillRect 0 598 1024 1");
}

}  // namespace
