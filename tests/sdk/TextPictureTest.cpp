// Text drawn in respack's large white font into a headless 1024 x 600 picture on Mesa.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <vector>

#include "RecordingRender.h"
#include "TextTestSupport.h"
#include "platform/screen/Capture.h"
#include "runtime/lang/String.h"
#include "runtime/lcdui/GraphicsIPhoneGLES.h"
#include "runtime/lcdui/Image.h"
#include "sdk/SDKFont.h"
#include "sdk/SDKUtils.h"
#include "tests/TestPaths.h"
#include "tests/runtime/GLContextFixture.h"

namespace {

using namespace sdktest;

// Its smallest component is 20, far from white even with the tolerance of 12, so a part that was
// not drawn cannot pass as lit.
constexpr GLContextFixture::Rgba kBackground{20, 30, 60, 255};

// The extra parentheses keep the line from being read as a function declaration. A file that
// cannot be opened gives an array of length 0.
midp::array<signed char> readArray(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), {});
    midp::array<signed char> out(static_cast<int>(bytes.size()));
    std::copy(bytes.begin(), bytes.end(), out.elements());
    return out;
}

class TextPicture : public GLContextFixture {
protected:
    // The base class comes first, because the drawing set up below needs its GL context. The
    // resources are copied into the folder before the header, strings, image and font are loaded
    // from there.
    void SetUp() override {
        GLContextFixture::SetUp();
        const std::filesystem::path respack = VOSKET_RESPACK_DIR;
        for (const char* name : {"hdr", "charmap", "t_en1", "t_fr1", "t_ru1"})
            std::filesystem::copy_file(respack / "text" / name, folder.res() / name);
        for (const char* name : {"0font_large.rff", "0font_large_white.png"})
            std::filesystem::copy_file(respack / "fonts" / name, folder.res() / name);

        midp::array<signed char> header = readArray(folder.res() / "hdr");
        SDKTextUtils::s_langIndex = 0;
        ASSERT_EQ(SDKUtils::loadTextHeader(header), 3);
        SDKUtils::loadStringsChunk(1);
        midp::String name("0font_large_white.png");
        // The string lives on the stack, so a reference is held on it to keep its count from
        // dropping to zero while createImage uses it.
        midp::INCREF(&name);
        midp::Image* decoded = midp::Image::createImage(&name);
        // This reference belongs to the fixture and is given back in TearDown, after the font that
        // uses the image is no longer current.
        midp::INCREF(decoded);
        const int w = decoded->getWidth(), h = decoded->getHeight();
        ASSERT_GT(w, 256);  // 8-byte parts
        // The sheet's alpha, to tell which pixels of a drawn part must show the glyph colour.
        midp::array<int> argb(w * h);
        decoded->getRGB(argb, 0, w, 0, 0, w, h);
        sheetWidth = w;
        sheet.assign(static_cast<size_t>(w * h), 0);
        for (int k = 0; k < w * h; ++k)
            sheet[static_cast<size_t>((h - 1 - k / w) * w + k % w)] =
                static_cast<uint32_t>(argb[k]) >> 24;  // stored rows go bottom-up
        glyphs = decoded;
        midp::array<signed char> rff = readArray(folder.res() / "0font_large.rff");
        font.reset(SDKUtils::loadFont(glyphs, rff));
        SDKUtils::setFont(font.get());
        ASSERT_EQ(font->partSize(), 8);

        graphics = new midp::GraphicsIPhoneGLES(nullptr);
        // The fixture takes no reference of its own here, unlike for the image, so the graphics
        // must not be used once setGraphics(nullptr) has let go of it.
        SDKUtils::setGraphics(graphics);
        graphics->bind2D();
        clear(kBackground);
    }
    void TearDown() override {
        SDKUtils::setGraphics(nullptr);
        SDKUtils::setFont(nullptr);
        // The current language is static and would carry over into later tests. The folder still
        // exists at this point, so the switch can reload the English chunk.
        SDKUtils::setCurrentLanguage(0);
        midp::DECREF(glyphs);
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    }

    // Draws the string, and returns the glyph parts its layout places (through the recorder).
    std::vector<DrawnPart> draw(SDKStringIM& s, int x, int y) {
        // The string is drawn twice with the same layout: here into the picture, then into the
        // recorder, which gives the rectangles to look at. Anchor 0 below places text just as top
        // and left do.
        SDKUtils::drawString(s, x, y, SDKTextUtils::ANCHOR_TOP | SDKTextUtils::ANCHOR_LEFT);
        // The recorder adds to one shared list, so parts of the line before have to go first.
        drawnParts().clear();
        const SDKString* str = s.m_stringData->m_string;
        SDKTextUtils::drawSubString(str, 0, str->length(), x, y, 0, recordPart);
        return drawnParts();
    }

