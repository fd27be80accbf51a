/*
 * Draws with GraphicsIPhoneGLES on an off-screen surface of 1024 x 600 and reads single pixels
 * back to see what was covered and in which colour. The base fixture starts every test from a
 * black surface with a bind pending; the first drawing after that sets up the GL state. One
 * derived fixture adds a drawing colour and a one-pixel allowance for lines, another loads images
 * and empties the queue of textures waiting for deletion. Probes sit just inside and just outside
 * an expected edge, with y counted from the top. The last test needs no GL context.
 */
#include <GLES/gl.h>

#include <gtest/gtest.h>

#include "GLContextFixture.h"
#include "ImageResources.h"
#include "runtime/lang/String.h"
#include "runtime/lcdui/GraphicsIPhoneGLES.h"
#include "runtime/lcdui/Image.h"
#include "runtime/lcdui/ImageIPhone.h"
#include "runtime/lcdui/TextureDeletionQueue.h"

using midp::GraphicsIPhoneGLES;

namespace {

// Alpha is compared as well, so these match only where the surface is still opaque after the
// drawing.
constexpr GLContextFixture::Rgba kBlack{0, 0, 0, 255};
constexpr GLContextFixture::Rgba kOrange{255, 128, 0, 255};
constexpr GLContextFixture::Rgba kRed{255, 0, 0, 255};
constexpr GLContextFixture::Rgba kGreen{0, 255, 0, 255};
constexpr GLContextFixture::Rgba kBlue{0, 0, 255, 255};
constexpr GLContextFixture::Rgba kWhite{255, 255, 255, 255};

// Base of the picture tests: gives each one a cleared surface and a Graphics object of its own,
// and fails it if GL has recorded an error.
class GraphicsPicture : public GLContextFixture {
protected:
    void SetUp() override {
        GLContextFixture::SetUp();
        clear(kBlack);
        // Only marks the bind; the GL state is set up later, when it is first needed.
        graphics.bind2D();
    }
    // GL keeps an error until it is asked for, so one check here covers every call of the test and
    // keeps the error out of the next one.
    void TearDown() override { EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR)); }

    // Built before SetUp makes the context current, so its constructor must not depend on GL.
    GraphicsIPhoneGLES graphics{nullptr};
};

TEST_F(GraphicsPicture, FillRectCoversExactlyItsPixelsInTheColour) {
    graphics.setColor(0x7F000000 | 0xFF8000);  // the top byte is ignored
    graphics.fillRect(10, 20, 100, 50);
    // The last pixels inside are 10 + 100 - 1 = 109 and 20 + 50 - 1 = 69; the second list probes
    // one pixel beyond each side.
    for (auto [x, y] : {std::pair{10, 20}, {109, 20}, {10, 69}, {109, 69}, {60, 45}}) {
        EXPECT_PIXEL(x, y, kOrange);
    }
    for (auto [x, y] : {std::pair{9, 20}, {110, 20}, {10, 19}, {10, 70}, {109, 70}}) {
        EXPECT_PIXEL(x, y, kBlack);
    }
}

TEST_F(GraphicsPicture, TranslucentColourBlendsOverTheBackground) {
    clear({0, 0, 255, 255});
    // With alpha 128/255, about 0.502, red becomes 128 and the blue background 127. Alpha is
    // weighted by itself too: 128 * 0.502 + 255 * 0.498 = 191.
    graphics.setColor(255, 0, 0, 128);
    graphics.fillRect(0, 0, 8, 8);
    EXPECT_PIXEL(4, 4, {128, 0, 127, 191});  // alpha blends as well
}

