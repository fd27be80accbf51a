// The choice of what plays the channels: the null device or OpenAL Soft.
#include <cstdio>
#include <cstring>

#include "platform/audio/Device.h"

namespace platform::audio {

bool parseBackend(const char* name, Backend* backend) {
    if (name == nullptr) return false;
    if (std::strcmp(name, "null") == 0) {
        *backend = Backend::Null;
        return true;
    }
    if (std::strcmp(name, "openal") == 0) {
        *backend = Backend::OpenAL;
        return true;
    }
    return false;
}

Backend selectBackend(Backend wanted) {
    Device& d = device();
    std::lock_guard<std::mutex> lock(d.mutex);
    if (wanted == d.backend) return d.backend;
    if (wanted == Backend::OpenAL) {
        if (openOpenAL()) {
            d.backend = Backend::OpenAL;
        } else {
            std::printf("audio: no OpenAL output device could be opened; sound plays on the null device\n");
        }
    } else {
        d.backend = Backend::Null;  // the OpenAL device stays open for the channels still on it
    }
    return d.backend;
}

Backend currentBackend() {
    Device& d = device();
    std::lock_guard<std::mutex> lock(d.mutex);
    return d.backend;
}

bool closeBackendIfIdle() {
    Device& d = device();
    std::lock_guard<std::mutex> lock(d.mutex);
    if (!d.channels.empty()) return false;
    closeOpenAL();
    d.backend = Backend::Null;
    return true;
}

}  // namespace platform::audio
