// The message window and the loading screen drawn by Mesa into a headless 1024 x 600 picture
// over the sample quads and fonts: the window's text and page counter (none while it opens), and
// the loading bar at 0, 50 and 100 percent.
#include <GLES/gl.h>

#include <vector>

#include "sdk/SDKTextUtils.h"
#include "tests/engine/EnginePicture.h"
#include "tests/engine/WindowScene.h"

namespace {

constexpr int TEXT_LONG = 422;
constexpr int TEXT_ONE_LINE = 45;
constexpr int LEFT_TOP = SDKTextUtils::ANCHOR_LEFT | SDKTextUtils::ANCHOR_TOP;

class MessageWindowPicture : public EnginePicture {
protected:
    // A black frame, as a scene clears it, then draw; read back whole.
    template <class Draw>
    void frame(Draw draw) {
        blackFrame(draw);
        pixels.resize(static_cast<size_t>(kWidth) * kHeight * 4);
        glReadPixels(0, 0, kWidth, kHeight, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    }
    Rgba at(int x, int y) const {
        const unsigned char* p = &pixels[(static_cast<size_t>(kHeight - 1 - y) * kWidth + x) * 4];
        return {p[0], p[1], p[2], p[3]};
    }
    // Pixels of the rectangle bright in every channel: the glyphs of the white fonts.
    int glyphPixels(int left, int top, int width, int height) const {
        int count = 0;
        for (int y = top; y < top + height; ++y)
            for (int x = left; x < left + width; ++x) {
                const Rgba c = at(x, y);
                count += c[0] > 200 && c[1] > 200 && c[2] > 200;
            }
        return count;
    }

    std::vector<unsigned char> pixels;
};

TEST_F(MessageWindowPicture, AnOpenWindowShowsItsPageAndCounterAndNothingWhileItOpens) {
    loadSampleQuads({71, 72, 73, 74, 18});  // the button groups first, with their pictures
    auto* scene = new enginetest::WindowScene(&engine());
    EngineTestAccess::setScene(engine(), scene);
    // A window of five lines a page, 600 wide at (100, 60), its counter under the text.
    const int line = engine().getLineHeight(1);
    const int counter = engine().getLineHeightAllCaps(1) + AppEngine::WINDOW_COUNTER_GAP;
    const int h = 30 + 5 * line - engine().getFontLeading(1) + counter;
    struct Case {
        const char* name;
        int text;
        bool counterShown;
    };
    for (const Case& c : {Case{"pages", TEXT_LONG, true}, Case{"one page", TEXT_ONE_LINE, false}}) {
        SCOPED_TRACE(c.name);
        engine().initWindow(2, 2, c.text, midp::array<CutsceneStep>(), 0x7, 100, 60, 600, h, LEFT_TOP);
        ASSERT_EQ(engine().getWindowPageCount() > 1, c.counterShown);
        const int textTop = engine().getWindowTextY();
        // The counter's band: the line above its baseline, around the window's centre.
        const int bandTop = 60 + 15 + (h - 30) - counter;
        engine().update(33);
        ASSERT_EQ(engine().getWindowState(), AppEngine::WINDOW_OPENING);
        frame([&] { scene->render(graphics); });
        EXPECT_EQ(glyphPixels(115 + 100, textTop, 370, 5 * line), 0) << "no text while opening";
        EXPECT_EQ(glyphPixels(300, bandTop, 200, counter), 0) << "no counter while opening";

        for (int i = 0; i < 20 && engine().getWindowState() != AppEngine::WINDOW_OPEN; ++i)
            engine().update(33);
        ASSERT_EQ(engine().getWindowState(), AppEngine::WINDOW_OPEN);
        frame([&] { scene->render(graphics); });
        EXPECT_GT(glyphPixels(115 + 100, textTop, 370, line), 30) << "the first line";
        if (c.counterShown) {
            EXPECT_GT(glyphPixels(300, bandTop, 200, counter), 30) << "the counter";
        } else {
            EXPECT_EQ(glyphPixels(300, bandTop, 200, counter), 0) << "one page: no counter";
        }
        // The frame covers the window: lit outside the text, black outside the window.
        const Rgba inside = at(150, 60 + h / 2);  // in the left margin
        EXPECT_GT(inside[0] + inside[1] + inside[2], 60);
        EXPECT_TRUE(near(at(90, 60 + h / 2), {0, 0, 0, 255}, 2));
        engine().clearWindow(true);
    }
}

TEST_F(MessageWindowPicture, TheLoadingBarFillsToItsProgressAndIsGoneAt100) {
    loadSampleQuads({77});
    engine().initLoadingFixed(446);
    // The bar: 600 x 20 centred at (512, 540); 32 pixels of margin at each end stay filled.
    struct Case {
        int progress;
        bool marginFilled, quarterFilled, threeQuartersFilled;
    };
    const Case cases[] = {{0, true, false, false}, {50, true, true, false}, {100, false, false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.progress);
        frame([&] { engine().renderLoading(graphics, c.progress); });
        auto filled = [&](int x) {
            const Rgba p = at(x, 540);
            return p[0] > 80 && p[0] > p[1] + 40;  // the bar's magenta
        };
        auto black = [&](int x) { return near(at(x, 540), {0, 0, 0, 255}, 12); };
        EXPECT_EQ(filled(228), c.marginFilled);
        EXPECT_EQ(filled(378), c.quarterFilled);
        EXPECT_EQ(filled(646), c.threeQuartersFilled);
        EXPECT_TRUE(c.quarterFilled || black(378));
        EXPECT_TRUE(c.threeQuartersFilled || black(646));
        // The fixed tip is a block of the wrap width centred on the screen, under the middle.
        EXPECT_GT(glyphPixels((1024 - 426) / 2, 300 - 65, 426, 40), 30);
        EXPECT_EQ(glyphPixels(0, 300 - 65, (1024 - 426) / 2 - 2, 40), 0);
    }
}

}  // namespace
