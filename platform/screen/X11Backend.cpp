// The X11 backend of the screen layer: one X connection for the process, an X window per screen
// window, and the translation of X input into touch events and navigator messages.

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

#include <cstdio>
#include <map>

#include "platform/accel/Accel.h"
#include "platform/screen/ScreenState.h"

namespace platform::screen::x11 {

namespace {

// The tilt the arrow keys give the accelerometer, in degrees of roll. The game's positive roll is
// the tablet rolled to the left, which steers left: the left arrow gives +kKeyTilt.
constexpr float kKeyTilt = 30.0f;

// What pump has learned from the server about one X window. The minimised flag tells a return from
// the background apart from the first time the window is shown.
struct WindowState {
    bool mapped = false;
    bool minimised = false;
};

// A null display means not connected, and the functions below that need the connection then return
// early. The map holds the windows made on this connection and not yet destroyed; pump drops
// events for a window that is not in it.
struct Connection {
    Display* display = nullptr;
    Atom protocols = 0;
    Atom deleteWindow = 0;
    bool pointerDown = false;
    std::map<Window, WindowState> windows;
};

Connection& conn() {
    static Connection c;
    return c;
}

// Protocol errors (a window already gone, for example) are reported and do not end the process.
int reportError(Display* display, XErrorEvent* error) {
    char text[128];
    // Xlib forbids protocol requests on the display from inside an error handler; looking up the
    // error text is allowed.
    XGetErrorText(display, error->error_code, text, sizeof text);
    std::fprintf(stderr, "screen: X error: %s (request %d)\n", text, error->request_code);
    return 0;
}

// Null when no screen window has this X window.
screen_window_t screenWindowOf(State& s, Window window) {
    for (const auto& w : s.windows) {
        if (w->xWindow == window) return w.get();
    }
    return nullptr;
}

// The mouse stands in for a single finger, so its events all carry touch 0.
void queueTouch(State& s, int type, Window window, int x, int y) {
    EventData event;
    event.type = type;
    event.touchId = 0;
    event.x = x;
    event.y = y;
    event.window = screenWindowOf(s, window);
    s.queue.push_back(event);
}

}  // namespace

// Opens the display at the first call and returns the same connection afterwards, whatever name is
// passed, until disconnect. A failed open leaves c.display null, so the next call tries again.
void* connection(const std::string& displayName) {
    Connection& c = conn();
    if (c.display != nullptr) return c.display;
    // Given null, Xlib takes the display's name from the DISPLAY variable.
    c.display = XOpenDisplay(displayName.empty() ? nullptr : displayName.c_str());
    if (c.display == nullptr) {
        std::fprintf(stderr, "screen: cannot open the X display \"%s\"\n", displayName.c_str());
        return nullptr;
    }
    XSetErrorHandler(reportError);
    c.protocols = XInternAtom(c.display, "WM_PROTOCOLS", False);
    c.deleteWindow = XInternAtom(c.display, "WM_DELETE_WINDOW", False);
    return c.display;
}

void disconnect() {
    Connection& c = conn();
    if (c.display == nullptr) return;
    XCloseDisplay(c.display);
    // Window ids and atoms belong to the closed connection, and a button held at that moment will
    // send no release, so everything goes back to its initial state.
    c = Connection{};
}

// Expects the display that connection() returned, since the close atom is taken from the same
// Connection. The window is not shown until mapWindow.
unsigned long createWindow(void* display, int width, int height) {
    Connection& c = conn();
    Display* d = static_cast<Display*>(display);
    int screen = DefaultScreen(d);
    Window window =
        XCreateSimpleWindow(d, RootWindow(d, screen), 0, 0, static_cast<unsigned>(width),
                            static_cast<unsigned>(height), 0, BlackPixel(d, screen), BlackPixel(d, screen));
    if (window == 0) return 0;
    // StructureNotifyMask brings the MapNotify and UnmapNotify events from which pump follows
    // minimising.
    XSelectInput(d, window,
                 ButtonPressMask | ButtonReleaseMask | PointerMotionMask | KeyPressMask | KeyReleaseMask |
                     StructureNotifyMask);
    // With this protocol registered, the window manager asks for a close with a ClientMessage,
    // which pump handles, instead of cutting the connection.
    XSetWMProtocols(d, window, &c.deleteWindow, 1);
    XStoreName(d, window, "Vosket");
    XFlush(d);
    c.windows[window] = WindowState{};
    return window;
}

// Both sizes must be positive: they are cast to unsigned, and X refuses a zero size. The flush
// sends the request now rather than at the next pump.
void resizeWindow(unsigned long window, int width, int height) {
    Connection& c = conn();
    if (c.display == nullptr) return;
    XResizeWindow(c.display, window, static_cast<unsigned>(width), static_cast<unsigned>(height));
    XFlush(c.display);
}

void mapWindow(unsigned long window) {
    Connection& c = conn();
    if (c.display == nullptr) return;
    XMapWindow(c.display, window);
    XFlush(c.display);
}

void destroyWindow(unsigned long window) {
    Connection& c = conn();
    if (c.display == nullptr) return;
    // Events of this window may still wait in Xlib's queue; with its entry gone, pump skips them.
    c.windows.erase(window);
    XDestroyWindow(c.display, window);
    XFlush(c.display);
}

// Drains what has arrived without waiting: XNextEvent would block on an empty queue, so it runs
// only while XPending counts events. Touches go to s.queue, window changes to the navigator and
// arrow keys to the accelerometer.
void pump(State& s) {
    Connection& c = conn();
    if (c.display == nullptr) return;
    while (XPending(c.display) > 0) {
        XEvent event;
        XNextEvent(c.display, &event);
        auto tracked = c.windows.find(event.xany.window);
        if (tracked == c.windows.end()) continue;  // a window destroyed since
        switch (event.type) {
            case ButtonPress:
                if (event.xbutton.button != Button1) break;
                c.pointerDown = true;
                queueTouch(s, SCREEN_EVENT_MTOUCH_TOUCH, event.xbutton.window, event.xbutton.x,
                           event.xbutton.y);
                break;
            case MotionNotify:
                // Motion is reported with no button held too; a finger that is not down cannot
                // move, so hovering is dropped.
                if (!c.pointerDown) break;
                queueTouch(s, SCREEN_EVENT_MTOUCH_MOVE, event.xmotion.window, event.xmotion.x,
                           event.xmotion.y);
                break;
            case ButtonRelease:
                // A release counts only after a press seen here, so each queued release has its
                // touch. X keeps sending a drag to the window where it began, so coordinates may
                // lie outside that window.
                if (event.xbutton.button != Button1 || !c.pointerDown) break;
                c.pointerDown = false;
                queueTouch(s, SCREEN_EVENT_MTOUCH_RELEASE, event.xbutton.window, event.xbutton.x,
                           event.xbutton.y);
                break;
            case ClientMessage:
                if (event.xclient.message_type == c.protocols &&
                    static_cast<Atom>(event.xclient.data.l[0]) == c.deleteWindow) {
                    // The close ends the game even when the object cannot be written (a full disk).
                    requestExit();
                    postNavigator("msg::exit\n");
                }
                break;
            case UnmapNotify:
                // A window manager unmaps an iconified window: the game goes to the background.
                if (tracked->second.mapped) {
                    tracked->second.mapped = false;
                    tracked->second.minimised = true;
                    postNavigator("msg::windowState\ndat::thumbnail\n");
                }
                break;
            case MapNotify:
                tracked->second.mapped = true;
                if (tracked->second.minimised) {
                    tracked->second.minimised = false;
                    postNavigator("msg::windowState\ndat::fullscreen\n");
                }
                break;
            case KeyPress:
            case KeyRelease: {
                // Index 0 is the key's symbol without modifiers, so Shift does not change which
                // arrow is seen.
                KeySym key = XLookupKeysym(&event.xkey, 0);
                if (key != XK_Left && key != XK_Right) break;
                // Left gives 30 degrees, Right -30, and releasing either one 0.
                float tilt = event.type == KeyRelease ? 0.0f : key == XK_Left ? kKeyTilt : -kKeyTilt;
                accel::setTilt(tilt);
                break;
            }
            default:
                break;
        }
    }
}

}  // namespace platform::screen::x11
