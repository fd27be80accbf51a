// libFuzzer target: quads.bin reading over arbitrary bytes, then every group loaded, every
// animation played and stepped, and every group freed, with every image missing. Whatever the
// file holds, nothing may crash, hang or leak. Run with -close_fd_mask=2: every damaged file
// prints its line.
#include <cstdint>
#include <cstdio>
#include <vector>

#include "framework/AnimPlayerQuad.h"
#include "framework/QuadEffectManager.h"
#include "framework/QuadEngine.h"
#include "runtime/io/ByteArrayInputStream.h"
#include "runtime/program/MIDlet.h"

// No game: the runtime linked in for the quad lock's yield asks for none.
midp::MIDlet* implementation_getMIDlet() {
    return nullptr;
}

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

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<signed char> bytes(data, data + size);
    QuadEffectManager quads;
    quads.loadQuadData(new midp::ByteArrayInputStream(bytes.data(), static_cast<int>(bytes.size())));
    const int groups = quads.groups().length;
    for (int g = 0; g < groups; ++g) quads.loadQuads(g, 1);
    for (int g = 0; g < groups; ++g) quads.loadQuads(g);
    for (int a = 0; a < quads.m_anims.length; ++a) {
        quads.playAnim(a, QuadEffectManager::QUAD_PLAY_LOOP);
        quads.updateAnim(a, 1000);
        quads.playAnimReverse(a, QuadEffectManager::QUAD_PLAY_LOOP | QuadEffectManager::QUAD_PLAY_RESTART);
        quads.updateAnim(a, 777);
        quads.m_anims[a]->snapToTime(1, -50);
    }
    if (quads.meshes().length > 0) quads.setMeshTexture(0, quads.m_textures.length - 1);
    for (int g = 0; g < groups; ++g) quads.freeQuads(g);
    return 0;
}
