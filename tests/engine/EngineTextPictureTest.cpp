// The engine's text drawn by Mesa into a headless 1024 x 600 picture: anchors in the small and
// large fonts, the dimmed font, and wrapped texts drawn whole or in part.
#include <GLES/gl.h>

#include <algorithm>
#include <vector>

#include "sdk/SDKTextUtils.h"
#include "tests/engine/EnginePicture.h"

namespace {

// Draws text through the engine, reads the picture back with glReadPixels, and checks where pixels
// are lit against positions worked out from the engine's own font metrics. The fixture clears to
// transparent black, each test draws and calls readFrame, and lit and at then look only at that
// copy, so a draw made after readFrame is not seen until the next read. Glyph shapes are not
// compared; boxes, brightness and blank margins are.
constexpr int LEFT = SDKTextUtils::ANCHOR_LEFT;
constexpr int HCENTER = SDKTextUtils::ANCHOR_HCENTER;
constexpr int RIGHT = SDKTextUtils::ANCHOR_RIGHT;
constexpr int TOP = SDKTextUtils::ANCHOR_TOP;
constexpr int VCENTER = SDKTextUtils::ANCHOR_VCENTER;
constexpr int BOTTOM = SDKTextUtils::ANCHOR_BOTTOM;
constexpr int BASELINE = SDKTextUtils::ANCHOR_BASELINE;
constexpr int TEXT_GARAGE = 30;  // "Garage": a capital and a descender

// The bounding box of the lit pixels of a region (any channel above the transparent black
// background); empty (count 0) when none is lit.
struct Lit {
    // The extremes start reversed so that the first lit pixel replaces all four. Check count
    // before using the edges: width() of an empty box is a large negative number.
    int left = 1 << 20, top = 1 << 20, right = -1, bottom = -1, count = 0;
    int width() const { return right - left + 1; }
};

class EngineTextPicture : public EnginePicture {
protected:
    void SetUp() override {
        EnginePicture::SetUp();
        graphics->bind2D();
        // Alpha must be cleared to 0 too, because lit counts any channel above 8 and an opaque
        // black background would light the whole picture.
        clear({0, 0, 0, 0});
    }

    // The whole picture, top row first, RGBA.
    void readFrame() {
        frame.resize(static_cast<size_t>(kWidth) * kHeight * 4);
        glReadPixels(0, 0, kWidth, kHeight, GL_RGBA, GL_UNSIGNED_BYTE, frame.data());
    }
    Rgba at(int x, int y) const {
        // GL returns the bottom row first, so y is flipped here: y 0 reads the last row of the
        // buffer, kHeight - 1.
        const unsigned char* p = &frame[(static_cast<size_t>(kHeight - 1 - y) * kWidth + x) * 4];
        return {p[0], p[1], p[2], p[3]};
    }
    // Lit pixels of rows top to bottom - 1 (clamped to the picture) of the last frame read.
    Lit lit(int top = 0, int bottom = kHeight) const {
        Lit box;
        for (int y = std::max(top, 0); y < std::min(bottom, kHeight); ++y)
            for (int x = 0; x < kWidth; ++x) {
                const Rgba c = at(x, y);
                if (std::max({c[0], c[1], c[2], c[3]}) <= 8) continue;
                box.left = std::min(box.left, x), box.right = std::max(box.right, x);
                box.top = std::min(box.top, y), box.bottom = std::max(box.bottom, y);
                ++box.count;
            }
        return box;
    }
    int width(const char* s, int font) {
        SDKStringIM text(s);
        return engine().getStringWidth(text, font);
    }

