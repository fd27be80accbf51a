// The audio service's status object: whether another application plays sound.
#include <fcntl.h>

#include <cstring>
#include <string>

#include "platform/audio/Audio.h"
#include "platform/pps/Pps.h"

namespace platform::audio {

namespace {

constexpr size_t kStatusBytes = 500;  // a status object is a few short lines
constexpr const char* kAttribute = "other_audio:";

// The value of the attribute line "other_audio:<encoding>:<value>", or "" when there is none.
std::string otherAudioValue(const std::string& text) {
    size_t line = 0;
    while (line < text.size()) {
        size_t end = text.find('\n', line);
        if (end == std::string::npos) end = text.size();
        if (text.compare(line, std::strlen(kAttribute), kAttribute) == 0) {
            const size_t encodingEnd = text.find(':', line + std::strlen(kAttribute));
            if (encodingEnd != std::string::npos && encodingEnd < end)
                return text.substr(encodingEnd + 1, end - encodingEnd - 1);
        }
        line = end + 1;
    }
    return "";
}

}  // namespace

bool otherAudioPlaying() {
    const int fd = pps::open(STATUS_OBJECT, O_RDONLY);
    if (fd < 0) return false;
    char buffer[kStatusBytes];
    const ssize_t got = pps::read(fd, buffer, sizeof buffer);
    pps::close(fd);
    if (got <= 0) return false;
    const std::string value = otherAudioValue(std::string(buffer, static_cast<size_t>(got)));
    return value == "1" || value == "true";
}

}  // namespace platform::audio
