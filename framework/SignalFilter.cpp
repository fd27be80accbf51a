// The signal filter: smoothstep FIR weights, the 30 ms steps and the blended output.
#include "framework/SignalFilter.h"

#include "runtime/lang/String.h"

// Smooths a value that may jump: update cuts time into fixed steps, each storing the target in a
// ring of samples and taking their weighted sum. The weights are scaled to sum to 1, so a constant
// target passes unchanged but for rounding. getFilteredValue blends the last two sums by the time
// left over.
MIDP_DEFINE_CLASS_DESCRIPTOR(SignalFilter, "generic.SignalFilter", new SignalFilter(1000, 0.0f))

namespace {

int tapsForWindow(int windowMs) {
    int taps = static_cast<int>(windowMs / static_cast<double>(SignalFilter::STEP_MS));
    // Even, because the weights are filled in mirrored pairs: 1000 ms at 30 ms a step gives 33,
    // raised to 34.
    if (taps % 2 != 0) ++taps;
    return taps < SignalFilter::MIN_TAPS ? SignalFilter::MIN_TAPS : taps;
}

}  // namespace

SignalFilter::SignalFilter(int windowMs, float initial) : m_taps(tapsForWindow(windowMs)) {
    m_weights = midp::array<float>(m_taps);
    m_history = midp::array<float>(m_taps);
    initSmoothstepFIR();
    m_target = initial;
    setSteadyState(initial);
}

midp::Class* SignalFilter::getClass() {
    return new SignalFilterClass();
}

// Equal samples make the ring position irrelevant, and equal outputs do the same for the time left
// in m_stepTime.
void SignalFilter::setSteadyState(float value) {
    for (int i = 0; i < m_taps; ++i) m_history[i] = value;
    m_target = value;
    m_previousOutput = value;
    m_output = value;
}

void SignalFilter::update(int dt) {
    m_stepTime += dt;
    while (m_stepTime >= STEP_MS) {
        m_stepTime -= STEP_MS;
        doFilterStep();
    }
}

float SignalFilter::getFilteredValue() const {
    // 10 ms into a 30 ms step gives one third of the newest output and two thirds of the one
    // before.
    double x = m_stepTime / static_cast<double>(STEP_MS);
    return static_cast<float>(x * m_output + (1.0 - x) * m_previousOutput);
}

float SignalFilter::smoothStep(float t) {
    return 3.0f * t * t - 2.0f * t * t * t;
}

void SignalFilter::initSmoothstepFIR() {
    float sum = 0.0f;
    for (int i = 0; i < m_taps / 2; ++i) {
        float w = smoothStep(static_cast<float>(i * (2.0 / m_taps)));
        m_weights[i] = w;
        m_weights[m_taps - 1 - i] = w;
        sum += 2.0f * w;
    }
    for (int i = 0; i < m_taps; ++i) m_weights[i] /= sum;
}

void SignalFilter::doFilterStep() {
    m_previousOutput = m_output;
    m_output = 0.0f;
    m_history[m_writeIndex] = m_target;
    // history[(m_writeIndex + i) mod N] is the sample taken i steps ago: the newest one meets
    // weight 0 and counts from the next step on.
    for (int i = 0; i < m_taps; ++i) m_output += m_history[(m_writeIndex + i) % m_taps] * m_weights[i];
    // Moving backwards makes the next step overwrite the oldest sample and keeps ages rising from
    // m_writeIndex.
    if (--m_writeIndex < 0) m_writeIndex = m_taps - 1;
}