TEST_F(GraphicsPicture, SetClipLimitsDrawingToItsScissorBox) {
    // The bind from SetUp is still pending here. A clip set now must survive it, and must reach
    // GL's scissor box before anything is drawn.
    graphics.setClip(50, 60, 100, 40);
    EXPECT_EQ(graphics.getClipX(), 50);
    EXPECT_EQ(graphics.getClipY(), 60);
    EXPECT_EQ(graphics.getClipWidth(), 100);
    EXPECT_EQ(graphics.getClipHeight(), 40);
    GLint box[4] = {};
    glGetIntegerv(GL_SCISSOR_BOX, box);
    EXPECT_EQ(box[0], 50);
    // GL counts the box from the bottom of the surface, so its lower edge is at 500.
    EXPECT_EQ(box[1], 600 - 60 - 40);
    EXPECT_EQ(box[2], 100);
    EXPECT_EQ(box[3], 40);

    graphics.setColor(0xFF8000);
    graphics.fillRect(0, 0, 1024, 600);
    EXPECT_PIXEL(50, 60, kOrange);
    EXPECT_PIXEL(149, 99, kOrange);
    EXPECT_PIXEL(49, 60, kBlack);
    EXPECT_PIXEL(150, 60, kBlack);
    EXPECT_PIXEL(50, 59, kBlack);
    EXPECT_PIXEL(50, 100, kBlack);
}

TEST_F(GraphicsPicture, ClipRectIntersectsAndAnEmptyClipDrawsNothing) {
    graphics.setClip(100, 100, 200, 200);
    // Columns 100 to 300 meet 250 to 350 and leave 50 from 250; rows 100 to 300 meet 50 to 150 and
    // leave 50 from 100.
    graphics.clipRect(250, 50, 100, 100);
    EXPECT_EQ(graphics.getClipX(), 250);
    EXPECT_EQ(graphics.getClipY(), 100);
    EXPECT_EQ(graphics.getClipWidth(), 50);
    EXPECT_EQ(graphics.getClipHeight(), 50);

    // A rectangle beside the clip leaves a negative width, stored as it is, and clips away
    // everything rather than keeping the previous box.
    graphics.clipRect(0, 0, 10, 10);
    // The right edge min(300, 10) lies left of 250, and the bottom edge min(150, 10) above 100.
    // glScissor rejects negative sizes with an error and keeps its old box, so such a clip needs
    // handling of its own.
    EXPECT_LE(graphics.getClipWidth(), 0);
    EXPECT_LE(graphics.getClipHeight(), 0);
    graphics.setColor(0xFF8000);
    graphics.fillRect(0, 0, 1024, 600);
    // The point (260, 110) lies in the previous clip and would turn orange if that box were still
    // in force.
    for (auto [x, y] : {std::pair{260, 110}, {5, 5}, {512, 300}}) EXPECT_PIXEL(x, y, kBlack);
}

TEST_F(GraphicsPicture, EachBindResetsClipAndTranslationButNotTheColour) {
    graphics.setColor(0xFF8000);
    graphics.setClip(0, 0, 10, 10);
    graphics.translate(100, 50);
    EXPECT_EQ(graphics.getTranslateX(), 100);
    EXPECT_EQ(graphics.getTranslateY(), 50);
    graphics.bind2D();
    // Lies outside the old clip, and the old translation would move it to (600, 350). An orange
    // pixel at (501, 301) therefore shows that both are reset and the colour is kept.
    graphics.fillRect(500, 300, 4, 4);
    EXPECT_EQ(graphics.getClipWidth(), 1024);
    EXPECT_EQ(graphics.getClipHeight(), 600);
    EXPECT_EQ(graphics.getTranslateX(), 0);
    EXPECT_PIXEL(501, 301, kOrange);
}

TEST_F(GraphicsPicture, TranslateMovesDrawingButNotTheClip) {
    graphics.setColor(0xFF8000);
    graphics.setClip(0, 0, 110, 600);
    // Translations add up: 100 - 50 = 50 across and 50 + 0 = 50 down. The clip was set before them
    // and stays at columns 0 to 109.
    graphics.translate(100, 50);
    graphics.translate(-50, 0);
    graphics.fillRect(0, 0, 100, 10);  // at 50..149, clipped at 110
    EXPECT_PIXEL(50, 50, kOrange);
    EXPECT_PIXEL(109, 59, kOrange);
    EXPECT_PIXEL(49, 50, kBlack);
    EXPECT_PIXEL(110, 50, kBlack);
    EXPECT_PIXEL(50, 60, kBlack);
}

