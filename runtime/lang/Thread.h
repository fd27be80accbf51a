#pragma once

#include <pthread.h>

#include <atomic>

#include "runtime/lang/PThreadMutex.h"
#include "runtime/lang/Runnable.h"

namespace midp {

MIDP_DECLARE_CLASS_DESCRIPTOR(Thread);

// The POSIX side of a started thread: its handle (zero until the thread is created).
class PThreadRuntimeObject {
public:
    virtual ~PThreadRuntimeObject() = default;
    pthread_t handle{};
};

// A thread in the MIDP model: it runs the target's run, or is subclassed with a run of its own.
// start runs the body on a new detached POSIX thread that holds a reference to the thread object
// until the body has returned, so a started thread lives even when every other holder releases
// it right after start (a thread nobody holds is deleted by its own POSIX thread when the body
// ends). startMainThread runs the body on the calling thread.
class Thread : public virtual Object, public Runnable {
public:
    Thread();
    explicit Thread(Runnable* target);
    ~Thread() override;
    Thread(const Thread&) = delete;
    Thread& operator=(const Thread&) = delete;

    // Runs the target's run when there is a target.
    void run() override;
    Class* getClass() override;

    void start();
    void startMainThread();

    // True from start or startMainThread until the body has returned.
    bool isAlive() const { return m_alive.load(std::memory_order_acquire); }
    void setDead() { m_alive.store(false, std::memory_order_release); }
    // Waits, yielding 1 ms at a time, until the thread is no longer alive.
    void join();

    // 128 unless the thread runs on a POSIX thread of its own; then its scheduling priority.
    int getPriority();
    void setPriority(int priority);

    // Suspends the calling thread for ms milliseconds (nothing for 0 or less).
    static void sleep(long ms);
    // A sleep of 1 ms: the unit of every busy wait.
    static void yield();
    // A new mutex owned by the caller.
    static ThreadMutex* createMutex();

private:
    friend void* Thread_posixRun(void* thread);

    Runnable* m_target = nullptr;
    std::atomic<bool> m_alive{false};
    PThreadRuntimeObject* m_native = nullptr;
};

// The entry function of every started thread: runs the body, marks the thread dead and drops the
// reference that start took (deleting the thread object when that was the last one).
void* Thread_posixRun(void* thread);

}  // namespace midp