    std::vector<unsigned char> frame;
};

TEST_F(EngineTextPicture, TextLiesInItsLineBoxForEachAnchor) {
    struct Case {
        int font, anchor;
    };
    const Case cases[] = {{0, LEFT | TOP},          {0, HCENTER | VCENTER}, {13, RIGHT | BOTTOM},
                          {13, HCENTER | BASELINE}, {14, LEFT | TOP},       {14, HCENTER | VCENTER}};
    const int x = 512, y = 300;
    for (const Case& c : cases) {
        clear({0, 0, 0, 0});
        engine().drawString(nullptr, TEXT_GARAGE, c.font, x, y, c.anchor);
        readFrame();
        const int w = engine().getStringWidth(TEXT_GARAGE, c.font);
        const int lineSize = engine().getLineHeight(c.font);
        // LEFT and TOP leave the anchor point as the box's corner; the other flags move it. With
        // HCENTER at x 512, a text 101 wide starts at 512 - 50 = 462. VCENTER centres the line
        // height less its leading, and BASELINE puts the point one capital height below the top.
        int left = x, top = y;
        if (c.anchor & HCENTER) left = x - w / 2;
        if (c.anchor & RIGHT) left = x - w;
        if (c.anchor & VCENTER) top = y - ((lineSize - engine().getFontLeading(c.font)) >> 1);
        if (c.anchor & BOTTOM) top = y - lineSize;
        if (c.anchor & BASELINE) top = y - engine().getLineHeightAllCaps(c.font);
        const Lit box = lit();
        const std::string where = "font " + std::to_string(c.font) + " anchor " + std::to_string(c.anchor);
        ASSERT_GT(box.count, 20) << where;
        EXPECT_GE(box.left, left - 1) << where;
        // The width is an advance width, which the ink need not fill, so the box is bounded by it
        // here and only has to reach three quarters of it below.
        EXPECT_LE(box.right, left + w) << where;
        EXPECT_GE(box.width(), w * 3 / 4) << where;
        EXPECT_GE(box.top, top) << where;
        EXPECT_LT(box.bottom, top + lineSize) << where;
        if (c.font == 14) {
            // Picked by the red channel alone, then compared in all four: the glyphs' solid parts
            // must be opaque white, while their edges may be blended.
            Rgba brightest{};
            for (int py = box.top; py <= box.bottom; ++py)
                for (int px = box.left; px <= box.right; ++px)
                    if (at(px, py)[0] > brightest[0]) brightest = at(px, py);
            EXPECT_TRUE(near(brightest, {255, 255, 255, 255}, 12)) << where;
        }
    }
}

TEST_F(EngineTextPicture, FontFifteenDrawsFontFourteenAtThirtyFivePercent) {
    const int lineSize = engine().getLineHeight(14);
    const int w = engine().getStringWidth(TEXT_GARAGE, 14);
    engine().drawString(nullptr, TEXT_GARAGE, 14, 100, 100, LEFT | TOP);
    // Same x and 200 rows lower, so each pixel of the bright text has its dimmed partner at y +
    // 200.
    engine().drawString(nullptr, TEXT_GARAGE, 15, 100, 300, LEFT | TOP);
    readFrame();
    int compared = 0;
    for (int y = 100; y < 100 + lineSize; ++y)
        for (int x = 100; x < 100 + w; ++x) {
            const Rgba bright = at(x, y);
            // Faint edge pixels are skipped, since rounding would dominate there. The count of
            // compared pixels keeps the test from passing when nothing was drawn.
            if (bright[3] < 64) continue;
            ++compared;
            const Rgba dim = at(x, y + 200);
            // Alpha is scaled along with the colours: a channel of 255 gives 255 * 35 / 100 = 89,
            // so 87 to 91 passes.
            for (int i = 0; i < 4; ++i)
                ASSERT_NEAR(dim[i], bright[i] * 35 / 100, 2) << "channel " << i << " at " << x << ", " << y;
        }
    EXPECT_GT(compared, 100);
}

TEST_F(EngineTextPicture, WrappedLinesDrawWholeOrInPart) {
    // "VOSKET|Version \0||Street racing on a tablet: ...||Thanks for playing!"
    const int lines = engine().wrapString(34, 14, 700);
    // The breaks alone make six lines, two of them empty, so seven means that the long sentence
    // was also wrapped at 700. The engine keeps the wrapped lines, and the draws below use them
    // without wrapping again.
    ASSERT_GE(lines, 7);
    const int lineSize = engine().getLineHeight(14);

    // Every line: from the top line down past the second.
    engine().drawWrappedString(nullptr, 14, 100, 10, LEFT | TOP);
    readFrame();
    EXPECT_GE(lit().bottom, 10 + (lines - 1) * lineSize);

    struct Case {
        int firstLine, maxLines, anchor, x, y, top;
        std::vector<const char*> drawn;  // the lines' texts (null: only lit)
    };
    const Case cases[] = {
        {0, 2, LEFT | TOP, 100, 100, 100, {"VOSKET", "Version "}},  // the forced break
        {3, 1, LEFT | TOP, 100, 100, 100, {nullptr}},
        {lines - 1, 5, LEFT | TOP, 100, 100, 100, {"Thanks for playing!"}},  // cut to the last line
        {0, 2, HCENTER | VCENTER, 512, 300, 300 - lineSize, {"VOSKET", "Version "}},
        {lines - 1, 5, HCENTER | VCENTER, 512, 300, 300 - lineSize / 2, {"Thanks for playing!"}},
    };
    for (const Case& c : cases) {
        clear({0, 0, 0, 0});
        engine().drawPartWrappedString(nullptr, 14, c.x, c.y, c.anchor, c.firstLine, c.maxLines);
        readFrame();
        const std::string where = "first line " + std::to_string(c.firstLine);
        const int count = static_cast<int>(c.drawn.size());
        EXPECT_EQ(lit(0, c.top).count, 0) << where;
        // Blank rows above and below the block show that neither an earlier line nor one past the
        // limit was drawn.
        EXPECT_EQ(lit(c.top + count * lineSize, kHeight).count, 0) << where;
        for (int i = 0; i < count; ++i) {
            const Lit line = lit(c.top + i * lineSize, c.top + (i + 1) * lineSize);
            ASSERT_GT(line.count, 20) << where << " line " << i;
            if (!c.drawn[i]) continue;
            // The line's box from its advance width; a trailing blank lights nothing.
            const int w = width(c.drawn[i], 14);
            // Each line is centred on its own width, not on the widest line's, so left is worked
            // out per line.
            const int left = c.anchor & HCENTER ? c.x - w / 2 : c.x;
            EXPECT_NEAR(line.left, left, 3) << where << " line " << i;
            EXPECT_LE(line.right, left + w) << where << " line " << i;
            EXPECT_GE(line.width(), w * 2 / 3) << where << " line " << i;
        }
    }
}

}  // namespace
