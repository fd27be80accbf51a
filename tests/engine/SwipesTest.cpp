// The swipe tracker: directions by slope and minimum distance, and which finger it follows.
#include <gtest/gtest.h>

#include <climits>
#include <memory>

#include "engine/loop/AppEngine.h"

namespace {

constexpr int HALF = 0x8000;  // a slope of 0.5 in 16.16

std::unique_ptr<AppEngine> makeEngine() {
    return std::make_unique<AppEngine>(nullptr);
}

}  // namespace

TEST(Swipes, DirectionBySlopeAndDistance) {
    struct Case {
        const char* what;
        int x0, y0, x1, y1;
        int maxSlope, minX, minY;
        int expected;
    };
    const Case cases[] = {
        {"right, gentle slope", 100, 100, 140, 110, HALF, 30, 30, AppEngine::SWIPE_RIGHT},
        {"right, too short", 100, 100, 125, 110, HALF, 30, 30, AppEngine::SWIPE_NONE},
        {"right, exactly the minimum", 100, 100, 130, 100, HALF, 30, 30, AppEngine::SWIPE_NONE},
        {"left", 100, 100, 60, 90, HALF, 30, 30, AppEngine::SWIPE_LEFT},
        {"slope just below the limit", 0, 0, 40, 19, HALF, 30, 30, AppEngine::SWIPE_RIGHT},
        {"slope at the limit", 0, 0, 40, 20, HALF, 30, 30, AppEngine::SWIPE_NONE},
        {"up", 100, 100, 90, 50, HALF, 30, 30, AppEngine::SWIPE_UP},
        {"down, measured against the vertical minimum", 100, 100, 110, 125, HALF, 30, 20,
         AppEngine::SWIPE_DOWN},
        {"vertical swipes switched off", 100, 100, 100, 500, HALF, 20, INT_MAX, AppEngine::SWIPE_NONE},
        {"diagonal", 0, 0, -50, 50, 0x10001, 10, 10, AppEngine::SWIPE_NONE},
        {"no movement", 10, 10, 10, 10, HALF, -1, -1, AppEngine::SWIPE_NONE},
        {"across the whole int range", INT_MIN, 0, INT_MAX, 5, HALF, 30, 30, AppEngine::SWIPE_RIGHT},
    };
    auto engine = makeEngine();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        engine->swipeReset();
        engine->swipePress(c.x0, c.y0, 3);
        EXPECT_EQ(engine->swipeDrag(c.x1, c.y1, 3, c.maxSlope, c.minX, c.minY), c.expected);
        EXPECT_TRUE(engine->isCheckingSwipe());  // recognising a swipe does not end tracking
    }
    EXPECT_EQ(AppEngine::swipeDragHorizontal(0, 0, HALF, -1), 0);
}

TEST(Swipes, TheFirstFingerIsTrackedUntilItsRelease) {
    auto engine = makeEngine();
    EXPECT_FALSE(engine->isCheckingSwipe());
    EXPECT_EQ(engine->swipeDrag(500, 100, 0, HALF, 30, 30), AppEngine::SWIPE_NONE);  // nothing tracked

    engine->swipePress(100, 100, 0);
    engine->swipePress(600, 300, 1);  // a second finger does not restart tracking
    EXPECT_EQ(engine->swipeDrag(900, 300, 1, HALF, 30, 30), AppEngine::SWIPE_NONE);
    EXPECT_EQ(engine->swipeDrag(160, 100, 0, HALF, 30, 30), AppEngine::SWIPE_RIGHT);
    EXPECT_EQ(engine->swipeDrag(40, 100, 0, HALF, 30, 30), AppEngine::SWIPE_LEFT);  // still from the start

    engine->swipeRelease(600, 300, 1);
    engine->swipePress(700, 300, 2);   // the second slot is free again; still no restart
    engine->swipeRelease(40, 100, 0);  // the first finger ends tracking with the second still down
    EXPECT_FALSE(engine->isCheckingSwipe());
    EXPECT_EQ(engine->swipeDrag(100, 300, 2, HALF, 30, 30), AppEngine::SWIPE_NONE);

    engine->swipePress(700, 300, 2);  // the next press starts over
    EXPECT_EQ(engine->swipeDrag(700, 200, 2, HALF, 30, 30), AppEngine::SWIPE_UP);
    engine->swipeReset();
    EXPECT_FALSE(engine->isCheckingSwipe());
}
