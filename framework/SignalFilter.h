#pragma once

#include "runtime/lang/Object.h"
#include "runtime/util/array.h"

MIDP_DECLARE_CLASS_DESCRIPTOR(SignalFilter);

// Smooths a jumpy value over time: a low-pass FIR filter whose symmetric window of smoothstep
// weights covers the samples of the last window length, sampled every 30 ms. Between two steps
// the output blends from the step before the last to the last one, so it moves every frame and
// trails the input by about half a window. One owner drives it on one thread.
class SignalFilter : public midp::Object {
public:
    // Milliseconds between two samples.
    static constexpr int STEP_MS = 30;
    // Fewest taps: a shorter window would leave the weights empty or summing to 0.
    static constexpr int MIN_TAPS = 4;

    // A window of windowMs / 30 taps (truncated, made even, at least MIN_TAPS), resting at
    // `initial`.
    SignalFilter(int windowMs, float initial);
    ~SignalFilter() override = default;
    SignalFilter(const SignalFilter&) = delete;
    SignalFilter& operator=(const SignalFilter&) = delete;

    midp::Class* getClass() override;

    // The input value that the next steps sample.
    void setTargetValue(float value) { m_target = value; }
    // Every past sample, the target and both outputs become `value`: the filter rests there.
    void setSteadyState(float value);
    // Advances by dt milliseconds: one filter step per 30 ms accumulated, however large dt is.
    void update(int dt);
    // The output, blended between the last two steps by the time since the last one.
    float getFilteredValue() const;

    int getTaps() const { return m_taps; }
    const midp::array<float>& getWeights() const { return m_weights; }
    // The output of the last step, and the milliseconds accumulated since it.
    float getStepOutput() const { return m_output; }
    int getStepTime() const { return m_stepTime; }

    // 3 t^2 - 2 t^3, not clamped.
    static float smoothStep(float t);

private:
    // Fills the weights: smoothstep rising from 0 at both ends to the middle, summing to 1.
    void initSmoothstepFIR();
    // Samples the target and computes one output.
    void doFilterStep();

    midp::array<float> m_weights;
    midp::array<float> m_history;  // ring of past samples; m_writeIndex is the newest
    float m_previousOutput = 0.0f;
    float m_output = 0.0f;
    float m_target = 0.0f;
    int m_writeIndex = 0;
    int m_taps;
    int m_stepTime = 0;  // 0 to 29 after update
};
