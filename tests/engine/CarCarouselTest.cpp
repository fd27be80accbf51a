// The car carousel over the sample quads and car table, driven by touches through the engine's
// queue and frame times through its update: taps, drags, flings of one and many cards wrapping
// both ways, the one-car menu, and closing while the select press plays.
#include <array>
#include <cstdlib>
#include <string>
#include <vector>

#include "framework/AnimPlayerQuad.h"
#include "tests/engine/WidgetScene.h"

namespace {

using enginetest::WidgetFixture;

constexpr int ROW_Y = 420;     // on the names (the touch area's centre)
constexpr int SELECT_Y = 480;  // on the select button, below the names
constexpr int CARD = 384;      // card spacing on a 1024-pixel screen

class CarCarouselTest : public WidgetFixture {
protected:
    // Opens a carousel of cars 0 to n - 1 and lets it slide in.
    void open(int n, bool selectEnabled = true) {
        menu = AppEngine::menuMake(n);
        for (int car = 0; car < n; ++car) AppEngine::menuAppendItem(menu, car);
        engine().initCarMenu(menu, selectEnabled);
        ASSERT_TRUE(engine().isCarMenuVisible());
        settle();
        ASSERT_EQ(state(), AppEngine::CAR_MENU_IDLE);
    }
    int state() { return engine().m_carMenuState; }
    int selection() { return AppEngine::menuGetSelection(menu); }
    int offset() { return EngineTestAccess::carMenuOffset(engine()); }
    // One frame; the cards the carousel would draw are inside the menu, side by side, with the
    // selected car on the card the row marks as selected.
    void checkedFrame() {
        frame();
        std::array<int, 4> cards{};
        int selected = -1;
        const int count = EngineTestAccess::carMenuCards(engine(), cards, selected);
        const int n = AppEngine::menuGetLength(menu);
        ASSERT_EQ(count, n == 1 ? 1 : 4);
        for (int i = 0; i < count; ++i) {
            ASSERT_TRUE(cards[i] >= 0 && cards[i] < n) << "card " << i << " index " << cards[i];
            if (i > 0) {
                ASSERT_EQ(cards[i], (cards[i - 1] + 1) % n);
            }
        }
        // The selected car's card, when it is among those drawn.
        if (selected < count) {
            ASSERT_EQ(cards[selected], selection());
        }
    }
    // Frames until the row rests, each checked.
    void settleChecked() {
        for (int t = 0; t < 10000 && state() != AppEngine::CAR_MENU_IDLE; t += 33) {
            checkedFrame();
            if (HasFatalFailure()) return;
        }
        ASSERT_EQ(state(), AppEngine::CAR_MENU_IDLE);
        ASSERT_EQ(offset(), 0);
    }
    // The select button's show animation at rest on the keyframe (0 shown, 1 hidden).
    bool selectButtonAt(int keyframe) {
        const AnimPlayerQuad* a = quads().getAnim(43);
        return !a->m_playing && a->getCurrentKeyframe() == keyframe;
    }

