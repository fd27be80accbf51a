// The text carousel: swipes, slide timings, the drum of three texts and their trimming.
#include "framework/UIScroller.h"

#include "WidgetFixture.h"

namespace {

constexpr int DOWN = 0, MOVE = 1, UP = 2;
constexpr int HIT = 47, CLIP = 51;  // respack meshes of the quick-race screen's value backings

// Three items "ALPHA", "BETA", "GAMMA" centred at (500, 300) on a swipe area 300 pixels wide:
// spacing 1024 / 30 + 300 / 3 = 134, texts 7 pixels below the centre.
class UIScrollerTest : public frameworktest::WidgetFixture {
protected:
    void SetUp() override {
        WidgetFixture::SetUp();
        quads.loadQuads(3);
        quads.setMeshBounds(HIT, 0, 0, 300 << 16, 48 << 16, 0);
        quads.setMeshBounds(CLIP, 400 << 16, 300 << 16, 200 << 16, 48 << 16, 0);  // x 300 to 500
        engine().texts = {{10, "ALPHA"}, {11, "BETA"}, {12, "GAMMA"}};
        scroller.init(500, 300, HIT, CLIP, 0, 2000);
        for (int id : {10, 11, 12}) scroller.addItem(id);
    }
    std::vector<std::string> drawn() {
        engine().log.clear();
        scroller.render(nullptr);
        return engine().logOf("draw");
    }
    // A swipe across the area: 1 to the left, 2 to the right, as the engine's tracker answers.
    int swipe(int direction) {
        engine().checkingSwipe = true;
        engine().swipeResult = direction;
        return scroller.processPointer(MOVE, 500, 300, 0, 0);
    }

