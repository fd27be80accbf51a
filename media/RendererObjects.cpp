/*
 * Reads the renderer's published state as text and picks single attributes out of it. A
 * RendererObject is opened for one object of a context, polled for changes and read into its own
 * buffer; the returned pointer is that buffer, so the next read, open or close overwrites the
 * text. The two parsing functions work on such text through findAttribute, which copies nothing.
 */
#include "media/RendererObjects.h"

#include <fcntl.h>

#include <cstdio>
#include <cstring>

#include "platform/pps/Pps.h"

namespace pps = platform::pps;

namespace midp {

namespace {

// The value of the line "<name>::<value>" (up to its line end or the text's end), or null.
const char* findAttribute(const char* text, const char* name, size_t* length) {
    const size_t nameLength = std::strlen(name);
    for (const char* line = text; *line != '\0';) {
        const char* end = std::strchr(line, '\n');
        const size_t lineLength = end ? static_cast<size_t>(end - line) : std::strlen(line);
        // The "::" must follow the name directly, so a longer attribute that merely starts with it
        // does not match. For "state::playing" the name takes 5 characters, the value starts at
        // offset 7 and 14 - 5 - 2 leaves a length of 7.
        if (lineLength >= nameLength + 2 && std::strncmp(line, name, nameLength) == 0 &&
            line[nameLength] == ':' && line[nameLength + 1] == ':') {
            *length = lineLength - nameLength - 2;
            return line + nameLength + 2;
        }
        if (!end) break;
        line = end + 1;
    }
    return nullptr;
}

}  // namespace

bool rendererStateIsPlaying(const char* text) {
    size_t length = 0;
    const char* value = findAttribute(text, "state", &length);
    return value && length == 7 && std::strncmp(value, "playing", 7) == 0;
}

bool readRendererNumber(const char* text, const char* name, int64_t maxValue, int64_t* value) {
    size_t length = 0;
    const char* digits = findAttribute(text, name, &length);
    if (!digits || length == 0) return false;
    int64_t number = 0;
    for (size_t i = 0; i < length; ++i) {
        if (digits[i] < '0' || digits[i] > '9') return false;
        const int digit = digits[i] - '0';
        // Tested before multiplying, so the number cannot overflow: with a maxValue of 255, 25
        // followed by 5 passes (25 > 25 is false), 25 followed by 6 does not (25 > 24).
        if (number > (maxValue - digit) / 10) return false;
        number = number * 10 + digit;
    }
    *value = number;
    return true;
}

bool RendererObject::open(const char* contextName, const char* object) {
    close();
    char path[100];
    const int length = std::snprintf(path, sizeof path, "/pps/services/multimedia/renderer/context/%s/%s",
                                     contextName, object);
    // snprintf returns the length it needed, so 100 or more means the path was cut and could name
    // another object.
    if (length < 0 || length >= static_cast<int>(sizeof path)) return false;
    m_fd = pps::open(path, O_RDONLY);
    if (m_fd < 0) m_fd = -1;
    m_buffer[0] = '\0';
    return isOpen();
}

void RendererObject::close() {
    if (!isOpen()) return;
    pps::close(m_fd);
    m_fd = -1;
    m_buffer[0] = '\0';
}

bool RendererObject::hasNewData() {
    if (!isOpen()) return false;
    const int conditions = pps::ionotify(m_fd, pps::NOTIFY_ACTION_POLL, pps::NOTIFY_COND_INPUT, nullptr);
    return conditions > 0 && (conditions & pps::NOTIFY_COND_INPUT) != 0;
}

const char* RendererObject::read() {
    m_buffer[0] = '\0';
    if (!isOpen()) return m_buffer;
    const ssize_t count = pps::read(m_fd, m_buffer, BUFFER_SIZE - 1);
    if (count <= 0) return m_buffer;
    m_buffer[count] = '\0';
    // Bytes after a NUL are not text; a full buffer may end inside a line.
    const size_t textLength = std::strlen(m_buffer);
    // A cut line could still parse: "position::12345" ending as "position::123" would pass for a
    // valid, smaller number.
    if (count == BUFFER_SIZE - 1 && textLength == static_cast<size_t>(count)) {
        char* lastLineEnd = std::strrchr(m_buffer, '\n');
        if (lastLineEnd) {
            lastLineEnd[1] = '\0';
        } else {
            m_buffer[0] = '\0';
        }
    }
    return m_buffer;
}

}  // namespace midp