    midp::array<short> menu;
};

TEST_F(CarCarouselTest, ATapUnderSixteenPixelsChoosesOnlyOnAnEnabledSelectButton) {
    struct Case {
        bool enabled;
        int pressX, pressY, releaseX, releaseY;
        int result;
    } cases[] = {
        {true, 512, ROW_Y, 527, SELECT_Y, AppEngine::CAR_MENU_RELEASE_SELECT},  // ends on the button
        {true, 512, SELECT_Y, 497, SELECT_Y, AppEngine::CAR_MENU_RELEASE_SELECT},
        {true, 300, ROW_Y, 315, ROW_Y, AppEngine::CAR_MENU_RELEASE_NONE},         // ends off the button
        {false, 512, SELECT_Y, 512, SELECT_Y, AppEngine::CAR_MENU_RELEASE_NONE},  // button disabled
        {true, 512, 200, 512, SELECT_Y, AppEngine::CAR_MENU_RELEASE_NONE},        // pressed off the row
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("press " + std::to_string(c.pressX) + "," + std::to_string(c.pressY));
        open(3, c.enabled);
        EXPECT_TRUE(selectButtonAt(c.enabled ? 0 : 1));
        scene->releases.clear();
        scene->selected = 0;
        press(c.pressX, c.pressY);
        drag(c.releaseX, c.releaseY);
        release(c.releaseX, c.releaseY);
        settle(300);
        EXPECT_EQ(scene->releases, (std::vector<int>{c.result}));
        EXPECT_EQ(scene->selected, c.result == AppEngine::CAR_MENU_RELEASE_SELECT ? 1 : 0);
        EXPECT_EQ(state(), AppEngine::CAR_MENU_IDLE);
        EXPECT_EQ(selection(), 0);
    }
}

TEST_F(CarCarouselTest, FlingsStepCardsWrappingBothWaysAndGlideBack) {
    // The release follows the drag with no update between, so the drawn offset is 0 and the row
    // is flung three times as far as the finger went; each half card beyond the middle is a card.
    struct Case {
        int dx;
        int steps;  // cards the selection moves right (negative: left)
    } cases[] = {{-60, 0}, {-100, 1}, {100, -1}, {-190, 1}, {-200, 2}, {-600, 5}, {600, -5}};
    for (const Case& c : cases) {
        SCOPED_TRACE("drag " + std::to_string(c.dx));
        open(4);
        scene->releases.clear();
        press(512, ROW_Y);
        drag(512 + c.dx, ROW_Y);
        release(512 + c.dx, ROW_Y);
        checkedFrame();
        EXPECT_EQ(scene->releases, (std::vector<int>{AppEngine::CAR_MENU_RELEASE_DRAG}));
        EXPECT_EQ(selection(), ((c.steps % 4) + 4) % 4);
        // The row starts its glide where the old selection stood, one card per step away.
        EXPECT_LE(std::abs(offset()), std::abs(c.steps) * CARD);
        EXPECT_GE(std::abs(offset()), std::abs(c.steps) * CARD * 3 / 4);
        settleChecked();
        settle(300);
        EXPECT_TRUE(selectButtonAt(0));
    }
}

TEST_F(CarCarouselTest, AFlingOfTwentyCardsGlidesBackWithEveryCardInsideTheMenu) {
    open(3);
    // Two flings in one frame: the second starts while the first's offset of seven cards stands.
    for (int fling = 0; fling < 2; ++fling) {
        press(900, ROW_Y, 7);
        drag(0, ROW_Y, 7);
        release(0, ROW_Y, 7);
    }
    checkedFrame();
    EXPECT_EQ(scene->releases,
              (std::vector<int>{AppEngine::CAR_MENU_RELEASE_DRAG, AppEngine::CAR_MENU_RELEASE_DRAG}));
    EXPECT_GE(offset(), 20 * CARD * 3 / 4);  // the row stands more than twenty cards away
    settleChecked();
    // Both flings: 7 and 21 cards.
    EXPECT_EQ(selection(), (7 + 21) % 3);

    // A queue full of flings in one frame: each doubles the offset the next starts from, but one
    // fling steps a bounded number of cards.
    for (int fling = 0; fling < 45; ++fling) {
        press(900, ROW_Y, 7);
        drag(0, ROW_Y, 7);
        release(0, ROW_Y, 7);
    }
    checkedFrame();
    EXPECT_LE(offset(), 45 * AppEngine::MAX_FLING_CARDS * CARD);
    settleChecked();
}

TEST_F(CarCarouselTest, BeforeTheScreenHasASizeFlingsAndDrawingStepNothing) {
    open(3);
    engine().sizeChanged(0, 0);  // no card spacing: the stepping loops must still end
    press(512, ROW_Y);
    drag(100, ROW_Y);
    release(100, ROW_Y);
    checkedFrame();
    EXPECT_EQ(selection(), 0);
    engine().carMenuSlideLeft();
    settleChecked();
}

TEST_F(CarCarouselTest, AOneCarMenuNeverDragsAndShowsOneCard) {
    open(1);
    press(512, ROW_Y);
    drag(312, ROW_Y);
    checkedFrame();
    EXPECT_EQ(state(), AppEngine::CAR_MENU_PRESSED);
    release(312, ROW_Y);
    checkedFrame();
    EXPECT_EQ(scene->releases, (std::vector<int>{AppEngine::CAR_MENU_RELEASE_NONE}));
    EXPECT_EQ(state(), AppEngine::CAR_MENU_IDLE);
    EXPECT_EQ(offset(), 0);
}

TEST_F(CarCarouselTest, ClosingDuringTheSelectPressClosesAfterItAndReportsOnce) {
    open(3);
    press(512, SELECT_Y);
    release(512, SELECT_Y);
    frame();
    EXPECT_EQ(state(), AppEngine::CAR_MENU_SELECT_PRESSED);
    engine().clearCarMenu();
    EXPECT_EQ(state(), AppEngine::CAR_MENU_SELECT_CLOSING);
    EXPECT_TRUE(engine().isCarMenuVisible());
    settle();
    EXPECT_EQ(scene->selected, 1);
    EXPECT_EQ(state(), AppEngine::CAR_MENU_IDLE);
    EXPECT_FALSE(engine().isCarMenuVisible());
    // Closed: touches find nothing.
    press(512, ROW_Y);
    release(512, ROW_Y);
    settle(100);
    EXPECT_EQ(scene->releases.back(), AppEngine::CAR_MENU_RELEASE_NONE);
    EXPECT_EQ(scene->selected, 1);
}

TEST_F(CarCarouselTest, APressWhileTheRowSettlesCatchesIt) {
    open(4);
    press(512, ROW_Y);
    drag(312, ROW_Y);
    release(312, ROW_Y);
    frame();
    EXPECT_EQ(state(), AppEngine::CAR_MENU_SETTLING);
    const int moving = offset();
    press(512, ROW_Y, 3);
    press(100, ROW_Y, 4);  // a second finger is ignored
    frame();
    EXPECT_EQ(state(), AppEngine::CAR_MENU_DRAGGING);
    EXPECT_LT(offset(), moving);
    release(100, ROW_Y, 4);
    frame();
    EXPECT_EQ(state(), AppEngine::CAR_MENU_DRAGGING);
    release(512, ROW_Y, 3);
    settleChecked();
}

}  // namespace