TEST_F(GraphicsPicture, TheStateIsSetUpOncePerBind) {
    graphics.fillRect(0, 0, 1, 1);
    // Changes the viewport behind the object's back. The next fill must leave it alone, because
    // the first one has already used up the pending bind.
    glViewport(0, 0, 10, 10);
    graphics.fillRect(0, 0, 1, 1);
    GLint viewport[4] = {};
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(viewport[2], 10);  // not bound again
    graphics.bind2D();
    EXPECT_TRUE(graphics.isBindPending());
    graphics.fillRect(0, 0, 1, 1);
    EXPECT_FALSE(graphics.isBindPending());
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(viewport[2], 1024);
    EXPECT_EQ(viewport[3], 600);
}

// Lines and outlines are one pixel wide; where a line runs exactly along a pixel boundary the
// rasteriser may pick either side, so these probes accept the pixel or its neighbour above.
class GraphicsShapes : public GraphicsPicture {
protected:
    // Needs y of at least 1: for y = 0 the neighbour above lies outside the surface, where
    // glReadPixels gives undefined values.
    bool lit(int x, int y) { return near(pixel(x, y), kOrange) || near(pixel(x, y - 1), kOrange); }
    void SetUp() override {
        GraphicsPicture::SetUp();
        graphics.setColor(0xFF8000);
    }
};

TEST_F(GraphicsShapes, LinesIncludeBothEndPoints) {
    graphics.drawLine(110, 5, 102, 5);  // drawn from the left end
    for (int x = 102; x <= 110; ++x) EXPECT_TRUE(lit(x, 5)) << x;
    // The probes beyond the ends stand two pixels away, so the pixel next to each end is left open
    // to the rasteriser.
    EXPECT_FALSE(lit(100, 5));
    EXPECT_FALSE(lit(112, 5));
    EXPECT_FALSE(lit(106, 8));

    graphics.drawLine(200, 100, 260, 160);  // diagonal, both ends
    for (int i = 0; i <= 60; i += 10) {
        // A diagonal passes through pixel corners, so the neighbour to the right is accepted as
        // well.
        EXPECT_TRUE(lit(200 + i, 100 + i) || lit(201 + i, 100 + i)) << i;
    }
    EXPECT_FALSE(lit(260, 100));
    EXPECT_FALSE(lit(200, 160));
}

TEST_F(GraphicsShapes, RectOutlineCoversBothEdges) {
    // The far edges run at 20 + 40 = 60 and 30 + 20 = 50, one pixel further than fillRect with the
    // same numbers would reach. The black centre shows that nothing is filled.
    graphics.drawRect(20, 30, 40, 20);
    for (auto [x, y] : {std::pair{40, 30}, {40, 50}})
        EXPECT_TRUE(lit(x, y) || lit(x, y + 1)) << x << "," << y;
    for (auto [x, y] : {std::pair{20, 40}, {60, 40}}) {
        EXPECT_TRUE(near(pixel(x, y), kOrange) || near(pixel(x + 1, y), kOrange)) << x << "," << y;
    }
    EXPECT_PIXEL(40, 40, kBlack);
    EXPECT_PIXEL(10, 40, kBlack);
}

