#pragma once

#include "m3g/Object3D.h"

namespace m3g {

// Blend colour, factors and functions of a compositing mode. Stored only: the renderer does not
// read it.
class Blender : public Object3D {
public:
    Blender() = default;

    int getM3GUniqueClassID() const override { return ClassID::BLENDER; }

    void setBlendColor(int argb) { blendColor = argb; }
    int getBlendColor() const { return blendColor; }
    // Stored in the order given.
    void setBlendFactors(int first, int second, int third, int fourth);
    // The first factor for 114, the second for 116, the fourth for 118, the third for 120; -1
    // for any other selector.
    int getBlendFactor(int selector) const;
    void setBlendFunctions(int first, int second);
    // The first function for 114, the second for 116; -1 otherwise.
    int getBlendFunction(int selector) const;

private:
    int blendColor = 0;
    int blendFactors[4] = {113, 113, 112, 112};
    int blendFunctions[2] = {88, 88};
};

// C-style helpers: a new blender holding one reference; a null-safe reference; a release that
// deletes at zero and clears the pointer.
Blender* m3gBlender_new();
void m3gBlender_INCREF(Blender* blender);
void m3gBlender_DECREF(Blender** blender);

}  // namespace m3g
