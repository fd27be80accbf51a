#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

// The tablet's screen service: contexts, windows and window groups, displays and events.
//
// Two backends share every call:
// - headless (the default without DISPLAY, or with VOSKET_HEADLESS set): windows exist only here;
//   events come from tests and from an input script (VOSKET_INPUT) that releases its events
//   frame by frame, a frame ending each time screen_get_event finds no event (a "tap-place"
//   entry taps one of the places the game says it draws, setPlaceSource);
// - X11 (with DISPLAY): each window is also an X window; the left mouse button is touch id 0,
//   closing the window asks for the game's exit (requestExit) and posts the navigator's "exit",
//   minimising it a "thumbnail" window state
//   and restoring it "fullscreen"; the left and right arrow keys tilt the accelerometer.
// The navigator's object ("/pps/services/navigator/control") is made, when missing, with the first
// context of either backend, as the tablet has it before the game starts (the game opens it once);
// a context cannot be made when the object cannot, with one line saying why.
// Every property set is recorded and can be read back (ScreenTest.h), and a test can make any
// call fail. Calls return 0, or -1 with errno set.
namespace platform::screen {

struct _screen_context;
struct _screen_window;
struct _screen_display;
struct _screen_event;
using screen_context_t = _screen_context*;
using screen_window_t = _screen_window*;
using screen_display_t = _screen_display*;
using screen_event_t = _screen_event*;

// Context types.
constexpr int SCREEN_APPLICATION_CONTEXT = 0;

// Window types.
constexpr int SCREEN_APPLICATION_WINDOW = 0;
constexpr int SCREEN_CHILD_WINDOW = 1;
constexpr int SCREEN_EMBEDDED_WINDOW = 2;

// Properties (windows, displays, contexts and events).
constexpr int SCREEN_PROPERTY_BUFFER_SIZE = 5;  // 2 ints
constexpr int SCREEN_PROPERTY_DISPLAY = 12;     // pointer
constexpr int SCREEN_PROPERTY_FORMAT = 14;
constexpr int SCREEN_PROPERTY_POSITION = 35;  // 2 ints
constexpr int SCREEN_PROPERTY_ROTATION = 38;
constexpr int SCREEN_PROPERTY_SIZE = 40;         // 2 ints
constexpr int SCREEN_PROPERTY_SOURCE_SIZE = 42;  // 2 ints
constexpr int SCREEN_PROPERTY_TRANSPARENCY = 46;
constexpr int SCREEN_PROPERTY_TYPE = 47;
constexpr int SCREEN_PROPERTY_USAGE = 48;
constexpr int SCREEN_PROPERTY_DISPLAY_COUNT = 59;
constexpr int SCREEN_PROPERTY_DISPLAYS = 60;  // pointer array
constexpr int SCREEN_PROPERTY_ATTACHED = 64;
constexpr int SCREEN_PROPERTY_SWAP_INTERVAL = 65;
constexpr int SCREEN_PROPERTY_WINDOW = 67;  // pointer
constexpr int SCREEN_PROPERTY_TOUCH_ID = 73;
constexpr int SCREEN_PROPERTY_IDLE_MODE = 80;

// Event types.
constexpr int SCREEN_EVENT_NONE = 0;
constexpr int SCREEN_EVENT_PROPERTY = 2;
constexpr int SCREEN_EVENT_DISPLAY = 11;
constexpr int SCREEN_EVENT_MTOUCH_TOUCH = 100;
constexpr int SCREEN_EVENT_MTOUCH_MOVE = 101;
constexpr int SCREEN_EVENT_MTOUCH_RELEASE = 102;

// Pixel formats.
constexpr int SCREEN_FORMAT_BYTE = 1;
constexpr int SCREEN_FORMAT_RGBA4444 = 2;
constexpr int SCREEN_FORMAT_RGBA5551 = 4;
constexpr int SCREEN_FORMAT_RGB565 = 6;
constexpr int SCREEN_FORMAT_RGB888 = 7;
constexpr int SCREEN_FORMAT_RGBA8888 = 8;

// Usage bits.
constexpr int SCREEN_USAGE_DISPLAY = 0x1;
constexpr int SCREEN_USAGE_NATIVE = 0x8;
constexpr int SCREEN_USAGE_OPENGL_ES1 = 0x10;
constexpr int SCREEN_USAGE_ROTATION = 0x200;

// Transparency modes.
constexpr int SCREEN_TRANSPARENCY_NONE = 4;

// Idle modes.
constexpr int SCREEN_IDLE_MODE_NORMAL = 0;
constexpr int SCREEN_IDLE_MODE_KEEP_AWAKE = 1;

// Display types.
constexpr int SCREEN_DISPLAY_TYPE_INTERNAL = 0x7660;
constexpr int SCREEN_DISPLAY_TYPE_COMPOSITE = 0x7661;
constexpr int SCREEN_DISPLAY_TYPE_SVIDEO = 0x7662;
constexpr int SCREEN_DISPLAY_TYPE_COMPONENT_YPbPr = 0x7663;
constexpr int SCREEN_DISPLAY_TYPE_COMPONENT_RGB = 0x7664;
constexpr int SCREEN_DISPLAY_TYPE_COMPONENT_RGBHV = 0x7665;
constexpr int SCREEN_DISPLAY_TYPE_DVI = 0x7666;
constexpr int SCREEN_DISPLAY_TYPE_HDMI = 0x7667;
constexpr int SCREEN_DISPLAY_TYPE_DISPLAYPORT = 0x7668;
constexpr int SCREEN_DISPLAY_TYPE_OTHER = 0x7669;

int screen_create_context(screen_context_t* context, int type);
int screen_destroy_context(screen_context_t context);
int screen_flush_context(screen_context_t context, int flags);
// DISPLAY_COUNT (1 int); IDLE_MODE (1 int).
int screen_get_context_property_iv(screen_context_t context, int property, int* values);
// DISPLAYS: fills one handle per display into `values` (room for DISPLAY_COUNT handles).
int screen_get_context_property_pv(screen_context_t context, int property, void** values);

int screen_create_window(screen_window_t* window, screen_context_t context);
int screen_create_window_type(screen_window_t* window, screen_context_t context, int type);
int screen_destroy_window(screen_window_t window);
// A window creates a group under a name no other window's group has; windows join existing groups.
int screen_create_window_group(screen_window_t window, const char* name);
int screen_join_window_group(screen_window_t window, const char* name);
int screen_set_window_property_iv(screen_window_t window, int property, const int* values);
int screen_set_window_property_pv(screen_window_t window, int property, void** values);
int screen_get_window_property_iv(screen_window_t window, int property, int* values);
int screen_create_window_buffers(screen_window_t window, int count);
int screen_destroy_window_buffers(screen_window_t window);

// TYPE, ATTACHED (1 int); SIZE (2 ints).
int screen_get_display_property_iv(screen_display_t display, int property, int* values);

int screen_create_event(screen_event_t* event);
int screen_destroy_event(screen_event_t event);
// Takes the next event into `event`; an event of type SCREEN_EVENT_NONE when there is none
// within `timeout` nanoseconds (0: do not wait; ~0: wait for one).
int screen_get_event(screen_context_t context, screen_event_t event, uint64_t timeout);
// TYPE, TOUCH_ID (1 int); POSITION (2 ints).
int screen_get_event_property_iv(screen_event_t event, int property, int* values);
// DISPLAY (display events), WINDOW (touch events).
int screen_get_event_property_pv(screen_event_t event, int property, void** values);

// Settings of the layer. The backend is chosen when the first context is made.
enum class Backend { Headless, X11 };
struct Settings {
    Backend backend = Backend::Headless;
    std::string x11Display;   // the X display name (":0")
    std::string inputScript;  // headless input script file, or empty
    // A run of this many frames (0: no limit): once the game has drained the screen's events
    // that often, the navigator's "exit" is posted, so the game ends as if it was closed.
    int frameLimit = 0;
    // Frame capture (Capture.h): the folder the chosen frames are written to (empty: none) and
    // which frames (a FrameSet list; empty: kDefaultCaptureFrames).
    std::string captureFolder;
    std::string captureFrames;
};
// From the environment: VOSKET_HEADLESS (set and not "0": headless), DISPLAY (X11 display),
// VOSKET_INPUT (input script), VOSKET_FRAMES (frame limit; one that parseFrameCount refuses is
// reported in one line and means no limit), VOSKET_CAPTURE (capture folder),
// VOSKET_CAPTURE_FRAMES (which frames).
Settings environmentSettings();
// A frame count as --frames and VOSKET_FRAMES give it: digits only, 1 to 999999999.
bool parseFrameCount(const char* text, int* frames);
// The X window of the window that created the group `name`: 0 headless, or when no window did.
// Another service (the video renderer) puts its own child windows in it, through an X connection
// of its own to Settings::x11Display.
unsigned long groupX11Window(const char* name);

// Something another service shows above the game's window (a video) that frame capture lays over
// each captured picture: called with the picture's RGBA pixels, `rowStride` bytes from one row to
// the next one down (negative when the bottom row is stored first), while no lock of this layer
// is held. Null removes it.
using CaptureOverlay = void (*)(unsigned char* topRow, int width, int height, int rowStride);
void setCaptureOverlay(CaptureOverlay overlay);

// Where the game draws what a player can touch now, for the input script's "tap-place" entries:
// fills `places` with screen points (x, y), always in the same order for the same screen. Called
// on the thread that drains the events, with the layer's lock held (it must call none of this
// layer). Null removes it; without one a "tap-place" entry taps nothing.
using PlaceSource = void (*)(std::vector<std::pair<int, int>>& places);
void setPlaceSource(PlaceSource source);

// Makes the navigator's object (and its folders) when missing, as the tablet's system has it
// before any application starts; false, with one line saying why (the file system's reason), when
// it cannot be made. The first context makes it too; the program makes it before the window, so
// that a start on a full disk ends in that line alone.
bool makeNavigatorObject();

// The navigator's exit, told to the game in the process as well as posted to the navigator's
// object: the window's close, the end of a --frames run and an input script's deadline ask for it
// here, and so do the program's handlers of the signals that ask a process to end. The game's frame
// loop reads it every pass and ends as on the navigator's "exit", whether or not the object could be
// written (a full disk). requestExit only stores to a lock-free atomic flag: it is safe in a signal
// handler. The flag stays set until clearExitRequest (a program's run in a test process clears it
// at its start and end).
void requestExit();
bool exitRequested();
void clearExitRequest();

// Replaces the settings; an input script is (re)loaded and starts at the current frame count.
void configure(const Settings& settings);
Settings settings();
// The game entered a state ("menu 15"): when it is the anchor the input script waits for next,
// the entries after that "after" line count their frames from here.
void reportState(const std::string& name);

}  // namespace platform::screen
