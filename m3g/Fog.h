#pragma once

#include "m3g/Object3D.h"

namespace m3g {

// The fog an appearance draws with: linear between two distances or exponential by density.
class Fog : public Object3D {
public:
    static constexpr int EXPONENTIAL = 80;
    static constexpr int LINEAR = 81;

    Fog() = default;
    ~Fog() override;

    static bool isClassID(int id) { return id == ClassID::FOG; }
    int getM3GUniqueClassID() const override { return ClassID::FOG; }

    void setMode(int value) { mode = value; }
    int getMode() const { return mode; }
    // 0x00RRGGBB.
    void setColor(int rgb) { color = rgb; }
    int getColor() const { return color; }
    void setDensity(float value) { density = value; }
    float getDensity() const { return density; }
    void setLinear(float nearPlane, float farPlane) {
        nearDistance = nearPlane;
        farDistance = farPlane;
    }
    float getNearDistance() const { return nearDistance; }
    float getFarDistance() const { return farDistance; }
    // The floats times 65536, truncated toward zero.
    int getDensityx() const;
    int getNearDistancex() const;
    int getFarDistancex() const;

private:
    int mode = LINEAR;
    float density = 1.0f;
    float nearDistance = 0.0f;
    float farDistance = 1.0f;
    int color = 0;
};

}  // namespace m3g
