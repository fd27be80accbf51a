/*
 * Checks how a web view takes the place of the game's canvas on a display and hands it back. While
 * the view is shown it holds the canvas, and returnToGame passes that reference back to the
 * display, so the tests watch the counts at every step. The fixture sets up a display with the
 * canvas current and publishes the canvas through a global function, which the browser task's path
 * needs.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "runtime/device/WebView.h"
#include "runtime/lcdui/Display.h"

namespace {

// A display without a screen behind it: repaints do nothing.
class TestDisplay : public midp::Display {
public:
    TestDisplay() : midp::Display(1024, 600) {}
    void serviceRepaints() override {}
    void repaint(int, int, int, int) override {}
};

class Screen : public midp::Displayable {
public:
    int shown = 0;
    void showNotify() override { ++shown; }
};

Screen* g_canvas = nullptr;

}  // namespace

// Defined outside the unnamed namespace because the runtime's code must be able to link to it.
midp::Displayable* implementation_getCanvas() {
    return g_canvas;
}

namespace {

class WebViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The display is a fixture member, not a heap object. This reference keeps its count above
        // zero when others release theirs.
        midp::INCREF(&display);
        midp::INCREF(game);
        // The canvas now has two references, the fixture's and the display's.
        display.setCurrent(game);
        g_canvas = game;
    }
    void TearDown() override {
        // The display gives up its reference first, so the DECREF below is the one that deletes
        // the canvas.
        display.setCurrent(nullptr);
        g_canvas = nullptr;
        midp::DECREF(game);
    }
    TestDisplay display;
    Screen* game = new Screen();
};

TEST_F(WebViewTest, ShowAndReturnRestoreTheGame) {
    auto* view = new WebView("https://example.org/");
    midp::INCREF(view);
    view->show(&display);
    EXPECT_EQ(display.getCurrent(), view);
    EXPECT_TRUE(view->isShown());
    EXPECT_EQ(game->getRefCount(), 2) << "the view holds the game's canvas in the display's place";

    view->returnToGame();
    EXPECT_EQ(display.getCurrent(), game);
    EXPECT_FALSE(view->isShown());
    EXPECT_EQ(game->getRefCount(), 2) << "held by the display again, no longer by the view";
    EXPECT_EQ(view->getRefCount(), 1);
    midp::DECREF(view);
}

// The display holds the only reference to the game's canvas, as in the game: a second show must
// neither drop the canvas nor make the view remember itself.
TEST_F(WebViewTest, ASecondShowChangesNothing) {
    // Gives up the fixture's reference, which leaves the display as the only holder. A lost
    // reference would now delete the canvas.
    midp::DECREF(game);
    auto* view = new WebView();
    midp::INCREF(view);
    view->show(&display);
    view->show(&display);
    EXPECT_EQ(game->getRefCount(), 1) << "held by the view alone";
    view->returnToGame();
    EXPECT_EQ(display.getCurrent(), game);
    EXPECT_EQ(game->getRefCount(), 1) << "held by the display alone";
    EXPECT_EQ(view->getRefCount(), 1) << "no reference of the view to itself";
    midp::DECREF(view);
    midp::INCREF(game);  // for TearDown
}

TEST_F(WebViewTest, ReturnWithoutShowKeepsTheGame) {
    WebView view;
    view.returnToGame();
    EXPECT_EQ(display.getCurrent(), game);
}

TEST_F(WebViewTest, UrlIsCopiedAndReplaced) {
    char url[] = "a";
    WebView view(url);
    // Changing the caller's buffer afterwards shows that the view keeps its own copy.
    url[0] = 'x';
    EXPECT_STREQ(view.getURL(), "a");
    view.setURLToDisplay("first");
    view.setURLToDisplay("second");
    EXPECT_STREQ(view.getURL(), "second");
    view.setURLToDisplay(nullptr);
    EXPECT_EQ(view.getURL(), nullptr);
}

TEST_F(WebViewTest, BrowserTaskShowsTheViewOnTheCanvasDisplay) {
    auto* view = new WebView();
    auto* task = new BrowserTask(view);
    midp::INCREF(task);
    // The only reference to the view is the task's.
    EXPECT_EQ(view->getRefCount(), 1);
    task->run();
    EXPECT_TRUE(task->isStarted());
    EXPECT_EQ(display.getCurrent(), view);
    // Takes the view off the display, so that the task holds it alone again when it is released.
    view->returnToGame();
    EXPECT_EQ(display.getCurrent(), game);
    midp::DECREF(task);  // releases the view too
}

TEST(MoreGames, ServiceNeverStarts) {
    MoreGamesTask task;
    EXPECT_FALSE(task.isFinished());
    // The task is finished after a single run, and the service is still inactive. Stopping it
    // without a start is allowed.
    task.run();
    EXPECT_TRUE(task.isFinished());
    EXPECT_STREQ(cpLanguage, "en");
    EXPECT_FALSE(MoreGamesIM_isActive());
    MoreGamesIM_stop();
}

}  // namespace
