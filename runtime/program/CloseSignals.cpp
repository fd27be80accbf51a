#include "runtime/program/CloseSignals.h"

#include <atomic>

#include "platform/screen/Screen.h"

namespace midp {

namespace {

// Close signals heard since the handlers were installed.
std::atomic<int> g_heard{0};
static_assert(std::atomic<int>::is_always_lock_free);

void onCloseSignal(int signal) {
    if (g_heard.fetch_add(1, std::memory_order_acq_rel) == 0) {
        platform::screen::requestExit();
        return;
    }
    // Asked again: the default action, which ends the process.
    ::signal(signal, SIG_DFL);
    ::raise(signal);
}

}  // namespace

CloseSignals::CloseSignals() {
    g_heard.store(0, std::memory_order_release);
    struct sigaction action {};
    action.sa_handler = onCloseSignal;
    sigemptyset(&action.sa_mask);
    // Interrupted system calls go on: none of the game's waits expects an interruption.
    action.sa_flags = SA_RESTART;
    for (int i = 0; i < COUNT; ++i) sigaction(SIGNALS[i], &action, &m_previous[i]);
}

CloseSignals::~CloseSignals() {
    for (int i = 0; i < COUNT; ++i) sigaction(SIGNALS[i], &m_previous[i], nullptr);
}

}  // namespace midp
