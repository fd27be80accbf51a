/*
 * Maps world time to sequence time along a straight line through one reference pair, with the
 * speed as its slope; the setters move that pair and getPosition evaluates the line.
 */
#include "m3g/AnimationController.h"

#include <cstdint>

namespace m3g {

AnimationController* AnimationController::duplicate() {
    auto* copy = new AnimationController();
    duplicateTo(copy);
    copy->activeIntervalStart = activeIntervalStart;
    copy->activeIntervalEnd = activeIntervalEnd;
    copy->weight = weight;
    copy->speed = speed;
    copy->referenceSequenceTime = referenceSequenceTime;
    copy->referenceWorldTime = referenceWorldTime;
    return copy;
}

void AnimationController::setActiveInterval(int start, int end) {
    activeIntervalStart = start;
    activeIntervalEnd = end;
}

void AnimationController::setPosition(float sequenceTime, int worldTime) {
    referenceSequenceTime = sequenceTime;
    referenceWorldTime = worldTime;
}

void AnimationController::setSpeed(float newSpeed, int worldTime) {
    // Has to come first, because getPosition reads the old pair and speed. From (0, 0) at speed 1,
    // setSpeed(2, 100) stores 100, so world time 150 then gives 200.
    referenceSequenceTime = getPosition(worldTime);
    referenceWorldTime = worldTime;
    speed = newSpeed;
}

float AnimationController::getPosition(int worldTime) const {
    const int64_t elapsed = static_cast<int64_t>(worldTime) - referenceWorldTime;
    return referenceSequenceTime + static_cast<float>(elapsed) * speed;
}

}  // namespace m3g
