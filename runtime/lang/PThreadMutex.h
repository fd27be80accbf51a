#pragma once

#include <pthread.h>

namespace midp {

// A blocking lock. Not reference counted: its creator owns it and deletes it.
class ThreadMutex {
public:
    virtual ~ThreadMutex() = default;
    // The POSIX results (0 on success); callers may ignore them.
    virtual int lock() = 0;
    virtual int unlock() = 0;
};

// One POSIX mutex, made by Thread::createMutex.
class PThreadMutex : public ThreadMutex {
public:
    PThreadMutex();
    ~PThreadMutex() override;
    PThreadMutex(const PThreadMutex&) = delete;
    PThreadMutex& operator=(const PThreadMutex&) = delete;

    int lock() override;
    int unlock() override;

private:
    pthread_mutex_t m_mutex;
};

}  // namespace midp
