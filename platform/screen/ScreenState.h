#pragma once

// Inside the screen layer: the objects behind the handles and the state the backends share.

#include <algorithm>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/FailurePlan.h"
#include "platform/screen/Capture.h"
#include "platform/screen/Screen.h"
#include "platform/screen/ScreenTest.h"

namespace platform::screen {

struct EventData {
    int type = SCREEN_EVENT_NONE;
    int touchId = 0;
    int x = 0;
    int y = 0;
    screen_display_t display = nullptr;
    screen_window_t window = nullptr;
};

struct _screen_context {
    int type = SCREEN_APPLICATION_CONTEXT;
    int flushes = 0;
};

struct _screen_window {
    screen_context_t context = nullptr;
    int type = SCREEN_APPLICATION_WINDOW;
    std::map<int, std::vector<int>> properties;
    std::map<int, void*> pointers;
    std::string createdGroup;
    std::vector<std::string> joinedGroups;
    int buffers = 0;
    unsigned long xWindow = 0;
};

struct _screen_display {
    int type = SCREEN_DISPLAY_TYPE_INTERNAL;
    int attached = 1;
    int width = 1024;
    int height = 600;
};

struct _screen_event {
    EventData data;
};

// An input script entry: a screen event, or a command for another service, due at a frame.
struct ScriptEntry {
    int section = 0;        // 0, or k for the entries after the script's k-th "after" line
    int frame = 0;          // in section 0 from the start, else from the frame its anchor was reported
    EventData event;        // type NONE for a command
    std::string ppsObject;  // a PPS object to publish to, with these attributes
    std::string ppsAttributes;
    bool tilt = false;
    float tiltDegrees = 0;
    bool capture = false;   // the frame's picture is written (with a capture folder)
    bool deadline = false;  // the run ends here unless the next "after" state came first
    int place = -1;         // "tap-place": taps place number `place` (modulo their count)
};

struct State {
    std::recursive_mutex mutex;
    Settings settings;
    bool configured = false;  // settings given by configure(), not by the environment
    std::vector<std::unique_ptr<_screen_context>> contexts;
    std::vector<std::unique_ptr<_screen_window>> windows;
    std::vector<std::unique_ptr<_screen_event>> events;
    std::vector<std::unique_ptr<_screen_display>> allDisplays;  // never freed before exit
    std::vector<screen_display_t> displays;                     // the attached list
    std::deque<EventData> queue;
    std::vector<EventData> nextFrame;  // queued at the next frame's drain (a tap's release)
    int nextFrameFrom = 0;             // the frame count from which nextFrame is queued
    PlaceSource placeSource = nullptr;
    std::vector<ScriptEntry> script;   // sorted by section, then frame
    std::vector<std::string> anchors;  // the states the sections after the first wait for
    bool scriptLoaded = false;         // the settings' script was read (it may have no entries)
    size_t scriptNext = 0;
    int pendingPlace = -1;  // a "tap-place" entry released, waiting for the game's places
    int section = 0;        // the last section whose anchor was reported (0: none yet)
    int sectionStart = 0;   // the frame count when it was
    int frames = 0;
    int swaps = 0;
    bool captureParsed = false;  // captureSet holds the settings' frame list
    bool captureFailed = false;  // the folder cannot take pictures: reported once, no more tries
    FrameSet captureSet;
    std::vector<std::string> captured;  // files written, in order
    std::vector<int> scriptedCaptures;  // frames the script's "capture" lines chose, not yet swapped
    std::vector<std::string> calls;
    FailurePlan failures;
};

State& state();
using Lock = std::lock_guard<std::recursive_mutex>;

// Whether a handle is one of the layer's live objects of its kind; removing one.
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

// The displays the layer reports, replacing the current ones (the state's lock held).
void setDisplaysLocked(State& s, const std::vector<test::DisplayState>& displays);

// Settings in force (the environment's unless configured).
const Settings& currentSettings(State& s);
// Records a call and tells whether a test asked it to fail (errno is then set).
bool enter(State& s, const char* call, int property = -1);

// The size a window is drawn at: its buffer size, else its size, else 1024 x 600.
void windowSize(const _screen_window* window, int* width, int* height);

// The navigator's object, through which the game hears the window's close and minimise.
inline constexpr const char* kNavigatorObject = "/pps/services/navigator/control";
// Publishes a message as the navigator would ("msg::exit\n"); false when the object's file
// cannot be written.
bool postNavigator(const std::string& attributes);

// The input script's runner. Reads the settings' script, once for each configuration.
void loadScript(State& s);
// Takes X input and the due script entries into the queue; the lock is released while the game's
// place source is asked for its places.
void collectEvents(State& s, std::unique_lock<std::recursive_mutex>& lock);

// The input script: parses the file into entries and the anchors of its "after" lines (bad lines
// are reported and skipped; a path that is not a readable file is reported in one line and gives
// none).
std::vector<ScriptEntry> loadInputScript(const std::string& path, std::vector<std::string>* anchors);

// The X11 backend. All of these are called with the state's lock held.
namespace x11 {
// The process's X connection (opened on first use); null when the server cannot be reached.
void* connection(const std::string& displayName);
void disconnect();
unsigned long createWindow(void* connection, int width, int height);
void resizeWindow(unsigned long window, int width, int height);
void mapWindow(unsigned long window);
void destroyWindow(unsigned long window);
// Turns pending X events into screen events (queued) and navigator and tilt messages.
void pump(State& s);
}  // namespace x11

}  // namespace platform::screen
