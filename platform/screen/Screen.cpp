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

using Lock = std::lock_guard<std::recursive_mutex>;

constexpr int kDefaultWidth = 1024;
constexpr int kDefaultHeight = 600;
constexpr const char* kNavigatorObject = "/pps/services/navigator/control";

// How many ints a property carries.
int valueCount(int property) {
    switch (property) {
        case SCREEN_PROPERTY_BUFFER_SIZE:
        case SCREEN_PROPERTY_POSITION:
        case SCREEN_PROPERTY_SIZE:
        case SCREEN_PROPERTY_SOURCE_SIZE:
            return 2;
        default:
            return 1;
    }
}

template <class T>
bool isLive(const std::vector<std::unique_ptr<T>>& list, const T* object) {
    if (object == nullptr) return false;
    return std::any_of(list.begin(), list.end(), [object](const auto& p) { return p.get() == object; });
}

template <class T>
void eraseLive(std::vector<std::unique_ptr<T>>& list, const T* object) {
    list.erase(
        std::remove_if(list.begin(), list.end(), [object](const auto& p) { return p.get() == object; }),
        list.end());
}

int fail(int error) {
    errno = error;
    return -1;
}

void setDisplaysLocked(State& s, const std::vector<test::DisplayState>& displays) {
    s.displays.clear();
    for (const test::DisplayState& d : displays) {
        auto display = std::make_unique<_screen_display>();
        display->type = d.type;
        display->attached = d.attached ? 1 : 0;
        display->width = d.width;
        display->height = d.height;
        s.displays.push_back(display.get());
        s.allDisplays.push_back(std::move(display));
    }
}

// A tap of touch 0 on one of the places the game draws now (`places`, as its source gave them):
// down in this frame, up in the next.
void tapPlace(State& s, int place, const std::vector<std::pair<int, int>>& places) {
    if (places.empty()) return;
    const auto [x, y] = places[static_cast<size_t>(place) % places.size()];
    EventData event;
    event.type = SCREEN_EVENT_MTOUCH_TOUCH;
    event.x = x;
    event.y = y;
    s.queue.push_back(event);
    event.type = SCREEN_EVENT_MTOUCH_RELEASE;
    s.nextFrame.push_back(event);
    s.nextFrameFrom = s.frames + 1;
}

// Moves the script entries due at the current frame into the queue (or to their services). It
// stops at a "tap-place" entry, which needs the game's places: its number is left in
// s.pendingPlace for the caller to resolve outside the lock.
void releaseScript(State& s) {
    // Events are collected at every call of a drain: those of the next frame wait until it began.
    if (!s.nextFrame.empty() && s.frames >= s.nextFrameFrom) {
        for (const EventData& event : s.nextFrame) s.queue.push_back(event);
        s.nextFrame.clear();
    }
    while (s.scriptNext < s.script.size() && s.script[s.scriptNext].section <= s.section &&
           (s.script[s.scriptNext].section < s.section ||
            s.script[s.scriptNext].frame + s.sectionStart <= s.frames)) {
        const ScriptEntry& entry = s.script[s.scriptNext++];
        if (entry.deadline) {
            // Met when its section was left in time; otherwise the run ends where it stands.
            if (entry.section < s.section) continue;
            const std::string from = s.section > 0 ? "\"" + s.anchors[s.section - 1] + "\"" : "the start";
            const std::string next = s.section < static_cast<int>(s.anchors.size())
                                         ? "\"" + s.anchors[s.section] + "\""
                                         : "the end";
            std::fprintf(stderr, "screen: input script: no %s within %d frames of %s; the run ends\n",
                         next.c_str(), entry.frame, from.c_str());
            if (!postNavigator("msg::exit\n"))
                std::fprintf(stderr, "screen: the deadline cannot post the navigator's exit to %s\n",
                             pps::hostPath(kNavigatorObject).c_str());
        } else if (entry.event.type != SCREEN_EVENT_NONE) {
            EventData event = entry.event;
            if (event.type == SCREEN_EVENT_DISPLAY && !s.displays.empty()) event.display = s.displays.front();
            s.queue.push_back(event);
        } else if (!entry.ppsObject.empty()) {
            pps::publish(entry.ppsObject, entry.ppsAttributes);
        } else if (entry.tilt) {
            accel::setTilt(entry.tiltDegrees);
        } else if (entry.place >= 0) {
            s.pendingPlace = entry.place;
            return;
        } else if (entry.capture) {
            // Drained entries belong to the frame this drain ends, whose swap counts it.
            s.scriptedCaptures.push_back(s.frames);
        }
    }
}

// Reads the settings' input script, once for each configuration (a script without entries too).
void loadScript(State& s) {
    s.script.clear();
    s.anchors.clear();
    s.scriptedCaptures.clear();
    s.scriptNext = 0;
    s.pendingPlace = -1;
    s.section = 0;
    s.sectionStart = 0;
    const std::string& path = currentSettings(s).inputScript;
    if (!path.empty()) s.script = loadInputScript(path, &s.anchors);
    s.scriptLoaded = true;
}

