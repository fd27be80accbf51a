// The touch button and the text carousel in a scene, driven by touches and frame times through
// the engine's update and its swipe tracker.
#include <string>
#include <vector>

#include "framework/UIButton.h"
#include "framework/UIScroller.h"
#include "tests/engine/SceneHostFixture.h"
#include "tests/framework/SceneDoubles.h"

namespace {

// A chooser as the quick-race screen has: a carousel of three items centred at (500, 300) on the
// swipe area of mesh 46, and a button at (500, 450) spanning x 450-550, y 425-475. The scene
// hands every touch to both and ends the swipe on a release, as an owner does.
class ChooserScene : public frameworktest::PlainScene {
public:
    explicit ChooserScene(AppEngine* engine) : PlainScene(engine) {
        scroller.init(500, 300, 46, 48, 0, 1024);
        for (int id : {522, 523, 524}) scroller.addItem(id);
        button.init(500, 450, -1, 0, 0, 160, 100, 50, 40, 2, 0, 0, 1, 1, 0.0f, 0);
    }
    void pointerPressed(int x, int y, int id, int extra) override { touch(0, x, y, id, extra); }
    void pointerDragged(int x, int y, int id) override { touch(1, x, y, id, 0); }
    void pointerReleased(int x, int y, int id) override {
        touch(2, x, y, id, 0);
        m_engine->swipeRelease(x, y, id);
    }
    void update(int dt) override { slidesDone += scroller.update(dt); }

    UIScroller scroller;
    UIButton button;
    int slidesDone = 0;
    int clicks = 0;

private:
    void touch(int kind, int x, int y, int id, int extra) {
        scroller.processPointer(kind, x, y, id, extra);
        if (button.processPointer(kind, x, y, id, extra, 0, 0) == 1 && kind == 2) ++clicks;
    }
};

class Widgets : public SceneHostFixture<ChooserScene> {
protected:
    void SetUp() override {
        SceneHostFixture::SetUp();
        lendSounds(&sounds);
        loadSampleQuads({3});
        host(new ChooserScene(&engine()));
    }
    void frames(int n, int dt = 100) {
        for (int i = 0; i < n; ++i) engine().update(dt);
    }

    frameworktest::RecordingMediaManager sounds;
};

TEST_F(Widgets, SwipesAcrossTheCarouselSlideItBothWays) {
    struct Swipe {
        int fromX, toX, y;
        int index;  // after the slide; -1: no slide
    };
    const Swipe swipes[] = {
        {560, 520, 300, 1},   // left: the next item
        {440, 480, 310, 0},   // right: the previous one
        {440, 480, 310, 2},   // again, wrapping
        {540, 525, 300, -1},  // 15 pixels: not a swipe
        {560, 520, 400, -1},  // below the swipe area
    };
    for (const Swipe& s : swipes) {
        SCOPED_TRACE(std::to_string(s.fromX) + " to " + std::to_string(s.toX) + " at " + std::to_string(s.y));
        const int index = scene->scroller.getCurrentIndex();
        const int done = scene->slidesDone;
        engine().pointerPressed(s.fromX, s.y, 0, 0);
        engine().pointerDragged((s.fromX + s.toX) / 2, s.y, 0);
        engine().pointerDragged(s.toX, s.y + 5, 0);  // across: y is not followed
        engine().pointerReleased(s.toX, s.y + 5, 0);
        frames(1, 33);
        EXPECT_EQ(scene->scroller.isSliding(), s.index != -1);
        frames(6);
        EXPECT_EQ(scene->slidesDone, done + (s.index != -1 ? 1 : 0));
        EXPECT_EQ(scene->scroller.getCurrentIndex(), s.index != -1 ? s.index : index);
    }
    EXPECT_TRUE(sounds.calls.empty());
}

TEST_F(Widgets, TheButtonClicksOnceOnARelease) {
    engine().pointerPressed(500, 450, 1, 0);
    engine().pointerDragged(700, 450, 1);
    engine().pointerDragged(540, 470, 1);
    frames(1);
    EXPECT_EQ(scene->button.getState(), UIButton::STATE_PRESSED);
    engine().pointerReleased(540, 470, 1);
    engine().pointerPressed(300, 450, 2, 0);
    engine().pointerReleased(500, 450, 2);
    frames(1);
    EXPECT_EQ(scene->clicks, 1);
    EXPECT_EQ(sounds.calls, (std::vector<std::string>{"stop 1 4", "play 1 4 100"}));
}

}  // namespace
