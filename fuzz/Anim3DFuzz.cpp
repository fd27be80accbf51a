// libFuzzer target: anim3d.bin from arbitrary bytes, then every range started, played both ways
// and its windows queried.
#include <cstdint>

#include "framework/AnimPlayer3D.h"
#include "framework/AnimationManager3D.h"

// The queries' results, kept so that none is left out.
volatile int g_sink;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
    AnimationManager3D manager;
    manager.readAnimFile(reinterpret_cast<const signed char*>(bytes), static_cast<int>(size), "anim3d.bin");
    auto* player = new AnimPlayer3D(manager);
    player->_incRef();
    int sink = 0;
    for (int range = -1; range <= manager.animationCount() && range < 64; ++range) {
        player->setReverse(range % 2 != 0);
        player->startAnim(range, true, range % 3 == 0);
        for (int i = 0; i < 4; ++i) {
            player->updateAnim(1000);
            sink ^= player->getWindowIndex() + player->getWindowFlags() + player->hasPassedWindow() +
                    player->getAnimDuration() + player->isWithinWindow(i) +
                    manager.getAnimationDuration(range);
        }
    }
    midp::DECREF(player);
    g_sink = sink;
    return 0;
}
