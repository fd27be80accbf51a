// The message window driven as the scenes drive it: touches and frame times through the
// engine's update, over the sample quads, animations and texts. Paging with and without the
// counter, the Korean notice page, boxes too low for a line, the confirm buttons and their
// answers, story messages with their speakers, skipped steps, closing and the reopen record.
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "framework/AnimPlayerQuad.h"
#include "platform/pps/Pps.h"
#include "platform/pps/PpsTest.h"
#include "sdk/SDKTextUtils.h"
#include "sdk/SDKUtils.h"
#include "tests/engine/SceneHostFixture.h"
#include "tests/engine/TempPpsRoot.h"
#include "tests/engine/WindowScene.h"
#include "tests/framework/SceneDoubles.h"

namespace {

namespace pps = platform::pps;

constexpr int NO_TEXT = 2;
constexpr int TEXT_LONG = 422;     // the help: many lines in a narrow box
constexpr int TEXT_ONE_LINE = 45;  // "Quit VOSKET?"
constexpr int TEXT_CONFIRM = 46;
constexpr int FONT = 1;
constexpr int FRAME = 33;
constexpr int LEFT_TOP = SDKTextUtils::ANCHOR_LEFT | SDKTextUtils::ANCHOR_TOP;

CutsceneStep step(int speaker, int followUp, int text, bool played = false) {
    CutsceneStep s;
    s.m_speaker = speaker;
    s.m_animation = followUp;
    s.m_textId = text;
    s.m_shown = played ? 1 : 0;
    return s;
}

midp::array<CutsceneStep> story(std::initializer_list<CutsceneStep> steps) {
    midp::array<CutsceneStep> out(static_cast<int>(steps.size()));
    int i = 0;
    for (const CutsceneStep& s : steps) out[i++] = s;
    return out;
}

class MessageWindowTest : public SceneHostFixture<enginetest::WindowScene> {
protected:
    void SetUp() override {
        SceneHostFixture::SetUp();
        ASSERT_TRUE(m_ppsRoot.make());
        prepareResources();
        loadTexts();
        loadSampleQuads({71, 72, 73, 74, 18, 5, 17});  // the button groups first, with their pictures
        lendSounds(&media);
        host(new enginetest::WindowScene(&engine()));
    }
    void TearDown() override {
        m_ppsRoot.remove();
        SDKUtils::setCurrentLanguage(0);
        SceneHostFixture::TearDown();
    }

    // Changes the resource folder before the texts and fonts load.
    virtual void prepareResources() {}
    QuadEffectManager& quads() { return engine().m_quads; }
    void setKorean(bool korean) {
        ASSERT_TRUE(pps::publish("/pps/services/confstr/_CS_LOCALE",
                                 korean ? "_CS_LOCALE::ko_KR\n" : "_CS_LOCALE::en_US\n"));
    }
    // Frames of the engine's update until the window is in the state (at most 400 frames);
    // returns the frames it took, -1 when it never got there.
    int runUntil(int state, int dt = FRAME) {
        for (int frame = 1; frame <= 400; ++frame) {
            engine().update(dt);
            if (engine().getWindowState() == state) return frame;
        }
        return -1;
    }
    // The states the window passes through until it is in the state, as "2 3 0".
    std::string statesUntil(int state) {
        std::string seen = std::to_string(engine().getWindowState());
        for (int frame = 1; frame <= 400 && engine().getWindowState() != state; ++frame) {
            const int before = engine().getWindowState();
            engine().update(FRAME);
            if (engine().getWindowState() != before) seen += " " + std::to_string(engine().getWindowState());
        }
        return seen;
    }
    void runFor(int ms) {
        for (int t = 0; t < ms; t += FRAME) engine().update(FRAME);
    }
    // A tap: the finger goes down and up at the point; the next update hands both to the scene.
    void tap(int x, int y) {
        engine().pointerPressed(x, y, 0, 0);
        engine().pointerReleased(x, y, 0);
        engine().update(FRAME);
    }
    int lineHeight() { return engine().getLineHeight(FONT); }
    int leading() { return engine().getFontLeading(FONT); }
    int counterSpace() { return engine().getLineHeightAllCaps(FONT) + AppEngine::WINDOW_COUNTER_GAP; }

