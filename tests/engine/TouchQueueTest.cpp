// The touch queue between the frame loop's event draining and the scene's update.
#include <string>
#include <vector>

#include "tests/engine/SceneHostFixture.h"
#include "tests/framework/SceneDoubles.h"

namespace {

// Records the touches it receives; a release of touch 9 empties the engine's queue.
class TouchScene : public frameworktest::PlainScene {
public:
    explicit TouchScene(AppEngine* engine) : PlainScene(engine) {}
    // Kind 0 stands for a popup that is up; the tests need only the difference from POPUP_NONE.
    void setPopup(bool shown) { m_popupKind = shown ? 0 : POPUP_NONE; }
    void pointerDragged(int x, int y, int id) override { record("drag", x, y, id); }
    void pointerPressed(int x, int y, int id, int extra) override {
        record("press", x, y, id);
        // Only a press carries the extra value, so its entry has four numbers, as in "press 10 20
        // 0 1", and the others three.
        touches.back() += " " + std::to_string(extra);
    }
    void pointerReleased(int x, int y, int id) override {
        record("release", x, y, id);
        // Clears from inside the delivery, while processPointerEvents is still handing out
        // touches.
        if (id == 9) m_engine->clearPointerEvents();
        if (id == 8) m_engine->pointerPressed(1, 1, 8, 1);  // arrives while the half drains
    }
    void record(const char* kind, int x, int y, int id) {
        touches.push_back(std::string(kind) + " " + std::to_string(x) + " " + std::to_string(y) + " " +
                          std::to_string(id));
    }
    std::vector<std::string> touches;
};

class TouchQueueTest : public SceneHostFixture<TouchScene> {
protected:
    void SetUp() override {
        SceneHostFixture::SetUp();
        host(new TouchScene(&engine()));
    }
    // Runs one delivery and returns just what it brought: the record is emptied first, so touches
    // of an earlier pass never show up in a later expectation.
    std::vector<std::string> deliver() {
        scene->touches.clear();
        engine().processPointerEvents();
        return scene->touches;
    }
};

// The last press checks that negative coordinates pass through unchanged; the second delivery
// checks that the first one used the events up.
TEST_F(TouchQueueTest, TouchesReachTheSceneInArrivalOrder) {
    engine().pointerPressed(10, 20, 0, 1);
    for (int i = 1; i <= 3; ++i) engine().pointerDragged(10 + i, 20 + i, 0);
    engine().pointerReleased(13, 23, 0);
    engine().pointerPressed(-1, -1, 1, 1);
    EXPECT_EQ(deliver(), (std::vector<std::string>{"press 10 20 0 1", "drag 11 21 0", "drag 12 22 0",
                                                   "drag 13 23 0", "release 13 23 0", "press -1 -1 1 1"}));
    EXPECT_TRUE(deliver().empty()) << "each event is delivered once";
}

TEST_F(TouchQueueTest, AFullHalfDropsTheRestWithOneLineEach) {
    // The capture has to surround the queueing, because the line is printed when a touch finds no
    // room, not at delivery.
    testing::internal::CaptureStdout();
    for (int i = 0; i < 200; ++i) engine().pointerDragged(i, 0, 0);
    const std::string out = testing::internal::GetCapturedStdout();
    std::string expected;
    // Of the 200 drags 150 fit, so 50 are turned away.
    for (int i = 0; i < 50; ++i) expected += "ARGH!!! - hit the end of the pointer event queue ... \n";
    EXPECT_EQ(out, expected);
    const std::vector<std::string> got = deliver();
    ASSERT_EQ(got.size(), 150u);
    // The x values count from 0, so 149 is the 150th drag: the oldest touches are kept and the
    // newest dropped.
    EXPECT_EQ(got.back(), "drag 149 0 0");
}

TEST_F(TouchQueueTest, TouchesWaitWhileThePopupIsUpAndWithoutAScene) {
    scene->setPopup(true);
    engine().pointerPressed(1, 2, 0, 1);
    EXPECT_TRUE(deliver().empty());
    // Queued while the popup is still up, so both touches must come out together and in order once
    // it is gone.
    engine().pointerReleased(1, 2, 0);
    scene->setPopup(false);
    EXPECT_EQ(deliver(), (std::vector<std::string>{"press 1 2 0 1", "release 1 2 0"}));

    // The test's own reference keeps the scene alive while the engine has none; it is given back
    // only after the engine holds the scene again.
    scene->_incRef();
    EngineTestAccess::setScene(engine(), nullptr);
    engine().pointerPressed(3, 4, 0, 1);
    // With no scene set, this pass must leave the press in the queue; the delivery after the
    // scene's return then finds it.
    engine().processPointerEvents();
    EngineTestAccess::setScene(engine(), scene);
    scene->_decRef();
    EXPECT_EQ(deliver(), (std::vector<std::string>{"press 3 4 0 1"}));
}

TEST_F(TouchQueueTest, ClearingDropsQueuedTouchesAlsoDuringDelivery) {
    engine().pointerPressed(1, 1, 0, 1);
    engine().clearPointerEvents();
    EXPECT_TRUE(deliver().empty());

    // A release that empties the queue ends the delivery of its half.
    engine().pointerReleased(1, 1, 9);
    // Queued behind the release of touch 9, in the same half. The clear made during that release
    // must drop it, so neither this delivery nor the next brings it.
    engine().pointerReleased(2, 2, 0);
    EXPECT_EQ(deliver(), (std::vector<std::string>{"release 1 1 9"}));
    EXPECT_TRUE(deliver().empty());
}

TEST_F(TouchQueueTest, TouchesAddedDuringDeliveryWaitForTheNextUpdate) {
    engine().pointerReleased(5, 5, 8);
    // Queued before the delivery starts, so it still belongs to the first pass. The press that the
    // release of touch 8 adds comes later and must not join that pass, even though the drag is yet
    // to be handed out.
    engine().pointerDragged(6, 6, 0);
    EXPECT_EQ(deliver(), (std::vector<std::string>{"release 5 5 8", "drag 6 6 0"}));
    EXPECT_EQ(deliver(), (std::vector<std::string>{"press 1 1 8 1"}));
}

}  // namespace
