// The scene's popup over the engine's message window: raised over an open window and hidden
// again, through the engine's update; the window and the soft keys that showed come back.
#include "tests/engine/SceneHostFixture.h"
#include "tests/engine/SceneHosts.h"

namespace {

// Raises the channels popup while the engine already shows something, then hides it and checks
// that the earlier state is back. One test does this over three kinds of message window, the other
// over the quick race screen, where the frame mesh is hidden beforehand. Between raising and
// hiding, frames() runs the engine, which must hold back the scene's updates and touches until the
// popup has gone.
constexpr int TEXT = 45;
constexpr int FRAME = AppEngine::WINDOW_MESH_FRAME;

class Popup : public SceneHostFixture<enginetest::HostScene> {
protected:
    void SetUp() override {
        SceneHostFixture::SetUp();
        loadTexts();
        loadSampleQuads({17, 18});
        host(new enginetest::HostScene(&engine(), false));
    }
};

TEST_F(Popup, RaisedOverAWindowAndHiddenBringsBackTheWindowAndItsSoftKeys) {
    struct Case {
        const char* name;
        void (*open)(AppEngine&);
        int kind;
    };
    const Case cases[] = {
        {"multi-page text", [](AppEngine& e) { e.initWindowMultiPageText(5, 2, TEXT); }, 0},
        {"message box", [](AppEngine& e) { e.initWindowMessageBox(TEXT); }, 1},
        {"confirmation", [](AppEngine& e) { e.initWindowConfirm(TEXT, 200, 200); }, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine().setSoftKeys(AppEngine::COMMAND_BACK, AppEngine::COMMAND_ACCEPT);
        c.open(engine());
        frames(20);
        ASSERT_EQ(engine().getWindowState(), AppEngine::WINDOW_OPEN);
        // Kept to show later that the window comes back with its text at the same height.
        const int textY = engine().getWindowTextY();

        scene->showPopup(Scene::POPUP_CHANNELS);
        EXPECT_EQ(engine().getWindowKind(), c.kind) << "the popup's box is not recorded";
        EXPECT_EQ(engine().getWindowState(), AppEngine::WINDOW_OPENING);
        // The window's commands are cleared while the popup is up and kept in the popup's own
        // pair, from which hiding restores them.
        EXPECT_EQ(engine().getLeftCommandID(), 0);
        EXPECT_EQ(engine().getRightCommandID(), 0);
        EXPECT_EQ(engine().getPopupSoftKeyLeft(), AppEngine::COMMAND_BACK);
        EXPECT_EQ(engine().getPopupSoftKeyRight(), AppEngine::COMMAND_ACCEPT);

        // The scene is frozen: its touches wait and it gets no update.
        const int updates = scene->updates;
        // The touch has to stay in the queue, neither lost nor delivered, while the popup is up.
        engine().pointerPressed(10, 10, 0, 0);
        frames(5);
        EXPECT_EQ(scene->updates, updates);
        EXPECT_EQ(scene->touches, 0);
        EXPECT_EQ(engine().getQueuedPointerEventCount(), 1);

        scene->hidePopup();
        EXPECT_EQ(engine().getWindowKind(), c.kind);
        EXPECT_EQ(engine().getWindowState(), AppEngine::WINDOW_OPENING) << "reopened";
        EXPECT_EQ(engine().getWindowTextY(), textY);
        EXPECT_EQ(engine().getLeftCommandID(), AppEngine::COMMAND_BACK);
        EXPECT_EQ(engine().getRightCommandID(), AppEngine::COMMAND_ACCEPT);
        // One frame after hiding is enough to deliver the waiting touch and give the scene a
        // single update.
        frames(1);
        EXPECT_EQ(scene->touches, 1);
        EXPECT_EQ(scene->updates, updates + 1);
        // The cases share one scene, so the touch count goes back to 0 and the window is cleared
        // before the next case.
        scene->touches = 0;
        engine().clearWindow(true);
    }
}

TEST_F(Popup, OverTheQuickRaceScreenItShowsTheFrameAndHidesItAgain) {
    engine().setSoftKeys(0, AppEngine::COMMAND_ACCEPT);
    engine().setWindowKind(AppEngine::WINDOW_KIND_QUICK_RACE);
    // Hidden first, so that its showing below is the popup's doing and hiding the popup has a
    // state to return to.
    engine().m_quads.setMeshVisible(FRAME, false);
    scene->showPopup(Scene::POPUP_CHANNELS);
    EXPECT_TRUE(engine().m_quads.getMeshVisible(FRAME));
    frames(10);
    scene->hidePopup();
    EXPECT_FALSE(engine().m_quads.getMeshVisible(FRAME));
    EXPECT_EQ(engine().getWindowKind(), AppEngine::WINDOW_KIND_QUICK_RACE);
    EXPECT_EQ(engine().getRightCommandID(), AppEngine::COMMAND_ACCEPT);
}

}  // namespace