    // The brightest pixel of a rectangle, by its smallest component.
    static Rgba brightest(const DrawnPart& p) {
        Rgba best{};
        for (int y = p.y; y < p.y + p.h; ++y)
            for (int x = p.x; x < p.x + p.w; ++x) {
                Rgba c = pixel(x, y);
                // Ranking by the smallest component favours white over a strong single colour:
                // {255, 0, 0} scores 0, below the background's 20.
                if (std::min({c[0], c[1], c[2]}) > std::min({best[0], best[1], best[2]})) best = c;
            }
        return best;
    }

    // Every part of the characters lit white, and every pixel of the line's band that no part
    // covers left as the background.
    void expectLine(const std::vector<DrawnPart>& parts, int top, int bottom) {
        // Also guards front() and back() below, which must not be called on an empty vector.
        ASSERT_FALSE(parts.empty());
        for (const DrawnPart& p : parts)
            EXPECT_TRUE(near(brightest(p), {255, 255, 255, 255}, 12)) << p.x << ", " << p.y;
        // Takes the parts to be in drawing order from left to right, and adds 4 pixels on both
        // sides to catch glyphs that spill over.
        const int left = parts.front().x - 4, right = parts.back().x + parts.back().w + 4;
        int checked = 0;
        // Samples every second row and every third column of the band instead of reading each
        // pixel.
        for (int y = top; y < bottom; y += 2)
            for (int x = left; x < right; x += 3) {
                bool covered = std::any_of(parts.begin(), parts.end(), [&](const DrawnPart& p) {
                    return x >= p.x && x < p.x + p.w && y >= p.y && y < p.y + p.h;
                });
                if (covered) continue;
                ++checked;
                EXPECT_PIXEL(x, y, kBackground);
            }
        // Without this, a band wholly covered by parts would pass with no background pixel looked
        // at.
        EXPECT_GT(checked, 100);
    }

    ResourceFolder folder;
    midp::Image* glyphs = nullptr;
    std::vector<uint32_t> sheet;  // alpha of the sheet's pixels, top row first
    int sheetWidth = 0;
    std::unique_ptr<SDKFont> font;
    midp::GraphicsIPhoneGLES* graphics = nullptr;
};

// The three lines start two line sizes apart, which leaves an empty line between them. With L = 40
// they would start at 100, 180 and 260, and the gap would be tested at row 160.
TEST_F(TextPicture, TemplateFrenchAndRussianLinesLightTheirGlyphsOnly) {
    const int L = SDKUtils::getLineSize();
    ASSERT_GT(L, 30);

    SDKStringIM lap("Lap \\0 of \\1");
    midp::array<SDKStringIM> pieces(2);
    pieces[0] = SDKStringIM("2");
    pieces[1] = SDKStringIM("5");
    // The pieces go in by index: "\0" becomes "2" and "\1" becomes "5", giving "Lap 2 of 5".
    SDKStringIM filled = lap.replace(pieces);
    const std::vector<DrawnPart> lapParts = draw(filled, 100, 100);

    ASSERT_EQ(SDKUtils::setCurrentLanguage(1), 0);  // French, code page 2
    SDKStringIM french;
    SDKUtils::getString(148, french);
    ASSERT_EQ(sdktest::text(*french.m_stringData->m_string), u"Accélération");
    ASSERT_EQ(french.m_stringData->getEncoding(), 2);
    const std::vector<DrawnPart> frenchParts = draw(french, 100, 100 + 2 * L);

    // Switching reloads the chunk in the same storage, so the French string must be fetched,
    // checked and drawn before this line; afterwards its bytes are Russian.
    ASSERT_EQ(SDKUtils::setCurrentLanguage(2), 0);  // Russian, two-byte
    SDKStringIM russian;
    SDKUtils::getString(37, russian);
    ASSERT_EQ(sdktest::text(*russian.m_stringData->m_string), u"Карта карьеры");
    const std::vector<DrawnPart> russianParts = draw(russian, 100, 100 + 4 * L);

    // With the variable set, the picture is saved before the checks on the drawn parts, so it is
    // there to look at when one of them fails.
    if (const char* dir = std::getenv("VOSKET_PICTURE_DIR"))
        platform::screen::captureCurrentFrame(std::string(dir) + "/text-picture.png");

    // "Lap 2 of 5": 7 characters with glyphs; "Accélération" has two letters of two parts (base and accent);
    // "Карта карьеры": 12 letters.
    EXPECT_EQ(lapParts.size(), 7u);
    EXPECT_EQ(frenchParts.size(), 14u);
    EXPECT_EQ(russianParts.size(), 12u);
    // Each band is one line size high, so a glyph pixel that strays from its part within the band
    // is caught if it falls on a sampled point.
    expectLine(lapParts, 100, 100 + L);
    expectLine(frenchParts, 100 + 2 * L, 100 + 3 * L);
    expectLine(russianParts, 100 + 4 * L, 100 + 5 * L);
    // Between the lines nothing is drawn.
    for (int x = 100; x < 400; x += 7) EXPECT_PIXEL(x, 100 + L + L / 2, kBackground);
}

}  // namespace
