// The 2D and 3D animations: reading the three 2D files of the sample folder, drawing the largest
// generated frame through a counting graphics and on llvmpipe, and a 3D player's update with its animate on a
// rig of keyframed nodes.
#include <GLES/gl.h>
#include <benchmark/benchmark.h>

#include "bench/support/HeadlessContext.h"

#include "framework/AnimPlayer3D.h"
#include "framework/AnimationEngine.h"
#include "framework/AnimationManager.h"
#include "framework/AnimationManager3D.h"
#include "framework/ResourceManager.h"
#include "m3g/Group.h"
#include "runtime/io/FileSystemTest.h"
#include "runtime/lcdui/GraphicsIPhoneGLES.h"
#include "tests/framework/AnimationData.h"
#include "tests/m3g/AnimationFixtures.h"

namespace {

// The data canvasAnimationData() hands out. Each draw benchmark points it at its own local data
// before reading and sets it back to null before that data goes out of scope.
AnimationManagerData* current = nullptr;

// The resources member is built before the constructor body runs, so the base folder applies to
// the reads made afterwards, until the destructor resets it.
struct SampleFolder {
    SampleFolder() { midp::test::setBaseFolder(VOSKET_RESPACK_DIR "/folder"); }
    ~SampleFolder() { midp::test::setBaseFolder(nullptr); }
    ResourceManager resources;
};

// The && chain runs the loaders in order and stops at the first that fails, so a false return can
// leave data partly read. BM_ReadAnimationFiles times the construct call as well.
bool readAll(AnimationManagerData& data, ResourceManager& resources) {
    AnimationManager::constructAnimationManager(data);
    return AnimationManager::loadSubimageFile(data, resources) &&
           AnimationManager::loadAnimFile(data, resources) &&
           AnimationManager::loadColorsFile(data, resources);
}

void BM_ReadAnimationFiles(benchmark::State& state) {
    SampleFolder folder;
    AnimationManagerData data;
    for (auto _ : state) {
        if (!readAll(data, folder.resources))
            state.SkipWithError("the sample folder's animation files do not read");
    }
}
BENCHMARK(BM_ReadAnimationFiles);

// The frame of the sample data with the most primitives: {animation, frame, primitives}.
struct LargestFrame {
    int anim = 0, frame = 0, primitives = -1;
};

// All animations share one count table, so frame f of animation a is at m_animFirstFrame[a] + f: a
// first frame of 12 and f = 3 read entry 15. The result keeps f itself, the number drawAnimFrame
// is given. Starting from -1 lets a frame of 0 primitives be chosen, and the strict comparison
// keeps the first of equal counts.
LargestFrame largestFrame(const AnimationManagerData& data) {
    LargestFrame best;
    for (int a = 0; a < AnimationManager::ANIM_COUNT; ++a) {
        for (int f = 0; f < AnimationManager::animGetNumFrames(a); ++f) {
            int prims = data.m_framePrimCount[data.m_animFirstFrame[a] + f];
            if (prims > best.primitives) best = {a, f, prims};
        }
    }
    return best;
}

void BM_DrawLargestFrame(benchmark::State& state) {
    SampleFolder folder;
    AnimationManagerData data;
    current = &data;
    if (!readAll(data, folder.resources))
        state.SkipWithError("the sample folder's animation files do not read");
    const LargestFrame best = largestFrame(data);
    frameworktest::RecordingGraphics g;
    g.keep = false;
    for (auto _ : state) AnimationManager::drawAnimFrame(&g, best.anim, best.frame, 512, 300);
    state.counters["primitives"] = best.primitives;
    current = nullptr;
}
BENCHMARK(BM_DrawLargestFrame);

// The same frame drawn by the runtime's graphics on llvmpipe, its images loaded, the rasteriser
// waited for after each draw.
void BM_DrawLargestFrameOnMesa(benchmark::State& state) {
    // Checked before current is set, so this early return leaves no pointer behind.
    if (!benchsupport::glReady()) {
        state.SkipWithError("no headless GL context");
        return;
    }
    SampleFolder folder;
    AnimationManagerData data;
    current = &data;
    if (!readAll(data, folder.resources))
        state.SkipWithError("the sample folder's animation files do not read");
    for (int i = 0; i < ResourceManager::IMAGE_RES_COUNT; ++i)
        AnimationManager::loadImage(data, folder.resources, ResourceManager::IMAGE_RES_IDS[i]);
    const LargestFrame best = largestFrame(data);
    midp::GraphicsIPhoneGLES graphics(nullptr);
    graphics.bind2D();
    for (auto _ : state) {
        AnimationManager::drawAnimFrame(&graphics, best.anim, best.frame, 512, 300);
        glFinish();
    }
    state.counters["primitives"] = best.primitives;
    // unloadImage is given only an id, so it runs while current still points at data.
    for (int i = 0; i < ResourceManager::IMAGE_RES_COUNT; ++i)
        AnimationManager::unloadImage(ResourceManager::IMAGE_RES_IDS[i]);
    current = nullptr;
}
BENCHMARK(BM_DrawLargestFrameOnMesa)->Unit(benchmark::kMicrosecond);

// A rig of a root and 16 children, each with a translation track, played on one range.
void BM_AnimPlayer3DUpdate(benchmark::State& state) {
    using namespace m3g;
    frameworktest::Bytes table;
    table.s16(1).s16s({10, 50, 1, 20, 30}).u8(0x40);
    AnimationManager3D manager;
    manager.readAnimFile(table.data.data(), table.size(), "anim3d.bin");
    // One sequence drives all 17 tracks. Linear interpolation gives (0.5, 1, 1.5) at time 1000 and
    // (1, 2, 3) at 2000; the last key equals the first, so the loop at 4000 makes no jump.
    KeyframeSequence* seq = m3gtest::makeSequence(KeyframeSequence::LINEAR, KeyframeSequence::LOOP, 4000, 3,
                                                  {0, 2000, 4000}, {0, 0, 0, 1, 2, 3, 0, 0, 0});
    auto* rig = new Group();
    rig->addAnimationTrack(m3gtest::makeTrack(seq, AnimationTrack::TRANSLATION));
    for (int i = 0; i < 16; ++i) {
        auto* part = new Group();
        part->addAnimationTrack(m3gtest::makeTrack(seq, AnimationTrack::TRANSLATION));
        rig->addChild(part);
    }
    auto* player = new AnimPlayer3D(manager);
    // The benchmark's own reference, dropped by DECREF after the loop while the manager, a local,
    // is still alive.
    player->_incRef();
    player->setNode(rig);
    player->startAnim(0, true, true);
    for (auto _ : state) {
        player->updateAnim(33);
        benchmark::DoNotOptimize(player->getWindowFlags());
    }
    midp::DECREF(player);
}
BENCHMARK(BM_AnimPlayer3DUpdate);

}  // namespace

// Defined outside the unnamed namespace so that code elsewhere can link to it. current must not be
// null when a call gets here.
AnimationManagerData& framework::canvasAnimationData() {
    return *current;
}
