// The 2D and 3D animations: reading the three 2D files of the sample folder, drawing the largest
// generated frame through a counting graphics, and a 3D player's update with its animate on a
// rig of keyframed nodes.
#include <benchmark/benchmark.h>

#include "framework/AnimPlayer3D.h"
#include "framework/AnimationEngine.h"
#include "framework/AnimationManager.h"
#include "framework/AnimationManager3D.h"
#include "framework/ResourceManager.h"
#include "m3g/Group.h"
#include "runtime/io/FileSystemTest.h"
#include "tests/framework/AnimationData.h"
#include "tests/m3g/AnimationFixtures.h"

namespace {

AnimationManagerData* current = nullptr;

struct SampleFolder {
    SampleFolder() { midp::test::setBaseFolder(VOSKET_RESPACK_DIR "/folder"); }
    ~SampleFolder() { midp::test::setBaseFolder(nullptr); }
    ResourceManager resources;
};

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

void BM_DrawLargestFrame(benchmark::State& state) {
    SampleFolder folder;
    AnimationManagerData data;
    current = &data;
    if (!readAll(data, folder.resources))
        state.SkipWithError("the sample folder's animation files do not read");
    int bestAnim = 0, bestFrame = 0, most = -1;
    for (int a = 0; a < AnimationManager::ANIM_COUNT; ++a) {
        for (int f = 0; f < AnimationManager::animGetNumFrames(a); ++f) {
            int prims = data.m_framePrimCount[data.m_animFirstFrame[a] + f];
            if (prims > most) most = prims, bestAnim = a, bestFrame = f;
        }
    }
    frameworktest::RecordingGraphics g;
    g.keep = false;
    for (auto _ : state) AnimationManager::drawAnimFrame(&g, bestAnim, bestFrame, 512, 300);
    state.counters["primitives"] = most;
    current = nullptr;
}
BENCHMARK(BM_DrawLargestFrame);

// A rig of a root and 16 children, each with a translation track, played on one range.
void BM_AnimPlayer3DUpdate(benchmark::State& state) {
    using namespace m3g;
    frameworktest::Bytes table;
    table.s16(1).s16s({10, 50, 1, 20, 30}).u8(0x40);
    AnimationManager3D manager;
    manager.readAnimFile(table.data.data(), table.size(), "anim3d.bin");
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

AnimationManagerData& framework::canvasAnimationData() {
    return *current;
}
