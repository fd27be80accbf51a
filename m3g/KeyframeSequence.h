#pragma once

#include "m3g/Object3D.h"

namespace m3g {

// Keyframes (a time in milliseconds and a vector of floats each) and the value at any sequence
// time, by interpolation type and repeat mode. SPLINE is sampled as LINEAR and SQUAD as SLERP;
// SLERP is a sign-corrected linear blend of the two quaternions, unnormalised.
//
// Sampling writes the segment scratch arrays, so one sequence is sampled by one thread at a
// time (objects sharing tracks are not animated on two threads at once).
class KeyframeSequence : public Object3D {
public:
    static constexpr int LINEAR = 176;
    static constexpr int SLERP = 177;
    static constexpr int SPLINE = 178;
    static constexpr int SQUAD = 179;
    static constexpr int STEP = 180;
    static constexpr int CONSTANT = 192;
    static constexpr int LOOP = 193;

    // Assigned by the scene loader; any value other than LOOP behaves as CONSTANT.
    int repeatMode = 0;

    // Every count 0, every array empty.
    KeyframeSequence() = default;
    // The interpolation, the size, CONSTANT and the valid range 0 to numKeyframes - 1.
    KeyframeSequence(int numKeyframes, int numComponents, int interpolation);

    void updateAnimationProperty(int, const midp::array<float>&) override {}
    void updateAnimationProperty(int, const midp::array<int>&) override {}
    int getM3GUniqueClassID() const override { return ClassID::KEYFRAME_SEQUENCE; }

    // Stores both counts and replaces the keyframes by zeros (empty for a count of 0 or less).
    void setKeyframeSize(int numKeyframes, int numComponents);
    // Stores the type and sizes the segment scratch for it (STEP 1 index, LINEAR and SLERP 2,
    // SPLINE and SQUAD 4); any other value leaves the scratch alone.
    void setInterpolation(int interpolation);
    // Keyframe index gets the time and the first component count floats of value. An index
    // outside the keyframes is ignored; a shorter value fills only what it holds.
    void setKeyframe(int index, int time, const midp::array<float>& value);
    // The keyframe's time, with its values copied into value when it has storage (as many as
    // fit); 0 for an index outside the keyframes.
    int getKeyframe(int index, midp::array<float> value) const;
    void setDuration(int milliseconds) { duration = milliseconds; }
    // Stored unchecked; sampling clamps the range to the keyframes.
    void setValidRange(int first, int last);

    int getKeyframeCount() const { return keyframeCount; }
    int getComponentCount() const { return componentCount; }
    int getInterpolationType() const { return interpolation; }
    int getDuration() const { return duration; }
    int getValidRangeFirst() const { return validRangeFirst; }
    int getValidRangeLast() const { return validRangeLast; }

    // Writes the value at the sequence time into value[0] to value[component count - 1] and
    // returns true. Writes nothing and returns false when value is shorter, when there are no
    // keyframes, for an unknown type or for a component count the type does not handle.
    bool getSampleValue(float time, midp::array<float>& value);

    // The samplers and their steps; each returns whether it wrote the value.
    bool getSampleValueSTEP(float time, midp::array<float>& value);
    bool getSampleValueLINEAR(float time, midp::array<float>& value);
    bool getSampleValueSLERP(float time, midp::array<float>& value);
    // Cubic Hermite with Catmull-Rom tangents over four keyframes; sampling itself never uses it.
    bool getSampleValueSPLINE(float time, midp::array<float>& value);
    static void calcIndicesAndTimesSTEP(KeyframeSequence* sequence, float time);
    static void calcIndicesAndTimesLINEAR_CONSTANT(KeyframeSequence* sequence, float time);
    static void calcIndicesAndTimesLINEAR_LOOP(KeyframeSequence* sequence, float time);
    static void calcIndicesAndTimesSPLINE(KeyframeSequence* sequence, float time);
    // (time - t0) / (t1 - t0) over the recorded segment times; 0 for an empty segment.
    static float getInterpolantLINEAR(const KeyframeSequence* sequence, float time);
    static void interpolateValueLINEAR1(float s, const float* a, const float* b, midp::array<float>& out);
    static void interpolateValueLINEAR2(float s, const float* a, const float* b, midp::array<float>& out);
    static void interpolateValueLINEAR3(float s, const float* a, const float* b, midp::array<float>& out);
    static void interpolateValueLINEAR4(float s, const float* a, const float* b, midp::array<float>& out);
    static void interpolateValueSLERP(float s, const float* a, const float* b, midp::array<float>& out);
    // Slots as recorded by calcIndicesAndTimesSPLINE: segment start, segment end, the keyframe
    // after the end, the keyframe before the start.
    static void interpolateValueSPLINE1(float s, const float* p1, const float* p2, const float* p3,
                                        const float* p0, midp::array<float>& out);
    static void interpolateValueSPLINE2(float s, const float* p1, const float* p2, const float* p3,
                                        const float* p0, midp::array<float>& out);
    static void interpolateValueSPLINE3(float s, const float* p1, const float* p2, const float* p3,
                                        const float* p0, midp::array<float>& out);
    static void interpolateValueSPLINE4(float s, const float* p1, const float* p2, const float* p3,
                                        const float* p0, midp::array<float>& out);

    // The scratch written by every sample: keyframe indices of the segment found and their
    // times (with period shifts in LOOP mode).
    const midp::array<int>& getSegmentIndices() const { return segmentIndices; }
    const midp::array<int>& getSegmentTimes() const { return segmentTimes; }

private:
    bool isLoop() const { return repeatMode == LOOP; }
    // The valid range clamped to the keyframes; false when there is no keyframe or first > last.
    bool rangeOf(int& first, int& last) const;
    // The first i in [first, last) with T[i] <= time < T[i + 1], else last.
    int searchSegment(int first, int last, float time) const;
    // The floats of a recorded keyframe, or null when the index names none.
    const float* keyframeAt(int index) const;
    // Sequence time reduced into [0, duration) in LOOP mode.
    float reduceTime(float time) const;

    int keyframeCount = 0;
    int componentCount = 0;
    int interpolation = 0;
    int duration = 0;
    int validRangeFirst = 0;
    int validRangeLast = 0;
    midp::array<int> keyframeTimes;
    midp::array<float> keyframeValues;
    midp::array<int> segmentIndices;
    midp::array<int> segmentTimes;
};

}  // namespace m3g
