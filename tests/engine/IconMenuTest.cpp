// The icon menu and title bar over the sample quads, driven by touches through the engine's queue
// and frame times through its update: opening and closing, the press, slide and drag-off rules,
// the label's style and place, and the refused menus.
#include <algorithm>
#include <initializer_list>
#include <string>
#include <vector>

#include "framework/AnimPlayerQuad.h"
#include "tests/engine/WidgetScene.h"

namespace {

using enginetest::WidgetFixture;
using Calls = std::vector<std::string>;

constexpr int BAR_Y = 520;  // the bar's centre; the buttons' too once slid on
constexpr int ABOVE_BAR_Y = 300;
constexpr int TEXT_QUIT = 10;
constexpr int TEXT_RESTART_PROMPT = 9;  // wider than any button
constexpr int ITEM_ALT_STYLE = 29;

// The menu is made with room for exactly these items, and they are appended in order, so position
// i holds the i-th id.
midp::array<short> makeMenu(std::initializer_list<int> ids) {
    midp::array<short> menu = AppEngine::menuMake(static_cast<int>(ids.size()));
    for (int id : ids) AppEngine::menuAppendItem(menu, id);
    return menu;
}

class IconMenuTest : public WidgetFixture {
protected:
    void SetUp() override {
        WidgetFixture::SetUp();
        // One icon for each of the six positions; a shorter menu uses the first ones.
        for (int i = 0; i < icons.length; ++i) icons[i] = enginetest::ICONS[i];
    }
    // Opens a menu of the given items and lets it slide on; the sounds of opening are forgotten.
    void open(std::initializer_list<int> ids) {
        // A failed assertion here leaves only this helper, and the calling test goes on.
        menu = makeMenu(ids);
        ASSERT_TRUE(engine().initIconMenu(menu, icons, BAR_Y));
        settle();
        ASSERT_EQ(engine().m_iconMenuState, AppEngine::ICON_MENU_IDLE);
        media.calls.clear();
    }
    // The centre of the button at position i, as the quads place it.
    int buttonX(int i) { return quads().getMeshX(AppEngine::ICON_MENU_BUTTON_MESHES[i]); }
    int state() { return engine().m_iconMenuState; }
    int selection() { return AppEngine::menuGetSelection(menu); }
    // Group 61 holds the label, so its visibility tells whether a button is shown as pressed.
    bool labelShown() { return quads().getGroupVisible(61); }

