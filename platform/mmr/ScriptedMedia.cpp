// The scripted backend: media of a given length that play on the tests' clock.
#include <algorithm>
#include <cerrno>

#include "platform/mmr/Layer.h"
#include "platform/mmr/Media.h"

namespace platform::mmr {

bool ScriptedMedia::attach(const std::string& path, Failure* failure) {
    // Waiting here, ahead of the lookup, means a medium added while the attach is held can still
    // be found.
    passGate(&Layer::attaches);
    int64_t duration = -1;
    // A failed lookup returns before any member changes.
    if (!scriptedMedium(path, &duration)) {
        *failure = {ENOENT, "no such medium: " + path};
        return false;
    }
    m_attached = true;
    m_playing = false;
    m_duration = duration;
    m_position = 0;
    return true;
}

void ScriptedMedia::detach() {
    *this = ScriptedMedia();
}

bool ScriptedMedia::play(Failure* failure) {
    if (!m_attached) {
        *failure = {EINVAL, "no input attached"};
        return false;
    }
    m_playing = true;
    return true;
}

bool ScriptedMedia::seek(int64_t positionMs, Failure* failure) {
    if (!m_attached) {
        *failure = {EINVAL, "no input attached"};
        return false;
    }
    // Taken as given, without a check against the duration; if it lies past the end, the next
    // advance while playing pulls it back and ends the medium.
    m_position = positionMs;
    return true;
}

bool ScriptedMedia::advance(int64_t milliseconds) {
    if (!m_playing) return false;
    m_position += std::max<int64_t>(milliseconds, 0);
    // With a duration of 1000 and a position of 900, advancing 250 reaches 1150, is cut to 1000
    // and returns true. Playing is then off, so the end is reported once. An unknown length (-1)
    // never ends here.
    if (m_duration < 0 || m_position < m_duration) return false;
    m_position = m_duration;
    m_playing = false;
    return true;
}

// A medium of unknown length keeps its current position, having no end to jump to.
bool ScriptedMedia::end() {
    const bool wasPlaying = m_playing;
    if (m_duration >= 0) m_position = m_duration;
    m_playing = false;
    return wasPlaying;
}

}  // namespace platform::mmr
