// The touch button: press and click rules, the click sounds, its text and its quads.
#include "framework/UIButton.h"

#include "WidgetFixture.h"
#include "m3g/Mesh.h"
#include "m3g/World.h"

namespace {

// Drives UIButton through processPointer and render, and reads the results from the fixture's
// sound recorder, engine log and quads. A press on the button puts it in the pressed state and
// shows the highlight. A release ends that state, and plays the click only if it lands on the
// button. The state also picks the font render draws with. SetUp builds a fresh button for each
// test, and cases that share one have to reset it between them.
constexpr int DOWN = 0, MOVE = 1, UP = 2;
constexpr int BACKING = 160, HIGHLIGHT = 45, ICON = 168;  // texture regions of respack's quads

// A button centred at (300, 200) whose backing spans x 250-350 and y 175-225, with a highlight;
// text 1 "PLAY" 10 pixels below the centre, text 2 "NOW" 30 below, fonts 3 idle and 5 pressed.
class UIButtonTest : public frameworktest::WidgetFixture {
protected:
    void SetUp() override {
        WidgetFixture::SetUp();
        engine().texts = {{40, "PLAY"}, {41, "NOW"}, {2, ""}};
        // Texts 40 and 41 sit 10 and 30 below the centre in fonts 3 and 5. The last argument
        // shifts the text sideways: 300 + 4 gives the x of 304 in the drawing test.
        button.init(300, 200, ICON, 64, 32, BACKING, 100, 50, 40, 41, 10, 30, 3, 5, 0.0f, 4);
        button.setDownState(HIGHLIGHT, 110, 60, 0.0f);
    }
    // Reads the flag on the highlight's own mesh, so the tests check what is shown apart from the
    // state the button reports.
    bool highlightShown() const { return button.getDownMesh()->m_node->renderingEnabled; }

