#pragma once

#include "m3g/Object3D.h"

namespace m3g {

// Maps world time to sequence time (a reference pair and a speed) and carries the weight that
// scales every sample of the tracks using it. The active interval is stored but gates nothing.
class AnimationController : public Object3D {
public:
    // Assigned by the scene loader; scales every sample.
    float weight = 1.0f;

    AnimationController() = default;

    void updateAnimationProperty(int, const midp::array<float>&) override {}
    void updateAnimationProperty(int, const midp::array<int>&) override {}
    int getM3GUniqueClassID() const override { return ClassID::ANIMATION_CONTROLLER; }

    // A new controller (count 0) with Object3D's part copied (user ID, shared tracks) and the
    // six fields. Calls through an Object3D take the generic duplicate.
    AnimationController* duplicate();

    void setActiveInterval(int start, int end);
    int getActiveIntervalStart() const { return activeIntervalStart; }
    int getActiveIntervalEnd() const { return activeIntervalEnd; }
    // The sequence time at the world time becomes sequenceTime.
    void setPosition(float sequenceTime, int worldTime);
    // Moves the reference to worldTime under the old speed, then stores the new one, so the
    // sequence time is continuous there.
    void setSpeed(float speed, int worldTime);
    float getSpeed() const { return speed; }
    float getWeight() const { return weight; }
    int getRefWorldTime() const { return referenceWorldTime; }
    // reference sequence time + (worldTime - reference world time) x speed, the difference taken
    // in 64 bits.
    float getPosition(int worldTime) const;

private:
    int activeIntervalStart = 0;
    int activeIntervalEnd = 0;
    float speed = 1.0f;
    float referenceSequenceTime = 0.0f;
    int referenceWorldTime = 0;
};

}  // namespace m3g
