#pragma once

// What the engine's table-loader fuzz targets share: one engine for the whole run (its loaders
// replace their columns on every input), the input as the file's bytes, and the game's seams that
// the engine does not define yet. Included by exactly one source file of each target.
#include <cstddef>
#include <cstdint>

#include "engine/loop/AppEngine.h"
#include "framework/CacheFlags.h"
#include "framework/QuadEngine.h"
#include "runtime/program/MIDlet.h"
#include "runtime/util/array.h"

// No MIDlet and no cache groups: the targets read bytes, never the resource folder.
midp::MIDlet* implementation_getMIDlet() {
    return nullptr;
}
int engineCacheFlags(int) {
    return 0;
}
// The engine's quad layer is built with it but never drawn here.
namespace framework {
m3g::Graphics3D* engineGraphics3D() {
    return nullptr;
}
int engineRand(int min, int) {
    return min;
}
int engineCanvasWidth() {
    return 1024;
}
int engineCanvasHeight() {
    return 600;
}
m3g::Image2D* engineLoadImage2D(int) {
    return nullptr;
}
}  // namespace framework

namespace enginetablefuzz {

inline AppEngine& engine() {
    static AppEngine* instance = [] {
        AppEngine* made = AppEngine::createAppEngine(nullptr);
        made->_incRef();
        return made;
    }();
    return *instance;
}

inline midp::array<signed char> bytes(const uint8_t* data, size_t size) {
    midp::array<signed char> out(static_cast<long long>(size));
    for (int i = 0; i < out.length; ++i) out[i] = static_cast<signed char>(data[i]);
    return out;
}

// The accessors' results, kept so that none is left out.
inline volatile int sink;

}  // namespace enginetablefuzz
