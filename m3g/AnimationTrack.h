#pragma once

#include "m3g/Object3D.h"

namespace m3g {

class AnimationController;
class KeyframeSequence;

// Binds a keyframe sequence and a controller to one animatable property of the object that
// carries the track.
class AnimationTrack : public Object3D {
public:
    // Target properties that have an effect; other codes are stored and change nothing.
    static constexpr int ALPHA = 256;
    static constexpr int CROP = 259;
    static constexpr int ORIENTATION = 268;
    static constexpr int SCALE = 270;
    static constexpr int TRANSLATION = 275;
    static constexpr int VISIBILITY = 276;

    // The target property; read directly by the game.
    int property = 0;

    // No sequence, no controller, property 0, empty sample.
    AnimationTrack() = default;
    AnimationTrack(KeyframeSequence* sequence, int property);
    ~AnimationTrack() override;

    // Object3D's, then the property, the controller and the sequence (all shared).
    void duplicateTo(Object3D* target) override;
    // Object3D's, then the sequence and the controller when set.
    int getReferences(midp::array<Object3D*>& references) const override;
    int getM3GUniqueClassID() const override { return ClassID::ANIMATION_TRACK; }

    // Counted; sizes the sample buffer to the sequence's component count.
    void setKeyframeSequence(KeyframeSequence* sequence);
    KeyframeSequence* getKeyframeSequence() const { return keyframeSequence; }
    // Counted; null allowed.
    void setController(AnimationController* controller);
    AnimationController* getController() const { return controller; }
    void setProperty(int value) { property = value; }
    int getTargetProperty() const { return property; }

    // The sequence's value at the controller's sequence time for the world time, times the
    // controller's weight. The result shares the track's buffer, which the next sample
    // overwrites. Empty without a controller or a sequence, and when the sequence writes no
    // value (an unknown interpolation, a component count its interpolation does not handle).
    midp::array<float> getSampleValue(int worldTime);

private:
    KeyframeSequence* keyframeSequence = nullptr;
    AnimationController* controller = nullptr;
    midp::array<float> sample;
};

}  // namespace m3g
