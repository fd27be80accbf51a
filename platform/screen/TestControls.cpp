// The screen layer's test API (ScreenTest.h).
#include "platform/screen/Screen.h"

#include <mutex>

#include "platform/screen/ScreenState.h"
#include "platform/screen/ScreenTest.h"

namespace platform::screen {

namespace test {

// The event joins the end of the queue, behind those already waiting, and names the first window
// in s.windows; with no window made, event.window keeps its default.
void injectTouch(int type, int touchId, int x, int y) {
    State& s = state();
    Lock lock(s.mutex);
    EventData event;
    event.type = type;
    event.touchId = touchId;
    event.x = x;
    event.y = y;
    if (!s.windows.empty()) event.window = s.windows.front().get();
    s.queue.push_back(event);
}

void injectDisplayEvent() {
    State& s = state();
    Lock lock(s.mutex);
    EventData event;
    event.type = SCREEN_EVENT_DISPLAY;
    if (!s.displays.empty()) event.display = s.displays.front();
    s.queue.push_back(event);
}

void injectEvent(int type) {
    State& s = state();
    Lock lock(s.mutex);
    EventData event;
    event.type = type;
    s.queue.push_back(event);
}

void setDisplays(const std::vector<DisplayState>& displays) {
    State& s = state();
    Lock lock(s.mutex);
    setDisplaysLocked(s, displays);
}

// Builds the key in the form the call log uses: property 7 turns "name" into "name:7", while a
// negative property leaves the bare name.
void failNext(const std::string& call, int property, int error) {
    std::string name = call;
    if (property >= 0) name += ":" + std::to_string(property);
    state().failures.failNext(name, error);
}

// The log is copied before the lock is released, so the caller's vector does not change as further
// calls are logged.
std::vector<std::string> calls() {
    Lock lock(state().mutex);
    return state().calls;
}

namespace {

// Looks the handle up among the live windows before the queries below read through it, so a
// destroyed window gives null instead of a dangling pointer. The caller keeps s.mutex held for as
// long as it uses the result.
const _screen_window* liveWindow(State& s, screen_window_t window) {
    return isLive(s.windows, window) ? window : nullptr;
}

}  // namespace

// A window that is not alive and a property never set both give an empty vector.
std::vector<int> windowProperty(screen_window_t window, int property) {
    State& s = state();
    Lock lock(s.mutex);
    const _screen_window* w = liveWindow(s, window);
    if (w == nullptr) return {};
    auto it = w->properties.find(property);
    return it != w->properties.end() ? it->second : std::vector<int>{};
}

void* windowPointerProperty(screen_window_t window, int property) {
    State& s = state();
    Lock lock(s.mutex);
    const _screen_window* w = liveWindow(s, window);
    if (w == nullptr) return nullptr;
    auto it = w->pointers.find(property);
    return it != w->pointers.end() ? it->second : nullptr;
}

// Gives -1 for a window that is not alive.
int windowType(screen_window_t window) {
    State& s = state();
    Lock lock(s.mutex);
    const _screen_window* w = liveWindow(s, window);
    return w != nullptr ? w->type : -1;
}

std::string createdGroup(screen_window_t window) {
    State& s = state();
    Lock lock(s.mutex);
    const _screen_window* w = liveWindow(s, window);
    return w != nullptr ? w->createdGroup : std::string();
}

std::vector<std::string> joinedGroups(screen_window_t window) {
    State& s = state();
    Lock lock(s.mutex);
    const _screen_window* w = liveWindow(s, window);
    return w != nullptr ? w->joinedGroups : std::vector<std::string>{};
}

int bufferCount(screen_window_t window) {
    State& s = state();
    Lock lock(s.mutex);
    const _screen_window* w = liveWindow(s, window);
    return w != nullptr ? w->buffers : 0;
}

size_t windowsAlive() {
    Lock lock(state().mutex);
    return state().windows.size();
}

int flushCount(screen_context_t context) {
    State& s = state();
    Lock lock(s.mutex);
    return isLive(s.contexts, context) ? context->flushes : 0;
}

// Gives 0 also for a window that is no longer alive.
unsigned long x11Window(screen_window_t window) {
    State& s = state();
    Lock lock(s.mutex);
    const _screen_window* w = liveWindow(s, window);
    return w != nullptr ? w->xWindow : 0;
}

// The mutex is recursive, so try_lock can also succeed for a caller that already holds it, and the
// answer is then false. The unlock undoes just that one extra hold.
bool lockTaken() {
    std::recursive_mutex& mutex = state().mutex;
    if (!mutex.try_lock()) return true;
    mutex.unlock();
    return false;
}

int frames() {
    Lock lock(state().mutex);
    return state().frames;
}

int swaps() {
    Lock lock(state().mutex);
    return state().swaps;
}

std::vector<std::string> capturedFiles() {
    Lock lock(state().mutex);
    return state().captured;
}

void reset() {
    State& s = state();
    Lock lock(s.mutex);
    // The X windows go before the connection, as x11::destroyWindow does nothing once
    // disconnected. The screen windows stay in s.windows, so their handles remain live, with
    // xWindow 0 marking that no X window is behind them.
    for (auto& window : s.windows) {
        if (window->xWindow != 0) x11::destroyWindow(window->xWindow);
        window->xWindow = 0;
    }
    x11::disconnect();
    s.queue.clear();
    s.nextFrame.clear();
    s.script.clear();
    s.scriptLoaded = false;
    s.scriptNext = 0;
    s.pendingPlace = -1;
    s.frames = 0;
    s.swaps = 0;
    s.captureParsed = false;
    s.captureFailed = false;
    s.captured.clear();
    s.scriptedCaptures.clear();
    s.calls.clear();
    s.failures.clear();
    // The next currentSettings call then reads the environment again, dropping whatever configure
    // stored.
    s.configured = false;
    setDisplaysLocked(s, {DisplayState{}});
    clearExitRequest();
}

}  // namespace test

}  // namespace platform::screen
