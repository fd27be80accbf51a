/*
 * Checks that a timer only stores its schedule and passes it to a registry, and that cancelling
 * releases the task. The registry is set for the whole Timer class, so the fixture installs a
 * recording one and takes it away again. The task adds to a counter when destroyed, which lets the
 * tests see when the last reference went. No time passes in these tests: a task runs only where a
 * test calls run itself.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "runtime/lang/RuntimeClass.h"
#include "runtime/lang/String.h"
#include "runtime/lang/Thread.h"
#include "runtime/util/Timer.h"

namespace {

class CountedTask : public midp::TimerTask {
public:
    explicit CountedTask(int* destroyed) : m_destroyed(destroyed) {}
    ~CountedTask() override { ++*m_destroyed; }

private:
    int* m_destroyed;
};

// Stands in for the runtime: keeps what was scheduled.
class RecordingRegistry : public midp::TimerRegistry {
public:
    // The timer pointer is borrowed, so an entry is meaningful only while its timer exists.
    struct Entry {
        midp::Timer* timer;
        long delay;
        long period;  // -1: the one-shot form
        bool fixedRate;
    };
    std::vector<Entry> entries;

    void scheduleTimer(midp::Timer* timer, long delay) override {
        entries.push_back({timer, delay, -1, false});
    }
    void scheduleTimer(midp::Timer* timer, long delay, long period) override {
        entries.push_back({timer, delay, period, false});
    }
    void scheduleTimerAtFixedRate(midp::Timer* timer, long delay, long period) override {
        entries.push_back({timer, delay, period, true});
    }
};

class TimerTest : public testing::Test {
protected:
    void SetUp() override { midp::Timer::setRegistry(&registry); }
    // The registry is a member of the fixture and dies with it, so the class-wide pointer must be
    // cleared first. Tests outside the fixture also rely on finding none.
    void TearDown() override { midp::Timer::setRegistry(nullptr); }
    RecordingRegistry registry;
};

TEST_F(TimerTest, ScheduleStoresAndRegistersButNeverRuns) {
    int destroyed = 0;
    auto* task = new CountedTask(&destroyed);
    midp::Timer timer;
    timer.schedule(task, 100);
    EXPECT_EQ(timer.getTask(), task);
    // The new task started without references, and this one is the timer's.
    EXPECT_EQ(task->getRefCount(), 1);
    EXPECT_EQ(timer.getDelay(), 100);
    // A one-shot timer stores period 0, while the recorder marks the same call with -1 to show
    // which overload was used.
    EXPECT_EQ(timer.getPeriod(), 0);
    EXPECT_FALSE(timer.isFixedRate());

    timer.schedule(task, 100, 250);
    EXPECT_EQ(timer.getPeriod(), 250);
    // All three calls reach the registry, so entry 2 is this one, with delay 5 and period 10.
    timer.scheduleAtFixedRate(task, 5, 10);
    EXPECT_TRUE(timer.isFixedRate());
    EXPECT_EQ(task->getRefCount(), 1) << "rescheduling the same task keeps one reference";

    ASSERT_EQ(registry.entries.size(), 3u);
    EXPECT_EQ(registry.entries[0].timer, &timer);
    EXPECT_EQ(registry.entries[0].period, -1);
    EXPECT_EQ(registry.entries[1].period, 250);
    EXPECT_TRUE(registry.entries[2].fixedRate);

    EXPECT_EQ(task->scheduledExecutionTime(), 0);
    EXPECT_FALSE(task->wantsToCancel());
    EXPECT_EQ(destroyed, 0);
}

TEST_F(TimerTest, CancelDropsAndCancelsTheTask) {
    int destroyed = 0;
    midp::Timer timer;
    timer.cancel();  // no task: nothing happens
    // The task's count goes from 0 to 1 here and back to 0 in cancel, which deletes it. The next
    // cancel finds no task, so the counter stays at 1.
    timer.schedule(new CountedTask(&destroyed), 100, 100);
    timer.cancel();
    EXPECT_EQ(timer.getTask(), nullptr);
    EXPECT_EQ(destroyed, 1) << "the timer held the only reference";
    timer.cancel();
    EXPECT_EQ(destroyed, 1);

    // A task someone else holds survives, cancelled.
    CountedTask held(&destroyed);
    // The task is a local object and must not be deleted through its count. With this reference
    // the count goes 1, 2, 1 and never reaches zero.
    held._incRef();
    timer.schedule(&held, 1);
    timer.cancel();
    EXPECT_TRUE(held.wantsToCancel());
    EXPECT_EQ(held.getRefCount(), 1);
}

TEST(TimerTask, CancelAnswers) {
    int destroyed = 0;
    CountedTask fresh(&destroyed);
    // Only the first cancel of a task that has not run answers true; repeating it answers false.
    EXPECT_TRUE(fresh.cancel()) << "a task that has not run";
    EXPECT_FALSE(fresh.cancel());
    EXPECT_FALSE(fresh.cancel());

    CountedTask ran(&destroyed);
    // CountedTask does not override run, so this is the base version, which marks the task as
    // having run. A later cancel then answers false but still sets the cancel wish.
    ran.run();
    EXPECT_FALSE(ran.cancel()) << "a task whose base run has run";
    EXPECT_TRUE(ran.wantsToCancel());

    ran.setLastScheduledExecutionTime(1234);
    EXPECT_EQ(ran.scheduledExecutionTime(), 1234);
}

TEST(Timer, SchedulingWithoutARegistryOnlyStores) {
    midp::Timer timer;
    int destroyed = 0;
    timer.schedule(new CountedTask(&destroyed), 7);
    EXPECT_EQ(timer.getDelay(), 7);
}

TEST(TimerTask, Descriptors) {
    struct Case {
        midp::Class* cls;
        const char* name;
        bool makesInstance;
    };
    int destroyed = 0;
    CountedTask task(&destroyed);
    midp::Timer timer;
    const Case cases[] = {
        {task.getClass(), "java.util.TimerTask", false},
        {timer.getClass(), "java.util.Timer", true},
        {new midp::RuntimeClass(), "java.lang.Runtime", false},
    };
    for (const Case& c : cases) {
        midp::INCREF(c.cls);
        std::unique_ptr<midp::String> name(c.cls->getName());
        EXPECT_TRUE(name->equals(c.name)) << c.name;
        midp::Object* made = c.cls->newInstance();
        EXPECT_EQ(made != nullptr, c.makesInstance) << c.name;
        // A made instance goes from count 0 to 1 and back, which deletes it. Two of the three
        // cases make nothing, so both calls must accept null.
        midp::INCREF(made);
        midp::DECREF(made);
        midp::DECREF(c.cls);
    }
}

}  // namespace
