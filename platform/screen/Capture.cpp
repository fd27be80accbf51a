/*
 * Decides at each buffer swap whether the picture about to be shown is written as a PNG file, and
 * then does the swap. eglSwapFor takes the frame number from the shared screen state and compares
 * it with the frames the script asked for and with the parsed FrameSet. For a chosen frame,
 * captureCurrentFrame reads the pixels back, lets the overlay draw on them and passes them to
 * writePng. The shared state is touched under its mutex, but the slow read-back and file writing
 * happen outside it. After a failure of the folder or of one picture, captureFailed stops further
 * attempts.
 */
#include "platform/screen/Capture.h"

#include <GLES/gl.h>
#include <png.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>

#include "platform/screen/ScreenState.h"
#include "platform/screen/ScreenTest.h"

namespace platform::screen {

namespace {

// Accepts digits only, so signs and spaces are refused. The limit of nine digits keeps the largest
// value, 999999999, within a 32-bit int, so atoi cannot overflow.
bool parseCount(const std::string& text, int* value) {
    if (text.empty() || text.size() > 9) return false;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
    }
    *value = std::atoi(text.c_str());
    return true;
}

// Makes the capture folder when missing; false, after one line, when it cannot take files.
bool makeCaptureFolder(const std::string& folder) {
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    // The path may exist as something other than a folder, so its kind is checked apart from its
    // creation.
    if (!error && !std::filesystem::is_directory(folder, error))
        error = std::make_error_code(std::errc::not_a_directory);
    // Creating a file in a folder takes both write and search permission. errno is read at once,
    // before another call can change it.
    if (!error && ::access(folder.c_str(), W_OK | X_OK) != 0)
        error = std::error_code(errno, std::generic_category());
    if (!error) return true;
    std::fprintf(stderr, "screen: no frames are captured: the folder %s cannot take them: %s\n",
                 folder.c_str(), error.message().c_str());
    return false;
}

// Frame 30 becomes frame-00030.png. The padding makes the names sort in frame order up to 99999;
// larger numbers just get longer.
std::string framePath(const std::string& folder, int frame) {
    char name[32];
    std::snprintf(name, sizeof name, "frame-%05d.png", frame);
    return (std::filesystem::path(folder) / name).string();
}

// A function-local static is built on first use, so an overlay can be set even during static
// initialisation. Being atomic, it needs no lock of the screen state.
std::atomic<CaptureOverlay>& overlaySlot() {
    static std::atomic<CaptureOverlay> overlay{nullptr};
    return overlay;
}

}  // namespace

// A null overlay turns the drawing off, as captureCurrentFrame tests the pointer before calling
// it.
void setCaptureOverlay(CaptureOverlay overlay) {
    overlaySlot().store(overlay);
}

CaptureOverlay test::captureOverlay() {
    return overlaySlot().load();
}

// Replaces the earlier set. An empty item, as between the commas of "1,,2", fails as a number, and
// one bad item empties the whole set, so no half-read list is ever used.
bool FrameSet::parse(const std::string& text, std::string* error) {
    m_items.clear();
    std::stringstream list(text);
    std::string word;
    while (std::getline(list, word, ',')) {
        Item item;
        size_t dash = word.find('-');
        bool ok = true;
        if (word == "all") {
            item.last = -1;
        } else if (word == "last") {
            item.lastOfRun = true;
        } else if (!word.empty() && word[0] == '/') {
            // A step of 0 is refused because contains() takes the remainder by it.
            ok = parseCount(word.substr(1), &item.step) && item.step > 0;
            item.last = -1;
        } else if (dash != std::string::npos) {
            ok = parseCount(word.substr(0, dash), &item.first) &&
                 parseCount(word.substr(dash + 1), &item.last) && item.first <= item.last;
        } else {
            ok = parseCount(word, &item.first);
            item.last = item.first;
        }
        if (!ok) {
            if (error != nullptr) *error = "not a frame, range, /step, last or all: \"" + word + "\"";
            m_items.clear();
            return false;
        }
        m_items.push_back(item);
    }
    if (m_items.empty()) {
        if (error != nullptr) *error = "no frames given";
        return false;
    }
    return true;
}

// Items are alternatives, so one match is enough. With "/30,last" and a limit of 100, frames 0,
// 30, 60, 90 and 99 match; without a limit, "last" matches nothing.
bool FrameSet::contains(int frame, int frameLimit) const {
    for (const Item& item : m_items) {
        if (item.lastOfRun) {
            if (frameLimit > 0 && frame == frameLimit - 1) return true;
            continue;
        }
        if (frame < item.first || (item.last >= 0 && frame > item.last)) continue;
        if ((frame - item.first) % item.step == 0) return true;
    }
    return false;
}

