/*
 * Times the two per-frame costs of a scene graph: animating a tree and finding the transform
 * between two of its nodes. The animation benchmark builds its tree once, outside the timed loop,
 * and then moves the clock on by 16 per iteration. The two transform benchmarks each build a chain
 * of ten groups and query it from opposite ends, so only the query is timed.
 */
#include <benchmark/benchmark.h>

#include "m3g/AnimationController.h"
#include "m3g/AnimationTrack.h"
#include "m3g/Group.h"
#include "m3g/KeyframeSequence.h"

namespace {

using namespace m3g;

KeyframeSequence* sequence(int interpolation, int repeatMode, int components, int keyframes) {
    auto* s = new KeyframeSequence();
    s->setInterpolation(interpolation);
    s->repeatMode = repeatMode;
    // Keys sit 100 apart and the duration runs one step past the last: 8 keys end at 700 in a
    // duration of 800, which leaves a looping sequence 100 to blend from the last key back to the
    // first.
    s->setDuration(keyframes * 100);
    s->setKeyframeSize(keyframes, components);
    s->setValidRange(0, keyframes - 1);
    midp::array<float> value(components);
    for (int i = 0; i < keyframes; ++i) {
        // Components cycle through 0.25, 0.75 and 1.25 and are never zero, so scales and
        // quaternions stay usable.
        for (int k = 0; k < components; ++k) value[k] = static_cast<float>((i + k) % 3) * 0.5f + 0.25f;
        s->setKeyframe(i, i * 100, value);
    }
    return s;
}

// 250 groups in a tree four levels deep, each animated by four tracks (translation, orientation,
// scale, alpha): 1,000 tracks over sequences of 8 keyframes that the groups share.
Group* buildTree() {
    KeyframeSequence* sequences[] = {
        sequence(KeyframeSequence::LINEAR, KeyframeSequence::LOOP, 3, 8),
        sequence(KeyframeSequence::SLERP, KeyframeSequence::LOOP, 4, 8),
        sequence(KeyframeSequence::LINEAR, KeyframeSequence::CONSTANT, 3, 8),
        sequence(KeyframeSequence::STEP, KeyframeSequence::LOOP, 1, 8),
    };
    // Must stay in the order of the sequences above, whose component counts are 3, 4, 3 and 1.
    const int properties[] = {AnimationTrack::TRANSLATION, AnimationTrack::ORIENTATION, AnimationTrack::SCALE,
                              AnimationTrack::ALPHA};
    auto* root = new Group();
    root->_incRef();
    Group* groups[250];
    groups[0] = root;
    for (int i = 0; i < 250; ++i) {
        if (i > 0) {
            groups[i] = new Group();
            // The parent index is always below i, so the parent exists already: groups 1 to 4 go
            // under the root, 5 to 8 under group 1.
            groups[(i - 1) / 4]->addChild(groups[i]);
        }
        for (int t = 0; t < 4; ++t) {
            auto* track = new AnimationTrack(sequences[t], properties[t]);
            auto* controller = new AnimationController();
            // Speeds run from 1.00 to 3.49, so groups sharing a sequence sample it at different
            // times.
            controller->setSpeed(1.0f + 0.01f * static_cast<float>(i), 0);
            track->setController(controller);
            groups[i]->addAnimationTrack(track);
        }
    }
    return root;
}

void BM_Animate1000Tracks(benchmark::State& state) {
    Group* root = buildTree();
    int time = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(root->animate(time));
        time += 16;
    }
    // 250 groups times 4 tracks; change it along with buildTree.
    state.counters["tracks"] = 1000;
    midp::DECREF(root);
}
BENCHMARK(BM_Animate1000Tracks);

// A chain of ten groups below a root, each translated, rotated and scaled.
void BM_GetTransformTo10Deep(benchmark::State& state) {
    Group root;
    root._incRef();
    Group* node = &root;
    for (int i = 0; i < 10; ++i) {
        auto* child = new Group();
        child->setTranslation(1, 2, 3);
        child->setOrientation(static_cast<float>(10 * i), 0, 1, 0);
        child->setScale(1, 2, 1);
        node->addChild(child);
        // After the loop, node is the deepest group, ten links below the root.
        node = child;
    }
    Transform out;
    for (auto _ : state) benchmark::DoNotOptimize(node->getTransformTo(&root, &out));
}
BENCHMARK(BM_GetTransformTo10Deep);

// The same from the root down to the leaf: the path is walked from the leaf and inverted.
void BM_GetTransformTo10DeepInverse(benchmark::State& state) {
    Group root;
    root._incRef();
    Group* node = &root;
    for (int i = 0; i < 10; ++i) {
        auto* child = new Group();
        child->setTranslation(1, 2, 3);
        child->setOrientation(static_cast<float>(10 * i), 0, 1, 0);
        // No scale is set here, so each link only rotates and translates, unlike the chain above.
        node->addChild(child);
        node = child;
    }
    Transform out;
    for (auto _ : state) benchmark::DoNotOptimize(root.getTransformTo(node, &out));
}
BENCHMARK(BM_GetTransformTo10DeepInverse);

}  // namespace
