#include "runtime/lang/PThreadMutex.h"

#include <cstring>

namespace midp {

// Recursive: the lock is taken around single volume changes, and a holder that reaches another
// locked change through a call of its own must not deadlock on itself.
PThreadMutex::PThreadMutex() {
    std::memset(&m_mutex, 0, sizeof m_mutex);
    pthread_mutexattr_t attr;
    pthread_mutexattr_init(&attr);
    pthread_mutexattr_settype(&attr, PTHREAD_MUTEX_RECURSIVE);
    pthread_mutex_init(&m_mutex, &attr);
    pthread_mutexattr_destroy(&attr);
}

PThreadMutex::~PThreadMutex() {
    pthread_mutex_destroy(&m_mutex);
}

int PThreadMutex::lock() {
    return pthread_mutex_lock(&m_mutex);
}

int PThreadMutex::unlock() {
    return pthread_mutex_unlock(&m_mutex);
}

}  // namespace midp
