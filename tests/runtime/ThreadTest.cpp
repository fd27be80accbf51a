#include <gtest/gtest.h>

#include <atomic>
#include <climits>
#include <memory>
#include <thread>
#include <vector>

#include "runtime/lang/String.h"
#include "runtime/lang/Thread.h"
#include "runtime/lang/ThreadTest.h"

namespace {

// Polls a condition with the runtime's 1 ms yield. The bound only turns a broken wait into a
// failure instead of a hang; no test depends on how long anything takes.
template <class Condition>
bool waitFor(Condition condition) {
    for (int i = 0; i < 60000; ++i) {
        if (condition()) return true;
        midp::Thread::yield();
    }
    return condition();
}

// A thread whose body waits for a go signal, then records that it ran.
class GatedThread : public midp::Thread {
public:
    GatedThread(std::atomic<bool>& go, std::atomic<int>& ran, std::atomic<int>& destroyed)
        : m_go(go), m_ran(ran), m_destroyed(destroyed) {}
    ~GatedThread() override { m_destroyed.fetch_add(1); }
    void run() override {
        while (!m_go.load()) yield();
        m_ran.fetch_add(1);
    }

private:
    std::atomic<bool>& m_go;
    std::atomic<int>& m_ran;
    std::atomic<int>& m_destroyed;
};

class CountingRunnable : public midp::Runnable {
public:
    std::atomic<int> runs{0};
    std::thread::id runOn;
    void run() override {
        runOn = std::this_thread::get_id();
        runs.fetch_add(1);
    }
    midp::Class* getClass() override { return nullptr; }
};

TEST(Thread, ReleasedRightAfterStartRunsToItsEndAndIsDeletedOnce) {
    std::atomic<bool> go{false};
    std::atomic<int> ran{0};
    std::atomic<int> destroyed{0};
    auto* thread = new GatedThread(go, ran, destroyed);
    midp::INCREF(thread);
    thread->start();
    midp::DECREF(thread);  // the running thread now holds the only reference
    EXPECT_EQ(destroyed.load(), 0);
    go.store(true);
    ASSERT_TRUE(waitFor([&] { return destroyed.load() == 1; }));
    EXPECT_EQ(ran.load(), 1);
    EXPECT_EQ(destroyed.load(), 1);
}

TEST(Thread, JoinWaitsForTheBodyAndSeesItsWrites) {
    CountingRunnable target;
    target._incRef();
    auto* thread = new midp::Thread(&target);
    midp::INCREF(thread);
    EXPECT_EQ(target.getRefCount(), 2) << "the thread holds its target";
    thread->start();
    thread->join();
    EXPECT_FALSE(thread->isAlive());
    EXPECT_EQ(target.runs.load(), 1);
    EXPECT_NE(target.runOn, std::this_thread::get_id());
    // The POSIX thread drops its reference after marking the thread dead; wait for that
    // before releasing ours, so the object goes with the last release here.
    ASSERT_TRUE(waitFor([&] { return thread->getRefCount() == 1; }));
    midp::DECREF(thread);
    EXPECT_EQ(target.getRefCount(), 1) << "the thread released its target";
}

TEST(Thread, StartMainThreadRunsOnTheCallerAndEndsNotAlive) {
    CountingRunnable target;
    target._incRef();
    midp::Thread thread(&target);
    thread.startMainThread();
    EXPECT_EQ(target.runs.load(), 1);
    EXPECT_EQ(target.runOn, std::this_thread::get_id());
    EXPECT_FALSE(thread.isAlive());
    thread.join();  // returns at once
    EXPECT_EQ(thread.getPriority(), 128);
}

TEST(Thread, NeverStartedAndTargetless) {
    midp::Thread idle;
    EXPECT_FALSE(idle.isAlive());
    idle.join();
    EXPECT_EQ(idle.getPriority(), 128);
    idle.setPriority(5);
    idle.startMainThread();  // no target, no body: nothing runs
    EXPECT_FALSE(idle.isAlive());

    midp::Class* cls = idle.getClass();
    midp::INCREF(cls);
    std::unique_ptr<midp::String> name(cls->getName());
    EXPECT_TRUE(name->equals("java.lang.Thread"));
    EXPECT_EQ(cls->newInstance(), nullptr);
    midp::DECREF(cls);
}

TEST(Thread, FailedCreationLeavesTheThreadDeadAndJoinable) {
    std::atomic<bool> go{true};
    std::atomic<int> ran{0};
    std::atomic<int> destroyed{0};
    auto* thread = new GatedThread(go, ran, destroyed);
    midp::INCREF(thread);
    midp::test::failNextThreadStart();
    testing::internal::CaptureStderr();
    thread->start();
    std::string printed = testing::internal::GetCapturedStderr();
    EXPECT_NE(printed.find("pthread_create"), std::string::npos) << printed;
    EXPECT_FALSE(thread->isAlive());
    thread->join();  // must not hang
    EXPECT_EQ(thread->getRefCount(), 1) << "the new thread's reference was dropped";
    EXPECT_EQ(thread->getPriority(), 128);
    EXPECT_EQ(ran.load(), 0);

    // The hook fails one start only.
    thread->start();
    thread->join();
    EXPECT_EQ(ran.load(), 1);
    ASSERT_TRUE(waitFor([&] { return thread->getRefCount() == 1; }));
    midp::DECREF(thread);
    EXPECT_EQ(destroyed.load(), 1);

    // Without a reference of the caller, the failed start deletes the object.
    auto* orphan = new GatedThread(go, ran, destroyed);
    midp::test::failNextThreadStart();
    testing::internal::CaptureStderr();
    orphan->start();
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(destroyed.load(), 2);
}

TEST(Thread, ThousandStartReleaseCycles) {
    constexpr int CYCLES = 1000;
    std::atomic<bool> go{true};
    std::atomic<int> ran{0};
    std::atomic<int> destroyed{0};
    for (int i = 0; i < CYCLES; ++i) {
        auto* thread = new GatedThread(go, ran, destroyed);
        if (i % 2) {
            thread->start();  // nobody but the running thread ever holds it
            continue;
        }
        midp::INCREF(thread);
        thread->start();
        midp::DECREF(thread);
    }
    ASSERT_TRUE(waitFor([&] { return destroyed.load() == CYCLES; }));
    EXPECT_EQ(ran.load(), CYCLES);
}

TEST(Thread, PriorityOfARunningThread) {
    std::atomic<bool> go{false};
    std::atomic<int> ran{0};
    std::atomic<int> destroyed{0};
    auto* thread = new GatedThread(go, ran, destroyed);
    midp::INCREF(thread);
    thread->start();
    int priority = thread->getPriority();
    EXPECT_GE(priority, 0);
    EXPECT_NE(priority, 128);
    go.store(true);
    thread->join();
    EXPECT_EQ(thread->getPriority(), 128) << "a finished thread's handle is not asked";
    midp::DECREF(thread);
    ASSERT_TRUE(waitFor([&] { return destroyed.load() == 1; }));
}

TEST(ThreadMutex, ExcludesAndAllowsNestedLocking) {
    std::unique_ptr<midp::ThreadMutex> mutex(midp::Thread::createMutex());
    EXPECT_EQ(mutex->lock(), 0);
    EXPECT_EQ(mutex->lock(), 0) << "the holder may lock again";
    EXPECT_EQ(mutex->unlock(), 0);
    EXPECT_EQ(mutex->unlock(), 0);

    int counter = 0;  // plain: only the mutex protects it
    auto work = [&] {
        for (int i = 0; i < 10000; ++i) {
            mutex->lock();
            ++counter;
            mutex->unlock();
        }
    };
    std::thread a(work);
    std::thread b(work);
    a.join();
    b.join();
    EXPECT_EQ(counter, 20000);
}

// A thread whose body sleeps for each of the given times, noting after each sleep that it came
// back and that the thread still counts as alive.
class SleepingThread : public midp::Thread {
public:
    std::vector<long> times;
    std::vector<bool> aliveAfter;
    void run() override {
        for (long ms : times) {
            sleep(ms);
            aliveAfter.push_back(isAlive());
        }
    }
};

TEST(Thread, SleepsOfNothingOrLessReturnAndTheThreadRunsOn) {
    const std::vector<long> times{0, -5, LONG_MIN, 1, 0};
    for (bool ownThread : {false, true}) {
        auto* thread = new SleepingThread();
        midp::INCREF(thread);
        thread->times = times;
        if (ownThread) {
            thread->start();
            thread->join();
        } else {
            thread->startMainThread();
        }
        EXPECT_EQ(thread->aliveAfter, std::vector<bool>(times.size(), true)) << ownThread;
        EXPECT_FALSE(thread->isAlive()) << ownThread;
        midp::DECREF(thread);
    }
}

}  // namespace
