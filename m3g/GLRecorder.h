#pragma once

#include <string>
#include <vector>

#include "m3g/GL.h"

namespace m3g::gl {

// One recorded call: the entry point, its numeric arguments in order (enums, integers, floats and
// booleans as doubles; the 16 values of a matrix or the 4 of a vector in place of the pointer) and
// the last pointer argument.
struct Call {
    static constexpr int MAX_VALUES = 17;

    Function function = Function::Count;
    int valueCount = 0;
    double values[MAX_VALUES] = {};
    const void* pointer = nullptr;

    double value(int index) const { return index >= 0 && index < valueCount ? values[index] : 0.0; }
    // "Name(argument, ...)" with enums by their GL names, pointers as "ptr".
    std::string text() const;
};

// Stands in for OpenGL ES while it is installed: every call through the table (m3g/GL.h) is
// counted and, unless the recorder only counts, logged; nothing reaches the driver. Texture names
// come from a counter, the extension string is the recorder's, and the palette entry points are
// offered by name. One recorder at a time, on the thread that draws; the previous table comes
// back when it is destroyed.
class Recorder {
public:
    // keepLog false: only the per-function counts (no storage grows while recording).
    explicit Recorder(bool keepLog = true);
    ~Recorder();
    Recorder(const Recorder&) = delete;
    Recorder& operator=(const Recorder&) = delete;

    // Forgets the log and the counts; the log keeps its storage.
    void clear();

    const std::vector<Call>& calls() const { return m_calls; }
    // The log as text, one call per entry.
    std::vector<std::string> texts() const;
    // The log from index first on, as text.
    std::vector<std::string> textsFrom(size_t first) const;
    long long count(Function function) const { return m_counts[static_cast<size_t>(function)]; }
    long long total() const { return m_total; }
    size_t size() const { return m_calls.size(); }

    // What glGetString(GL_EXTENSIONS) returns while this recorder is installed (empty at first).
    void setExtensions(const std::string& extensions) { m_extensions = extensions; }
    // The next name glGenTextures gives (1 at first).
    void setNextTextureName(unsigned name) { m_nextName = name; }

    // Used by the recording entry points.
    static Recorder* current();
    Call* begin(Function function);
    const char* extensions() const { return m_extensions.c_str(); }
    unsigned takeTextureName() { return m_nextName++; }

private:
    bool m_keepLog;
    std::vector<Call> m_calls;
    long long m_counts[static_cast<size_t>(Function::Count)] = {};
    long long m_total = 0;
    Call m_scratch;
    std::string m_extensions;
    unsigned m_nextName = 1;
    Table m_previous;
};

// The GL name of an enum value ("GL_TEXTURE_2D"), or its value in hex.
std::string enumName(unsigned value);

}  // namespace m3g::gl