    // The engine works on this same array, so a selection made by touch can be read back from it.
    midp::array<short> menu;
    midp::array<int> icons{6};
};

TEST_F(IconMenuTest, OpensWithItsButtonsAcrossTheBarAndClosesWithOrWithoutTheBar) {
    // All sizes run on one engine. An odd size leaves the bar standing, so the next menu also has
    // to open properly over a bar that is already there.
    for (int n = 2; n <= 6; ++n) {
        SCOPED_TRACE("items " + std::to_string(n));
        menu = AppEngine::menuMake(n);
        for (int i = 0; i < n; ++i) AppEngine::menuAppendItem(menu, TEXT_QUIT);
        ASSERT_TRUE(engine().initIconMenu(menu, icons, BAR_Y));
        EXPECT_EQ(state(), AppEngine::ICON_MENU_SLIDING_IN);
        EXPECT_EQ(media.calls, (Calls{"play 1 14 100"}));
        settle();
        EXPECT_EQ(state(), AppEngine::ICON_MENU_IDLE);
        // Starting from 0 makes the first button lie inside the left edge. Each later button must
        // start to the right of the one before it.
        int right = 0;
        for (int i = 0; i < AppEngine::ICON_MENU_MAX_ITEMS; ++i) {
            const int mesh = AppEngine::ICON_MENU_BUTTON_MESHES[i];
            EXPECT_EQ(quads().getGroupVisible(AppEngine::ICON_MENU_BUTTON_GROUPS[i]), i < n) << i;
            if (i >= n) continue;
            // Side by side in position order, on screen and on the bar.
            EXPECT_GT(quads().getMeshLeft(mesh), right) << i;
            right = quads().getMeshRight(mesh);
            EXPECT_EQ(quads().getMeshY(mesh), BAR_Y) << i;
            EXPECT_EQ(quads().getMesh(AppEngine::ICON_MENU_ICON_MESHES[i])->m_textureIndex, icons[i]);
        }
        EXPECT_LT(right, 1024);

        // Closing twice slides out once; the bar goes too only when asked.
        const bool withBar = n % 2 == 0;
        engine().clearIconMenu(withBar);
        engine().clearIconMenu(withBar);
        EXPECT_EQ(state(), AppEngine::ICON_MENU_SLIDING_OUT);
        settle();
        EXPECT_EQ(state(), AppEngine::ICON_MENU_CLOSED);
        EXPECT_EQ(quads().getGroupVisible(55), !withBar);
        // The second clear adds no sound of its own: there is one 14 for opening and one 15 for
        // closing.
        EXPECT_EQ(media.calls, (Calls{"play 1 14 100", "play 1 15 100"}));
        media.calls.clear();
    }
}

TEST_F(IconMenuTest, RefusesMenusTheButtonTablesCannotShow) {
    // Too few for the three-item menu below. The other refused menus fail by their item count, as
    // two to six are accepted.
    const midp::array<int> twoIcons{2};
    struct Case {
        midp::array<short> menu;
        midp::array<int> icons;
    } cases[] = {{AppEngine::menuMake(0), icons},
                 {makeMenu({TEXT_QUIT}), icons},
                 {makeMenu({10, 10, 10, 10, 10, 10, 10}), icons},
                 {makeMenu({10, 10, 10}), twoIcons}};
    for (Case& c : cases) {
        // A refusal prints exactly one line, so the output is captured around the call and its
        // newlines are counted.
        testing::internal::CaptureStdout();
        EXPECT_FALSE(engine().initIconMenu(c.menu, c.icons, BAR_Y));
        const std::string out = testing::internal::GetCapturedStdout();
        EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 1) << out;
        EXPECT_EQ(state(), AppEngine::ICON_MENU_CLOSED);
        EXPECT_FALSE(quads().getGroupVisible(55));
        EXPECT_TRUE(media.calls.empty());
        // A refused menu leaves nothing open, so clearing it starts no slide and the update has
        // nothing to report.
        engine().clearIconMenu(true);
        EXPECT_EQ(engine().updateIconMenu(33), 0);
    }
}

TEST_F(IconMenuTest, AMenuItsCallerEmptiesWhileShownStillClosesCleanly) {
    open({TEXT_QUIT, TEXT_QUIT, TEXT_QUIT});
    press(buttonX(0), BAR_Y);
    frame();
    // The frame before has already delivered the press. The drag and the release are then handled
    // while a button is pressed but the array holds no items.
    AppEngine::menuClear(menu);
    drag(buttonX(1), BAR_Y);
    release(buttonX(1), BAR_Y);
    frame();
    engine().clearIconMenu(true);
    settle();
    EXPECT_EQ(state(), AppEngine::ICON_MENU_CLOSED);
    EXPECT_FALSE(quads().getGroupVisible(55));
}