    UIScroller scroller;
};

TEST_F(UIScrollerTest, RestsOnThreeItemsAroundTheCurrentOne) {
    EXPECT_EQ(scroller.getSpacing(), 134);
    EXPECT_EQ(quads.getMeshX(HIT), 500);
    EXPECT_EQ(quads.getMeshY(HIT), 300);
    EXPECT_EQ(drawn(), (std::vector<std::string>{"draw GAMMA font 0 at 366 307 anchor 66",
                                                 "draw ALPHA font 1 at 500 307 anchor 66",
                                                 "draw BETA font 0 at 634 307 anchor 66"}));
}

TEST_F(UIScrollerTest, SwipesFollowTheTrackerAlongXOnlyInsideTheArea) {
    EXPECT_EQ(scroller.processPointer(DOWN, 480, 310, 4, 0), 0);
    engine().swipeResult = 1;
    EXPECT_EQ(scroller.processPointer(MOVE, 600, 300, 4, 0), 0) << "the tracker follows no touch";
    engine().checkingSwipe = true;
    EXPECT_EQ(scroller.processPointer(MOVE, 651, 300, 4, 0), 0) << "outside the area";
    engine().swipeResult = 0;
    EXPECT_EQ(scroller.processPointer(MOVE, 600, 300, 4, 0), 0) << "no swipe yet";
    engine().swipeResult = 1;
    EXPECT_EQ(scroller.processPointer(MOVE, 650, 324, 4, 0), 1);
    EXPECT_EQ(scroller.processPointer(UP, 650, 324, 4, 0), 0);
    EXPECT_EQ(engine().log,
              (std::vector<std::string>{"swipe press 480 0 4", "swipe drag 600 0 4 32768 20 2147483647",
                                        "swipe drag 650 0 4 32768 20 2147483647", "swipe reset"}));
    EXPECT_TRUE(scroller.isSliding());
}

// A scroller not yet built ignores moves, even while the engine tracks a swipe.
TEST_F(UIScrollerTest, AMoveBeforeInitIsIgnored) {
    UIScroller fresh;
    engine().checkingSwipe = true;
    engine().swipeResult = 1;
    EXPECT_EQ(fresh.processPointer(MOVE, 500, 300, 0, 0), 0);
    EXPECT_FALSE(fresh.isSliding());
}

TEST_F(UIScrollerTest, ASlideTakes500MsTheFirstCountingItsFirstFrame) {
    struct Step {
        int direction;
        int updates;  // of 100 ms until the slide completes
        int index;
    };
    // Left ends on the next item, right on the previous one, wrapping both ways.
    const Step steps[] = {{1, 5, 1}, {1, 6, 2}, {1, 6, 0}, {2, 6, 2}, {2, 6, 1}};
    for (const Step& s : steps) {
        SCOPED_TRACE(std::to_string(s.direction) + " to index " + std::to_string(s.index));
        ASSERT_EQ(swipe(s.direction), 1);
        for (int i = 1; i < s.updates; ++i) EXPECT_EQ(scroller.update(100), 0);
        EXPECT_EQ(scroller.update(100), 1);
        EXPECT_EQ(scroller.getCurrentIndex(), s.index);
        EXPECT_FALSE(scroller.isSliding());
        EXPECT_EQ(scroller.getSlideOffset(), 0);
        EXPECT_EQ(scroller.update(100), 0) << "at rest";
    }
}

TEST_F(UIScrollerTest, SlidingTextsTurnLikeADrumUntrimmed) {
    engine().texts[12] = "A VERY LONG GAMMA";
    // Index 0 to the next: after 250 ms the texts have moved half a spacing left; the left text
    // has gone past 1.85 spacings and re-enters on the right.
    swipe(1);
    for (int i = 0; i < 2; ++i) scroller.update(100);
    scroller.update(50);
    EXPECT_EQ(scroller.getSlideOffset(), -67);
    EXPECT_EQ(drawn(), (std::vector<std::string>{"draw A VERY LONG GAMMA font 0 at 299 307 anchor 66",
                                                 "draw ALPHA font 0 at 433 307 anchor 66",
                                                 "draw BETA font 0 at 567 307 anchor 66"}));
    scroller.update(100);
    scroller.update(100);  // 450 ms: 120 pixels
    EXPECT_EQ(drawn()[0], "draw A VERY LONG GAMMA font 0 at 648 307 anchor 66");
    scroller.update(100);

    // Index 1 to the previous: the right text passes 1.15 spacings and re-enters on the left.
    swipe(2);
    scroller.update(100);  // starts the clock
    scroller.update(200);
    EXPECT_EQ(drawn(), (std::vector<std::string>{"draw ALPHA font 0 at 419 307 anchor 66",
                                                 "draw BETA font 0 at 553 307 anchor 66",
                                                 "draw A VERY LONG GAMMA font 0 at 285 307 anchor 66"}));
}

TEST_F(UIScrollerTest, SideTextsAtRestKeepToTheirRoom) {
    // 30 pixels left of the clip mesh (3 characters), 40 to its right (4).
    scroller.init(500, 300, HIT, CLIP, 270, 540);
    for (int id : {10, 11, 12}) scroller.addItem(id);
    scroller.setCurrentIndex(1);
    EXPECT_EQ(drawn(), (std::vector<std::string>{"draw PHA font 0 at 366 307 anchor 66",
                                                 "draw BETA font 1 at 500 307 anchor 66",
                                                 "draw GAMM font 0 at 634 307 anchor 66"}));
    // No room at all leaves empty texts.
    scroller.init(500, 300, HIT, CLIP, 400, 400);
    for (int id : {10, 11, 12}) scroller.addItem(id);
    EXPECT_EQ(drawn(), (std::vector<std::string>{"draw  font 0 at 366 307 anchor 66",
                                                 "draw ALPHA font 1 at 500 307 anchor 66",
                                                 "draw  font 0 at 634 307 anchor 66"}));
}

TEST_F(UIScrollerTest, ItemsGrowRemoveAndClampTheIndex) {
    for (int i = 0; i < 40; ++i) scroller.addItem(100 + i);
    EXPECT_EQ(scroller.getCount(), 43);
    scroller.removeItem(11);
    scroller.removeItem(999);
    EXPECT_EQ(scroller.getCount(), 42);
    scroller.setCurrentIndex(1);
    EXPECT_EQ(drawn()[1], "draw GAMMA font 1 at 500 307 anchor 66");
    scroller.setCurrentIndex(100);
    EXPECT_EQ(scroller.getCurrentIndex(), 41);
    scroller.setCurrentIndex(-3);
    EXPECT_EQ(scroller.getCurrentIndex(), 0);
    scroller.finish();
    EXPECT_TRUE(drawn().empty());
}

TEST_F(UIScrollerTest, WithoutItemsDrawsNothingAndStaysOnIndexZero) {
    scroller.init(500, 300, HIT, CLIP, 0, 2000);
    for (int direction : {1, 2}) {
        swipe(direction);
        for (int i = 0; i < 6; ++i) scroller.update(100);
        EXPECT_EQ(scroller.getCurrentIndex(), 0);
        EXPECT_TRUE(drawn().empty());
    }
}

}  // namespace
