#include "m3g/KeyframeSequence.h"

#include <algorithm>
#include <cstdint>
#include <limits>

#include "m3g/FixedPoint.h"

namespace m3g {

namespace {

// A keyframe time shifted by whole periods, computed in 64 bits and kept within int.
int shiftedTime(int time, int64_t shift) {
    int64_t value = static_cast<int64_t>(time) + shift;
    return static_cast<int>(
        std::clamp<int64_t>(value, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

// Floor division for the period of a virtual keyframe position.
int64_t floorDiv(int64_t a, int64_t b) {
    int64_t q = a / b;
    return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

}  // namespace

KeyframeSequence::KeyframeSequence(int numKeyframes, int numComponents, int interpolationType) {
    setInterpolation(interpolationType);
    setKeyframeSize(numKeyframes, numComponents);
    repeatMode = CONSTANT;
    setValidRange(0, numKeyframes - 1);
}

void KeyframeSequence::setKeyframeSize(int numKeyframes, int numComponents) {
    const int64_t valueCount = static_cast<int64_t>(numKeyframes) * numComponents;
    // A size whose values an array cannot index counts as no keyframes.
    const bool fits = valueCount <= std::numeric_limits<int>::max();
    keyframeCount = fits ? numKeyframes : 0;
    componentCount = numComponents;
    keyframeTimes = midp::array<int>(std::max(keyframeCount, 0));
    keyframeValues =
        midp::array<float>(keyframeCount > 0 && numComponents > 0 ? static_cast<int>(valueCount) : 0);
}

void KeyframeSequence::setInterpolation(int type) {
    interpolation = type;
    switch (type) {
        case STEP:
            segmentIndices = midp::array<int>(1);
            segmentTimes = midp::array<int>();
            break;
        case LINEAR:
        case SLERP:
            segmentIndices = midp::array<int>(2);
            segmentTimes = midp::array<int>(2);
            break;
        case SPLINE:
        case SQUAD:
            segmentIndices = midp::array<int>(4);
            segmentTimes = midp::array<int>(4);
            break;
        default:
            break;
    }
}

void KeyframeSequence::setKeyframe(int index, int time, const midp::array<float>& value) {
    if (index < 0 || index >= keyframeCount) return;
    keyframeTimes[index] = time;
    if (componentCount <= 0) return;
    int count = std::min(componentCount, value.length);
    for (int k = 0; k < count; ++k) keyframeValues[index * componentCount + k] = value[k];
}

int KeyframeSequence::getKeyframe(int index, midp::array<float> value) const {
    if (index < 0 || index >= keyframeCount) return 0;
    if (componentCount > 0) {
        int count = std::min(componentCount, value.length);
        for (int k = 0; k < count; ++k) value[k] = keyframeValues[index * componentCount + k];
    }
    return keyframeTimes[index];
}

void KeyframeSequence::setValidRange(int first, int last) {
    validRangeFirst = first;
    validRangeLast = last;
}

bool KeyframeSequence::rangeOf(int& first, int& last) const {
    if (keyframeCount <= 0) return false;
    first = std::clamp(validRangeFirst, 0, keyframeCount - 1);
    last = std::clamp(validRangeLast, 0, keyframeCount - 1);
    return first <= last;
}

int KeyframeSequence::searchSegment(int first, int last, float time) const {
    for (int i = first; i < last; ++i) {
        if (static_cast<float>(keyframeTimes[i]) <= time && time < static_cast<float>(keyframeTimes[i + 1]))
            return i;
    }
    return last;
}

const float* KeyframeSequence::keyframeAt(int index) const {
    if (index < 0 || index >= keyframeCount || componentCount <= 0) return nullptr;
    return keyframeValues.elements() + index * componentCount;
}

float KeyframeSequence::reduceTime(float time) const {
    if (!isLoop() || duration <= 0) return time;
    int periods = saturatingTruncate<int>(time / static_cast<float>(duration));
    float reduced = time - static_cast<float>(static_cast<int64_t>(duration) * periods);
    if (reduced < 0.0f) reduced += static_cast<float>(duration);
    return reduced;
}

bool KeyframeSequence::getSampleValue(float time, midp::array<float>& value) {
    if (keyframeCount <= 0 || value.length < componentCount) return false;
    time = reduceTime(time);
    switch (interpolation) {
        case LINEAR:
        case SPLINE:
            return getSampleValueLINEAR(time, value);
        case SLERP:
        case SQUAD:
            return getSampleValueSLERP(time, value);
        case STEP:
            return getSampleValueSTEP(time, value);
        default:
            return false;
    }
}

void KeyframeSequence::calcIndicesAndTimesSTEP(KeyframeSequence* sequence, float time) {
    int first, last;
    if (sequence->segmentIndices.length < 1 || !sequence->rangeOf(first, last)) return;
    const midp::array<int>& times = sequence->keyframeTimes;
    int index;
    if (time < static_cast<float>(times[first])) {
        index = sequence->isLoop() ? last : first;
    } else if (time > static_cast<float>(times[last])) {
        index = last;
    } else {
        index = sequence->searchSegment(first, last, time);
    }
    sequence->segmentIndices[0] = index;
}

void KeyframeSequence::calcIndicesAndTimesLINEAR_CONSTANT(KeyframeSequence* sequence, float time) {
    int first, last;
    if (sequence->segmentIndices.length < 2 || sequence->segmentTimes.length < 2 ||
        !sequence->rangeOf(first, last)) {
        return;
    }
    const midp::array<int>& times = sequence->keyframeTimes;
    int a, b;
    if (time < static_cast<float>(times[first])) {
        a = b = first;
    } else if (time > static_cast<float>(times[last])) {
        a = b = last;
    } else {
        a = sequence->searchSegment(first, last, time);
        b = a < last ? a + 1 : last;
    }
    sequence->segmentIndices[0] = a;
    sequence->segmentIndices[1] = b;
    sequence->segmentTimes[0] = times[a];
    sequence->segmentTimes[1] = times[b];
}

void KeyframeSequence::calcIndicesAndTimesLINEAR_LOOP(KeyframeSequence* sequence, float time) {
    int first, last;
    if (sequence->segmentIndices.length < 2 || sequence->segmentTimes.length < 2 ||
        !sequence->rangeOf(first, last)) {
        return;
    }
    const midp::array<int>& times = sequence->keyframeTimes;
    const int64_t period = sequence->duration;
    int a, b, ta, tb;
    int i = sequence->searchSegment(first, last, time);
    if (time < static_cast<float>(times[first])) {
        // The last keyframe of the previous period.
        a = last;
        b = first;
        ta = shiftedTime(times[last], -period);
        tb = times[first];
    } else if (time > static_cast<float>(times[last]) || i == last) {
        // The first keyframe of the next period.
        a = last;
        b = first;
        ta = times[last];
        tb = shiftedTime(times[first], period);
    } else {
        a = i;
        b = i + 1;
        ta = times[a];
        tb = times[b];
    }
    sequence->segmentIndices[0] = a;
    sequence->segmentIndices[1] = b;
    sequence->segmentTimes[0] = ta;
    sequence->segmentTimes[1] = tb;
}

void KeyframeSequence::calcIndicesAndTimesSPLINE(KeyframeSequence* sequence, float time) {
    int first, last;
    if (sequence->segmentIndices.length < 4 || sequence->segmentTimes.length < 4 ||
        !sequence->rangeOf(first, last)) {
        return;
    }
    const midp::array<int>& times = sequence->keyframeTimes;
    const int64_t count = last - first + 1;
    const bool loop = sequence->isLoop();
    // Positions along the range: 0 is the first keyframe of the range. In LOOP mode positions
    // beyond the range wrap into the adjacent periods with their times shifted; otherwise they
    // stop at the range's end keyframes with their own times.
    int64_t start;
    if (time < static_cast<float>(times[first])) {
        start = loop ? -1 : 0;
    } else {
        start = sequence->searchSegment(first, last, time) - first;
    }
    const int64_t offsets[4] = {0, 1, 2, -1};
    for (int slot = 0; slot < 4; ++slot) {
        int64_t position = start + offsets[slot];
        int index;
        int keyTime;
        if (loop) {
            int64_t periods = floorDiv(position, count);
            index = first + static_cast<int>(position - periods * count);
            keyTime = shiftedTime(times[index], periods * sequence->duration);
        } else {
            bool before = time < static_cast<float>(times[first]);
            index = before ? first : first + static_cast<int>(std::clamp<int64_t>(position, 0, count - 1));
            keyTime = times[index];
        }
        sequence->segmentIndices[slot] = index;
        sequence->segmentTimes[slot] = keyTime;
    }
}

float KeyframeSequence::getInterpolantLINEAR(const KeyframeSequence* sequence, float time) {
    int t0 = sequence->segmentTimes[0];
    int t1 = sequence->segmentTimes[1];
    int64_t span = static_cast<int64_t>(t1) - t0;
    if (span <= 0) return 0.0f;
    return (time - static_cast<float>(t0)) / static_cast<float>(span);
}

bool KeyframeSequence::getSampleValueSTEP(float time, midp::array<float>& value) {
    if (value.length < componentCount) return false;
    calcIndicesAndTimesSTEP(this, time);
    if (segmentIndices.length < 1) return false;
    const float* key = keyframeAt(segmentIndices[0]);
    if (!key) return false;
    for (int k = 0; k < componentCount; ++k) value[k] = key[k];
    return true;
}

bool KeyframeSequence::getSampleValueLINEAR(float time, midp::array<float>& value) {
    if (value.length < componentCount || segmentTimes.length < 2) return false;
    if (isLoop()) {
        calcIndicesAndTimesLINEAR_LOOP(this, time);
    } else {
        calcIndicesAndTimesLINEAR_CONSTANT(this, time);
    }
    const float* a = keyframeAt(segmentIndices[0]);
    const float* b = keyframeAt(segmentIndices[1]);
    if (!a || !b) return false;
    float s = getInterpolantLINEAR(this, time);
    switch (componentCount) {
        case 1:
            interpolateValueLINEAR1(s, a, b, value);
            break;
        case 2:
            interpolateValueLINEAR2(s, a, b, value);
            break;
        case 3:
            interpolateValueLINEAR3(s, a, b, value);
            break;
        case 4:
            interpolateValueLINEAR4(s, a, b, value);
            break;
        default:
            return false;
    }
    return true;
}

bool KeyframeSequence::getSampleValueSLERP(float time, midp::array<float>& value) {
    if (componentCount != 4 || value.length < 4 || segmentTimes.length < 2) return false;
    if (isLoop()) {
        calcIndicesAndTimesLINEAR_LOOP(this, time);
    } else {
        calcIndicesAndTimesLINEAR_CONSTANT(this, time);
    }
    const float* a = keyframeAt(segmentIndices[0]);
    const float* b = keyframeAt(segmentIndices[1]);
    if (!a || !b) return false;
    interpolateValueSLERP(getInterpolantLINEAR(this, time), a, b, value);
    return true;
}

bool KeyframeSequence::getSampleValueSPLINE(float time, midp::array<float>& value) {
    if (value.length < componentCount || segmentTimes.length < 4) return false;
    calcIndicesAndTimesSPLINE(this, time);
    const float* p1 = keyframeAt(segmentIndices[0]);
    const float* p2 = keyframeAt(segmentIndices[1]);
    const float* p3 = keyframeAt(segmentIndices[2]);
    const float* p0 = keyframeAt(segmentIndices[3]);
    if (!p0 || !p1 || !p2 || !p3) return false;
    float s = getInterpolantLINEAR(this, time);
    switch (componentCount) {
        case 1:
            interpolateValueSPLINE1(s, p1, p2, p3, p0, value);
            break;
        case 2:
            interpolateValueSPLINE2(s, p1, p2, p3, p0, value);
            break;
        case 3:
            interpolateValueSPLINE3(s, p1, p2, p3, p0, value);
            break;
        case 4:
            interpolateValueSPLINE4(s, p1, p2, p3, p0, value);
            break;
        default:
            return false;
    }
    return true;
}

void KeyframeSequence::interpolateValueLINEAR1(float s, const float* a, const float* b,
                                               midp::array<float>& out) {
    out[0] = s * b[0] + (1.0f - s) * a[0];
}

void KeyframeSequence::interpolateValueLINEAR2(float s, const float* a, const float* b,
                                               midp::array<float>& out) {
    const float r = 1.0f - s;
    out[0] = s * b[0] + r * a[0];
    out[1] = s * b[1] + r * a[1];
}

void KeyframeSequence::interpolateValueLINEAR3(float s, const float* a, const float* b,
                                               midp::array<float>& out) {
    const float r = 1.0f - s;
    out[0] = s * b[0] + r * a[0];
    out[1] = s * b[1] + r * a[1];
    out[2] = s * b[2] + r * a[2];
}

void KeyframeSequence::interpolateValueLINEAR4(float s, const float* a, const float* b,
                                               midp::array<float>& out) {
    const float r = 1.0f - s;
    out[0] = s * b[0] + r * a[0];
    out[1] = s * b[1] + r * a[1];
    out[2] = s * b[2] + r * a[2];
    out[3] = s * b[3] + r * a[3];
}

void KeyframeSequence::interpolateValueSLERP(float s, const float* a, const float* b,
                                             midp::array<float>& out) {
    // Towards the negated second quaternion when the two lie on opposite sides: the shorter arc.
    const float dot = a[0] * b[0] + a[1] * b[1] + a[2] * b[2] + a[3] * b[3];
    const float r = 1.0f - s;
    const float t = dot >= 0.0f ? s : -s;
    out[0] = r * a[0] + t * b[0];
    out[1] = r * a[1] + t * b[1];
    out[2] = r * a[2] + t * b[2];
    out[3] = r * a[3] + t * b[3];
}

namespace {

// One component of the Hermite curve from p1 to p2 with Catmull-Rom tangents (unscaled by the
// keyframe spacing).
float hermite(float s, float p0, float p1, float p2, float p3) {
    const float s2 = s * s;
    const float s3 = s2 * s;
    const float h00 = 2.0f * s3 - 3.0f * s2 + 1.0f;
    const float h10 = s3 - 2.0f * s2 + s;
    const float h01 = -2.0f * s3 + 3.0f * s2;
    const float h11 = s3 - s2;
    return h00 * p1 + h10 * (p2 - p0) * 0.5f + h01 * p2 + h11 * (p3 - p1) * 0.5f;
}

}  // namespace

void KeyframeSequence::interpolateValueSPLINE1(float s, const float* p1, const float* p2, const float* p3,
                                               const float* p0, midp::array<float>& out) {
    out[0] = hermite(s, p0[0], p1[0], p2[0], p3[0]);
}

void KeyframeSequence::interpolateValueSPLINE2(float s, const float* p1, const float* p2, const float* p3,
                                               const float* p0, midp::array<float>& out) {
    out[0] = hermite(s, p0[0], p1[0], p2[0], p3[0]);
    out[1] = hermite(s, p0[1], p1[1], p2[1], p3[1]);
}

void KeyframeSequence::interpolateValueSPLINE3(float s, const float* p1, const float* p2, const float* p3,
                                               const float* p0, midp::array<float>& out) {
    out[0] = hermite(s, p0[0], p1[0], p2[0], p3[0]);
    out[1] = hermite(s, p0[1], p1[1], p2[1], p3[1]);
    out[2] = hermite(s, p0[2], p1[2], p2[2], p3[2]);
}

void KeyframeSequence::interpolateValueSPLINE4(float s, const float* p1, const float* p2, const float* p3,
                                               const float* p0, midp::array<float>& out) {
    out[0] = hermite(s, p0[0], p1[0], p2[0], p3[0]);
    out[1] = hermite(s, p0[1], p1[1], p2[1], p3[1]);
    out[2] = hermite(s, p0[2], p1[2], p2[2], p3[2]);
    out[3] = hermite(s, p0[3], p1[3], p2[3], p3[3]);
}

}  // namespace m3g
