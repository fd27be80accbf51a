#pragma once

#include <atomic>

#include "runtime/lang/Runnable.h"

namespace midp {

MIDP_DECLARE_CLASS_DESCRIPTOR(Timer);
MIDP_DECLARE_CLASS_DESCRIPTOR(TimerTask);

class Timer;

// Where scheduled timers are registered: the runtime, which keeps each with a counted reference
// until it is destroyed and then cancels them. It installs itself with Timer::setRegistry.
class TimerRegistry {
public:
    virtual ~TimerRegistry() = default;
    virtual void scheduleTimer(Timer* timer, long delay) = 0;
    virtual void scheduleTimer(Timer* timer, long delay, long period) = 0;
    virtual void scheduleTimerAtFixedRate(Timer* timer, long delay, long period) = 0;
};

// A task for a Timer. No timer ever runs one: the runtime has no scheduler.
class TimerTask : public Runnable {
public:
    // Records that the task ran (subclasses that replace it do not).
    void run() override;
    Class* getClass() override;

    // False when already cancelled; otherwise marks it cancelled and answers whether a run was
    // still to come (periodic, or not run yet).
    bool cancel();
    long long scheduledExecutionTime() const { return m_lastScheduledExecutionTime; }
    void setLastScheduledExecutionTime(long long time) { m_lastScheduledExecutionTime = time; }
    bool wantsToCancel() const { return m_cancelRequested; }

private:
    long long m_lastScheduledExecutionTime = 0;
    bool m_periodic = false;  // nothing sets it
    bool m_ran = false;
    bool m_cancelRequested = false;
};

// A timer that stores its schedule and registers itself with the runtime; it never fires.
class Timer : public Object {
public:
    Timer() = default;
    ~Timer() override;
    Timer(const Timer&) = delete;
    Timer& operator=(const Timer&) = delete;

    Class* getClass() override;

    TimerTask* getTask() const { return m_task; }
    int getDelay() const { return m_delay; }
    int getPeriod() const { return m_period; }
    bool isFixedRate() const { return m_fixedRate; }
    void setTask(TimerTask* task);

    // Store the schedule, then register the timer with the runtime.
    void schedule(TimerTask* task, long delay);
    void schedule(TimerTask* task, long delay, long period);
    void scheduleAtFixedRate(TimerTask* task, long delay, long period);
    // Drops the task and cancels it (deleting it when nobody else holds it). The timer stays
    // registered.
    void cancel();

    // The registry that schedule reports to; none (null) until the runtime installs itself.
    static void setRegistry(TimerRegistry* registry);

private:
    void store(TimerTask* task, long delay, long period, bool fixedRate);

    TimerTask* m_task = nullptr;
    int m_delay = 0;
    int m_period = 0;
    bool m_fixedRate = false;
};

}  // namespace midp
