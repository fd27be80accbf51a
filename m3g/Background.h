#pragma once

#include "m3g/Object3D.h"

namespace m3g {

// How the colour and depth buffers are cleared before a world is drawn.
class Background : public Object3D {
public:
    Background() = default;

    int getM3GUniqueClassID() const override { return ClassID::BACKGROUND; }

    // 0xAARRGGBB; transparent black at construction.
    void setColor(int argb) { color = argb; }
    int getColor() const { return color; }
    void setColorClearEnable(bool enable) { colorClearEnabled = enable; }
    bool isColorClearEnabled() const { return colorClearEnabled; }
    void setDepthClearEnable(bool enable) { depthClearEnabled = enable; }
    bool isDepthClearEnabled() const { return depthClearEnabled; }

private:
    int color = 0;
    bool colorClearEnabled = true;
    bool depthClearEnabled = true;
};

}  // namespace m3g
