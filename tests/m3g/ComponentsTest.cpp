/*
 * Checks the small state objects that describe how a surface, light or sprite is drawn: their
 * defaults, what their setters store, and who holds references to whom. Most tests build an
 * object, read its defaults, change it and read it again, so the order of the steps matters.
 * Reference counts are read directly to show which owners count what they hold: an appearance and
 * a texture do, a sprite does not. Some tests also go through the free functions that wrap the
 * same objects, and two feed animation samples in as an animation track would.
 */
#include <gtest/gtest.h>

#include <limits>

#include "m3g/AnimationTrack.h"
#include "m3g/Appearance.h"
#include "m3g/Blender.h"
#include "m3g/CompositingMode.h"
#include "m3g/Fog.h"
#include "m3g/Image2D.h"
#include "m3g/Light.h"
#include "m3g/PolygonMode.h"
#include "m3g/Sprite3D.h"
#include "m3g/Texture2D.h"

namespace {

using namespace m3g;

TEST(Appearance, DefaultsAndCountedSlots) {
    Appearance appearance;
    EXPECT_EQ(appearance.layer, 0);
    EXPECT_EQ(appearance.compositingMode, nullptr);
    EXPECT_EQ(appearance.polygonMode, nullptr);
    EXPECT_EQ(appearance.getLineMode(), nullptr);
    EXPECT_EQ(appearance.getFog(), nullptr);
    EXPECT_EQ(appearance.getMaterial(), nullptr);
    EXPECT_EQ(appearance.getPointSpriteMode(), nullptr);
    EXPECT_EQ(appearance.getTexture(0), nullptr);
    EXPECT_EQ(appearance.getTexture(1), nullptr);

    auto* texture = new Texture2D();
    // A new object starts with count 0. This reference is the test's own, so the texture outlives
    // the clearing of a slot; with two slots filled the count is 1 + 2 = 3.
    texture->_incRef();
    appearance.setTexture(0, texture);
    appearance.setTexture(1, texture);
    EXPECT_EQ(texture->getRefCount(), 3) << "the same texture in both units holds two references";
    appearance.setTexture(1, nullptr);
    EXPECT_EQ(texture->getRefCount(), 2);
    EXPECT_EQ(appearance.getTexture(1), nullptr);

    // Only units 0 and 1 exist.
    for (int unit : {-1, 2, 7}) {
        // A unit out of range is ignored by the setter and answered with null by the getter, so
        // the count below stays at 2: the test's reference and slot 0.
        appearance.setTexture(unit, texture);
        EXPECT_EQ(appearance.getTexture(unit), nullptr) << unit;
    }
    EXPECT_EQ(texture->getRefCount(), 2);

    auto* compositing = new CompositingMode();
    appearance.setCompositingMode(compositing);
    // Storing the object already in the slot must keep it alive. The slot holds the only
    // reference, so a setter that dropped the old one before taking the new one would pass through
    // 0.
    appearance.setCompositingMode(compositing);
    EXPECT_EQ(compositing->getRefCount(), 1);
    appearance.setLayer(-5);
    EXPECT_EQ(appearance.layer, -5);
    midp::DECREF(texture);
}

TEST(CompositingMode, DefaultsAndSetters) {
    CompositingMode mode;
    EXPECT_EQ(mode.blending, CompositingMode::REPLACE);
    EXPECT_EQ(mode.getAlphaThresholdx(), 0);
    EXPECT_TRUE(mode.isDepthTestEnabled() && mode.isDepthWriteEnabled());
    EXPECT_TRUE(mode.isColorWriteEnabled() && mode.isAlphaWriteEnabled());
    EXPECT_EQ(mode.getDepthOffsetFactorx(), 0);
    EXPECT_EQ(mode.getDepthOffsetUnitsx(), 0);
    EXPECT_EQ(mode.getBlender(), nullptr);

    mode.setAlphaThreshold(1.0f);
    EXPECT_EQ(mode.getAlphaThresholdx(), 65536);
    mode.setAlphaThreshold(2.5f);
    EXPECT_EQ(mode.getAlphaThreshold(), 2.5f) << "not clamped";
    mode.setBlending(99);
    EXPECT_EQ(mode.blending, 99) << "any value is stored";
    // Both arguments are 16.16: -65536 is -1.0 and 32768 is 0.5.
    mode.setDepthOffsetx(-65536, 32768);
    EXPECT_EQ(mode.getDepthOffsetFactor(), -1.0f);
    EXPECT_EQ(mode.getDepthOffsetUnits(), 0.5f);

    CompositingMode* counted = m3gCompositingMode_new();
    m3gCompositingMode_INCREF(counted);
    EXPECT_EQ(counted->getRefCount(), 2);
    CompositingMode* alias = counted;
    m3gCompositingMode_DECREF(&alias);
    m3gCompositingMode_DECREF(&counted);
    EXPECT_EQ(counted, nullptr);
}

TEST(PolygonMode, DefaultsAndForwarders) {
    PolygonMode* mode = m3gPolygonMode_new();
    EXPECT_EQ(m3gPolygonMode_getCulling(mode), PolygonMode::CULL_BACK);
    EXPECT_EQ(m3gPolygonMode_getWinding(mode), PolygonMode::WINDING_CCW);
    EXPECT_EQ(m3gPolygonMode_getShading(mode), PolygonMode::SHADE_SMOOTH);
    EXPECT_FALSE(m3gPolygonMode_isTwoSidedLightingEnabled(mode));
    EXPECT_FALSE(m3gPolygonMode_isLocalCameraLightingEnabled(mode));
    EXPECT_FALSE(m3gPolygonMode_isPerspectiveCorrectionEnabled(mode));
    m3gPolygonMode_setCulling(mode, PolygonMode::CULL_NONE);
    m3gPolygonMode_setWinding(mode, PolygonMode::WINDING_CW);
    m3gPolygonMode_setShading(mode, PolygonMode::SHADE_FLAT);
    m3gPolygonMode_setTwoSidedLightingEnable(mode, true);
    m3gPolygonMode_setLocalCameraLightingEnable(mode, true);
    m3gPolygonMode_setPerspectiveCorrectionEnable(mode, true);
    // Plain numbers instead of the constants used above, so that a change to a constant's value
    // fails here even if setter and getter still agree.
    EXPECT_EQ(mode->getCulling(), 162);
    EXPECT_EQ(mode->getWinding(), 169);
    EXPECT_EQ(mode->getShading(), 164);
    EXPECT_TRUE(mode->isTwoSidedLightingEnabled() && mode->isLocalCameraLightingEnabled() &&
                mode->isPerspectiveCorrectionEnabled());
    m3gPolygonMode_INCREF(mode);
    PolygonMode* alias = mode;
    m3gPolygonMode_DECREF(&alias);
    m3gPolygonMode_DECREF(&mode);
    EXPECT_EQ(mode, nullptr);
}

TEST(Texture2D, DefaultsAndImageReference) {
    auto* image = new Image2D(Image2D::RGBA, 64, 32);
    // The test's own reference keeps the image alive after the texture in the block below is
    // destroyed; the count goes 1, 2 and back to 1.
    image->_incRef();
    {
        Texture2D texture(image);
        EXPECT_EQ(texture.getImage(), image);
        EXPECT_EQ(image->getRefCount(), 2);
        EXPECT_EQ(texture.getBlending(), Texture2D::FUNC_MODULATE);
        EXPECT_EQ(texture.getImageFilter(), Texture2D::FILTER_NEAREST);
        EXPECT_EQ(texture.getLevelFilter(), Texture2D::FILTER_BASE_LEVEL);
        EXPECT_EQ(texture.getWrappingS(), Texture2D::WRAP_REPEAT);
        EXPECT_EQ(texture.getWrappingT(), Texture2D::WRAP_REPEAT);
        EXPECT_EQ(texture.getBlendColor(), static_cast<int>(0xFFFFFFFF));

        // The texture matrix is animated like any transformable.
        midp::array<float> move(3);
        move[0] = 0.5f;
        texture.updateAnimationProperty(AnimationTrack::TRANSLATION, move);
        Transform matrix;
        texture.getCompositeTransform(&matrix);
        // Element 3 is the x translation of the row-major matrix.
        EXPECT_EQ(matrix.matrix[3], 0.5f);
    }
    EXPECT_EQ(image->getRefCount(), 1);
    EXPECT_EQ(Texture2D().getImage(), nullptr);
    midp::DECREF(image);
}

TEST(Light, Defaults) {
    Light light;
    EXPECT_EQ(light.getColor(), 0x00FFFFFF);
    EXPECT_EQ(light.getIntensity(), 1.0f);
    EXPECT_EQ(light.getConstantAttenuation(), 1.0f);
    EXPECT_EQ(light.getLinearAttenuation(), 0.0f);
    EXPECT_EQ(light.getQuadraticAttenuation(), 0.0f);
    EXPECT_EQ(light.getSpotAngle(), 45.0f);
    EXPECT_EQ(light.getSpotExponent(), 0.0f);
    light.setAttenuation(2, 3, 4);
    // The third argument is the quadratic term; constant and linear come before it.
    EXPECT_EQ(light.getQuadraticAttenuation(), 4.0f);
}

TEST(Sprite3D, CropFromImageAndCropTracks) {
    // The image is a local with count 0. That works because the sprite keeps an uncounted pointer,
    // and because the image is declared first and so is destroyed after the sprite.
    Image2D image(Image2D::RGBA, 64, 32);
    Sprite3D sprite(true, &image, nullptr);
    EXPECT_EQ(sprite.cropWidth, 64);
    EXPECT_EQ(sprite.cropHeight, 32);
    EXPECT_EQ(image.getRefCount(), 0) << "the sprite takes no reference";

    midp::array<float> crop(4);
    crop[0] = 1.9f;
    crop[1] = -1.9f;
    crop[2] = 10.5f;
    crop[3] = 20.0f;
    // A crop sample holds x, y, width and height, each cut toward zero: 1.9 becomes 1, -1.9
    // becomes -1 and 10.5 becomes 10. Rounding down would give -2 for y.
    sprite.updateAnimationProperty(AnimationTrack::CROP, crop);
    EXPECT_EQ(sprite.cropX, 1);
    EXPECT_EQ(sprite.cropY, -1);
    EXPECT_EQ(sprite.cropWidth, 10);
    EXPECT_EQ(sprite.cropHeight, 20);

    crop[0] = 1e20f;  // saturates
    // NaN has no integer value, and the sprite stores 0 for it. Width and height are still 10.5
    // and 20 in the array, so they do not change.
    crop[1] = std::numeric_limits<float>::quiet_NaN();
    sprite.updateAnimationProperty(AnimationTrack::CROP, crop);
    EXPECT_EQ(sprite.cropX, 2147483647);
    EXPECT_EQ(sprite.cropY, 0);

    midp::array<float> shortSample(2);
    sprite.updateAnimationProperty(AnimationTrack::CROP, shortSample);
    EXPECT_EQ(sprite.cropWidth, 10) << "a short sample is ignored";

    // Node targets still apply.
    midp::array<float> hidden(1);
    // The array's single element is left at 0, which turns rendering off.
    sprite.updateAnimationProperty(AnimationTrack::VISIBILITY, hidden);
    EXPECT_FALSE(sprite.renderingEnabled);

    Sprite3D imageless(false, nullptr, nullptr);
    EXPECT_EQ(imageless.cropWidth, 0);
}

TEST(Blender, FactorAndFunctionSelectors) {
    Blender blender;
    // Factors and functions are read by selector number, and these are the values of a fresh
    // blender.
    EXPECT_EQ(blender.getBlendFactor(114), 113);
    EXPECT_EQ(blender.getBlendFactor(118), 112);
    EXPECT_EQ(blender.getBlendFunction(116), 88);
    blender.setBlendFactors(1, 2, 3, 4);
    const int selectors[] = {114, 116, 118, 120, 115};
    // Arguments three and four come back crossed in selector order: 118 reads the fourth (4) and
    // 120 the third (3). An unknown selector such as 115 gives -1.
    const int factors[] = {1, 2, 4, 3, -1};
    for (int i = 0; i < 5; ++i) EXPECT_EQ(blender.getBlendFactor(selectors[i]), factors[i]) << selectors[i];
    blender.setBlendFunctions(5, 6);
    EXPECT_EQ(blender.getBlendFunction(114), 5);
    EXPECT_EQ(blender.getBlendFunction(116), 6);
    // 118 selects a factor but no function, so the same number that gave 4 above gives -1 here.
    EXPECT_EQ(blender.getBlendFunction(118), -1);

    Blender* counted = m3gBlender_new();
    m3gBlender_INCREF(counted);
    Blender* alias = counted;
    m3gBlender_DECREF(&alias);
    EXPECT_EQ(counted->getRefCount(), 1);
    m3gBlender_DECREF(&counted);
    EXPECT_EQ(counted, nullptr);
}

}  // namespace
