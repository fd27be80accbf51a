/*
 * Checks how keyframe sequences turn a time into a value, how a controller maps world time to
 * sequence time, and how a track weights the sample before animate writes it into a node. The
 * tests build upwards in that order: sequences alone, then controllers, then tracks attached to
 * groups. Sampling leaves state behind: the sequence keeps the segment it used last and a track
 * keeps one sample buffer, so the order of calls inside a test is often the thing under test. Heap
 * objects are reference counted and stay alive through Held or through the object they are
 * attached to.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "AnimationFixtures.h"
#include "m3g/Group.h"

namespace {

using namespace m3g;
using m3gtest::makeSequence;
using m3gtest::makeTrack;

// Short names for the sequence constants, so that a table row below fits on one line.
constexpr int LINEAR = KeyframeSequence::LINEAR;
constexpr int SLERP = KeyframeSequence::SLERP;
constexpr int SPLINE = KeyframeSequence::SPLINE;
constexpr int SQUAD = KeyframeSequence::SQUAD;
constexpr int STEP = KeyframeSequence::STEP;
constexpr int CONSTANT = KeyframeSequence::CONSTANT;
constexpr int LOOP = KeyframeSequence::LOOP;

// Holds one reference for the scope of a test.
template <class T>
struct Held {
    // Counted once by the constructor and given back once by the destructor, so a freshly created
    // object can be passed straight in and is released even when a test returns early.
    T* object;
    explicit Held(T* o) : object(o) { midp::INCREF(object); }
    ~Held() { midp::DECREF(object); }
    // A member-wise copy would take the pointer without INCREF, yet its destructor would still
    // DECREF, dropping one reference twice.
    Held(const Held&) = delete;
    Held& operator=(const Held&) = delete;
    T* operator->() const { return object; }
    T* get() const { return object; }
};

// Samples into a new buffer prefilled with fill, so a caller passing 7 can tell "nothing was
// written" from "zero was written". The buffer has at least one element, which gives a sequence
// without components something to check. The result is a copy, independent of later samples.
std::vector<float> sample(KeyframeSequence* sequence, float time, float fill = 0) {
    midp::array<float> value(std::max(sequence->getComponentCount(), 1));
    for (int i = 0; i < value.length; ++i) value[i] = fill;
    sequence->getSampleValue(time, value);
    return std::vector<float>(value.elements(), value.elements() + value.length);
}

// One-component sequences, so every expected value can be worked out by hand from the two
// keyframes around the time.
TEST(KeyframeSequence, ScalarSamplingTable) {
    struct Case {
        const char* name;
        int interpolation, repeat, duration;
        std::vector<int> times;
        std::vector<float> values;
        float time;
        float expected;
    };
    // With CONSTANT, times outside 0 to 100 hold the nearer end: -20 gives 1 and 500 gives 3,
    // while 50 lies halfway and gives 2.
    const std::vector<int> twoKeys = {0, 100};
    const std::vector<float> oneToThree = {1, 3};
    // The keys stand 100 away from both ends of a 1000 period, so the wrapping segment is 200
    // long, from 900 to 1100. At 950 it is a quarter done, going from 1 to 0: 0.75. Time 50 is
    // three quarters through the same segment one period earlier, -100 to 100: 0.25.
    const std::vector<int> loopKeys = {100, 900};
    const std::vector<float> zeroToOne = {0, 1};
    const std::vector<int> fourKeys = {0, 100, 200, 300};
    const std::vector<float> tens = {0, 10, 20, 30};
    // Times outside the period reduce to it first: 1050 acts as 50, -50 as 950 and 2000 as 0. LOOP
    // with duration 0 has no period to wrap in and gives the last keyframe on both sides. STEP
    // before the first key also gives the last keyframe when looping, but the first one with
    // CONSTANT.
    const Case cases[] = {
        {"constant before", LINEAR, CONSTANT, 0, twoKeys, oneToThree, -20, 1},
        {"constant middle", LINEAR, CONSTANT, 0, twoKeys, oneToThree, 50, 2},
        {"constant at last", LINEAR, CONSTANT, 0, twoKeys, oneToThree, 100, 3},
        {"constant after", LINEAR, CONSTANT, 0, twoKeys, oneToThree, 500, 3},
        {"repeat mode other than LOOP", LINEAR, 0, 1000, twoKeys, oneToThree, 500, 3},
        {"loop after last", LINEAR, LOOP, 1000, loopKeys, zeroToOne, 950, 0.75f},
        {"loop before first", LINEAR, LOOP, 1000, loopKeys, zeroToOne, 50, 0.25f},
        {"loop next period", LINEAR, LOOP, 1000, loopKeys, zeroToOne, 1050, 0.25f},
        {"loop negative time", LINEAR, LOOP, 1000, loopKeys, zeroToOne, -50, 0.75f},
        {"loop two periods", LINEAR, LOOP, 1000, loopKeys, zeroToOne, 2000, 0.5f},
        {"loop inside", LINEAR, LOOP, 1000, loopKeys, zeroToOne, 500, 0.5f},
        {"loop without duration, before", LINEAR, LOOP, 0, loopKeys, zeroToOne, 50, 1},
        {"loop without duration, after", LINEAR, LOOP, 0, loopKeys, zeroToOne, 950, 1},
        {"spline as linear", SPLINE, CONSTANT, 0, fourKeys, tens, 150, 15},
        {"step before, constant", STEP, CONSTANT, 0, fourKeys, tens, -1, 0},
        {"step before, loop", STEP, LOOP, 1000, {100, 200, 300}, {1, 2, 3}, 50, 3},
        {"step at a key", STEP, CONSTANT, 0, fourKeys, tens, 200, 20},
        {"step between keys", STEP, CONSTANT, 0, fourKeys, tens, 299, 20},
        {"step after", STEP, LOOP, 0, fourKeys, tens, 400, 30},
        {"equal times: the last starts the segment",
         LINEAR,
         CONSTANT,
         0,
         {0, 100, 100, 200},
         {0, 1, 2, 3},
         100,
         2},
        {"equal times, just after", LINEAR, CONSTANT, 0, {0, 100, 100, 200}, {0, 1, 2, 3}, 150, 2.5f},
    };
    for (const Case& c : cases) {
        // A new sequence for each row, because the segment recorded by one sample must not carry
        // over into the next case.
        Held<KeyframeSequence> sequence(
            makeSequence(c.interpolation, c.repeat, c.duration, 1, c.times, c.values));
        EXPECT_NEAR(sample(sequence.get(), c.time)[0], c.expected, 1e-6f) << c.name;
    }
}

// Sampling leaves the keyframe indices and times of the segment it used in the sequence. The times
// are shifted by whole periods, so they can be negative or exceed the duration.
TEST(KeyframeSequence, SegmentsRecordedBySampling) {
    Held<KeyframeSequence> equal(makeSequence(LINEAR, CONSTANT, 0, 1, {0, 100, 100, 200}, {0, 1, 2, 3}));
    sample(equal.get(), 100);
    // Keyframes 1 and 2 both lie at 100. The later one starts the segment, which avoids a segment
    // of zero length from 1 to 2.
    EXPECT_EQ(equal->getSegmentIndices()[0], 2);
    EXPECT_EQ(equal->getSegmentIndices()[1], 3);

    Held<KeyframeSequence> loop(makeSequence(LINEAR, LOOP, 1000, 1, {100, 900}, {0, 1}));
    sample(loop.get(), 950);
    EXPECT_EQ(loop->getSegmentTimes()[0], 900);
    // The first keyframe as seen one period on: 100 + 1000.
    EXPECT_EQ(loop->getSegmentTimes()[1], 1100);
    sample(loop.get(), 50);
    // Before the first key the last one is moved back a period, 900 - 1000, so the segment still
    // runs forwards from index 1 to index 0.
    EXPECT_EQ(loop->getSegmentTimes()[0], -100);
    EXPECT_EQ(loop->getSegmentTimes()[1], 100);
    EXPECT_EQ(loop->getSegmentIndices()[0], 1);
    EXPECT_EQ(loop->getSegmentIndices()[1], 0);
}

TEST(KeyframeSequence, QuaternionBlends) {
    // The shorter arc, unnormalised.
    Held<KeyframeSequence> opposite(makeSequence(SLERP, CONSTANT, 0, 4, {0, 100}, {0, 0, 0, 1, 0, 0, 0, -1}));
    // The two quaternions are negatives of each other and stand for the same rotation. Blending
    // them as stored would give zero at the middle; negating one first keeps the result at the
    // identity.
    EXPECT_EQ(sample(opposite.get(), 50), (std::vector<float>{0, 0, 0, 1}));
    Held<KeyframeSequence> quarter(makeSequence(SLERP, CONSTANT, 0, 4, {0, 100}, {0, 0, 0, 1, 0, 0, 1, 0}));
    // The length here is about 0.707, so a caller that needs a unit quaternion has to normalise
    // the sample itself.
    EXPECT_EQ(sample(quarter.get(), 50), (std::vector<float>{0, 0, 0.5f, 0.5f}));

    // SQUAD samples as SLERP and SPLINE as LINEAR, at every time.
    const std::vector<int> times = {0, 100, 250, 400};
    // The second and third quaternions are exact opposites, so the comparison also covers a
    // segment where the shorter arc needs a sign change.
    const std::vector<float> quats = {0, 0, 0, 1, 0, 0.6f, 0, 0.8f, 0, -0.6f, 0, -0.8f, 1, 0, 0, 0};
    for (int repeat : {CONSTANT, LOOP}) {
        Held<KeyframeSequence> slerp(makeSequence(SLERP, repeat, 500, 4, times, quats));
        Held<KeyframeSequence> squad(makeSequence(SQUAD, repeat, 500, 4, times, quats));
        Held<KeyframeSequence> linear(makeSequence(LINEAR, repeat, 500, 4, times, quats));
        Held<KeyframeSequence> spline(makeSequence(SPLINE, repeat, 500, 4, times, quats));
        // From -120 to 694, this runs before the first key, across every segment, through the wrap
        // between 400 and 500 and into the next period.
        for (float t = -120; t < 700; t += 37) {
            EXPECT_EQ(sample(squad.get(), t), sample(slerp.get(), t)) << t;
            EXPECT_EQ(sample(spline.get(), t), sample(linear.get(), t)) << t;
        }
    }
}

// Tracks rely on this: a sampler that cannot handle its input has to leave the output alone rather
// than write part of it.
TEST(KeyframeSequence, WhatSamplingDoesNotWrite) {
    // Component counts the samplers do not handle, unknown interpolations, a value array
    // shorter than the components: the output keeps its content.
    Held<KeyframeSequence> five(
        makeSequence(LINEAR, CONSTANT, 0, 5, {0, 100}, {1, 1, 1, 1, 1, 2, 2, 2, 2, 2}));
    EXPECT_EQ(sample(five.get(), 50, 7), (std::vector<float>(5, 7)));
    Held<KeyframeSequence> slerp3(makeSequence(SLERP, CONSTANT, 0, 3, {0, 100}, {1, 1, 1, 2, 2, 2}));
    EXPECT_EQ(sample(slerp3.get(), 50, 7), (std::vector<float>(3, 7)));
    Held<KeyframeSequence> unknown(makeSequence(LINEAR, CONSTANT, 0, 1, {0, 100}, {1, 2}));
    unknown->setInterpolation(175);
    EXPECT_EQ(sample(unknown.get(), 50, 7), (std::vector<float>{7}));
    Held<KeyframeSequence> pair(makeSequence(LINEAR, CONSTANT, 0, 2, {0, 100}, {1, 1, 2, 2}));
    // One element for two components. Nothing is written, not even the component that would fit.
    midp::array<float> tooShort(1);
    pair->getSampleValue(50, tooShort);
    EXPECT_EQ(tooShort[0], 0.0f);
    // No keyframes and no components; sample still supplies one element, which must keep its 7.
    Held<KeyframeSequence> empty(new KeyframeSequence());
    empty->setInterpolation(LINEAR);
    EXPECT_EQ(sample(empty.get(), 50, 7), (std::vector<float>{7}));
}

TEST(KeyframeSequence, ValidRangeIsClampedToTheKeyframes) {
    const std::vector<int> times = {0, 100, 200, 300};
    const std::vector<float> values = {0, 10, 20, 30};
    Held<KeyframeSequence> sub(makeSequence(LINEAR, CONSTANT, 0, 1, times, values));
    // Keyframes outside the range do not take part: 50 holds keyframe 1 and 250 holds keyframe 2,
    // although 0 and 3 exist on either side.
    sub->setValidRange(1, 2);
    EXPECT_EQ(sample(sub.get(), 50)[0], 10.0f);
    EXPECT_EQ(sample(sub.get(), 250)[0], 20.0f);

    Held<KeyframeSequence> wide(makeSequence(LINEAR, LOOP, 400, 1, times, values));
    // Clamped to 0 to 3. The wrap then runs from 300 to 400 and from 30 back to 0, so 350 gives
    // 15.
    wide->setValidRange(-5, 99);
    EXPECT_EQ(sample(wide.get(), 150)[0], 15.0f);
    EXPECT_EQ(sample(wide.get(), 350)[0], 15.0f) << "from the last keyframe back to the first";

    Held<KeyframeSequence> step(makeSequence(STEP, CONSTANT, 0, 1, times, values));
    step->setValidRange(2, 40);
    EXPECT_EQ(sample(step.get(), 1000)[0], 30.0f);

    // First after last records no segment: the previous one is used (keyframe 0 at first).
    Held<KeyframeSequence> reversed(makeSequence(LINEAR, CONSTANT, 0, 1, times, values));
    reversed->setValidRange(3, 1);
    EXPECT_EQ(sample(reversed.get(), 150)[0], 0.0f);

    // Keyframes removed after a sample: the recorded segment names none and nothing is read.
    Held<KeyframeSequence> shrunk(makeSequence(LINEAR, CONSTANT, 0, 1, times, values));
    // The order matters: this sample records keyframes 2 and 3, the resize leaves only 0 and 1,
    // and the reversed range keeps the next sample from recording a new segment over the stale
    // one.
    sample(shrunk.get(), 250);
    shrunk->setKeyframeSize(2, 1);
    shrunk->setValidRange(1, 0);
    EXPECT_EQ(sample(shrunk.get(), 250, 7)[0], 7.0f);
}

TEST(KeyframeSequence, ExtremeTimesStayDefined) {
    Held<KeyframeSequence> loop(makeSequence(LINEAR, LOOP, 1000, 1, {100, 900}, {0, 1}));
    const float inf = std::numeric_limits<float>::infinity();
    // Converting a float outside the int range, or a NaN, to int is undefined in C++. No value is
    // checked here; the point is that the calls complete, which a sanitizer build checks more
    // strictly.
    for (float t : {1e12f, -1e12f, 1e20f, -1e20f, inf, -inf, std::numeric_limits<float>::quiet_NaN()}) {
        sample(loop.get(), t);  // no undefined behaviour
    }
    // 1e9 + 512 is exactly representable as a float and reduces to 512, so the value is (512 -
    // 100) / 800 = 0.515.
    EXPECT_NEAR(sample(loop.get(), 1e9f + 512)[0], 0.515f, 1e-6f) << "large times reduce exactly";

    // The next period's first keyframe lies beyond the int range: its time saturates.
    Held<KeyframeSequence> far(makeSequence(LINEAR, LOOP, 2000000000, 1, {1000000000, 1500000000}, {0, 1}));
    sample(far.get(), 1800000000.0f);
    EXPECT_EQ(far->getSegmentTimes()[0], 1500000000);
    EXPECT_EQ(far->getSegmentTimes()[1], std::numeric_limits<int>::max());
}

TEST(KeyframeSequence, KeyframeAccessAndSizedConstructor) {
    // The sized constructor makes every keyframe valid at once, 0 to 2, unlike the default one,
    // where makeSequence sets size and range itself.
    Held<KeyframeSequence> sequence(new KeyframeSequence(3, 2, STEP));
    EXPECT_EQ(sequence->getKeyframeCount(), 3);
    EXPECT_EQ(sequence->getValidRangeFirst(), 0);
    EXPECT_EQ(sequence->getValidRangeLast(), 2);
    EXPECT_EQ(sequence->repeatMode, CONSTANT);
    EXPECT_EQ(sequence->getDuration(), 0);
    midp::array<float> value(2);
    value[0] = 4;
    value[1] = 5;
    sequence->setKeyframe(1, 40, value);
    sequence->setKeyframe(3, 99, value);   // outside: ignored
    sequence->setKeyframe(-1, 99, value);  // outside: ignored
    midp::array<float> out(2);
    EXPECT_EQ(sequence->getKeyframe(1, out), 40);
    EXPECT_EQ(out[1], 5.0f);
    EXPECT_EQ(sequence->getKeyframe(7, out), 0);
    // An array that was never allocated is accepted: the time is returned and no value is copied.
    EXPECT_EQ(sequence->getKeyframe(0, midp::array<float>()), 0);
    midp::array<float> single(1);
    single[0] = 9;
    sequence->setKeyframe(2, 80, single);  // fills what it holds
    EXPECT_EQ(sequence->getKeyframe(2, out), 80);
    EXPECT_EQ(out[0], 9.0f);
    EXPECT_EQ(out[1], 0.0f);

    // The product is 2^32, which becomes 0 in 32-bit arithmetic and could pass for a small size.
    // The sequence ends up with no keyframes instead.
    sequence->setKeyframeSize(0x10000, 0x10000);  // values no array can index
    EXPECT_EQ(sequence->getKeyframeCount(), 0);
}

// Ordinary sampling treats SPLINE as LINEAR, so the spline functions are called directly here.
TEST(KeyframeSequence, SplineSupport) {
    Held<KeyframeSequence> loop(makeSequence(SPLINE, LOOP, 400, 1, {0, 100, 200, 300}, {0, 10, 20, 30}));
    KeyframeSequence::calcIndicesAndTimesSPLINE(loop.get(), 250);
    // Four entries in the order segment start, segment end, the key after it, the key before it.
    // The interpolation functions take their points in this same order.
    auto indices = [&](KeyframeSequence* s) {
        return std::vector<int>(s->getSegmentIndices().elements(), s->getSegmentIndices().elements() + 4);
    };
    auto times = [&](KeyframeSequence* s) {
        return std::vector<int>(s->getSegmentTimes().elements(), s->getSegmentTimes().elements() + 4);
    };
    EXPECT_EQ(indices(loop.get()), (std::vector<int>{2, 3, 0, 1}));
    EXPECT_EQ(times(loop.get()), (std::vector<int>{200, 300, 400, 100}));
    // One period back: keyframe 3 moves from 300 to -100 and keyframe 2 from 200 to -200, while
    // keyframes 0 and 1 keep their times.
    KeyframeSequence::calcIndicesAndTimesSPLINE(loop.get(), -50);
    EXPECT_EQ(indices(loop.get()), (std::vector<int>{3, 0, 1, 2}));
    EXPECT_EQ(times(loop.get()), (std::vector<int>{-100, 0, 100, -200}));

    // With a single key all four points are that key in different periods of 50: 10, 60, 110 and
    // -40.
    Held<KeyframeSequence> single(makeSequence(SPLINE, LOOP, 50, 1, {10}, {5}));
    KeyframeSequence::calcIndicesAndTimesSPLINE(single.get(), 20);
    EXPECT_EQ(times(single.get()), (std::vector<int>{10, 60, 110, -40})) << "up to two periods away";

    Held<KeyframeSequence> constant(makeSequence(SPLINE, CONSTANT, 0, 1, {0, 100, 200}, {0, 10, 20}));
    KeyframeSequence::calcIndicesAndTimesSPLINE(constant.get(), 150);
    // CONSTANT has no key to wrap to, so the point after the last keyframe is the last keyframe
    // again. Before the first key all four are keyframe 0.
    EXPECT_EQ(indices(constant.get()), (std::vector<int>{1, 2, 2, 0}));
    KeyframeSequence::calcIndicesAndTimesSPLINE(constant.get(), -1);
    EXPECT_EQ(indices(constant.get()), (std::vector<int>{0, 0, 0, 0}));

    // Catmull-Rom through evenly spaced points on a line stays on the line.
    midp::array<float> value(1);
    // The segment last recorded for this sequence belongs to -50, so getting 15 shows that the
    // call finds its own segment for 150.
    loop->getSampleValueSPLINE(150, value);
    EXPECT_NEAR(value[0], 15.0f, 1e-5f);
    const float p0[4] = {0, 0, 0, 0}, p1[4] = {1, 2, 3, 4}, p2[4] = {2, 4, 6, 8}, p3[4] = {3, 6, 9, 12};
    midp::array<float> out(4);
    // p0 is passed last, following the index order above. At 0 the curve passes through p1 and at
    // 1 through p2; halfway, component 1 is (9 * 2 + 9 * 4 - 0 - 6) / 16 = 3.
    KeyframeSequence::interpolateValueSPLINE4(0, p1, p2, p3, p0, out);
    EXPECT_EQ(out[3], 4.0f);
    KeyframeSequence::interpolateValueSPLINE4(1, p1, p2, p3, p0, out);
    EXPECT_EQ(out[3], 8.0f);
    KeyframeSequence::interpolateValueSPLINE2(0.5f, p1, p2, p3, p0, out);
    EXPECT_EQ(out[1], 3.0f);
}

// The position is the reference position plus the speed times the world time elapsed since the
// reference: (1500 - 1000) * 2 = 1000, and (900 - 1000) * 2 = -200.
TEST(AnimationController, WorldTimeToSequenceTime) {
    AnimationController controller;
    controller.setPosition(0, 1000);
    controller.setSpeed(2, 1000);
    EXPECT_EQ(controller.getPosition(1500), 1000.0f);
    EXPECT_EQ(controller.getPosition(900), -200.0f);
    // Changing the speed moves the reference to world time 1500 at the position reached there,
    // 1000. From then on the new speed counts: 1000 + 500 * 0.5 = 1250.
    controller.setSpeed(0.5f, 1500);
    EXPECT_EQ(controller.getPosition(1500), 1000.0f) << "continuous where the speed changes";
    EXPECT_EQ(controller.getPosition(2000), 1250.0f);

    // The difference of world times is taken in 64 bits.
    controller.setPosition(0, std::numeric_limits<int>::min());
    controller.setSpeed(1, std::numeric_limits<int>::min());
    // The int maximum minus the int minimum is 2^32 - 1, which a 32-bit signed subtraction cannot
    // hold.
    EXPECT_EQ(controller.getPosition(std::numeric_limits<int>::max()), 4294967295.0f);

    // The fields get different values, so a duplicate that mixes two of them up fails.
    controller.setActiveInterval(10, 20);
    controller.weight = 0.25f;
    controller.userID = 6;
    Held<AnimationController> copy(controller.duplicate());
    EXPECT_EQ(copy->getActiveIntervalStart(), 10);
    EXPECT_EQ(copy->getActiveIntervalEnd(), 20);
    EXPECT_EQ(copy->getWeight(), 0.25f);
    EXPECT_EQ(copy->userID, 6);
    EXPECT_EQ(copy->getPosition(0), controller.getPosition(0));
}

TEST(AnimationTrack, WeightedSamples) {
    Held<AnimationTrack> track(makeTrack(makeSequence(LINEAR, CONSTANT, 0, 3, {0, 100}, {0, 2, 4, 2, 4, 8}),
                                         AnimationTrack::TRANSLATION));
    // Copies the floats out, since the returned array is the track's own buffer and the next
    // sample overwrites it.
    auto values = [&](int worldTime) {
        midp::array<float> s = track->getSampleValue(worldTime);
        return std::vector<float>(s.elements(), s.elements() + s.length);
    };
    EXPECT_EQ(values(50), (std::vector<float>{1, 3, 6}));
    track->getController()->weight = 0.5f;
    EXPECT_EQ(values(50), (std::vector<float>{0.5f, 1.5f, 3}));
    track->getController()->weight = 0;
    // Weight 0 gives three zeros, not an empty sample: the track still counts as having a value.
    EXPECT_EQ(values(50), (std::vector<float>{0, 0, 0}));

    // The active interval gates nothing.
    track->getController()->weight = 1;
    track->getController()->setActiveInterval(1000, 2000);
    EXPECT_EQ(values(100), (std::vector<float>{2, 4, 8}));

    // The sample shares the track's buffer.
    midp::array<float> first = track->getSampleValue(0);
    track->getSampleValue(100);
    // first was taken at time 0, where component 0 is 0. It reads 2 now because the second call
    // wrote into the same storage.
    EXPECT_EQ(first[0], 2.0f);

    // A sequence resized after attachment gets a buffer of its size.
    track->getKeyframeSequence()->setKeyframeSize(2, 1);
    // The buffer length has to be checked at each sample, because the sequence can change its
    // component count while the track holds it.
    EXPECT_EQ(track->getSampleValue(50).length, 1);

    // Without a controller or a sequence the sample is empty.
    track->setController(nullptr);
    EXPECT_EQ(track->getSampleValue(50).length, 0);
    Held<AnimationTrack> bare(new AnimationTrack());
    bare->setController(new AnimationController());
    EXPECT_EQ(bare->getSampleValue(50).length, 0);
}

// An empty sample is how a track reports that nothing was written, and animate has to skip the
// property in that case.
TEST(AnimationTrack, ASequenceThatWritesNothingLeavesItsTargetAlone) {
    // One bad byte of a scene file (the interpolation, the component count) must not make an
    // object shrink away frame after frame.
    struct Case {
        const char* name;
        int interpolation, components;
    };
    const Case cases[] = {
        {"unknown interpolation", 175, 3}, {"past the known ones", 181, 3}, {"SLERP of three", SLERP, 3},
        {"SQUAD of three", SQUAD, 3},      {"LINEAR of five", LINEAR, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Held<Group> node(new Group());
        node->setScale(8, 8, 8);
        AnimationTrack* track =
            makeTrack(makeSequence(c.interpolation, CONSTANT, 0, c.components, {0, 100},
                                   std::vector<float>(static_cast<size_t>(2 * c.components), 8)),
                      AnimationTrack::SCALE);
        // A weight other than 1 exposes the error: weighting an unwritten buffer again each frame
        // would take 8 to 4, 2, 1 and 0.5.
        track->getController()->weight = 0.5f;
        node->addAnimationTrack(track);
        for (int frame = 0; frame < 4; ++frame) {
            EXPECT_EQ(track->getSampleValue(frame * 10).length, 0);
            node->animate(frame * 10);
            float scale[3];
            node->getScale(scale);
            EXPECT_EQ(std::vector<float>(scale, scale + 3), (std::vector<float>{8, 8, 8}));
        }
    }

    // A track whose sequence stops writing does not weight its last sample again.
    Held<AnimationTrack> track(
        makeTrack(makeSequence(LINEAR, CONSTANT, 0, 1, {0, 100}, {8, 8}), AnimationTrack::SCALE));
    track->getController()->weight = 0.5f;
    // 8 * 0.5. If the stale buffer were weighted again, the calls below would return 2 and then 1
    // instead of an empty sample.
    EXPECT_EQ(track->getSampleValue(50)[0], 4.0f);
    track->getKeyframeSequence()->setInterpolation(175);
    EXPECT_EQ(track->getSampleValue(50).length, 0);
    EXPECT_EQ(track->getSampleValue(50).length, 0);
}

TEST(AnimationTrack, AnimateAppliesReferencesFirstAndTheLastTrackWins) {
    Held<Group> root(new Group());
    // Kept alive by root once added, so the raw pointer is good for as long as root is held.
    Group* child = new Group();
    root->addChild(child);
    // The child's tracks: two on TRANSLATION, applied in order.
    child->addAnimationTrack(
        makeTrack(makeSequence(LINEAR, CONSTANT, 0, 3, {0}, {1, 1, 1}), AnimationTrack::TRANSLATION));
    child->addAnimationTrack(
        makeTrack(makeSequence(LINEAR, CONSTANT, 0, 3, {0}, {2, 2, 2}), AnimationTrack::TRANSLATION));
    child->addAnimationTrack(
        makeTrack(makeSequence(STEP, CONSTANT, 0, 1, {0, 100}, {1, 0}), AnimationTrack::VISIBILITY));
    // The root's orientation track blends through the zero quaternion halfway.
    AnimationTrack* orientation =
        makeTrack(makeSequence(LINEAR, CONSTANT, 0, 4, {0, 100}, {0, 0, 0, 1, 0, 0, 0, -1}),
                  AnimationTrack::ORIENTATION);
    root->addAnimationTrack(orientation);
    // A recognisable starting orientation, so that falling back to the identity would also show up
    // as a change.
    root->setOrientation(90, 0, 0, 1);
    int before[4];
    root->getOrientationQuatx(before);
    int after[4];
    // Halfway between (0, 0, 0, 1) and its negative, LINEAR gives four zeros. That is no rotation,
    // so the node keeps the orientation it had.
    root->animate(50);
    root->getOrientationQuatx(after);
    EXPECT_EQ(std::vector<int>(after, after + 4), std::vector<int>(before, before + 4))
        << "a blend through zero";

    orientation->getController()->weight = 0;  // a weight-0 orientation track gives zeros
    // Animating only the root reaches the child's tracks too. At 150 the STEP sequence holds its
    // last value, 0, which switches the child's rendering off.
    EXPECT_EQ(root->animate(150), 2147483647);
    float t[3];
    child->getTranslation(t);
    // The second track replaces the first; adding them up would give 3.
    EXPECT_EQ(t[0], 2.0f);
    EXPECT_FALSE(child->renderingEnabled);
    root->getOrientationQuatx(after);
    EXPECT_EQ(std::vector<int>(after, after + 4), std::vector<int>(before, before + 4));
    Transform composite;
    root->getCompositeTransform(&composite);
    // Normalising a zero quaternion divides by zero, and the resulting NaN or infinity would
    // spread through the composite matrix.
    for (float e : composite.matrix) EXPECT_TRUE(std::isfinite(e));

    // A one-component sample on ORIENTATION is ignored.
    root->addAnimationTrack(
        makeTrack(makeSequence(LINEAR, CONSTANT, 0, 1, {0}, {5}), AnimationTrack::ORIENTATION));
    root->animate(0);
    root->getOrientationQuatx(after);
    EXPECT_EQ(std::vector<int>(after, after + 4), std::vector<int>(before, before + 4));
}

TEST(AnimationTrack, ReferencesAndDuplicate) {
    KeyframeSequence* sequence = makeSequence(LINEAR, CONSTANT, 0, 2, {0}, {1, 2});
    Held<AnimationTrack> track(makeTrack(sequence, AnimationTrack::SCALE));
    // Lives on the stack and is not counted itself, but it holds references of its own to the
    // sequence and the controller.
    AnimationTrack copy;
    track->duplicateTo(&copy);
    EXPECT_EQ(copy.property, AnimationTrack::SCALE);
    EXPECT_EQ(copy.getKeyframeSequence(), sequence);
    EXPECT_EQ(copy.getController(), track->getController());
    // One reference from each track: duplicating shares the sequence and does not clone it.
    EXPECT_EQ(sequence->getRefCount(), 2);
    EXPECT_EQ(copy.getSampleValue(0).length, 2) << "a buffer of its own";
}

}  // namespace
