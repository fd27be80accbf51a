#pragma once

#include <cstdint>

namespace midp {

// The multimedia renderer's PPS objects of one context ("state", "status", "metadata") as the
// music and video players read them: text of one "name::value" line per attribute, published by
// the renderer (another process), so outside input.

// Whether the text holds the attribute line "state::playing".
bool rendererStateIsPlaying(const char* text);

// The value of the attribute `name` ("position", "md_title_duration") as a decimal number of at
// most `maxValue`. False, leaving `value` alone, when the attribute is absent or its value is not
// such a number: empty, signed, any character other than a digit, or above `maxValue`.
bool readRendererNumber(const char* text, const char* name, int64_t maxValue, int64_t* value);

// Milliseconds that still fit in microseconds as int64.
constexpr int64_t kMaxRendererMillis = INT64_MAX / 1000;

// One of a context's objects, opened read-only, with its read buffer.
class RendererObject {
public:
    static constexpr int BUFFER_SIZE = 300;

    RendererObject() = default;
    ~RendererObject() { close(); }
    RendererObject(const RendererObject&) = delete;
    RendererObject& operator=(const RendererObject&) = delete;

    // Opens "/pps/services/multimedia/renderer/context/<contextName>/<object>": false when the
    // path does not fit its 100 bytes or the object cannot be opened.
    bool open(const char* contextName, const char* object);
    void close();
    bool isOpen() const { return m_fd >= 0; }
    // Whether the object was rewritten since it was last read (or opened).
    bool hasNewData();
    // Reads the whole object again, at most BUFFER_SIZE - 1 bytes. A read that fills the buffer
    // may have cut its last line short, so that line is dropped. "" when nothing could be read.
    const char* read();

private:
    int m_fd = -1;
    char m_buffer[BUFFER_SIZE] = {};
};

}  // namespace midp
