#pragma once

#include <X11/Xlib.h>

namespace testsupport {

// Asks a top-level window to close as a window manager does: the WM_DELETE_WINDOW message of the
// WM_PROTOCOLS protocol, flushed to the server.
inline void sendWindowClose(Display* x, Window window) {
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(x, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(x, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(x, window, False, NoEventMask, &event);
    XFlush(x);
}

}  // namespace testsupport
