// The two text scrollers: the pause, the slide and its endless loop, set-up again, the slots
// that keep no time, and drawing plain or clipped with the clip given back.
#include <string>
#include <vector>

#include "sdk/SDKTextUtils.h"
#include "sdk/SDKUtils.h"
#include "tests/engine/EngineFixture.h"
#include "tests/framework/AnimationData.h"

namespace {

constexpr int FONT = 1;
constexpr int TEXT = 46;  // a long sentence
constexpr int SHORT_TEXT = 45;

class TextScrollersTest : public EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        engine().loadTextSDKStrings();
        engine().initTempStringBuffers();
        g._incRef();  // the test's own: the text layer's reference never frees it
        SDKUtils::setGraphics(&g);
    }
    void TearDown() override {
        SDKUtils::setGraphics(nullptr);
        EngineFixture::TearDown();
    }
    // The x of the glyphs drawn since the last call, in drawing order.
    std::vector<int> glyphXs() {
        std::vector<int> xs;
        for (const std::string& call : g.calls) {
            if (call.rfind("drawRegion", 0) != 0) continue;
            int v[8];
            std::sscanf(call.c_str(), "drawRegion %d %d %d %d %d %d %d %d", &v[0], &v[1], &v[2], &v[3], &v[4],
                        &v[5], &v[6], &v[7]);
            xs.push_back(v[5]);
        }
        g.calls.clear();
        return xs;
    }
    std::vector<std::string> clips() {
        std::vector<std::string> out;
        for (const std::string& call : g.calls)
            if (call.rfind("setClip", 0) == 0) out.push_back(call);
        return out;
    }
    frameworktest::RecordingGraphics g;
};

TEST_F(TextScrollersTest, AWideTextWaitsThenSlidesTwentyPixelsPer1024MsAndLoopsWithoutANewPause) {
    engine().setupScroller(0, FONT, TEXT);
    const int w = engine().getScrollerWidth(0);
    ASSERT_EQ(w, engine().getStringWidth(TEXT, FONT));
    // The first ms of the slide at which the copy has taken the text's place.
    const long long loop = ((static_cast<long long>(w) + 20) * 1024 + 19) / 20;
    struct Step {
        long long at;  // ms since set-up
        int offset;
    };
    const Step steps[] = {
        {1500, 0},
        {1551, 0},
        {1552, 1},
        {1500 + 1024, 20},
        {1500 + 2048, 40},
        {1500 + loop - 1, w + 19},  // the last pixel before the copy takes the text's place
        {1500 + loop, 0},           // back to the start ...
        {1500 + loop + 1024, 20},   // ... and sliding on at once
    };
    long long now = 0;
    for (const Step& s : steps) {
        engine().updateScrollers(s.at - now);
        now = s.at;
        EXPECT_EQ(engine().getScrollerOffset(0), s.offset) << s.at;
    }
    // Setting the slot up again restarts its pause.
    engine().setupScroller(0, FONT, TEXT);
    engine().updateScrollers(1500);
    EXPECT_EQ(engine().getScrollerOffset(0), 0);
    engine().updateScrollers(52);
    EXPECT_EQ(engine().getScrollerOffset(0), 1);
}

TEST_F(TextScrollersTest, ASlotWithoutTextKeepsNoTimeAndSlotsOutsideTheTwoAreIgnored) {
    engine().resetScrollers();
    engine().updateScrollers(5000);
    EXPECT_EQ(engine().getScrollerTime(0), 0);
    EXPECT_EQ(engine().getScrollerTime(1), 0);
    SDKStringIM text = engine().getString(TEXT);
    engine().setupScroller(1, FONT, text);
    engine().setupScroller(2, FONT, TEXT);
    engine().setupScroller(-1, FONT, text);
    engine().renderScroller(2, &g, TEXT, FONT, 0, 0, 10, 0);
    engine().updateScrollers(100);
    EXPECT_EQ(engine().getScrollerTime(0), 0);
    EXPECT_EQ(engine().getScrollerTime(1), 100);
    EXPECT_TRUE(g.calls.empty());
}

TEST_F(TextScrollersTest, ANarrowTextIsDrawnPlainAndAWideOneTwiceInsideItsBoxWithTheClipGivenBack) {
    const int left = SDKTextUtils::ANCHOR_LEFT | SDKTextUtils::ANCHOR_TOP;
    const int centre = SDKTextUtils::ANCHOR_HCENTER | SDKTextUtils::ANCHOR_TOP;
    g.clip[0] = 10, g.clip[1] = 20, g.clip[2] = 900, g.clip[3] = 500;
    engine().renderScroller(0, &g, SHORT_TEXT, FONT, 100, 50, 800, left);
    EXPECT_TRUE(clips().empty()) << "fits: no clip";
    const std::vector<int> plain = glyphXs();
    ASSERT_FALSE(plain.empty());

    // Too wide for 200 pixels: clipped across the box (starting half its width left of a centred
    // point), the clip's top and height kept, then the saved clip back.
    const int w = engine().getStringWidth(TEXT, FONT);
    ASSERT_GT(w, 200);
    engine().renderScroller(1, &g, TEXT, FONT, 300, 50, 200, centre);
    EXPECT_EQ(clips(), (std::vector<std::string>{"setClip 200 20 200 500", "setClip 10 20 900 500"}));
    const std::vector<int> still = glyphXs();
    ASSERT_EQ(still.size() % 2, 0u);
    const size_t glyphs = still.size() / 2;
    EXPECT_EQ(still[glyphs] - still[0], w + 20) << "the copy follows 20 pixels behind";

    engine().updateScrollers(1500 + 1024);
    engine().renderScroller(1, &g, TEXT, FONT, 300, 50, 200, centre);
    const std::vector<int> moved = glyphXs();
    ASSERT_EQ(moved.size(), still.size());
    EXPECT_EQ(moved[0], still[0] - 20);
    EXPECT_EQ(moved[glyphs], still[glyphs] - 20);
    // The same id again does not set the slot up anew; another id does.
    EXPECT_EQ(engine().getScrollerOffset(1), 20);
    engine().renderScroller(1, &g, SHORT_TEXT, FONT, 300, 50, 200, centre);
    EXPECT_EQ(engine().getScrollerOffset(1), 0);
    EXPECT_EQ(engine().getScrollerTime(1), 0);
}

}  // namespace
