// The states the game reports (--trace-states): they move the input script on to its next section
// and reach a test's observer.
#include "platform/screen/Screen.h"

#include <atomic>
#include <mutex>
#include <string>

#include "platform/screen/ScreenState.h"
#include "platform/screen/ScreenTest.h"

namespace platform::screen {

namespace {

std::atomic<test::StateObserver>& stateObserver() {
    static std::atomic<test::StateObserver> observer{nullptr};
    return observer;
}

}  // namespace

void reportState(const std::string& name) {
    State& s = state();
    {
        Lock lock(s.mutex);
        if (s.section < static_cast<int>(s.anchors.size()) && s.anchors[s.section] == name) {
            ++s.section;
            s.sectionStart = s.frames;
        }
    }
    if (test::StateObserver observer = stateObserver().load(std::memory_order_acquire)) observer(name);
}

namespace test {

void setStateObserver(StateObserver observer) {
    stateObserver().store(observer, std::memory_order_release);
}

}  // namespace test

}  // namespace platform::screen
