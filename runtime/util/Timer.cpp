/*
 * Timers do no timing themselves: scheduling stores the task and its times in the timer, then
 * hands the timer to the installed registry. With no registry set, a schedule call only stores.
 * Cancelling detaches the task and marks it cancelled.
 */
#include "runtime/util/Timer.h"

#include "runtime/lang/String.h"

namespace midp {

namespace {

// The release store in setRegistry pairs with registry()'s acquire load, so a thread seeing the
// pointer sees what was written before it.
std::atomic<TimerRegistry*> g_registry{nullptr};

TimerRegistry* registry() {
    return g_registry.load(std::memory_order_acquire);
}

}  // namespace

MIDP_DEFINE_CLASS_DESCRIPTOR(Timer, "java.util.Timer", new Timer())

MIDP_DEFINE_CLASS_DESCRIPTOR(TimerTask, "java.util.TimerTask", nullptr)

// ---- TimerTask

void TimerTask::run() {
    m_ran = true;
}

Class* TimerTask::getClass() {
    return new TimerTaskClass();
}

bool TimerTask::cancel() {
    if (m_cancelRequested) return false;
    m_cancelRequested = true;
    return m_periodic || !m_ran;
}

// ---- Timer

Timer::~Timer() {
    releaseRef(m_task);
}

Class* Timer::getClass() {
    return new TimerClass();
}

void Timer::setTask(TimerTask* task) {
    assignRef(m_task, task);
}

void Timer::store(TimerTask* task, long delay, long period, bool fixedRate) {
    setTask(task);
    // Only the stored copies are narrowed to int; the registry receives the full long values.
    m_delay = static_cast<int>(delay);
    m_period = static_cast<int>(period);
    m_fixedRate = fixedRate;
}

void Timer::schedule(TimerTask* task, long delay) {
    store(task, delay, 0, false);
    if (TimerRegistry* r = registry()) r->scheduleTimer(this, delay);
}

void Timer::schedule(TimerTask* task, long delay, long period) {
    store(task, delay, period, false);
    if (TimerRegistry* r = registry()) r->scheduleTimer(this, delay, period);
}

void Timer::scheduleAtFixedRate(TimerTask* task, long delay, long period) {
    store(task, delay, period, true);
    if (TimerRegistry* r = registry()) r->scheduleTimerAtFixedRate(this, delay, period);
}

void Timer::cancel() {
    if (!m_task) return;
    TimerTask* task = m_task;
    // setTask(nullptr) may drop the last other reference, so this one keeps the task alive through
    // cancel().
    INCREF(task);
    setTask(nullptr);
    task->cancel();
    DECREF(task);
}

void Timer::setRegistry(TimerRegistry* r) {
    g_registry.store(r, std::memory_order_release);
}

}  // namespace midp
