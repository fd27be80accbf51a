#pragma once

#include <cerrno>
#include <cstddef>
#include <string>
#include <vector>

#include "platform/screen/Screen.h"

// Test controls of the screen layer.
namespace platform::screen::test {

struct DisplayState {
    int type = SCREEN_DISPLAY_TYPE_INTERNAL;
    bool attached = true;
    int width = 1024;
    int height = 600;
};

// Queues events as the service would deliver them.
void injectTouch(int type, int touchId, int x, int y);
void injectDisplayEvent();
void injectEvent(int type);
// The displays the context reports (at first one attached internal display of 1024 x 600).
void setDisplays(const std::vector<DisplayState>& displays);

// The next call of `call` fails with `error`. With a property, only the next call of `call` for
// that property fails. The EGL binding can fail too: "eglGetDisplay", "eglCreateWindowSurface".
void failNext(const std::string& call, int property = -1, int error = EIO);

// The calls made, in order (at least the last 4096): the name, and ":<property>" for property calls.
std::vector<std::string> calls();
// The last values set for a window property (empty when never set).
std::vector<int> windowProperty(screen_window_t window, int property);
void* windowPointerProperty(screen_window_t window, int property);
int windowType(screen_window_t window);
// The group the window created ("" for none) and the groups it joined, in order.
std::string createdGroup(screen_window_t window);
std::vector<std::string> joinedGroups(screen_window_t window);
int bufferCount(screen_window_t window);
// Windows made and not destroyed.
size_t windowsAlive();
int flushCount(screen_context_t context);
// The X window of a window (0 headless).
unsigned long x11Window(screen_window_t window);
// Whether the layer's lock is held now by a thread other than the caller (probes of what the layer
// calls under it).
bool lockTaken();
// Frames ended so far (calls of screen_get_event that found no event).
int frames();
// Buffer swaps of window surfaces so far (eglSwapFor), and the capture files written, in order.
int swaps();
std::vector<std::string> capturedFiles();
// What frame capture lays over its pictures now (null: nothing).
CaptureOverlay captureOverlay();

// Called with every state the game reports (reportState), on the reporting thread, after the input
// script has seen it and outside this layer's lock. Null removes it; reset leaves it.
using StateObserver = void (*)(const std::string& name);
void setStateObserver(StateObserver observer);

// Clears queued events, failures, the call log, the displays and the exit request, and goes back to the
// environment's settings. Live handles stay valid; an X connection is closed.
void reset();

}  // namespace platform::screen::test
