#include "m3g/AnimationTrack.h"

#include <algorithm>

#include "m3g/AnimationController.h"
#include "m3g/KeyframeSequence.h"

namespace m3g {

AnimationTrack::AnimationTrack(KeyframeSequence* sequence, int targetProperty) {
    setKeyframeSequence(sequence);
    setProperty(targetProperty);
}

AnimationTrack::~AnimationTrack() {
    midp::releaseRef(keyframeSequence);
    midp::releaseRef(controller);
}

void AnimationTrack::duplicateTo(Object3D* target) {
    Object3D::duplicateTo(target);
    if (!target) return;
    auto* copy = static_cast<AnimationTrack*>(target);
    copy->setProperty(property);
    copy->setController(controller);
    copy->setKeyframeSequence(keyframeSequence);
}

int AnimationTrack::getReferences(midp::array<Object3D*>& references) const {
    int index = Object3D::getReferences(references);
    index = appendReference(references, index, keyframeSequence);
    return appendReference(references, index, controller);
}

void AnimationTrack::setKeyframeSequence(KeyframeSequence* sequence) {
    midp::assignRef(keyframeSequence, sequence);
    sample = midp::array<float>(sequence ? std::max(sequence->getComponentCount(), 0) : 0);
}

void AnimationTrack::setController(AnimationController* value) {
    midp::assignRef(controller, value);
}

midp::array<float> AnimationTrack::getSampleValue(int worldTime) {
    if (!controller || !keyframeSequence) return midp::array<float>();
    // A sequence resized after it was attached gets a buffer of its new size.
    int components = std::max(keyframeSequence->getComponentCount(), 0);
    if (sample.length != components) sample = midp::array<float>(components);
    // A sequence that writes nothing gives no sample: weighting the buffer's previous content
    // again would compound the weight frame after frame.
    if (!keyframeSequence->getSampleValue(controller->getPosition(worldTime), sample)) {
        return midp::array<float>();
    }
    const float weight = controller->weight;
    for (int i = 0; i < sample.length; ++i) sample[i] *= weight;
    return sample;
}

}  // namespace m3g
