// Frame pacing over a monotonic clock.

#include "engine/loop/FramePacing.h"

#include <chrono>
#include <cstdint>

#include "runtime/lang/Thread.h"

namespace framepacing {

// Works out each pass's sleep and frame time, and supplies the real and the fixed-step clock
// behind them. In fixed-step mode startPass adds 33 ms, so pace sees a full slot, asks for no
// sleep and returns a 33 ms frame. Worker threads sleep on that same time, and one mutex and one
// condition variable tie them to the loop.
Pace pace(long long mark, long long now) {
    int d = static_cast<int32_t>(static_cast<uint32_t>(now) - static_cast<uint32_t>(mark));
    if (d <= 0) d = 1;
    if (d <= FRAME_MS - 1) return Pace{FRAME_MS - d, FRAME_MS, mark + FRAME_MS};
    return Pace{0, d, now};
}

long long MonotonicClock::nowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

void MonotonicClock::sleepMs(int ms) {
    midp::Thread::sleep(ms);
}

// Installed (not owned) while it exists; makeClock installs the program's shared in place of that.
FixedStepClock::FixedStepClock() {
    MediaClock::install(this);
}

FixedStepClock::~FixedStepClock() {
    MediaClock::uninstall(this);
}

long long FixedStepClock::nowMs() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_now;
}

// The caller must hold m_mutex.
bool FixedStepClock::settledLocked() const {
    // Every working thread sleeps and none of them is due.
    if (static_cast<int>(m_sleepers.size()) < m_working) return false;
    // A due or stopped sleeper keeps its entry until it has woken, so it still counts as having
    // work to do.
    for (const auto& [wakeTime, stop] : m_sleepers)
        if (wakeTime <= m_now || stop->load(std::memory_order_acquire)) return false;
    return true;
}

void FixedStepClock::startPass() {
    std::unique_lock<std::mutex> lock(m_mutex);
    const auto settle = [&] {
        // On timeout the pass simply goes on, so a stuck worker delays it but can't block it for
        // good.
        m_changed.wait_for(lock, std::chrono::milliseconds(SETTLE_BOUND_MS), [&] { return settledLocked(); });
    };
    // Fades started in the last pass take their first step at its time, then time moves on.
    settle();
    m_now += FRAME_MS;
    m_changed.notify_all();
    settle();
}

void FixedStepClock::sleepMillis(long ms, const std::atomic<bool>& stop) {
    std::unique_lock<std::mutex> lock(m_mutex);
    const long long wakeTime = m_now + (ms > 0 ? ms : 0);
    // Sleepers may share a wake time; the iterator makes sure each one erases its own entry.
    auto entry = m_sleepers.emplace(wakeTime, &stop);
    m_changed.notify_all();
    m_changed.wait(lock, [&] { return m_now >= wakeTime || stop.load(std::memory_order_acquire); });
    m_sleepers.erase(entry);
    m_changed.notify_all();
}

// Call after setting a stop flag, as a sleeper rechecks its flag only when notified.
void FixedStepClock::wake() {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_changed.notify_all();
}

void FixedStepClock::workStarted() {
    std::lock_guard<std::mutex> lock(m_mutex);
    ++m_working;
}

void FixedStepClock::workEnded() {
    std::lock_guard<std::mutex> lock(m_mutex);
    --m_working;
    m_changed.notify_all();
}

std::shared_ptr<Clock> makeClock(bool fixedStep) {
    if (!fixedStep) return std::make_shared<MonotonicClock>();
    auto clock = std::make_shared<FixedStepClock>();
    MediaClock::installShared(clock);
    return clock;
}

void endClock(std::shared_ptr<Clock>& clock) {
    // The cast gives null for the monotonic clock, which is then just released.
    if (auto* media = dynamic_cast<MediaClock*>(clock.get())) MediaClock::uninstall(media);
    clock.reset();
}

}  // namespace framepacing