// The navigator's object, made (with its folders) when missing, as the tablet's system has it
// before any application starts: the game opens it once, at its start, and hears the window's
// close and minimise, the end of a frame-limited run and a script's deadline through it.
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

// Takes X input and the due script entries. The game's place source is called without the
// layer's lock: it takes the game's own locks, which the game holds while it calls this layer.
void collectEvents(State& s, std::unique_lock<std::recursive_mutex>& lock) {
    if (currentSettings(s).backend == Backend::X11) x11::pump(s);
    releaseScript(s);
    while (s.pendingPlace >= 0) {
        const int place = s.pendingPlace;
        s.pendingPlace = -1;
        const PlaceSource source = s.placeSource;
        std::vector<std::pair<int, int>> places;
        if (source != nullptr) {
            lock.unlock();
            source(places);
            lock.lock();
        }
        tapPlace(s, place, places);
        releaseScript(s);
    }
}

}  // namespace

State& state() {
    static State s;
    return s;
}

// The size a window is drawn at: its buffer size, else its size, else the display's.
void windowSize(const _screen_window* window, int* width, int* height) {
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

const Settings& currentSettings(State& s) {
    if (!s.configured) {
        s.settings = environmentSettings();
        s.configured = true;
    }
    return s.settings;
}

bool enter(State& s, const char* call, int property) {
    std::string name = call;
    if (property >= 0) name += ":" + std::to_string(property);
    // The game calls the service every frame: only the recent calls are kept.
    constexpr size_t kKeptCalls = 4096;
    if (s.calls.size() >= 2 * kKeptCalls) s.calls.erase(s.calls.begin(), s.calls.end() - kKeptCalls);
    s.calls.push_back(name);
    if (property >= 0 && s.failures.shouldFail(name)) return true;
    return s.failures.shouldFail(call);
}

bool postNavigator(const std::string& attributes) {
    return pps::publish(kNavigatorObject, attributes);
}

bool parseFrameCount(const char* text, int* frames) {
    if (text == nullptr || *text == '\0' || std::strlen(text) > 9) return false;
    for (const char* c = text; *c != '\0'; ++c) {
        if (*c < '0' || *c > '9') return false;
    }
    const int count = std::atoi(text);
    if (count <= 0) return false;
    *frames = count;
    return true;
}

Settings environmentSettings() {
    Settings settings;
    const char* headless = std::getenv("VOSKET_HEADLESS");
    const char* display = std::getenv("DISPLAY");
    const char* input = std::getenv("VOSKET_INPUT");
    bool forceHeadless = headless != nullptr && headless[0] != '\0' && std::strcmp(headless, "0") != 0;
    if (!forceHeadless && display != nullptr && display[0] != '\0') {
        settings.backend = Backend::X11;
        settings.x11Display = display;
    }
    if (input != nullptr) settings.inputScript = input;
    const char* frames = std::getenv("VOSKET_FRAMES");
    if (frames != nullptr && frames[0] != '\0' && !parseFrameCount(frames, &settings.frameLimit)) {
        std::fprintf(stderr, "screen: VOSKET_FRAMES needs a positive number, not \"%s\": no frame limit\n",
                     frames);
    }
    if (const char* capture = std::getenv("VOSKET_CAPTURE")) settings.captureFolder = capture;
    if (const char* which = std::getenv("VOSKET_CAPTURE_FRAMES")) settings.captureFrames = which;
    return settings;
}

void configure(const Settings& settings) {
    State& s = state();
    Lock lock(s.mutex);
    s.settings = settings;
    s.configured = true;
    s.captureParsed = false;
    s.captureFailed = false;
    // The script starts over with the settings, also when the window was made before them.
    loadScript(s);
}

namespace {

std::atomic<test::StateObserver>& stateObserver() {
    static std::atomic<test::StateObserver> observer{nullptr};
    return observer;
}

}  // namespace

void setPlaceSource(PlaceSource source) {
    State& s = state();
    Lock lock(s.mutex);
    s.placeSource = source;
}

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

Settings settings() {
    State& s = state();
    Lock lock(s.mutex);
    return currentSettings(s);
}

int screen_create_context(screen_context_t* context, int type) {
    State& s = state();
    Lock lock(s.mutex);
    if (enter(s, "screen_create_context")) return -1;
    if (context == nullptr) return fail(EINVAL);
    const Settings& settings = currentSettings(s);
    if (settings.backend == Backend::X11 && x11::connection(settings.x11Display) == nullptr)
        return fail(ENXIO);
    if (s.contexts.empty() && !makeNavigatorObject()) return -1;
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
    if (!isLive(s.contexts, context)) return fail(EINVAL);
    eraseLive(s.contexts, context);
    return 0;
}

int screen_flush_context(screen_context_t context, int) {
    State& s = state();
    Lock lock(s.mutex);
    if (enter(s, "screen_flush_context")) return -1;
    if (!isLive(s.contexts, context)) return fail(EINVAL);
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
    for (size_t i = 0; i < s.displays.size(); ++i) values[i] = s.displays[i];
    return 0;
}

int screen_create_window(screen_window_t* window, screen_context_t context) {
    return screen_create_window_type(window, context, SCREEN_APPLICATION_WINDOW);
}

int screen_create_window_type(screen_window_t* window, screen_context_t context, int type) {
    State& s = state();
    Lock lock(s.mutex);
    if (enter(s, type == SCREEN_APPLICATION_WINDOW ? "screen_create_window" : "screen_create_window_type"))
        return -1;
    if (window == nullptr || !isLive(s.contexts, context)) return fail(EINVAL);
    if (type < SCREEN_APPLICATION_WINDOW || type > SCREEN_EMBEDDED_WINDOW) return fail(EINVAL);
    auto created = std::make_unique<_screen_window>();
    created->context = context;
    created->type = type;
    if (currentSettings(s).backend == Backend::X11) {
        void* connection = x11::connection(s.settings.x11Display);
        if (connection == nullptr) return fail(ENXIO);
        created->xWindow = x11::createWindow(connection, kDefaultWidth, kDefaultHeight);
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
    if (!isLive(s.windows, window) || name == nullptr || name[0] == '\0') return fail(EINVAL);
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
    window->properties[property].assign(values, values + count);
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
        if (it == window->properties.end()) {
            windowSize(window, &values[0], &values[1]);
            return 0;
        }
    }
    auto it = window->properties.find(property);
    int count = valueCount(property);
    for (int i = 0; i < count; ++i) values[i] = it != window->properties.end() ? it->second[i] : 0;
    return 0;
}

int screen_create_window_buffers(screen_window_t window, int count) {
    State& s = state();
    Lock lock(s.mutex);
    if (enter(s, "screen_create_window_buffers")) return -1;
    if (!isLive(s.windows, window) || count < 1) return fail(EINVAL);
    window->buffers = count;
    if (window->xWindow != 0) x11::mapWindow(window->xWindow);
    return 0;
}

int screen_destroy_window_buffers(screen_window_t window) {
    State& s = state();
    Lock lock(s.mutex);
    if (enter(s, "screen_destroy_window_buffers")) return -1;
    if (!isLive(s.windows, window)) return fail(EINVAL);
    window->buffers = 0;
    return 0;
}

int screen_get_display_property_iv(screen_display_t display, int property, int* values) {
    State& s = state();
    Lock lock(s.mutex);
    if (enter(s, "screen_get_display_property_iv", property)) return -1;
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
    if (!forever) deadline += std::chrono::nanoseconds(std::min<uint64_t>(timeout, uint64_t{1} << 62));
    std::unique_lock<std::recursive_mutex> lock(s.mutex);
    if (enter(s, "screen_get_event")) return -1;
    if (!isLive(s.contexts, context) || !isLive(s.events, event)) return fail(EINVAL);
    collectEvents(s, lock);
    if (!isLive(s.events, event)) return fail(EINVAL);  // destroyed while the places were asked for
    while (s.queue.empty() && (forever || std::chrono::steady_clock::now() < deadline)) {
        lock.unlock();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        lock.lock();
        if (!isLive(s.events, event)) return fail(EINVAL);
        collectEvents(s, lock);
        if (!isLive(s.events, event)) return fail(EINVAL);
    }
    if (s.queue.empty()) {
        event->data = EventData{};
        s.frames++;
        const int limit = currentSettings(s).frameLimit;
        if (limit > 0 && s.frames == limit && !postNavigator("msg::exit\n")) {
            std::fprintf(stderr, "screen: the run of %d frames cannot post the navigator's exit to %s\n",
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
    if (property == SCREEN_PROPERTY_WINDOW) {
        values[0] = event->data.window;
        return 0;
    }
    return fail(EINVAL);
}

unsigned long groupX11Window(const char* name) {
    if (name == nullptr) return 0;
    State& s = state();
    std::lock_guard<std::recursive_mutex> lock(s.mutex);
    for (const auto& window : s.windows) {
        if (window->createdGroup == name) return window->xWindow;
    }
    return 0;
}

namespace test {

void setStateObserver(StateObserver observer) {
    stateObserver().store(observer, std::memory_order_release);
}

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

void failNext(const std::string& call, int property, int error) {
    std::string name = call;
    if (property >= 0) name += ":" + std::to_string(property);
    state().failures.failNext(name, error);
}

std::vector<std::string> calls() {
    Lock lock(state().mutex);
    return state().calls;
}

namespace {

const _screen_window* liveWindow(State& s, screen_window_t window) {
    return isLive(s.windows, window) ? window : nullptr;
}

}  // namespace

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

unsigned long x11Window(screen_window_t window) {
    State& s = state();
    Lock lock(s.mutex);
    const _screen_window* w = liveWindow(s, window);
    return w != nullptr ? w->xWindow : 0;
}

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
    s.configured = false;
    setDisplaysLocked(s, {DisplayState{}});
}

}  // namespace test

}  // namespace platform::screen
