#include <GLES/gl.h>

#include <gtest/gtest.h>

#include "GLContextFixture.h"
#include "runtime/GraphicsIPhoneGLES.h"
#include "runtime/String.h"

using midp::GraphicsIPhoneGLES;

namespace {

constexpr GLContextFixture::Rgba kBlack{0, 0, 0, 255};
constexpr GLContextFixture::Rgba kOrange{255, 128, 0, 255};

class GraphicsPicture : public GLContextFixture {
protected:
    void SetUp() override {
        GLContextFixture::SetUp();
        clear(kBlack);
        graphics.bind2D();
    }

    GraphicsIPhoneGLES graphics{nullptr};
};

TEST_F(GraphicsPicture, FillRectCoversExactlyItsPixelsInTheColour) {
    graphics.setColor(0x7F000000 | 0xFF8000);  // the top byte is ignored
    graphics.fillRect(10, 20, 100, 50);
    for (auto [x, y] : {std::pair{10, 20}, {109, 20}, {10, 69}, {109, 69}, {60, 45}}) {
        EXPECT_PIXEL(x, y, kOrange);
    }
    for (auto [x, y] : {std::pair{9, 20}, {110, 20}, {10, 19}, {10, 70}, {109, 70}}) {
        EXPECT_PIXEL(x, y, kBlack);
    }
}

TEST_F(GraphicsPicture, TranslucentColourBlendsOverTheBackground) {
    clear({0, 0, 255, 255});
    graphics.setColor(255, 0, 0, 128);
    graphics.fillRect(0, 0, 8, 8);
    EXPECT_PIXEL(4, 4, {128, 0, 127, 191});  // alpha blends as well
}

TEST_F(GraphicsPicture, SetClipLimitsDrawingToItsScissorBox) {
    graphics.setClip(50, 60, 100, 40);
    EXPECT_EQ(graphics.getClipX(), 50);
    EXPECT_EQ(graphics.getClipY(), 60);
    EXPECT_EQ(graphics.getClipWidth(), 100);
    EXPECT_EQ(graphics.getClipHeight(), 40);
    GLint box[4] = {};
    glGetIntegerv(GL_SCISSOR_BOX, box);
    EXPECT_EQ(box[0], 50);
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
    graphics.clipRect(250, 50, 100, 100);
    EXPECT_EQ(graphics.getClipX(), 250);
    EXPECT_EQ(graphics.getClipY(), 100);
    EXPECT_EQ(graphics.getClipWidth(), 50);
    EXPECT_EQ(graphics.getClipHeight(), 50);

    // A rectangle beside the clip leaves a negative width, stored as it is, and clips away
    // everything rather than keeping the previous box.
    graphics.clipRect(0, 0, 10, 10);
    EXPECT_LE(graphics.getClipWidth(), 0);
    EXPECT_LE(graphics.getClipHeight(), 0);
    graphics.setColor(0xFF8000);
    graphics.fillRect(0, 0, 1024, 600);
    for (auto [x, y] : {std::pair{260, 110}, {5, 5}, {512, 300}}) EXPECT_PIXEL(x, y, kBlack);
}

TEST_F(GraphicsPicture, EachBindResetsClipAndTranslationButNotTheColour) {
    graphics.setColor(0xFF8000);
    graphics.setClip(0, 0, 10, 10);
    graphics.translate(100, 50);
    EXPECT_EQ(graphics.getTranslateX(), 100);
    EXPECT_EQ(graphics.getTranslateY(), 50);
    graphics.bind2D();
    graphics.fillRect(500, 300, 4, 4);
    EXPECT_EQ(graphics.getClipWidth(), 1024);
    EXPECT_EQ(graphics.getClipHeight(), 600);
    EXPECT_EQ(graphics.getTranslateX(), 0);
    EXPECT_PIXEL(501, 301, kOrange);
}

TEST_F(GraphicsPicture, TranslateMovesDrawingButNotTheClip) {
    graphics.setColor(0xFF8000);
    graphics.setClip(0, 0, 110, 600);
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

TEST(Graphics, ColourComponentsAndPackedColour) {
    GraphicsIPhoneGLES graphics(nullptr);  // colour calls need no GL context to be stored
    EXPECT_EQ(static_cast<unsigned>(graphics.getColor()), 0xFFFFFFFFu);
    graphics.setColor(1, 2, 3, 4);
    EXPECT_EQ(graphics.getColor(), 0x04010203);
    graphics.setColor(static_cast<int>(0x80123456));
    EXPECT_EQ(static_cast<unsigned>(graphics.getColor()), 0xFF123456u);
    EXPECT_EQ(graphics.getRedComponent(), 0x12);
    EXPECT_EQ(graphics.getGreenComponent(), 0x34);
    EXPECT_EQ(graphics.getBlueComponent(), 0x56);
    EXPECT_EQ(graphics.getAlphaComponent(), 0xFF);
    graphics.setColor(0x1FF, -1, 256);  // low 8 bits of each
    EXPECT_EQ(static_cast<unsigned>(graphics.getColor()), 0xFFFFFF00u);
    graphics.setGrayScale(7);
    EXPECT_EQ(static_cast<unsigned>(graphics.getColor()), 0xFF070707u);
    EXPECT_EQ(graphics.getDisplayColor(0x123), 0x123);
    EXPECT_EQ(graphics.getGrayScale(), 0);

    midp::Class* descriptor = graphics.getClass();
    midp::INCREF(descriptor);
    midp::String* name = descriptor->getName();
    EXPECT_TRUE(name->equals("javax.microedition.lcdui.Graphics"));
    delete name;
    EXPECT_EQ(descriptor->newInstance(), nullptr);
    midp::DECREF(descriptor);
}

}  // namespace
