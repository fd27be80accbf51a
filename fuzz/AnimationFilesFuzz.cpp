// libFuzzer target: the 2D animation files from arbitrary bytes, then every frame drawn and
// measured through a recording graphics. The first two input bytes say how many of the rest are
// image.bin; what follows is animdata.bin, and the whole input is also read as color.bin.
#include <algorithm>
#include <cstdint>

#include "framework/AnimPlayer.h"
#include "framework/AnimationEngine.h"
#include "framework/AnimationManager.h"
#include "tests/framework/AnimationData.h"

namespace {

AnimationManagerData* current = nullptr;

}  // namespace

AnimationManagerData& framework::canvasAnimationData() {
    return *current;
}

// The queries' results, kept so that none is left out.
volatile int g_sink;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
    if (size < 2) return 0;
    const auto* in = reinterpret_cast<const signed char*>(bytes);
    int length = static_cast<int>(size);
    int split = std::min(length - 2, (bytes[0] << 8 | bytes[1]) % 1024);
    AnimationManagerData data;
    current = &data;
    AnimationManager::constructAnimationManager(data);
    AnimationManager::readSubimages(data, in + 2, split, "image.bin");
    AnimationManager::readAnimations(data, in + 2 + split, length - 2 - split, "animdata.bin");
    AnimationManager::readColors(data, in, length, 738);
    frameworktest::RecordingGraphics g;
    int sink = 0;
    for (int anim = -1; anim <= AnimationManager::ANIM_COUNT; ++anim) {
        for (int frame = -1; frame <= AnimationManager::animGetNumFrames(anim); ++frame) {
            AnimationManager::drawAnimFrame(&g, anim, frame, 100, 100);
            int out[4];
            sink ^= AnimationManager::getAnimFrameWidth(anim, frame) +
                    AnimationManager::getAnimFrameHeight(anim, frame);
            sink ^=
                AnimationManager::getAnimFrameX(anim, frame) ^ AnimationManager::getAnimFrameY(anim, frame);
            sink ^= AnimationManager::getAnimFrameCollisionBox(out, anim, frame);
            sink ^= AnimationManager::getAnimFrameFirePoint(out, anim, frame, 1);
            sink ^= AnimationManager::getAnimFrameFirePointCount(anim, frame);
        }
        AnimPlayer player;
        player.startAnim(anim, true, true);
        for (int i = 0; i < 8; ++i) {
            player.updateAnim(40);
            player.drawAnim(&g, 0, 0);
        }
    }
    current = nullptr;
    g_sink = sink;
    return 0;
}
