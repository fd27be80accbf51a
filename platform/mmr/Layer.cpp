// The layer's shared state and its settings.
#include "platform/mmr/Layer.h"

#include <cstdlib>
#include <cstring>

namespace platform::mmr {

// Holds the one layer shared by the whole process, created on first use with settings from the
// environment that configure can replace later. Each access takes the mutex that belongs to the
// data it touches. The gates let tests hold a scripted call at a known point and see that it has
// arrived there.
Layer& layer() {
    static Layer instance;
    static std::once_flag once;
    std::call_once(once, [] { instance.settings = environmentSettings(); });
    return instance;
}

bool scriptedMedium(const std::string& path, int64_t* durationMs) {
    Layer& l = layer();
    std::lock_guard<std::mutex> lock(l.mediaMutex);
    auto it = l.media.find(path);
    if (it == l.media.end()) return false;
    *durationMs = it->second;
    return true;
}

void passGate(Layer::Gate Layer::*gate) {
    Layer& l = layer();
    Layer::Gate& g = l.*gate;
    std::unique_lock<std::mutex> lock(l.gateMutex);
    if (!g.held) return;
    ++g.waiting;
    // The raised count is announced before sleeping, so that a thread waiting on the same
    // condition can see that a call is held here.
    l.gateChanged.notify_all();
    l.gateChanged.wait(lock, [&g] { return !g.held; });
    --g.waiting;
    l.gateChanged.notify_all();
}

bool parseBackend(const char* name, Backend* backend) {
    if (name == nullptr) return false;
    if (std::strcmp(name, "gstreamer") == 0) {
        *backend = Backend::GStreamer;
    } else if (std::strcmp(name, "scripted") == 0) {
        *backend = Backend::Scripted;
    } else {
        return false;
    }
    return true;
}

bool parseAudioSink(const char* name, AudioSink* sink) {
    if (name == nullptr) return false;
    if (std::strcmp(name, "device") == 0) {
        *sink = AudioSink::Device;
    } else if (std::strcmp(name, "fake") == 0) {
        *sink = AudioSink::Fake;
    } else {
        return false;
    }
    return true;
}

Settings environmentSettings() {
    Settings settings;
    // The parsers leave their target alone for an unset or unknown name, so the defaults stand and
    // the results need no check.
    parseBackend(std::getenv("VOSKET_MMR"), &settings.backend);
    parseAudioSink(std::getenv("VOSKET_MMR_AUDIO"), &settings.audioSink);
    return settings;
}

void configure(const Settings& settings) {
    Layer& l = layer();
    std::lock_guard<std::mutex> lock(l.mutex);
    l.settings = settings;
    // The preroll wait is at least 1 ms: 0 and -5 both become 1.
    if (l.settings.prerollTimeoutMs < 1) l.settings.prerollTimeoutMs = 1;
}

Settings settings() {
    Layer& l = layer();
    std::lock_guard<std::mutex> lock(l.mutex);
    return l.settings;
}

}  // namespace platform::mmr