TEST_F(GraphicsShapes, FillArcFillsTheEllipseAroundItsCentre) {
    graphics.fillArc(300, 300, 100, 60, 0, 360);  // centred on (300, 300), radii 50 and 30
    // The probes keep clear of the curve itself. For example, (330, 315) gives 0.36 + 0.25 = 0.61
    // in the ellipse equation and is inside, while (345, 325) gives 0.81 + 0.69 = 1.5 and is
    // outside.
    for (auto [x, y] : {std::pair{300, 300}, {345, 300}, {256, 300}, {300, 327}, {300, 273}, {330, 315}}) {
        EXPECT_PIXEL(x, y, kOrange);
    }
    for (auto [x, y] : {std::pair{353, 300}, {246, 300}, {300, 333}, {300, 267}, {345, 325}, {255, 275}}) {
        EXPECT_PIXEL(x, y, kBlack);
    }

    // Positive angles turn clockwise on the screen: 0 to 180 degrees is the lower half.
    graphics.setColor(0x00FF00);
    graphics.fillArc(600, 300, 100, 100, 0, 180);
    EXPECT_PIXEL(600, 330, kGreen);
    EXPECT_PIXEL(600, 270, kBlack);
    // A negative sweep runs the other way from the same start on the right, so it covers the part
    // above the centre line.
    graphics.fillArc(800, 300, 100, 100, 0, -90);  // the upper right quarter
    EXPECT_PIXEL(820, 280, kGreen);
    EXPECT_PIXEL(780, 280, kBlack);
    EXPECT_PIXEL(820, 320, kBlack);
    graphics.fillArc(100, 500, 100, 100, 0, 0);  // nothing
    EXPECT_PIXEL(101, 500, kBlack);
}

TEST_F(GraphicsShapes, DrawArcIsAnOctagonOutlineOnlyForFullCircles) {
    // Unlike fillArc, the position is the top-left corner of the bounding box. A sweep of 359
    // draws nothing, so the middle of the top edge stays black.
    graphics.drawArc(400, 100, 90, 90, 45, 359);
    EXPECT_FALSE(lit(445, 100));
    // The start angle of 123 has no effect on a full circle. The box spans 400 to 490 and 100 to
    // 190, and each corner is cut at a third of a side, 30 pixels.
    graphics.drawArc(400, 100, 90, 90, 123, 360);  // corners cut at 430 and 460, 130 and 160
    for (auto [x, y] : {std::pair{445, 100}, {445, 190}})
        EXPECT_TRUE(lit(x, y) || lit(x, y + 1)) << x << "," << y;
    for (auto [x, y] : {std::pair{400, 145}, {490, 145}}) {
        EXPECT_TRUE(near(pixel(x, y), kOrange) || near(pixel(x + 1, y), kOrange)) << x << "," << y;
    }
    EXPECT_PIXEL(445, 145, kBlack);
    // The cut runs from (430, 100) to (400, 130), where x + y = 530; this point has 504 and lies
    // outside it.
    EXPECT_PIXEL(402, 102, kBlack);  // the cut corner
}

TEST_F(GraphicsShapes, FillTriangle) {
    // The long side is the line x + y = 600: (140, 440) sums to 580 and is inside, (160, 460) sums
    // to 620 and is outside.
    graphics.fillTriangle(100, 400, 200, 400, 100, 500);
    EXPECT_PIXEL(110, 410, kOrange);
    EXPECT_PIXEL(140, 440, kOrange);
    EXPECT_PIXEL(160, 460, kBlack);
    EXPECT_PIXEL(210, 410, kBlack);
}

// Adds images that are held for the length of a test, and clears the queue of removed textures
// before and after it so that no test sees another's.
class GraphicsImages : public GraphicsPicture {
protected:
    void SetUp() override {
        GraphicsPicture::SetUp();
        // Needs the current context from the base SetUp. It drops names left by earlier tests, so
        // that a test can rely on the exact count of those it adds.
        m3g::glesDeleteRemovedTextures();
    }
    void TearDown() override {
        // The order matters: releasing the images can queue their textures, the queue is then
        // emptied while the context is current, and the base class last checks for errors from all
        // of it.
        for (midp::Image* image : m_loaded) midp::DECREF(image);
        m3g::glesDeleteRemovedTextures();
        GraphicsPicture::TearDown();
    }
    // Loaded and held until the end of the test.
    midp::Image* load(const char* name) {
        midp::Image* image = ImageResources::load(name);
        EXPECT_NE(image, nullptr) << name;
        // TearDown gives this reference back, so a test must not release an image it got here.
        midp::INCREF(image);
        m_loaded.push_back(image);
        return image;
    }