    frameworktest::RecordingMediaManager media;

private:
    TempPpsRoot m_ppsRoot;
};

// A 600-pixel box leaves 370 pixels of text width: the help takes 21 to 30 lines there.
constexpr int NARROW_W = 600;
constexpr int MARGINS_X = 2 * 115;
constexpr int MARGINS_Y = 15 + 15;

TEST_F(MessageWindowTest, PagesHoldTheLinesThatFitTheCounterTakesItsLineAndKoreanAddsANoticePage) {
    const int lines = engine().wrapString(TEXT_LONG, FONT, NARROW_W - MARGINS_X);
    ASSERT_GE(lines, 21);
    ASSERT_LE(lines, 30);
    struct Case {
        const char* name;
        bool counter;
        bool korean;
        int pages;
        const char* turns;  // the page after each turn, "n" where the notice shows
    };
    const Case cases[] = {
        {"no counter", false, false, 3, "1 2 0 "},
        {"counter", true, false, 3, "1 2 0 "},
        {"counter, Korean", true, true, 4, "1 2 3n 0 "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        setKorean(c.korean);
        const int textH = 10 * lineHeight() - leading();  // ten lines exactly
        const int h = MARGINS_Y + textH + (c.counter ? counterSpace() : 0);
        engine().initWindow(NO_TEXT, NO_TEXT, TEXT_LONG, midp::array<CutsceneStep>(), c.counter ? 0x7 : 0x3,
                            20, 40, NARROW_W, h, LEFT_TOP);
        EXPECT_EQ(engine().getWindowLinesPerPage(), 10);
        EXPECT_EQ(engine().getWindowTextH(), textH);
        ASSERT_EQ(engine().getWindowPageCount(), c.pages);
        EXPECT_EQ(engine().getWindowCounterX(), c.counter ? 20 + NARROW_W / 2 : -1);
        EXPECT_EQ(engine().getWindowCounterY(), c.counter ? 40 + 15 + textH + counterSpace() : -1);
        EXPECT_EQ(engine().getWindowState(), AppEngine::WINDOW_OPENING);
        ASSERT_GT(runUntil(AppEngine::WINDOW_OPEN), 1) << "the window opens through its animation";

        // Turning from the last page shows the first; the notice shows only on the Korean last page.
        std::string seen;
        for (int turn = 0; turn < c.pages; ++turn) {
            engine().nextPage();
            seen += std::to_string(engine().getWindowPage());
            seen += quads().getGroupVisible(AppEngine::WINDOW_GROUP_NOTICE) ? "n " : " ";
        }
        EXPECT_EQ(seen, c.turns);
        if (c.korean) {
            while (engine().getWindowPage() != c.pages - 1) engine().nextPage();
            engine().initWindowMessageBox(TEXT_ONE_LINE);
            EXPECT_FALSE(quads().getGroupVisible(AppEngine::WINDOW_GROUP_NOTICE))
                << "not kept by the next window";
        }
        engine().clearWindow(true);
    }
}

TEST_F(MessageWindowTest, ATextOnOnePageGivesTheCounterSpaceBackAndALowBoxStillShowsALine) {
    const int h = MARGINS_Y + 3 * lineHeight();
    engine().initWindow(NO_TEXT, NO_TEXT, TEXT_ONE_LINE, midp::array<CutsceneStep>(), 0x7, 0, 0, 1024, h,
                        LEFT_TOP);
    EXPECT_EQ(engine().getWindowPageCount(), 1);
    EXPECT_EQ(engine().getWindowTextH(), 3 * lineHeight()) << "no counter: its line goes back to the text";

    // Lower than one line, with and without the counter: one line a page, never none.
    for (int flags : {0x3, 0x7}) {
        const int lines = engine().wrapString(TEXT_LONG, FONT, NARROW_W - MARGINS_X);
        engine().initWindow(NO_TEXT, NO_TEXT, TEXT_LONG, midp::array<CutsceneStep>(), flags, 0, 0, NARROW_W,
                            MARGINS_Y + lineHeight() / 2, LEFT_TOP);
        EXPECT_EQ(engine().getWindowLinesPerPage(), 1) << flags;
        EXPECT_EQ(engine().getWindowPageCount(), lines) << flags;
        ASSERT_GT(runUntil(AppEngine::WINDOW_OPEN), 0);
        engine().nextPage();
        EXPECT_EQ(engine().getWindowPage(), 1);
    }
}

TEST_F(MessageWindowTest, ConfirmPutsAcceptRightAndDeclineLeftAndDeclineAloneInTheMiddle) {
    // y 150, h 300: the text area runs from 165 for 270 pixels; the buttons' centres sit 10 pixels
    // plus half a button above its bottom.
    const int b = quads().getMeshHeight(AppEngine::WINDOW_MESH_ACCEPT);
    const int by = 165 + 270 - b / 2 - 10;
    engine().initWindowConfirm(TEXT_CONFIRM, 150, 300);
    EXPECT_EQ(quads().getMeshX(AppEngine::WINDOW_MESH_ACCEPT), 512 + 245);
    EXPECT_EQ(quads().getMeshX(AppEngine::WINDOW_MESH_DECLINE), 512 - 245);
    EXPECT_EQ(quads().getMeshY(AppEngine::WINDOW_MESH_ACCEPT), by);
    EXPECT_EQ(quads().getMeshY(AppEngine::WINDOW_MESH_DECLINE), by);
    EXPECT_TRUE(quads().getGroupVisible(AppEngine::WINDOW_GROUP_ACCEPT));
    EXPECT_TRUE(quads().getMeshVisible(AppEngine::WINDOW_MESH_EXTRA));
    EXPECT_EQ(engine().getWindowTextH(), 270 - b - 20);
    EXPECT_EQ(engine().getWindowAnchorX(), 512);
    EXPECT_EQ(engine().getWindowAnchorY(), 165 + (270 - b - 20) / 2);

    engine().initWindowDecline(TEXT_CONFIRM, 150, 300);
    EXPECT_EQ(quads().getMeshX(AppEngine::WINDOW_MESH_DECLINE), 512);
    EXPECT_FALSE(quads().getGroupVisible(AppEngine::WINDOW_GROUP_ACCEPT));
    EXPECT_TRUE(quads().getGroupVisible(AppEngine::WINDOW_GROUP_DECLINE));
}

TEST_F(MessageWindowTest, AButtonReleaseAnswersOnceAndClosesTheWindowWhenItsFlashEnds) {
    struct Case {
        const char* name;
        void (AppEngine::*open)(int, int, int);
        int button;  // the hit mesh tapped at its centre
        int result;  // 0: the tap is ignored
        const char* sounds;
    };
    const Case cases[] = {
        {"accept", &AppEngine::initWindowConfirm, AppEngine::WINDOW_MESH_ACCEPT, 1, "stop 1 4,play 1 4 100,"},
        {"decline", &AppEngine::initWindowConfirm, AppEngine::WINDOW_MESH_DECLINE, 2,
         "stop 1 5,play 1 5 100,"},
        // The accept button is hidden in a decline window: where it last was is no button.
        {"hidden accept", &AppEngine::initWindowDecline, AppEngine::WINDOW_MESH_ACCEPT, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine().initWindowConfirm(TEXT_CONFIRM, 150, 300);  // places both buttons
        (engine().*c.open)(TEXT_CONFIRM, 150, 300);
        engine().setConfirmFont(18);
        const int x = quads().getMeshX(c.button), y = quads().getMeshY(c.button);
        tap(x, y);
        EXPECT_EQ(engine().getWindowState(), AppEngine::WINDOW_OPENING) << "no answer while opening";
        ASSERT_GT(runUntil(AppEngine::WINDOW_OPEN), 0);
        media.calls.clear();
        tap(x, y);
        std::string sounds;
        for (const std::string& call : media.calls) sounds += call + ",";
        EXPECT_EQ(sounds, c.sounds);
        EXPECT_EQ(engine().getWindowResult(), c.result);
        EXPECT_EQ(engine().getConfirmFont(), c.result == 2 ? 1 : 18);
        if (c.result == 0) {
            EXPECT_EQ(engine().getWindowState(), AppEngine::WINDOW_OPEN);
            continue;
        }
        EXPECT_EQ(engine().getWindowState(), AppEngine::WINDOW_BUTTON_PRESSED);
        tap(quads().getMeshX(AppEngine::WINDOW_MESH_ACCEPT), quads().getMeshY(AppEngine::WINDOW_MESH_ACCEPT));
        EXPECT_EQ(engine().getWindowResult(), c.result) << "a second release during the flash is ignored";
        EXPECT_GT(runUntil(AppEngine::WINDOW_CLOSING), 0);
        EXPECT_GT(runUntil(AppEngine::WINDOW_CLOSED), 0);
        EXPECT_EQ(engine().getWindowResult(), c.result) << "the answer stays for the scene to read";
    }
}

TEST_F(MessageWindowTest, AMessageBoxHasNoButtonsHeaderOrStaleText) {
    engine().initWindowConfirm(TEXT_CONFIRM, 150, 300);
    const int x = quads().getMeshX(AppEngine::WINDOW_MESH_ACCEPT),
              y = quads().getMeshY(AppEngine::WINDOW_MESH_ACCEPT);
    engine().initWindowMessageBox(TEXT_CONFIRM);
    ASSERT_GT(runUntil(AppEngine::WINDOW_OPEN), 0);
    tap(x, y);
    EXPECT_EQ(engine().getWindowState(), AppEngine::WINDOW_OPEN);
    EXPECT_EQ(engine().getWindowResult(), AppEngine::WINDOW_RESULT_NONE);
    // Centred on the screen, half the screen wide plus the margins.
    EXPECT_EQ(quads().getMeshLeft(AppEngine::WINDOW_MESH_FRAME), (1024 - (512 + 230)) / 2);
    EXPECT_EQ(engine().getWindowAnchorX(), 512);
    // A header shows only in the window that asks for it.
    engine().initWindowCarsUnlocked(TEXT_CONFIRM);
    EXPECT_TRUE(quads().getMeshVisible(AppEngine::WINDOW_MESH_HEADER));
    // Text 0 is no text: the box shows nothing of what was wrapped before it.
    engine().initWindowMessageBox(0);
    EXPECT_FALSE(quads().getMeshVisible(AppEngine::WINDOW_MESH_HEADER));
    EXPECT_EQ(engine().getWindowAnchorX(), -1);
    EXPECT_EQ(engine().getWindowAnchorY(), -1);
}

TEST_F(MessageWindowTest, AStoryShowsEachSpeakerArrivingTalkingAndLeavingAndKeepsOneForTheSameSpeaker) {
    // Steps 2 and 3 share their speaker.
    midp::array<CutsceneStep> steps =
        story({step(5, 13, 410), step(6, CutsceneStep::NO_ANIMATION, 411), step(6, 14, 413)});
    engine().initWindowSms(steps, 0, false);
    EXPECT_EQ(media.calls, std::vector<std::string>{"play 1 19 100"});
    EXPECT_EQ(engine().getRightCommandID(), AppEngine::COMMAND_ACCEPT) << "the story's keys";
    const AnimPlayer& portrait = engine().getWindowPortrait();

    ASSERT_GT(runUntil(AppEngine::WINDOW_SPEAKER_ARRIVING), 0);
    EXPECT_EQ(portrait.m_animId, AppEngine::WINDOW_PORTRAIT_ARRIVING);
    ASSERT_GT(runUntil(AppEngine::WINDOW_SPEAKING), 1);
    EXPECT_EQ(portrait.m_animId, 5);
    EXPECT_TRUE(portrait.m_loop);
    runFor(AppEngine::WINDOW_SPEAKING_TIME);
    EXPECT_EQ(portrait.m_animId, 13) << "the follow-up once the speaking time is over";

    media.calls.clear();
    engine().nextPage();
    EXPECT_EQ(engine().getWindowState(), AppEngine::WINDOW_SPEAKER_LEAVING);
    EXPECT_EQ(portrait.m_animId, AppEngine::WINDOW_PORTRAIT_LEAVING);
    EXPECT_EQ(media.calls, std::vector<std::string>{"play 1 20 100"});
    EXPECT_EQ(steps[0].m_shown, 1) << "the shared step is marked played";
    ASSERT_GT(runUntil(AppEngine::WINDOW_SPEAKING), 0);
    EXPECT_EQ(engine().getWindowStep(), 1);
    EXPECT_EQ(portrait.m_animId, 6);
    runFor(AppEngine::WINDOW_SPEAKING_TIME);
    EXPECT_EQ(portrait.m_animId, 6) << "follow-up 4 keeps the speaker's animation";

    // The same speaker: only the text changes.
    media.calls.clear();
    engine().nextPage();
    EXPECT_EQ(engine().getWindowState(), AppEngine::WINDOW_SPEAKING);
    EXPECT_EQ(engine().getWindowStep(), 2);
    EXPECT_EQ(portrait.m_animId, 6);
    EXPECT_TRUE(media.calls.empty());
    runFor(AppEngine::WINDOW_SPEAKING_TIME);
    EXPECT_EQ(portrait.m_animId, 14) << "the new step's speaking time starts again";

    engine().nextPage();
    EXPECT_EQ(engine().getWindowState(), AppEngine::WINDOW_SPEAKER_LEAVING);
    ASSERT_GT(runUntil(AppEngine::WINDOW_CLOSING), 0);
    EXPECT_EQ(engine().getWindowAnchorX(), -1) << "no text after the last step";
    ASSERT_GT(runUntil(AppEngine::WINDOW_CLOSED), 0);
    EXPECT_EQ(steps[1].m_shown + steps[2].m_shown, 2);
}

TEST_F(MessageWindowTest, StepsWithoutTextOrAlreadyPlayedArePassedOverAndAStoryOfNoneClosesAtOnce) {
    struct Case {
        const char* name;
        midp::array<CutsceneStep> steps;
        bool skipPlayed;
        int firstShown;  // -1: none
    };
    const Case cases[] = {
        {"no text", story({step(5, 4, NO_TEXT), step(6, 4, -1), step(7, 4, 410)}), false, 2},
        {"played, replayed", story({step(5, 4, 410, true), step(6, 4, 411)}), false, 0},
        {"played, skipped", story({step(5, 4, 410, true), step(6, 4, 411)}), true, 1},
        {"all passed over", story({step(5, 4, 410, true), step(6, 4, NO_TEXT), step(7, 4, -1)}), true, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int portraitBefore = engine().getWindowPortrait().m_animId;
        engine().initWindowSms(c.steps, 0, c.skipPlayed);
        if (c.firstShown >= 0) {
            ASSERT_GT(runUntil(AppEngine::WINDOW_SPEAKING), 0);
            EXPECT_EQ(engine().getWindowStep(), c.firstShown);
            EXPECT_EQ(engine().getWindowPortrait().m_animId, c.steps[c.firstShown].m_speaker);
            EXPECT_NE(engine().getWindowAnchorX(), -1);
            engine().clearWindow(true);
            continue;
        }
        // Nothing to show: the window closes as after a last step, without text or a speaker.
        EXPECT_EQ(engine().getWindowAnchorX(), -1);
        EXPECT_EQ(statesUntil(AppEngine::WINDOW_CLOSED), "2 3 0") << "straight from opening to closing";
        engine().nextPage();
        EXPECT_EQ(engine().getWindowStep(), c.steps.length);
        EXPECT_EQ(engine().getWindowPortrait().m_animId, portraitBefore) << "no speaker arrived";
    }
}

TEST_F(MessageWindowTest, ClosingGoesThroughTheClosingAnimationOnceAndImmediateClosesAtOnce) {
    engine().initWindowMessageBox(TEXT_CONFIRM);
    ASSERT_GT(runUntil(AppEngine::WINDOW_OPEN), 0);
    engine().clearWindow(false);
    EXPECT_EQ(engine().getWindowState(), AppEngine::WINDOW_CLOSING);
    engine().update(FRAME);
    const int keyTime = quads().getAnim(AppEngine::WINDOW_ANIM_OPEN)->m_keyTime;
    engine().clearWindow(false);
    EXPECT_EQ(quads().getAnim(AppEngine::WINDOW_ANIM_OPEN)->m_keyTime, keyTime)
        << "closing again does nothing";
    EXPECT_GT(runUntil(AppEngine::WINDOW_CLOSED), 0);

    engine().initWindowMessageBox(TEXT_CONFIRM);
    engine().clearWindow(true);
    EXPECT_EQ(engine().getWindowState(), AppEngine::WINDOW_CLOSED);
    // An empty story opens nothing and leaves the state alone.
    engine().initWindowSms(midp::array<CutsceneStep>(), 0, false);
    EXPECT_EQ(engine().getWindowState(), AppEngine::WINDOW_CLOSED);
}

TEST_F(MessageWindowTest, WindowsOpenedUnderAPopupAreNotRecordedAndTheRecordReopensTheLastWindow) {
    engine().initWindowConfirm(TEXT_CONFIRM, 150, 300);
    scene->showPopup(true);
    engine().initWindowMessageBox(529);
    engine().initWindowStats(4, 100, 400);
    EXPECT_EQ(engine().getWindowKind(), AppEngine::WINDOW_KIND_CONFIRM);
    scene->showPopup(false);
    engine().reopenWindow();
    EXPECT_EQ(statesUntil(AppEngine::WINDOW_OPEN), "2 1");
    EXPECT_EQ(quads().getMeshTop(AppEngine::WINDOW_MESH_FRAME), 150);
    EXPECT_EQ(quads().getMeshHeight(AppEngine::WINDOW_MESH_FRAME), 300);
    EXPECT_TRUE(quads().getGroupVisible(AppEngine::WINDOW_GROUP_ACCEPT));

    // A story reopens with its steps and its skipping.
    midp::array<CutsceneStep> steps = story({step(5, 4, 410, true), step(6, 4, 411)});
    engine().initWindowSms(steps, 7, true);
    engine().clearWindow(true);
    engine().initWindowStatsTitled(3, 1, -1);
    scene->showPopup(true);
    engine().initWindowMessageBox(529);
    scene->showPopup(false);
    engine().reopenWindow();
    EXPECT_EQ(engine().getWindowKind(), AppEngine::WINDOW_KIND_STATS_TITLED);
    engine().initWindowSms(steps, 7, true);
    engine().clearWindow(true);
    engine().reopenWindow();
    ASSERT_GT(runUntil(AppEngine::WINDOW_SPEAKING), 0);
    EXPECT_EQ(engine().getWindowStep(), 1) << "the played step is skipped again";

    // The multi-page text fills the screen below the title bar, down to the bottom reserve.
    engine().initWindowMultiPageText(30, 31, TEXT_LONG);
    scene->showPopup(true);
    engine().initWindowMessageBox(529);
    scene->showPopup(false);
    engine().reopenWindow();
    EXPECT_EQ(statesUntil(AppEngine::WINDOW_OPEN), "2 1");
    const int top = engine().getTitleHeight();
    ASSERT_GT(top, 0);
    EXPECT_EQ(quads().getMeshTop(AppEngine::WINDOW_MESH_FRAME), top);
    EXPECT_EQ(quads().getMeshHeight(AppEngine::WINDOW_MESH_FRAME), 600 - top - 15);
    EXPECT_GT(engine().getWindowPageCount(), 0);

    // The quick-race screen's kind: an empty box, not recorded, without its frame.
    engine().setWindowKind(AppEngine::WINDOW_KIND_QUICK_RACE);
    engine().reopenWindow();
    EXPECT_EQ(engine().getWindowState(), AppEngine::WINDOW_OPENING);
    EXPECT_EQ(engine().getWindowAnchorX(), -1);
    EXPECT_FALSE(quads().getMeshVisible(AppEngine::WINDOW_MESH_FRAME));
    EXPECT_EQ(engine().getWindowKind(), AppEngine::WINDOW_KIND_QUICK_RACE);
}

}  // namespace

namespace {

// The window font's metrics file without glyphs (missing, empty, cut short, zero-filled): its lines
// have no height. Every window still opens and pages, one line a page, and nothing divides by 0.
class GlyphlessWindowFont : public MessageWindowTest, public testing::WithParamInterface<int> {
protected:
    void prepareResources() override {
        removeResources({"0font_small.rff"});
        if (GetParam() >= 0)
            std::ofstream(resourcePath("0font_small.rff"), std::ios::binary) << std::string(GetParam(), '\0');
    }
};

TEST_P(GlyphlessWindowFont, OpensEveryWindowWithOneLineAPage) {
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    engine().initWindowSms(story({step(5, 13, TEXT_LONG), step(5, 13, TEXT_ONE_LINE)}), 0, false);
    EXPECT_EQ(engine().getWindowLinesPerPage(), 1);
    EXPECT_GT(runUntil(AppEngine::WINDOW_SPEAKING), 0);
    engine().nextPage();
    engine().nextPage();
    runFor(2000);
    engine().initWindowMultiPageText(TEXT_LONG, NO_TEXT, TEXT_LONG);
    EXPECT_EQ(engine().getWindowLinesPerPage(), 1);
    EXPECT_GT(runUntil(AppEngine::WINDOW_OPEN), 0);
    engine().nextPage();
    engine().initWindowMessageBox(TEXT_ONE_LINE);
    engine().initWindowStats(3, 100, 400);
    engine().initWindowCarsUnlocked(TEXT_ONE_LINE);
    runFor(1000);
    testing::internal::GetCapturedStderr();
    testing::internal::GetCapturedStdout();
}

// -1: missing; 0: empty; 5: cut short; 4096: zero-filled.
INSTANTIATE_TEST_SUITE_P(MessageWindow, GlyphlessWindowFont, testing::Values(-1, 0, 5, 4096));

}  // namespace