TEST_F(IconMenuTest, APressSlidesAcrossButtonsAndOffAndBackAndIsChosenOnce) {
    open({TEXT_QUIT, TEXT_QUIT, TEXT_QUIT, TEXT_QUIT});
    // Between two buttons nothing is pressed.
    press((quads().getMeshRight(413) + quads().getMeshLeft(415)) / 2, BAR_Y);
    frame();
    EXPECT_EQ(state(), AppEngine::ICON_MENU_IDLE);
    EXPECT_FALSE(labelShown());
    // Lifts the finger from the gap, so that the next press begins a new touch.
    release(0, 0);

    press(buttonX(1), BAR_Y);
    frame();
    EXPECT_EQ(state(), AppEngine::ICON_MENU_PRESSED);
    EXPECT_EQ(selection(), 1);
    EXPECT_TRUE(labelShown());
    // The label's part 403 is centred on the pressed button and has to follow the finger from
    // button to button.
    EXPECT_EQ(quads().getMeshX(403), buttonX(1));
    // Along the bar to button 3: a navigate click for each new button, none for the same one.
    drag(buttonX(2), BAR_Y);
    drag(buttonX(3), BAR_Y);
    drag(buttonX(3) + 5, BAR_Y);
    frame();
    EXPECT_EQ(selection(), 3);
    EXPECT_EQ(quads().getMeshX(403), buttonX(3));
    // Above the bar the label goes; back on a button it returns.
    drag(buttonX(3), ABOVE_BAR_Y);
    frame();
    EXPECT_EQ(state(), AppEngine::ICON_MENU_DRAGGED_OFF);
    EXPECT_FALSE(labelShown());
    drag(buttonX(3), BAR_Y);
    frame();
    EXPECT_EQ(state(), AppEngine::ICON_MENU_PRESSED);
    EXPECT_TRUE(labelShown());
    // Four clicks: the press on button 1, the slides onto 2 and 3, and the return to 3 from above
    // the bar. Every click after the first has a stop before it, and the 5 pixel move within
    // button 3 adds nothing.
    EXPECT_EQ(media.calls, (Calls{"play 1 7 100", "stop 1 7", "play 1 7 100", "stop 1 7", "play 1 7 100",
                                  "stop 1 7", "play 1 7 100"}));

    release(buttonX(3), BAR_Y);
    // The extra time shows that the choice is reported in one frame and not repeated in later
    // ones.
    settle(200);
    EXPECT_EQ(scene->chosen, 1);
    EXPECT_EQ(selection(), 3);
    EXPECT_EQ(state(), AppEngine::ICON_MENU_IDLE);
    EXPECT_FALSE(labelShown());
}

TEST_F(IconMenuTest, ReleasingAfterDraggingOffChoosesNothing) {
    open({TEXT_QUIT, TEXT_QUIT, TEXT_QUIT});
    // The three touches are queued without a frame between them, so the menu must follow them in
    // order within a single update.
    press(buttonX(0), BAR_Y);
    drag(buttonX(0), ABOVE_BAR_Y);
    release(buttonX(0), ABOVE_BAR_Y);
    settle(200);
    EXPECT_EQ(scene->chosen, 0);
    EXPECT_EQ(state(), AppEngine::ICON_MENU_IDLE);
    // The menu takes the next press.
    press(buttonX(2), BAR_Y, 4);
    // Press and release fall into the same frame, and the choice must still count although no
    // update saw the button held.
    release(buttonX(2), BAR_Y, 4);
    frame();
    EXPECT_EQ(scene->chosen, 1);
    EXPECT_EQ(selection(), 2);
}

TEST_F(IconMenuTest, ASecondFingerIsIgnoredWhileTheFirstPresses) {
    open({TEXT_QUIT, TEXT_QUIT, TEXT_QUIT, TEXT_QUIT});
    press(buttonX(0), BAR_Y, 1);
    // Finger 2 goes through a whole touch on other buttons, including a drag off the bar. None of
    // it may move the selection, hide the press or choose; only finger 1's release does.
    press(buttonX(2), BAR_Y, 2);
    drag(buttonX(3), BAR_Y, 2);
    drag(buttonX(3), ABOVE_BAR_Y, 2);
    release(buttonX(3), BAR_Y, 2);
    frame();
    EXPECT_EQ(state(), AppEngine::ICON_MENU_PRESSED);
    EXPECT_EQ(selection(), 0);
    EXPECT_EQ(scene->chosen, 0);
    release(buttonX(0), BAR_Y, 1);
    frame();
    EXPECT_EQ(scene->chosen, 1);
    EXPECT_EQ(selection(), 0);
}