    ImageResources resources;
    std::vector<midp::Image*> m_loaded;
};

// size_100x30.png: left half red, right half green, bottom row blue.
TEST_F(GraphicsImages, ImageIsDrawnUprightAndMirrored) {
    midp::Image* image = load("size_100x30.png");
    graphics.drawImage(image, 200, 100, 0);
    // The image has 50 red columns, so red ends at 249 and green begins at 250. The blue row at
    // the bottom shows that the picture is not upside down.
    EXPECT_PIXEL(200, 100, kRed);
    EXPECT_PIXEL(249, 120, kRed);
    EXPECT_PIXEL(250, 100, kGreen);
    EXPECT_PIXEL(299, 128, kGreen);
    EXPECT_PIXEL(200, 129, kBlue);
    EXPECT_PIXEL(299, 129, kBlue);
    for (auto [x, y] : {std::pair{199, 100}, {300, 100}, {200, 99}, {200, 130}}) EXPECT_PIXEL(x, y, kBlack);

    // Transform 2 swaps left and right only: green now comes first, and the blue row stays at the
    // bottom.
    graphics.drawRegion(image, 0, 0, 100, 30, 2, 500, 100, 0);
    EXPECT_PIXEL(500, 100, kGreen);
    EXPECT_PIXEL(549, 100, kGreen);
    EXPECT_PIXEL(550, 100, kRed);
    EXPECT_PIXEL(599, 128, kRed);
    EXPECT_PIXEL(500, 129, kBlue);

    // Any other transform draws the region as it is.
    graphics.drawRegion(image, 0, 0, 100, 30, 5, 700, 100, 0);
    EXPECT_PIXEL(700, 100, kRed);
    EXPECT_PIXEL(799, 100, kGreen);
}

TEST_F(GraphicsImages, RegionsAndAnchorsUseTheWholeImageSize) {
    midp::Image* image = load("size_100x30.png");
    // Column 50 is the first green one, and ten rows stop well above the blue row.
    graphics.drawRegion(image, 50, 0, 10, 10, 0, 300, 300, 0);  // green part only
    EXPECT_PIXEL(300, 300, kGreen);
    EXPECT_PIXEL(309, 309, kGreen);
    EXPECT_PIXEL(310, 300, kBlack);
    EXPECT_PIXEL(300, 310, kBlack);

    graphics.drawRegion(image, 0, 0, 10, 10, 0, 500, 300, 2 | 0x10);  // centred on the image's size
    // Centring takes half of the whole image, 500 - 50 = 450 and 300 - 15 = 285. Half of the 10 x
    // 10 region would give 495 and 295 instead.
    EXPECT_PIXEL(450, 285, kRed);
    EXPECT_PIXEL(459, 294, kRed);
    EXPECT_PIXEL(460, 285, kBlack);
    graphics.drawRegion(image, 0, 0, 10, 10, 0, 700, 300, 4 | 0x20);  // right and bottom
    // Again the whole image counts: 700 - 100 = 600 and 300 - 30 = 270.
    EXPECT_PIXEL(600, 270, kRed);
    EXPECT_PIXEL(609, 279, kRed);
    graphics.drawImage(image, 900, 500, 9);  // the text layer's anchor: the top-left corner
    EXPECT_PIXEL(900, 500, kRed);

    // A null image is skipped without drawing and without a GL error.
    graphics.drawImage(nullptr, 0, 0, 0);
    graphics.drawRegion(nullptr, 0, 0, 1, 1, 0, 0, 0, 0);
    EXPECT_PIXEL(0, 0, kBlack);
}

