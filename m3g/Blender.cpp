/*
 * Stores four blend factors and two blend functions, read back by numeric selector, and offers
 * free functions that create a blender and manage its reference count.
 */
#include "m3g/Blender.h"

namespace m3g {

void Blender::setBlendFactors(int first, int second, int third, int fourth) {
    blendFactors[0] = first;
    blendFactors[1] = second;
    blendFactors[2] = third;
    blendFactors[3] = fourth;
}

int Blender::getBlendFactor(int selector) const {
    switch (selector) {
        case 114:
            return blendFactors[0];
        case 116:
            return blendFactors[1];
        case 118:
            // Selectors 118 and 120 cross the storage order: after setBlendFactors(1, 2, 3, 4),
            // 118 gives 4 and 120 gives 3.
            return blendFactors[3];
        case 120:
            return blendFactors[2];
        default:
            return -1;
    }
}

void Blender::setBlendFunctions(int first, int second) {
    blendFunctions[0] = first;
    blendFunctions[1] = second;
}

int Blender::getBlendFunction(int selector) const {
    switch (selector) {
        case 114:
            return blendFunctions[0];
        case 116:
            return blendFunctions[1];
        default:
            return -1;
    }
}

Blender* m3gBlender_new() {
    auto* blender = new Blender();
    // The caller receives one reference already counted and must give it back, for example through
    // m3gBlender_DECREF.
    blender->_incRef();
    return blender;
}

void m3gBlender_INCREF(Blender* blender) {
    midp::INCREF(blender);
}

void m3gBlender_DECREF(Blender** blender) {
    midp::releaseRef(*blender);
}

}  // namespace m3g
