#pragma once

#include "m3g/Node.h"

namespace m3g {

// A light source node. It holds state only: the renderer draws with lighting off.
class Light : public Node {
public:
    Light() = default;

    int getM3GUniqueClassID() const override { return ClassID::LIGHT; }

    // 0x00RRGGBB.
    void setColor(int rgb) { color = rgb; }
    int getColor() const { return color; }
    void setIntensity(float value) { intensity = value; }
    float getIntensity() const { return intensity; }
    // Degrees.
    void setSpotAngle(float degrees) { spotAngle = degrees; }
    float getSpotAngle() const { return spotAngle; }
    void setSpotExponent(float value) { spotExponent = value; }
    float getSpotExponent() const { return spotExponent; }
    void setAttenuation(float constant, float linear, float quadratic) {
        constantAttenuation = constant;
        linearAttenuation = linear;
        quadraticAttenuation = quadratic;
    }
    float getConstantAttenuation() const { return constantAttenuation; }
    float getLinearAttenuation() const { return linearAttenuation; }
    float getQuadraticAttenuation() const { return quadraticAttenuation; }

private:
    // Set at construction and never read or written afterwards.
    [[maybe_unused]] int mode = 129;
    int color = 0x00FFFFFF;
    float intensity = 1.0f;
    float constantAttenuation = 1.0f;
    float linearAttenuation = 0.0f;
    float quadraticAttenuation = 0.0f;
    float spotAngle = 45.0f;
    float spotExponent = 0.0f;
};

}  // namespace m3g