TEST_F(GraphicsImages, MagentaIsTransparentAndTheBackgroundShowsThrough) {
    // A green background tells a transparent pixel apart from both white and magenta ones.
    clear(kGreen);
    graphics.bind2D();
    midp::Image* image = load("magenta_key_rgb.png");  // checker of magenta and white; (0, 1) is FF01FF
    graphics.drawImage(image, 40, 40, 0);
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 8; ++x) {
            GLContextFixture::Rgba expected = (x + y) % 2 == 0 ? kGreen : kWhite;
            // One step away from pure magenta is no longer the key colour, so this pixel stays
            // opaque.
            if (x == 0 && y == 1) expected = {255, 1, 255, 255};
            EXPECT_PIXEL(40 + x, 40 + y, expected);
        }
    }
}

TEST_F(GraphicsImages, EveryTestImageDrawsItsDecodedColours) {
    // Over black, with colours taken as premultiplied, each pixel shows its colour exactly.
    std::string current;
    for (const auto& probe : ImageResources::probes()) {
        // Probes of one file that follow each other share a single drawing of it; a change of name
        // starts again from black.
        if (probe.file != current) {
            current = probe.file;
            clear(kBlack);
            // clear() switches the scissor test off directly in GL, and the new bind sets the
            // drawing state up again.
            graphics.bind2D();
            graphics.drawImage(load(current.c_str()), 10, 10, 0);
        }
        // The probe packs red in the top byte and alpha in the lowest, which is left out here:
        // over an opaque background, premultiplied blending gives a + 255 - a = 255.
        const GLContextFixture::Rgba expected{static_cast<int>(probe.rgba >> 24),
                                              static_cast<int>((probe.rgba >> 16) & 0xFF),
                                              static_cast<int>((probe.rgba >> 8) & 0xFF), 255};
        // With a tolerance of 0, a difference of a single step in any component fails.
        EXPECT_TRUE(near(pixel(10 + probe.x, 10 + probe.y), expected, 0))
            << probe.file << " at " << probe.x << ", " << probe.y;
    }
}

TEST_F(GraphicsImages, AfterAnImageShapesBlendAsPremultipliedUntilTheNextBind) {
    clear(kBlue);
    graphics.bind2D();
    graphics.drawImage(load("grey2.png"), 0, 0, 0);
    graphics.setColor(255, 0, 0, 128);
    graphics.fillRect(100, 100, 4, 4);
    // The colour is now added unscaled: red stays 255, blue keeps 127 of its 255, and alpha is 128
    // + 127 = 255. After the next bind the same fill is weighted by alpha again.
    EXPECT_PIXEL(101, 101, {255, 0, 127, 255});
    graphics.bind2D();
    graphics.fillRect(200, 100, 4, 4);
    EXPECT_PIXEL(201, 101, {128, 0, 127, 191});
}

TEST_F(GraphicsImages, TheNextBindDeletesTheTexturesOfReleasedImages) {
    // Loaded without the fixture's helper, since this test releases the image itself and TearDown
    // would otherwise release it a second time.
    midp::Image* image = ImageResources::load("grey2.png");
    midp::INCREF(image);
    // Drawing makes the texture known to GL, as glIsTexture accepts a name only once it has been
    // bound. It also uses up the bind pending from SetUp.
    graphics.drawImage(image, 0, 0, 0);
    const GLuint name = static_cast<midp::ImageIPhone*>(image)->getTextureName();
    ASSERT_TRUE(glIsTexture(name));
    // Releasing the image only queues its texture name; the GL deletion waits for the next bind
    // that is carried out.
    midp::DECREF(image);
    graphics.fillRect(0, 0, 1, 1);  // no bind pending: nothing deleted
    EXPECT_TRUE(glIsTexture(name));
    EXPECT_EQ(m3g::glesRemovedTextureCount(), 1);
    graphics.bind2D();
    EXPECT_TRUE(glIsTexture(name));  // the mark alone makes no GL call
    graphics.fillRect(0, 0, 1, 1);
    EXPECT_FALSE(glIsTexture(name));
    EXPECT_EQ(m3g::glesRemovedTextureCount(), 0);
}

