// The screen layer's settings: from the environment, or configured by the program's options.
#include "platform/screen/Screen.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/screen/ScreenState.h"

namespace platform::screen {

// The environment is read once, at the first call; later calls return the stored settings until
// test::reset clears s.configured. The reference points into the shared state, so the caller holds
// s.mutex while using it.
const Settings& currentSettings(State& s) {
    if (!s.configured) {
        s.settings = environmentSettings();
        s.configured = true;
    }
    return s.settings;
}

// Takes digits only, so a sign, a space or "12a" is refused, and *frames is written only on
// success.
bool parseFrameCount(const char* text, int* frames) {
    // At most nine digits keep the value at 999999999 or below, which a 32-bit int holds, so atoi
    // cannot overflow.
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
    // Unset, empty and "0" leave headless mode unforced; any other text, "no" included, forces it.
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
    // Must come before loadScript, which calls currentSettings: with the flag still false, the
    // environment's settings would replace the ones just stored.
    s.configured = true;
    s.captureParsed = false;
    s.captureFailed = false;
    // The script starts over with the settings, also when the window was made before them.
    loadScript(s);
}

Settings settings() {
    State& s = state();
    Lock lock(s.mutex);
    return currentSettings(s);
}

}  // namespace platform::screen
