#pragma once

#include <EGL/egl.h>

#include <string>
#include <vector>

#include "platform/screen/Screen.h"

// Frame capture: the pictures the game shows, read back from the window's buffer just before the
// swap and written as PNG files. Which frames is a setting of the layer (Settings::captureFolder
// and Settings::captureFrames); a frame is counted as the input script counts it: frame n is the
// picture swapped after the game's (n+1)-th drain of the screen's events.
namespace platform::screen {

// A set of frame numbers, written as a comma list of items:
//   N        frame N
//   A-B      frames A to B
//   /K       every K-th frame: 0, K, 2K, ...
//   last     the last frame of a run with a frame limit
//   all      every frame
class FrameSet {
public:
    // False, with a message in *error, when the text is not such a list.
    bool parse(const std::string& text, std::string* error);
    // `frameLimit` (0: none) tells which frame is the last.
    bool contains(int frame, int frameLimit) const;
    bool empty() const { return m_items.empty(); }

private:
    struct Item {
        int first = 0;
        int last = 0;  // -1: open
        int step = 1;
        bool lastOfRun = false;
    };
    std::vector<Item> m_items;
};

// The frames captured when only a folder is given.
constexpr const char* kDefaultCaptureFrames = "/30,last";

// Writes `width` x `height` RGBA pixels, stored from `pixels` on, as an 8-bit RGBA PNG file.
// `rowStride` is the distance in bytes between rows; positive when the top row is stored first,
// negative when the bottom row is (OpenGL's order). False, after printing one line, when the
// file cannot be written.
bool writePng(const std::string& path, int width, int height, const unsigned char* pixels, int rowStride);

// Reads the current surface's colour buffer (the picture being drawn, before its swap) and
// writes it as an opaque PNG file (every alpha 255, as the screen shows it). False when there is
// no current surface or the file fails.
bool captureCurrentFrame(const std::string& path);

// Swaps the surface of a window, writing the picture first when its frame is one to capture.
EGLBoolean eglSwapFor(EGLDisplay display, EGLSurface surface);

}  // namespace platform::screen