// The presentation path: a target of its own size (here 200 x 60 in the window's bottom-left
// corner), the region scaled to fill it.
TEST_F(GraphicsImages, DrawRegionSpecialScalesTheRegionOntoItsTarget) {
    midp::Image* image = load("size_100x30.png");
    // Everything doubles. The target's top row is 600 - 60 = 540, red covers columns 0 to 99, and
    // the image's last row 29 becomes target rows 58 and 59, on screen 598 and 599.
    graphics.drawRegionSpecial(image, 0, 0, 100, 30, 0, 0, 0, 200, 60, 0);
    GLint viewport[4] = {};
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(viewport[2], 200);
    EXPECT_EQ(viewport[3], 60);
    EXPECT_PIXEL(0, 540, kRed);
    EXPECT_PIXEL(99, 540, kRed);
    EXPECT_PIXEL(100, 540, kGreen);
    EXPECT_PIXEL(199, 597, kGreen);
    EXPECT_PIXEL(0, 598, kBlue);
    EXPECT_PIXEL(199, 599, kBlue);
    EXPECT_PIXEL(200, 560, kBlack);
    EXPECT_PIXEL(10, 539, kBlack);
}

TEST_F(GraphicsImages, ClipAndTranslationApplyToImages) {
    midp::Image* image = load("size_100x30.png");
    graphics.setClip(0, 0, 230, 600);
    graphics.translate(200, 100);
    // The image spans columns 200 to 299 and the clip ends it after 229.
    graphics.drawImage(image, 0, 0, 0);
    EXPECT_PIXEL(200, 100, kRed);
    EXPECT_PIXEL(229, 100, kRed);
    EXPECT_PIXEL(230, 100, kBlack);
}

TEST(Graphics, ColourComponentsAndPackedColour) {
    GraphicsIPhoneGLES graphics(nullptr);  // colour calls need no GL context to be stored
    // A new object starts with opaque white.
    EXPECT_EQ(static_cast<unsigned>(graphics.getColor()), 0xFFFFFFFFu);
    // Alpha goes in the top byte, followed by red, green and blue.
    graphics.setColor(1, 2, 3, 4);
    EXPECT_EQ(graphics.getColor(), 0x04010203);
    // The packed form always stores alpha as 0xFF, whatever the top byte holds.
    graphics.setColor(static_cast<int>(0x80123456));
    EXPECT_EQ(static_cast<unsigned>(graphics.getColor()), 0xFF123456u);
    EXPECT_EQ(graphics.getRedComponent(), 0x12);
    EXPECT_EQ(graphics.getGreenComponent(), 0x34);
    EXPECT_EQ(graphics.getBlueComponent(), 0x56);
    EXPECT_EQ(graphics.getAlphaComponent(), 0xFF);
    // 0x1FF and -1 both keep 0xFF and 256 keeps 0; without a fourth argument alpha is 0xFF.
    graphics.setColor(0x1FF, -1, 256);  // low 8 bits of each
    EXPECT_EQ(static_cast<unsigned>(graphics.getColor()), 0xFFFFFF00u);
    graphics.setGrayScale(7);
    EXPECT_EQ(static_cast<unsigned>(graphics.getColor()), 0xFF070707u);
    EXPECT_EQ(graphics.getDisplayColor(0x123), 0x123);
    EXPECT_EQ(graphics.getGrayScale(), 0);

    midp::Class* descriptor = graphics.getClass();
    // Held until the matching DECREF at the end of the test. The name, in contrast, is a new
    // String that the test deletes itself.
    midp::INCREF(descriptor);
    midp::String* name = descriptor->getName();
    EXPECT_TRUE(name->equals("javax.microedition.lcdui.Graphics"));
    delete name;
    EXPECT_EQ(descriptor->newInstance(), nullptr);
    midp::DECREF(descriptor);
}

}  // namespace
