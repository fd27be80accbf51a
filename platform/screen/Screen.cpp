// The screen service's calls: contexts, windows and their groups and buffers, displays, and the
// events the game drains each frame.
#include "platform/screen/Screen.h"

#include <fcntl.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "platform/accel/Accel.h"
#include "platform/pps/Pps.h"
#include "platform/screen/ScreenState.h"
#include "platform/screen/ScreenTest.h"

namespace platform::screen {

namespace {

// A window with no usable size of its own is taken to be this big, and a new X window starts at
// this size until a size property resizes it.
constexpr int kDefaultWidth = 1024;
constexpr int kDefaultHeight = 600;

// How many ints a property carries.
int valueCount(int property) {
    switch (property) {
        case SCREEN_PROPERTY_BUFFER_SIZE:
        case SCREEN_PROPERTY_POSITION:
        case SCREEN_PROPERTY_SIZE:
        case SCREEN_PROPERTY_SOURCE_SIZE:
            return 2;
        // A property not listed above is stored and read back as one int, so a new two-int
        // property has to be added to the cases or its second value is dropped.
        default:
            return 1;
    }
}

// Sets errno and gives the -1 that callers return, so a refused call ends in one statement.
int fail(int error) {
    errno = error;
    return -1;
}

}  // namespace

// The one state that the calls share, built on first use. Callers lock its mutex before they touch
// its members.
State& state() {
    static State s;
    return s;
}

// Replaces the reported list but keeps the older display objects in allDisplays, so a handle the
// game got earlier still points to a live object and can be queried after the change.
void setDisplaysLocked(State& s, const std::vector<test::DisplayState>& displays) {
    s.displays.clear();
    for (const test::DisplayState& d : displays) {
        auto display = std::make_unique<_screen_display>();
        display->type = d.type;
        display->attached = d.attached ? 1 : 0;
        display->width = d.width;
        display->height = d.height;
        // The raw pointer has to be taken before the next line moves the owner away and leaves
        // `display` null.
        s.displays.push_back(display.get());
        s.allDisplays.push_back(std::move(display));
    }
}

// The size a window is drawn at: its buffer size, else its size, else the display's.
void windowSize(const _screen_window* window, int* width, int* height) {
    // A size with a zero or negative side is passed over: with a buffer size of 0 x 0 and a size
    // of 800 x 480, the result is 800 x 480. Reading the second int is sound because valueCount
    // gives both properties two.
    for (int property : {SCREEN_PROPERTY_BUFFER_SIZE, SCREEN_PROPERTY_SIZE}) {
        auto it = window->properties.find(property);
        if (it != window->properties.end() && it->second[0] > 0 && it->second[1] > 0) {
            *width = it->second[0];
            *height = it->second[1];
            return;
        }
    }
    *width = kDefaultWidth;
    *height = kDefaultHeight;
}

// Each property is recorded under its own name, such as "screen_get_event_property_iv:47", so that
// a test can fail one property or the whole call. It runs before the arguments are checked, so
// refused calls are recorded too.
bool enter(State& s, const char* call, int property) {
    std::string name = call;
    if (property >= 0) name += ":" + std::to_string(property);
    // The game calls the service every frame: only the recent calls are kept.
    constexpr size_t kKeptCalls = 4096;
    // Trimming waits until 8192 names are held and then drops the oldest, leaving 4096. The cost
    // of moving the rest is thus paid once in about 4096 calls, not on each one.
    if (s.calls.size() >= 2 * kKeptCalls) s.calls.erase(s.calls.begin(), s.calls.end() - kKeptCalls);
    s.calls.push_back(name);
    // The name with the property is asked first; the plain call name is asked only when that one
    // did not fail.
    if (property >= 0 && s.failures.shouldFail(name)) return true;
    return s.failures.shouldFail(call);
}

int screen_create_context(screen_context_t* context, int type) {
    State& s = state();
    Lock lock(s.mutex);
    // A planned failure has already set errno, so this returns -1 directly and leaves the test's
    // error in place.
    if (enter(s, "screen_create_context")) return -1;
    if (context == nullptr) return fail(EINVAL);
    const Settings& settings = currentSettings(s);
    // The X server is tried before anything is made, so a context refused with ENXIO leaves no
    // navigator object or script behind it from this call.
    if (settings.backend == Backend::X11 && x11::connection(settings.x11Display) == nullptr)
        return fail(ENXIO);
    // Runs whenever no context is live, so also after the last one was destroyed. errno is still
    // the one makeNavigatorObject restored after its message.
    if (s.contexts.empty() && !makeNavigatorObject()) return -1;
    // One default display is supplied only if no list was ever set. A list that was replaced by an
    // empty one stays empty, because allDisplays still holds the old objects.
    if (s.displays.empty() && s.allDisplays.empty()) setDisplaysLocked(s, {test::DisplayState{}});
    if (!s.scriptLoaded) loadScript(s);
    auto created = std::make_unique<_screen_context>();
    created->type = type;
    *context = created.get();
    s.contexts.push_back(std::move(created));
    return 0;
}

int screen_destroy_context(screen_context_t context) {
    State& s = state();
    Lock lock(s.mutex);
    if (enter(s, "screen_destroy_context")) return -1;
    // The handle is compared with the live objects and not dereferenced, so a null or already
    // destroyed one gives EINVAL.
    if (!isLive(s.contexts, context)) return fail(EINVAL);
    eraseLive(s.contexts, context);
    return 0;
}

int screen_flush_context(screen_context_t context, int) {
    State& s = state();
    Lock lock(s.mutex);
    if (enter(s, "screen_flush_context")) return -1;
    if (!isLive(s.contexts, context)) return fail(EINVAL);
    // A flush draws nothing here; it is only counted, and the flags are ignored.
    context->flushes++;
    return 0;
}

int screen_get_context_property_iv(screen_context_t context, int property, int* values) {
    State& s = state();
    Lock lock(s.mutex);
    if (enter(s, "screen_get_context_property_iv", property)) return -1;
    if (!isLive(s.contexts, context) || values == nullptr) return fail(EINVAL);
    if (property != SCREEN_PROPERTY_DISPLAY_COUNT) return fail(EINVAL);
    values[0] = static_cast<int>(s.displays.size());
    return 0;
}

int screen_get_context_property_pv(screen_context_t context, int property, void** values) {
    State& s = state();
    Lock lock(s.mutex);
    if (enter(s, "screen_get_context_property_pv", property)) return -1;
    if (!isLive(s.contexts, context) || values == nullptr) return fail(EINVAL);
    if (property != SCREEN_PROPERTY_DISPLAYS) return fail(EINVAL);
    // Handles are written in list order with no bound check, so the caller sizes the array from
    // DISPLAY_COUNT. If the list can change between the two calls, that count may be out of date.
    for (size_t i = 0; i < s.displays.size(); ++i) values[i] = s.displays[i];
    return 0;
}

int screen_create_window(screen_window_t* window, screen_context_t context) {
    // Takes no lock and records nothing itself; the call it forwards to does both.
    return screen_create_window_type(window, context, SCREEN_APPLICATION_WINDOW);
}

int screen_create_window_type(screen_window_t* window, screen_context_t context, int type) {
    State& s = state();
    Lock lock(s.mutex);
    // An application window is recorded as "screen_create_window" whichever of the two calls made
    // it, so a failure planned for "screen_create_window_type" meets only the other types.
    if (enter(s, type == SCREEN_APPLICATION_WINDOW ? "screen_create_window" : "screen_create_window_type"))
        return -1;
    if (window == nullptr || !isLive(s.contexts, context)) return fail(EINVAL);
    // The range test relies on the window types being consecutive, from 0 to 2.
    if (type < SCREEN_APPLICATION_WINDOW || type > SCREEN_EMBEDDED_WINDOW) return fail(EINVAL);
    auto created = std::make_unique<_screen_window>();
    created->context = context;
    created->type = type;
    if (currentSettings(s).backend == Backend::X11) {
        void* connection = x11::connection(s.settings.x11Display);
        if (connection == nullptr) return fail(ENXIO);
        created->xWindow = x11::createWindow(connection, kDefaultWidth, kDefaultHeight);
        // Zero stands for "no X window" throughout the layer, so it cannot be kept as a handle. On
        // this return `created` frees the window object and the caller's handle is left unwritten.
        if (created->xWindow == 0) return fail(ENOMEM);
    }
    *window = created.get();
    s.windows.push_back(std::move(created));
    return 0;
}

int screen_destroy_window(screen_window_t window) {
    State& s = state();
    Lock lock(s.mutex);
    if (enter(s, "screen_destroy_window")) return -1;
    if (!isLive(s.windows, window)) return fail(EINVAL);
    // The X window goes first, since its id is stored in the object that eraseLive frees below.
    if (window->xWindow != 0) x11::destroyWindow(window->xWindow);
    // Events still queued for the window would name a dead handle.
    for (EventData& event : s.queue) {
        if (event.window == window) event.window = nullptr;
    }
    eraseLive(s.windows, window);
    return 0;
}

int screen_create_window_group(screen_window_t window, const char* name) {
    State& s = state();
    Lock lock(s.mutex);
    if (enter(s, "screen_create_window_group")) return -1;
    // The empty name is refused because an empty createdGroup marks a window that has made no
    // group.
    if (!isLive(s.windows, window) || name == nullptr || name[0] == '\0') return fail(EINVAL);
    // The window itself is among those compared, so creating the same group twice gives EEXIST,
    // while a new name replaces its earlier one.
    for (const auto& other : s.windows) {
        if (other->createdGroup == name) return fail(EEXIST);
    }
    window->createdGroup = name;
    return 0;
}

int screen_join_window_group(screen_window_t window, const char* name) {
    State& s = state();
    Lock lock(s.mutex);
    if (enter(s, "screen_join_window_group")) return -1;
    if (!isLive(s.windows, window) || name == nullptr) return fail(EINVAL);
    // A group exists only as the name held by its creator, so it can no longer be joined once that
    // window is destroyed.
    bool exists = std::any_of(s.windows.begin(), s.windows.end(),
                              [name](const auto& other) { return other->createdGroup == name; });
    if (!exists) return fail(ENOENT);
    window->joinedGroups.push_back(name);
    return 0;
}

int screen_set_window_property_iv(screen_window_t window, int property, const int* values) {
    State& s = state();
    Lock lock(s.mutex);
    if (enter(s, "screen_set_window_property_iv", property)) return -1;
    if (!isLive(s.windows, window) || values == nullptr) return fail(EINVAL);
    int count = valueCount(property);
    // Replaces any earlier value with a copy, so the caller's array may go away afterwards. It
    // must hold two ints for the two-int properties.
    window->properties[property].assign(values, values + count);
    // Either size property resizes the X window, so the one set last decides its size. Values that
    // are not positive are still recorded but are not sent to X.
    if (window->xWindow != 0 &&
        (property == SCREEN_PROPERTY_SIZE || property == SCREEN_PROPERTY_BUFFER_SIZE) && values[0] > 0 &&
        values[1] > 0) {
        x11::resizeWindow(window->xWindow, values[0], values[1]);
    }
    return 0;
}

int screen_set_window_property_pv(screen_window_t window, int property, void** values) {
    State& s = state();
    Lock lock(s.mutex);
    if (enter(s, "screen_set_window_property_pv", property)) return -1;
    if (!isLive(s.windows, window) || values == nullptr) return fail(EINVAL);
    // Only a display in the current list is accepted; one that a later list replaced is refused,
    // although its handle can still be queried.
    if (property == SCREEN_PROPERTY_DISPLAY &&
        !std::count(s.displays.begin(), s.displays.end(), static_cast<screen_display_t>(values[0]))) {
        return fail(EINVAL);
    }
    window->pointers[property] = values[0];
    return 0;
}

int screen_get_window_property_iv(screen_window_t window, int property, int* values) {
    State& s = state();
    Lock lock(s.mutex);
    if (enter(s, "screen_get_window_property_iv", property)) return -1;
    if (!isLive(s.windows, window) || values == nullptr) return fail(EINVAL);
    if (property == SCREEN_PROPERTY_SIZE || property == SCREEN_PROPERTY_BUFFER_SIZE) {
        auto it = window->properties.find(property);
        // A size that was never set is answered with the size the window is drawn at: with only a
        // buffer size of 1280 x 720 set, asking for SIZE gives 1280 x 720. A size that was set is
        // read back as it is, even 0 x 0.
        if (it == window->properties.end()) {
            windowSize(window, &values[0], &values[1]);
            return 0;
        }
    }
    auto it = window->properties.find(property);
    int count = valueCount(property);
    // Other properties that were never set read as 0 and are not an error.
    for (int i = 0; i < count; ++i) values[i] = it != window->properties.end() ? it->second[i] : 0;
    return 0;
}

int screen_create_window_buffers(screen_window_t window, int count) {
    State& s = state();
    Lock lock(s.mutex);
    if (enter(s, "screen_create_window_buffers")) return -1;
    if (!isLive(s.windows, window) || count < 1) return fail(EINVAL);
    window->buffers = count;
    // An X window is created unmapped by this layer's calls and is asked to show only here, once
    // the game wants buffers to draw into.
    if (window->xWindow != 0) x11::mapWindow(window->xWindow);
    return 0;
}

int screen_destroy_window_buffers(screen_window_t window) {
    State& s = state();
    Lock lock(s.mutex);
    if (enter(s, "screen_destroy_window_buffers")) return -1;
    if (!isLive(s.windows, window)) return fail(EINVAL);
    // Only the count is reset; the X window is neither unmapped nor destroyed by this call.
    window->buffers = 0;
    return 0;
}

int screen_get_display_property_iv(screen_display_t display, int property, int* values) {
    State& s = state();
    Lock lock(s.mutex);
    if (enter(s, "screen_get_display_property_iv", property)) return -1;
    // Checked against every display ever made, not the current list, so a handle from a replaced
    // list still answers.
    if (!isLive(s.allDisplays, display) || values == nullptr) return fail(EINVAL);
    switch (property) {
        case SCREEN_PROPERTY_TYPE:
            values[0] = display->type;
            return 0;
        case SCREEN_PROPERTY_ATTACHED:
            values[0] = display->attached;
            return 0;
        case SCREEN_PROPERTY_SIZE:
            values[0] = display->width;
            values[1] = display->height;
            return 0;
        default:
            return fail(EINVAL);
    }
}

int screen_create_event(screen_event_t* event) {
    State& s = state();
    Lock lock(s.mutex);
    if (enter(s, "screen_create_event")) return -1;
    if (event == nullptr) return fail(EINVAL);
    // A new event holds type NONE, so reading its type before the first screen_get_event is valid.
    auto created = std::make_unique<_screen_event>();
    *event = created.get();
    s.events.push_back(std::move(created));
    return 0;
}

int screen_destroy_event(screen_event_t event) {
    State& s = state();
    Lock lock(s.mutex);
    if (enter(s, "screen_destroy_event")) return -1;
    if (!isLive(s.events, event)) return fail(EINVAL);
    eraseLive(s.events, event);
    return 0;
}

int screen_get_event(screen_context_t context, screen_event_t event, uint64_t timeout) {
    State& s = state();
    auto deadline = std::chrono::steady_clock::now();
    bool forever = timeout == ~uint64_t{0};
    // The cap of 2^62 ns, about 146 years, keeps the sum within a signed 64-bit nanosecond clock.
    // The deadline is set before the lock is taken, so time spent waiting for the lock counts
    // towards the timeout.
    if (!forever) deadline += std::chrono::nanoseconds(std::min<uint64_t>(timeout, uint64_t{1} << 62));
    std::unique_lock<std::recursive_mutex> lock(s.mutex);
    if (enter(s, "screen_get_event")) return -1;
    if (!isLive(s.contexts, context) || !isLive(s.events, event)) return fail(EINVAL);
    collectEvents(s, lock);
    if (!isLive(s.events, event)) return fail(EINVAL);  // destroyed while the places were asked for
    // With a timeout of 0 the deadline has already passed, so the queue is looked at once and
    // nothing sleeps.
    while (s.queue.empty() && (forever || std::chrono::steady_clock::now() < deadline)) {
        // The lock is let go while sleeping so that other threads can use the layer. The mutex is
        // recursive, so this frees it only if the calling thread does not hold it already.
        lock.unlock();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        lock.lock();
        // Another thread may have destroyed the event during the sleep, and the place source may
        // run unlocked in collectEvents, hence a check after each.
        if (!isLive(s.events, event)) return fail(EINVAL);
        collectEvents(s, lock);
        if (!isLive(s.events, event)) return fail(EINVAL);
    }
    // An empty queue ends the frame. A game that drains three queued events makes four calls, and
    // only the fourth, which finds nothing, adds to the frame count that the script and the limit
    // go by.
    if (s.queue.empty()) {
        event->data = EventData{};
        s.frames++;
        const int limit = currentSettings(s).frameLimit;
        // The game hears the end in the process; the post is what the tablet's navigator would
        // write, and a post that fails (a full disk) ends the run all the same.
        if (limit > 0 && s.frames == limit) {
            requestExit();
            if (!postNavigator("msg::exit\n"))
                std::fprintf(stderr,
                             "screen: the run of %d frames cannot post the navigator's exit to %s; the game "
                             "is told directly\n",
                             limit, pps::hostPath(kNavigatorObject).c_str());
        }
        return 0;
    }
    event->data = s.queue.front();
    s.queue.pop_front();
    return 0;
}

int screen_get_event_property_iv(screen_event_t event, int property, int* values) {
    State& s = state();
    Lock lock(s.mutex);
    if (enter(s, "screen_get_event_property_iv", property)) return -1;
    if (!isLive(s.events, event) || values == nullptr) return fail(EINVAL);
    const EventData& data = event->data;
    // Touch id and position exist only for these types; for others the call fails with EINVAL
    // instead of handing back default zeros.
    bool touch = data.type == SCREEN_EVENT_MTOUCH_TOUCH || data.type == SCREEN_EVENT_MTOUCH_MOVE ||
                 data.type == SCREEN_EVENT_MTOUCH_RELEASE;
    switch (property) {
        case SCREEN_PROPERTY_TYPE:
            values[0] = data.type;
            return 0;
        case SCREEN_PROPERTY_TOUCH_ID:
            if (!touch) return fail(EINVAL);
            values[0] = data.touchId;
            return 0;
        case SCREEN_PROPERTY_POSITION:
            if (!touch) return fail(EINVAL);
            values[0] = data.x;
            values[1] = data.y;
            return 0;
        default:
            return fail(EINVAL);
    }
}

int screen_get_event_property_pv(screen_event_t event, int property, void** values) {
    State& s = state();
    Lock lock(s.mutex);
    if (enter(s, "screen_get_event_property_pv", property)) return -1;
    if (!isLive(s.events, event) || values == nullptr) return fail(EINVAL);
    if (property == SCREEN_PROPERTY_DISPLAY && event->data.type == SCREEN_EVENT_DISPLAY) {
        values[0] = event->data.display;
        return 0;
    }
    // Unlike the display, the window is given for any event type. It may be null with a return of
    // 0, as when the window was destroyed while its event was queued.
    if (property == SCREEN_PROPERTY_WINDOW) {
        values[0] = event->data.window;
        return 0;
    }
    return fail(EINVAL);
}

unsigned long groupX11Window(const char* name) {
    if (name == nullptr) return 0;
    State& s = state();
    // Does not go through enter, so this query is neither recorded nor open to a planned failure.
    std::lock_guard<std::recursive_mutex> lock(s.mutex);
    for (const auto& window : s.windows) {
        if (window->createdGroup == name) return window->xWindow;
    }
    return 0;
}

}  // namespace platform::screen
