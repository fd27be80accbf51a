#include "media/AudioRoute.h"

#include <cstdio>
#include <mutex>

namespace midp {

namespace {

struct Route {
    std::mutex mutex;
    char path[256] = "/dev/snd/pcmPreferredp";
    char rendererOutput[256] = "audio:default";
};

Route& route() {
    static Route r;
    return r;
}

}  // namespace

void setAudioRouteName(const char* path) {
    Route& r = route();
    std::lock_guard<std::mutex> lock(r.mutex);
    std::snprintf(r.path, sizeof r.path, "%s", path ? path : "");
}

void getAudioRouteName(char* out, int size) {
    if (size <= 0) return;
    Route& r = route();
    std::lock_guard<std::mutex> lock(r.mutex);
    std::snprintf(out, static_cast<size_t>(size), "%s", r.path);
}

void setMMRAudioRouteName(const char* url) {
    Route& r = route();
    std::lock_guard<std::mutex> lock(r.mutex);
    std::snprintf(r.rendererOutput, sizeof r.rendererOutput, "%s", url ? url : "");
}

void getMMRAudioRouteName(char* out, int size) {
    if (size <= 0) return;
    Route& r = route();
    std::lock_guard<std::mutex> lock(r.mutex);
    std::snprintf(out, static_cast<size_t>(size), "%s", r.rendererOutput);
}

}  // namespace midp
