// The sample folder's animation 0 (the platform logo) drawn at the screen's centre into a
// headless 1024 x 600 picture on Mesa; the probes are those of tests/data/anim/animation0.json.
#include <gtest/gtest.h>

#include "framework/AnimationManager.h"
#include "framework/AnimationManager3D.h"
#include "framework/ResourceManager.h"
#include "runtime/io/FileSystemTest.h"
#include "runtime/lcdui/GraphicsIPhoneGLES.h"
#include "tests/TestPaths.h"
#include "tests/framework/AnimationData.h"
#include "tests/runtime/GLContextFixture.h"

namespace {

constexpr GLContextFixture::Rgba kBefore{90, 0, 90, 255};

class SampleAnimations : public GLContextFixture {
protected:
    void SetUp() override {
        GLContextFixture::SetUp();
        midp::test::setBaseFolder((std::string(VOSKET_RESPACK_DIR) + "/folder").c_str());
    }
    void TearDown() override { midp::test::setBaseFolder(nullptr); }
    ResourceManager resources;
};

TEST_F(SampleAnimations, FilesReadWhole) {
    frameworktest::InstalledAnimationData d;
    EXPECT_TRUE(AnimationManager::loadSubimageFile(d.data, resources));
    EXPECT_TRUE(AnimationManager::loadAnimFile(d.data, resources));
    EXPECT_TRUE(AnimationManager::loadColorsFile(d.data, resources));
    EXPECT_EQ(d.data.m_palette.length, 738);
    for (int anim = 0; anim < AnimationManager::ANIM_COUNT; ++anim) {
        EXPECT_GT(AnimationManager::animGetNumFrames(anim), 0) << anim;
    }
    AnimationManager3D table;
    EXPECT_TRUE(table.loadAnimFile(resources));
    EXPECT_GT(table.animationCount(), 0);
}

TEST_F(SampleAnimations, PlatformLogoAtTheCentre) {
    frameworktest::InstalledAnimationData d;
    ASSERT_TRUE(AnimationManager::loadSubimageFile(d.data, resources));
    ASSERT_TRUE(AnimationManager::loadAnimFile(d.data, resources));
    ASSERT_TRUE(AnimationManager::loadColorsFile(d.data, resources));
    ASSERT_TRUE(AnimationManager::loadImage(resources, 7));
    ASSERT_NE(AnimationManager::getImage(0), nullptr);

    clear(kBefore);
    midp::GraphicsIPhoneGLES graphics{nullptr};
    graphics.bind2D();
    AnimationManager::drawAnimFrame(&graphics, 0, 0, 512, 300);
    EXPECT_PIXEL(512, 260, {40, 120, 60, 255});   // the image's disc above its letters
    EXPECT_PIXEL(512, 220, {40, 90, 200, 255});   // filled ellipse above the image
    EXPECT_PIXEL(372, 300, {20, 24, 60, 255});    // filled panel left of the ellipses
    EXPECT_PIXEL(367, 225, {250, 200, 40, 255});  // top-left filled triangle
    EXPECT_PIXEL(657, 375, {250, 200, 40, 255});  // bottom-right filled triangle
    EXPECT_PIXEL(312, 300, kBefore);              // outside the frame
    EXPECT_TRUE(AnimationManager::unloadImage(7));
}

}  // namespace