TEST_F(IconMenuTest, TheLabelFitsItsTextTakesItsStyleAndStaysInsideTheScreen) {
    // The wide prompt sits at both ends, where a label centred on its button would run past the
    // screen edge.
    open({TEXT_RESTART_PROMPT, TEXT_QUIT, ITEM_ALT_STYLE, TEXT_QUIT, TEXT_QUIT, TEXT_RESTART_PROMPT});
    struct Case {
        int button;
        int text;
        bool alt;
    } cases[] = {{1, TEXT_QUIT, false},
                 {2, ITEM_ALT_STYLE, true},
                 {0, TEXT_RESTART_PROMPT, false},
                 {5, TEXT_RESTART_PROMPT, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE("button " + std::to_string(c.button));
        press(buttonX(c.button), BAR_Y);
        frame();
        const int w = engine().getStringWidth(c.text, 17);
        // Part 408 is the middle of the label and takes the width of the text. Parts 407 and 409
        // are its left and right ends, so the edge checks below measure those.
        EXPECT_EQ(quads().getMeshWidth(408), w);
        // The two styles exclude each other: group 70 with part 404 for the alternative one, group
        // 69 with part 403 for the usual one.
        EXPECT_EQ(quads().getGroupVisible(70), c.alt);
        EXPECT_EQ(quads().getGroupVisible(69), !c.alt);
        EXPECT_EQ(quads().getMeshVisible(404), c.alt);
        EXPECT_EQ(quads().getMeshVisible(403), !c.alt);
        const int left = quads().getMeshLeft(407), right = quads().getMeshRight(409);
        // Two pixels in from the edge (half a pixel less for a text of odd width).
        if (c.button == 0) {
            EXPECT_NEAR(left, 2, 1);
        } else if (c.button == 5) {
            EXPECT_NEAR(right, 1024 - 2, 1);
        } else {
            // Away from the edges nothing shifts the label, so it stays centred on its button.
            EXPECT_EQ(quads().getMeshX(408), buttonX(c.button));
        }
        // The label stands above the pressed button.
        EXPECT_LT(quads().getMeshBottom(408),
                  quads().getMeshTop(AppEngine::ICON_MENU_BUTTON_MESHES[c.button]));
        release(buttonX(c.button), BAR_Y);
        frame();
    }
    // One choice for each case, since every press is released on its own button.
    EXPECT_EQ(scene->chosen, 4);
}

TEST_F(IconMenuTest, TitleLayoutsFollowWhichTextsAreGiven) {
    // Text id 2 is passed for a text that is not given. The extra text 7 leaves the title-only
    // layout as it is, while a subtitle replaces it.
    struct Case {
        int text, extra, subtitle;
        bool noTexts, titleOnly, withSubtitle;
    } cases[] = {{2, 2, 2, true, false, false},
                 {5, 2, 2, false, true, false},
                 {5, 7, 2, false, true, false},
                 {5, 2, 6, false, false, true}};
    for (const Case& c : cases) {
        engine().initTitle(c.text, c.extra, c.subtitle);
        EXPECT_TRUE(quads().getGroupVisible(59));
        EXPECT_EQ(quads().getGroupVisible(75), c.noTexts);
        EXPECT_EQ(quads().getGroupVisible(76), c.titleOnly);
        EXPECT_EQ(quads().getMeshVisible(445), c.withSubtitle);
        // Ten updates of 33 ms, 330 ms in all, let the title finish its slide before it is
        // cleared. The same time is allowed for closing, because group 59 is hidden only at the
        // end of that.
        for (int t = 0; t < 300; t += 33) engine().updateTitle(33);
        engine().clearTitle();
        for (int t = 0; t < 300; t += 33) engine().updateTitle(33);
        EXPECT_FALSE(quads().getGroupVisible(59));
    }
}

}  // namespace
