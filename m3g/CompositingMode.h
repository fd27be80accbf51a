#pragma once

#include "m3g/Object3D.h"

namespace m3g {

class Blender;

MIDP_DECLARE_CLASS_DESCRIPTOR(CompositingMode);

// How the fragments of a submesh are blended with the frame and depth-tested.
class CompositingMode : public Object3D {
public:
    static constexpr int ALPHA = 64;
    static constexpr int ALPHA_ADD = 65;
    static constexpr int MODULATE = 66;
    static constexpr int MODULATE_X2 = 67;
    static constexpr int REPLACE = 68;

    // Read directly by the renderer and the game; any value is stored.
    int blending = REPLACE;

    CompositingMode() = default;
    ~CompositingMode() override;

    static bool isClassID(int id) { return id == ClassID::COMPOSITING_MODE; }
    midp::Class* getClass() override;
    void duplicateTo(Object3D* target) override;
    int getM3GUniqueClassID() const override { return ClassID::COMPOSITING_MODE; }

    void setBlending(int mode) { blending = mode; }
    // Counted; the renderer does not read it.
    void setBlender(Blender* value);
    Blender* getBlender() const { return blender; }
    // 16.16, not clamped.
    void setAlphaThresholdx(int threshold) { alphaThreshold = threshold; }
    // The float times 65536, truncated toward zero.
    void setAlphaThreshold(float threshold);
    int getAlphaThresholdx() const { return alphaThreshold; }
    float getAlphaThreshold() const;
    void setDepthTestEnable(bool enable) { depthTestEnabled = enable; }
    bool isDepthTestEnabled() const { return depthTestEnabled; }
    void setDepthWriteEnable(bool enable) { depthWriteEnabled = enable; }
    bool isDepthWriteEnabled() const { return depthWriteEnabled; }
    void setColorWriteEnable(bool enable) { colorWriteEnabled = enable; }
    bool isColorWriteEnabled() const { return colorWriteEnabled; }
    void setAlphaWriteEnable(bool enable) { alphaWriteEnabled = enable; }
    bool isAlphaWriteEnabled() const { return alphaWriteEnabled; }
    // 16.16 factor and units.
    void setDepthOffsetx(int factor, int units) {
        depthOffsetFactor = factor;
        depthOffsetUnits = units;
    }
    // Each float times 65536, truncated toward zero.
    void setDepthOffset(float factor, float units);
    int getDepthOffsetFactorx() const { return depthOffsetFactor; }
    int getDepthOffsetUnitsx() const { return depthOffsetUnits; }
    float getDepthOffsetFactor() const;
    float getDepthOffsetUnits() const;

private:
    Blender* blender = nullptr;
    int alphaThreshold = 0;
    bool depthTestEnabled = true;
    bool depthWriteEnabled = true;
    bool colorWriteEnabled = true;
    bool alphaWriteEnabled = true;
    int depthOffsetFactor = 0;
    int depthOffsetUnits = 0;
};

// C-style helpers: a new mode holding one reference; a null-safe reference; a release that
// deletes at zero and clears the pointer.
CompositingMode* m3gCompositingMode_new();
void m3gCompositingMode_INCREF(CompositingMode* mode);
void m3gCompositingMode_DECREF(CompositingMode** mode);

}  // namespace m3g