bool writePng(const std::string& path, int width, int height, const unsigned char* pixels, int rowStride) {
    png_image image{};
    // libpng refuses the structure if this version is not set.
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(width);
    image.height = static_cast<png_uint_32>(height);
    image.format = PNG_FORMAT_RGBA;
    // libpng counts the stride in components (bytes here) and takes a negative one as bottom-up
    // rows.
    const int stride = rowStride;
    if (width <= 0 || height <= 0 ||
        !png_image_write_to_file(&image, path.c_str(), 0, pixels, stride, nullptr)) {
        std::fprintf(stderr, "screen: cannot write the picture %s: %s\n", path.c_str(),
                     image.warning_or_error != 0 ? image.message : "empty picture");
        png_image_free(&image);
        return false;
    }
    return true;
}

bool captureCurrentFrame(const std::string& path) {
    EGLDisplay display = eglGetCurrentDisplay();
    EGLSurface surface = eglGetCurrentSurface(EGL_DRAW);
    EGLint width = 0;
    EGLint height = 0;
    if (display == EGL_NO_DISPLAY || surface == EGL_NO_SURFACE ||
        eglQuerySurface(display, surface, EGL_WIDTH, &width) != EGL_TRUE ||
        eglQuerySurface(display, surface, EGL_HEIGHT, &height) != EGL_TRUE || width <= 0 || height <= 0) {
        std::fprintf(stderr, "screen: no picture to capture into %s\n", path.c_str());
        return false;
    }
    // Four bytes per pixel make every row a multiple of the pack alignment of 4, so glReadPixels
    // adds no padding and the buffer size is exact.
    std::vector<unsigned char> pixels(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    // OpenGL's first row is the bottom one.
    const int stride = -width * 4;
    // The overlay gets the top row and a negative stride, so it can work downwards from the top.
    // For a picture 3 wide and 2 high the top row starts at byte 12 and the stride is -12, which
    // leads to byte 0.
    unsigned char* topRow = pixels.data() + static_cast<size_t>(height - 1) * static_cast<size_t>(width) * 4;
    if (CaptureOverlay overlay = overlaySlot().load()) overlay(topRow, width, height, stride);
    // The picture is what the screen shows: the buffer's alpha (which the game's fades and
    // blended quads leave below 255) is not part of it, so the file is written opaque.
    for (size_t i = 3; i < pixels.size(); i += 4) pixels[i] = 255;
    return writePng(path, width, height, pixels.data(), stride);
}

EGLBoolean eglSwapFor(EGLDisplay display, EGLSurface surface) {
    State& s = state();
    std::string path;
    {
        std::lock_guard<std::recursive_mutex> lock(s.mutex);
        const Settings& settings = currentSettings(s);
        // The drain that began this frame is already counted, hence the minus one. A swap before
        // the first drain counts as frame 0.
        const int frame = s.frames > 0 ? s.frames - 1 : 0;
        s.swaps++;
        if (!settings.captureFolder.empty()) {
            // The list is parsed and the folder made once, at the first swap with a capture folder
            // set, so their messages are not printed per frame. A list that does not parse leaves
            // the set empty, and then only scripted frames are written.
            if (!s.captureParsed) {
                std::string error;
                const std::string& text = settings.captureFrames.empty() ? std::string(kDefaultCaptureFrames)
                                                                         : settings.captureFrames;
                if (!s.captureSet.parse(text, &error))
                    std::fprintf(stderr, "screen: capture frames: %s\n", error.c_str());
                s.captureParsed = true;
                s.captureFailed = !makeCaptureFolder(settings.captureFolder);
            }
            const auto scripted = std::find(s.scriptedCaptures.begin(), s.scriptedCaptures.end(), frame);
            const bool chosen = scripted != s.scriptedCaptures.end();
            // Each scripted request is used up by one swap, so a second swap under the same frame
            // number does not capture again on its account.
            if (chosen) s.scriptedCaptures.erase(scripted);
            if (!s.captureFailed && (chosen || s.captureSet.contains(frame, settings.frameLimit)))
                path = framePath(settings.captureFolder, frame);
        }
    }
    if (!path.empty()) {
        // This has to come before eglSwapBuffers, after which the contents of the back buffer are
        // no longer guaranteed. The mutex is not held here and is taken again only to record the
        // result.
        const bool written = captureCurrentFrame(path);
        std::lock_guard<std::recursive_mutex> lock(s.mutex);
        // One failed picture is reported; the frames after it are not tried (they would fail
        // the same way, one line each).
        if (written) s.captured.push_back(path);
        s.captureFailed = !written;
    }
    // The headless window is a pbuffer, whose swap does nothing: without a flush the driver would
    // keep collecting the frames' commands (and the memory they hold) until something reads the
    // picture back. A window's swap flushes anyway.
    glFlush();
    return eglSwapBuffers(display, surface);
}

}  // namespace platform::screen
