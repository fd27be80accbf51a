#include "runtime/lang/Thread.h"

#include <sched.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "runtime/lang/String.h"
#include "runtime/lang/ThreadTest.h"

namespace midp {

namespace {

constexpr int NO_NATIVE_PRIORITY = 128;

std::atomic<bool> g_failNextStart{false};

int createPosixThread(pthread_t* handle, const pthread_attr_t* attr, void* thread) {
    if (g_failNextStart.exchange(false)) return EAGAIN;
    return pthread_create(handle, attr, Thread_posixRun, thread);
}

}  // namespace

MIDP_DEFINE_CLASS_DESCRIPTOR(Thread, "java.lang.Thread", nullptr)

Thread::Thread() = default;

Thread::Thread(Runnable* target) {
    assignRef(m_target, target);
}

Thread::~Thread() {
    // The POSIX thread is detached: it is neither joined nor cancelled here.
    delete m_native;
    releaseRef(m_target);
}

void Thread::run() {
    if (m_target) m_target->run();
}

Class* Thread::getClass() {
    return new ThreadClass();
}

void Thread::start() {
    Object* self = this;
    m_alive.store(true, std::memory_order_release);
    delete m_native;
    m_native = new PThreadRuntimeObject();
    // The new thread's own reference, dropped by Thread_posixRun when the body returns.
    INCREF(self);
    // A second one held across the creation: pthread_create writes the handle into the object,
    // which must not vanish meanwhile even if the body ends at once and nobody else holds it.
    INCREF(self);

    pthread_attr_t attr;
    pthread_attr_init(&attr);
    pthread_attr_setdetachstate(&attr, PTHREAD_CREATE_DETACHED);
    int result = createPosixThread(&m_native->handle, &attr, static_cast<void*>(this));
    pthread_attr_destroy(&attr);
    if (result != 0) {
        // No thread will run the body: undo what start did, so that join returns and the
        // object is not kept alive by a reference that nobody would drop.
        std::fprintf(stderr, "pthread_create: %s\n", std::strerror(result));
        delete m_native;
        m_native = nullptr;
        setDead();
        DECREF(self);
    }
    DECREF(self);  // may delete the object when the body has already ended
}

void Thread::startMainThread() {
    m_alive.store(true, std::memory_order_release);
    run();
    setDead();
}

void Thread::join() {
    while (isAlive()) yield();
}

// A finished detached thread's handle is no longer valid, so only a running thread is asked.
int Thread::getPriority() {
    if (!m_native || !isAlive()) return NO_NATIVE_PRIORITY;
    int policy = 0;
    sched_param param{};
    if (pthread_getschedparam(m_native->handle, &policy, &param) != 0) return NO_NATIVE_PRIORITY;
    return param.sched_priority;
}

void Thread::setPriority(int priority) {
    if (!m_native || !isAlive()) return;
    int policy = 0;
    sched_param param{};
    if (pthread_getschedparam(m_native->handle, &policy, &param) != 0) return;
    param.sched_priority = priority;
    pthread_setschedparam(m_native->handle, policy, &param);
}

void Thread::sleep(long ms) {
    if (ms <= 0) return;
    timespec delay{static_cast<time_t>(ms / 1000), static_cast<long>(ms % 1000) * 1000000L};
    nanosleep(&delay, nullptr);  // an interrupted delay simply returns
}

void Thread::yield() {
    sleep(1);
}

ThreadMutex* Thread::createMutex() {
    return new PThreadMutex();
}

void* Thread_posixRun(void* arg) {
    Thread* thread = static_cast<Thread*>(arg);
    thread->run();
    thread->setDead();
    DECREF(static_cast<Object*>(thread));
    return nullptr;
}

void test::failNextThreadStart() {
    g_failNextStart.store(true);
}

}  // namespace midp
