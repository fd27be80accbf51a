// The navigator's object, as the tablet's system keeps it: made before the game starts, and
// written with the messages of the window, the frame limit and the input script's deadlines; and
// the exit asked for in the process, which needs no file.
#include "platform/screen/Screen.h"

#include <fcntl.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/pps/Pps.h"
#include "platform/screen/ScreenState.h"

namespace platform::screen {

namespace {

// Set from signal handlers too: a lock-free atomic is the one kind of shared object they may store.
std::atomic<bool> g_exitRequested{false};
static_assert(std::atomic<bool>::is_always_lock_free);

}  // namespace

void requestExit() {
    g_exitRequested.store(true, std::memory_order_release);
}

bool exitRequested() {
    return g_exitRequested.load(std::memory_order_acquire);
}

void clearExitRequest() {
    g_exitRequested.store(false, std::memory_order_release);
}

bool makeNavigatorObject() {
    int fd = pps::open(kNavigatorObject, O_RDONLY | O_CREAT);
    if (fd < 0) {
        const int error = errno;
        std::fprintf(stderr, "screen: the navigator's object %s cannot be made: %s\n",
                     pps::hostPath(kNavigatorObject).c_str(), std::strerror(error));
        errno = error;
        return false;
    }
    pps::close(fd);
    return true;
}

bool postNavigator(const std::string& attributes) {
    return pps::publish(kNavigatorObject, attributes);
}

}  // namespace platform::screen
