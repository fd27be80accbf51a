/*
 * Copies the two output names into and out of MediaManager's fixed buffers under one shared mutex,
 * so these readers never see a half-written name.
 */
#include "media/AudioRoute.h"

#include <cstdio>
#include <mutex>

#include "media/MediaManager.h"

char MediaManager::mIOAudioRouteName[256] = "/dev/snd/pcmPreferredp";
char MediaManager::mMMRAudioRouteName[256] = "audio:default";

namespace midp {

namespace {

// The route lock of the two names.
std::mutex& routeLock() {
    // Function-local, so it is constructed on first use, whichever thread comes first.
    static std::mutex lock;
    return lock;
}

}  // namespace

void setAudioRouteName(const char* path) {
    std::lock_guard<std::mutex> lock(routeLock());
    // Cuts a longer path to 255 characters plus the terminator; null stores an empty name.
    std::snprintf(MediaManager::mIOAudioRouteName, sizeof MediaManager::mIOAudioRouteName, "%s",
                  path ? path : "");
}

void getAudioRouteName(char* out, int size) {
    // Needed before the cast: a negative size would become a huge size_t.
    if (size <= 0) return;
    std::lock_guard<std::mutex> lock(routeLock());
    std::snprintf(out, static_cast<size_t>(size), "%s", MediaManager::mIOAudioRouteName);
}

void setMMRAudioRouteName(const char* url) {
    std::lock_guard<std::mutex> lock(routeLock());
    std::snprintf(MediaManager::mMMRAudioRouteName, sizeof MediaManager::mMMRAudioRouteName, "%s",
                  url ? url : "");
}

void getMMRAudioRouteName(char* out, int size) {
    if (size <= 0) return;
    std::lock_guard<std::mutex> lock(routeLock());
    std::snprintf(out, static_cast<size_t>(size), "%s", MediaManager::mMMRAudioRouteName);
}

}  // namespace midp
