#pragma once

#include <vector>

#include "m3g/AnimationController.h"
#include "m3g/AnimationTrack.h"
#include "m3g/KeyframeSequence.h"

namespace m3gtest {

// A sequence built in the scene loader's order: interpolation, repeat mode, duration, size,
// valid range, keyframes. values holds components floats per keyframe.
inline m3g::KeyframeSequence* makeSequence(int interpolation, int repeatMode, int duration, int components,
                                           const std::vector<int>& times, const std::vector<float>& values) {
    auto* sequence = new m3g::KeyframeSequence();
    sequence->setInterpolation(interpolation);
    sequence->repeatMode = repeatMode;
    sequence->setDuration(duration);
    int count = static_cast<int>(times.size());
    sequence->setKeyframeSize(count, components);
    sequence->setValidRange(0, count - 1);
    for (int i = 0; i < count; ++i) {
        midp::array<float> key(components);
        for (int k = 0; k < components; ++k) key[k] = values[static_cast<size_t>(i * components + k)];
        sequence->setKeyframe(i, times[static_cast<size_t>(i)], key);
    }
    return sequence;
}

// A track on property over the sequence with a fresh controller (identity mapping, weight 1).
inline m3g::AnimationTrack* makeTrack(m3g::KeyframeSequence* sequence, int property) {
    auto* track = new m3g::AnimationTrack(sequence, property);
    track->setController(new m3g::AnimationController());
    return track;
}

}  // namespace m3gtest
