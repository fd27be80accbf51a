// The signal filter: tap counts, smoothstep weights, the 30 ms steps and the blended output.
#include "framework/SignalFilter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "runtime/lang/String.h"

namespace {

std::vector<float> weightsOf(const SignalFilter& filter) {
    const midp::array<float>& w = filter.getWeights();
    return std::vector<float>(&w[0], &w[0] + w.length);
}

// Every window gives an even tap count of at least 4 whose weights are a proper smoothing
// window: finite, 0 at both ends, symmetric and summing to 1. Windows below 90 ms (0 or 2 taps
// by the plain count) get 4.
TEST(SignalFilter, WindowGivesEvenTapsOfAProperWindow) {
    struct Case {
        int windowMs;
        int taps;
    };
    const Case cases[] = {
        {400, 14}, {1800, 60}, {1250, 42}, {800, 26}, {850, 28}, {1000, 34}, {150, 6},
        {120, 4},  {90, 4},    {89, 4},    {59, 4},   {50, 4},   {0, 4},     {-300, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.windowMs);
        SignalFilter filter(c.windowMs, 0.0f);
        ASSERT_EQ(filter.getTaps(), c.taps);
        std::vector<float> w = weightsOf(filter);
        ASSERT_EQ(w.size(), static_cast<size_t>(c.taps));
        EXPECT_EQ(w.front(), 0.0f);
        EXPECT_EQ(w.back(), 0.0f);
        float sum = 0.0f;
        for (int i = 0; i < c.taps; ++i) {
            EXPECT_TRUE(std::isfinite(w[i]));
            EXPECT_EQ(w[i], w[c.taps - 1 - i]);
            sum += w[i];
        }
        EXPECT_NEAR(sum, 1.0f, 1e-5f);
    }
}

TEST(SignalFilter, SmoothstepWeightsOfFourAndEightTaps) {
    EXPECT_EQ(weightsOf(SignalFilter(120, 0.0f)), (std::vector<float>{0.0f, 0.5f, 0.5f, 0.0f}));
    // smoothstep of 0, 1/4, 1/2 and 3/4, mirrored, divided by their sum 3.
    const float rising[] = {0.0f, 0.15625f, 0.5f, 0.84375f};
    std::vector<float> w = weightsOf(SignalFilter(240, 0.0f));
    ASSERT_EQ(w.size(), 8u);
    for (int i = 0; i < 4; ++i) {
        EXPECT_FLOAT_EQ(w[i], rising[i] / 3.0f) << i;
        EXPECT_FLOAT_EQ(w[7 - i], rising[i] / 3.0f) << 7 - i;
    }
}

// After a jump the newest sample meets weight 0, so the first step still gives the old value; read
// right at a step, the output is the step before it.
TEST(SignalFilter, StepFromZeroToOneOnFourTaps) {
    SignalFilter filter(120, 0.0f);
    filter.setTargetValue(1.0f);
    const float outputs[] = {0.0f, 0.5f, 1.0f, 1.0f};
    float previous = 0.0f;
    for (float expected : outputs) {
        filter.update(30);
        EXPECT_EQ(filter.getStepOutput(), expected);
        EXPECT_EQ(filter.getFilteredValue(), previous);  // no time since the step
        previous = expected;
    }
}

TEST(SignalFilter, StepsOncePerThirtyMillisecondsOfAnyUpdate) {
    SignalFilter filter(120, 0.0f);
    filter.setTargetValue(1.0f);
    filter.update(60);  // two steps: 0, then 0.5
    ASSERT_EQ(filter.getStepOutput(), 0.5f);

    filter.update(29);
    EXPECT_EQ(filter.getStepTime(), 29);
    EXPECT_EQ(filter.getStepOutput(), 0.5f);
    EXPECT_FLOAT_EQ(filter.getFilteredValue(), 0.5f * 29 / 30);

    filter.update(1);  // exactly one step: the output the third step gives
    EXPECT_EQ(filter.getStepTime(), 0);
    EXPECT_EQ(filter.getStepOutput(), 1.0f);
    EXPECT_EQ(filter.getFilteredValue(), 0.5f);

    // A long frame runs every step it covers and keeps the rest.
    SignalFilter late(120, 0.0f);
    late.setTargetValue(1.0f);
    late.update(95);
    EXPECT_EQ(late.getStepTime(), 5);
    EXPECT_EQ(late.getStepOutput(), 1.0f);
    EXPECT_FLOAT_EQ(late.getFilteredValue(), (5 * 1.0f + 25 * 0.5f) / 30);
}

TEST(SignalFilter, SteadyStateHoldsAtEveryStepTime) {
    for (float v : {0.0f, 80.0f, -3.25f, 1e6f}) {
        SCOPED_TRACE(v);
        SignalFilter filter(400, 7.0f);
        filter.setTargetValue(-50.0f);
        filter.update(100);
        filter.setSteadyState(v);
        // Through two steps: the weights sum to 1 within float rounding.
        for (int t = 0; t < 60; ++t) {
            EXPECT_FLOAT_EQ(filter.getFilteredValue(), v) << t;
            filter.update(1);
        }
    }
    // A new filter rests at its initial value.
    SignalFilter initial(800, 80.0f);
    initial.update(1000);
    EXPECT_FLOAT_EQ(initial.getFilteredValue(), 80.0f);
}

TEST(SignalFilter, ClassIsGenericSignalFilterOfOneSecond) {
    SignalFilter filter(400, 0.0f);
    midp::Class* cls = filter.getClass();
    midp::INCREF(cls);
    midp::String* name = cls->getName();
    midp::INCREF(name);
    EXPECT_STREQ(name->c_str(), "generic.SignalFilter");
    midp::Object* made = cls->newInstance();
    midp::INCREF(made);
    auto* instance = dynamic_cast<SignalFilter*>(made);
    ASSERT_NE(instance, nullptr);
    EXPECT_EQ(instance->getTaps(), 34);
    EXPECT_EQ(instance->getFilteredValue(), 0.0f);
    midp::DECREF(made);
    midp::DECREF(name);
    midp::DECREF(cls);
}

}  // namespace