    UIButton button;
};

TEST_F(UIButtonTest, ClicksOnlyOnAReleaseOnTheButtonAfterAPressOnIt) {
    struct Event {
        int kind, x, y;
        // 1 for a press that takes the button or a release that clicks it. A move gives 0 even
        // when it is over the button.
        int result;
        bool highlight;  // shown after the event
    };
    struct Case {
        const char* name;
        // Added on every side: 10 widens x 250-350 to 240-360 and y 175-225 to 165-235, so x 361
        // is the first column outside.
        int margin;
        std::vector<Event> events;
        bool clicked;
    };
    const Case cases[] = {
        {"click", 0, {{DOWN, 300, 200, 1, true}, {UP, 300, 200, 1, false}}, true},
        {"both edges count", 0, {{DOWN, 250, 175, 1, true}, {UP, 350, 225, 1, false}}, true},
        {"press outside, release on it", 0, {{DOWN, 249, 200, 0, false}, {UP, 300, 200, 0, false}}, false},
        {"press on it, release outside", 0, {{DOWN, 300, 200, 1, true}, {UP, 300, 226, 0, false}}, false},
        {"slide off and back",
         0,
         {{DOWN, 300, 200, 1, true},
          {MOVE, 500, 500, 0, true},
          {MOVE, 300, 200, 0, true},
          {UP, 300, 200, 1, false}},
         true},
        {"press while pressed", 0, {{DOWN, 300, 200, 1, true}, {DOWN, 300, 200, 0, true}}, false},
        {"release while idle", 0, {{UP, 300, 200, 0, false}}, false},
        {"margins widen the backing", 10, {{DOWN, 360, 165, 1, true}, {UP, 240, 235, 1, false}}, true},
        {"outside the margins", 10, {{DOWN, 361, 200, 0, false}}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Needed because a case can end with the button still pressed, as "press while pressed"
        // does; the release in the next case would then count as a click.
        button.reset();
        sounds.calls.clear();
        for (const Event& e : c.events) {
            EXPECT_EQ(button.processPointer(e.kind, e.x, e.y, 0, 0, c.margin, c.margin), e.result);
            EXPECT_EQ(highlightShown(), e.highlight);
            EXPECT_EQ(button.getState(), e.highlight ? UIButton::STATE_PRESSED : UIButton::STATE_IDLE);
        }
        const std::vector<std::string> click{"stop 1 4", "play 1 4 100"};
        // A click is one stop and one play of sound 4. Every other sequence has to stay silent.
        EXPECT_EQ(sounds.calls, c.clicked ? click : std::vector<std::string>{});
    }
}

TEST_F(UIButtonTest, AHiddenOrFinishedButtonIgnoresPresses) {
    button.setVisible(false);
    EXPECT_EQ(button.processPointer(DOWN, 300, 200, 0, 0, 0, 0), 0);
    button.setVisible(true);
    button.reset();
    EXPECT_EQ(button.processPointer(DOWN, 300, 200, 0, 0, 0, 0), 1);
    EXPECT_TRUE(highlightShown());

    // Counted before finish() so that the difference shows the three meshes leaving the world.
    const int children = quads.world()->getChildCount();
    button.finish();
    EXPECT_EQ(quads.world()->getChildCount(), children - 3) << "backing, highlight and icon";
    // The button was pressed when it was finished, yet the release on it no longer counts.
    EXPECT_EQ(button.processPointer(UP, 300, 200, 0, 0, 0, 0), 0);
}

TEST_F(UIButtonTest, TheFrontEndsPartsPagesClickWithTheirOwnSound) {
    // Built without an engine: the test only needs a menu scene to be set, which is how the button
    // tells the front end from the race.
    frameworktest::PlainScene menu(nullptr);
    struct Case {
        bool frontEnd;
        int state;
        int sound;
    };
    // Sound 28 needs both the front end and state 33, 34 or 37. State 35 in the front end and
    // state 33 in the race both fall back to sound 4.
    const Case cases[] = {{true, 33, 28}, {true, 34, 28}, {true, 37, 28}, {true, 35, 4},
                          {true, -1, 4},  {false, 33, 4}, {false, 0, 4}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.state) + (c.frontEnd ? " in the front end" : " in the race"));
        engine().sceneMenu = c.frontEnd ? &menu : nullptr;
        engine().menuState = c.state;
        sounds.calls.clear();
        button.processPointer(DOWN, 300, 200, 0, 0, 0, 0);
        button.processPointer(UP, 300, 200, 0, 0, 0, 0);
        const std::string id = std::to_string(c.sound);
        EXPECT_EQ(sounds.calls, (std::vector<std::string>{"stop 1 " + id, "play 1 " + id + " 100"}));
    }
}

TEST_F(UIButtonTest, TextsInTheIdleOrPressedFont) {
    button.render(nullptr);
    button.processPointer(DOWN, 300, 200, 0, 0, 0, 0);
    button.render(nullptr);
    // The heights are the centre plus each offset: 200 + 10 = 210 and 200 + 30 = 230. The press
    // changes the font from 3 to 5 and moves nothing.
    EXPECT_EQ(engine().logOf("draw"), (std::vector<std::string>{
                                          "draw PLAY font 3 at 304 210 anchor 18",
                                          "draw NOW font 3 at 304 230 anchor 18",
                                          "draw PLAY font 5 at 304 210 anchor 18",
                                          "draw NOW font 5 at 304 230 anchor 18",
                                      }));

    // Without a highlight the pressed font is used; an empty second text is not drawn; an empty
    // first text draws nothing. A text id of -1 keeps the one before.
    UIButton plain;
    // Icon -1 creates no icon mesh. Text 2 is the empty one, and the offset of -5 puts the first
    // text above the centre, at 50 - 5 = 45.
    plain.init(100, 50, -1, 0, 0, BACKING, 80, 40, 40, 2, -5, 20, 3, 5, 0.0f, 0);
    EXPECT_EQ(plain.getIconMesh(), nullptr);
    engine().log.clear();
    plain.render(nullptr);
    plain.init(100, 50, -1, 0, 0, BACKING, 80, 40, 2, -1, -5, 20, 3, 5, 0.0f, 0);
    plain.render(nullptr);
    // The log was cleared only before the first render, so the single line covers both: "PLAY"
    // from the first and nothing from the second.
    EXPECT_EQ(engine().logOf("draw"), std::vector<std::string>{"draw PLAY font 5 at 100 45 anchor 18"});
}

}  // namespace
