/*
 * Replaces the GL table with functions that record calls instead of reaching a driver. The
 * constructor installs that table and makes the recorder current; each recording function then
 * asks the current recorder for an entry through begin and stores its arguments there as doubles.
 * The argument kinds drive both ends: storeArgument uses them to decide what to copy, and
 * Call::text walks them again to print the values under their GL names. The destructor puts the
 * previous table back.
 */
#include "m3g/GLRecorder.h"

#include <cstdio>
#include <cstring>
#include <type_traits>

namespace m3g::gl {

namespace {

// The recording functions have GL's own signatures and so no room for a context argument; they
// find their recorder here. It must be set whenever a recording function runs, since they use it
// without a null check.
Recorder* s_current = nullptr;

struct EnumName {
    unsigned value;
    const char* name;
};

// The enums the renderer and the upload pass, outside the draw modes and blend factors (whose
// small values collide with each other and are named by their own tables).
constexpr EnumName s_enums[] = {
    {GL_TEXTURE0, "GL_TEXTURE0"},
    {GL_TEXTURE1, "GL_TEXTURE1"},
    {GL_TEXTURE_2D, "GL_TEXTURE_2D"},
    {GL_DEPTH_TEST, "GL_DEPTH_TEST"},
    {GL_LIGHTING, "GL_LIGHTING"},
    {GL_FOG, "GL_FOG"},
    {GL_BLEND, "GL_BLEND"},
    {GL_ALPHA_TEST, "GL_ALPHA_TEST"},
    {GL_CULL_FACE, "GL_CULL_FACE"},
    {GL_POLYGON_OFFSET_FILL, "GL_POLYGON_OFFSET_FILL"},
    {GL_RESCALE_NORMAL, "GL_RESCALE_NORMAL"},
    {GL_SCISSOR_TEST, "GL_SCISSOR_TEST"},
    {GL_VERTEX_ARRAY, "GL_VERTEX_ARRAY"},
    {GL_NORMAL_ARRAY, "GL_NORMAL_ARRAY"},
    {GL_COLOR_ARRAY, "GL_COLOR_ARRAY"},
    {GL_TEXTURE_COORD_ARRAY, "GL_TEXTURE_COORD_ARRAY"},
    {GL_MATRIX_PALETTE_OES, "GL_MATRIX_PALETTE_OES"},
    {GL_MATRIX_INDEX_ARRAY_OES, "GL_MATRIX_INDEX_ARRAY_OES"},
    {GL_WEIGHT_ARRAY_OES, "GL_WEIGHT_ARRAY_OES"},
    {GL_MODELVIEW, "GL_MODELVIEW"},
    {GL_PROJECTION, "GL_PROJECTION"},
    {GL_TEXTURE, "GL_TEXTURE"},
    {GL_GEQUAL, "GL_GEQUAL"},
    {GL_FRONT, "GL_FRONT"},
    {GL_BACK, "GL_BACK"},
    {GL_CW, "GL_CW"},
    {GL_CCW, "GL_CCW"},
    {GL_FLAT, "GL_FLAT"},
    {GL_SMOOTH, "GL_SMOOTH"},
    {GL_FOG_MODE, "GL_FOG_MODE"},
    {GL_FOG_COLOR, "GL_FOG_COLOR"},
    {GL_FOG_START, "GL_FOG_START"},
    {GL_FOG_END, "GL_FOG_END"},
    {GL_FOG_DENSITY, "GL_FOG_DENSITY"},
    {GL_LINEAR, "GL_LINEAR"},
    {GL_EXP, "GL_EXP"},
    {GL_NEAREST, "GL_NEAREST"},
    {GL_REPEAT, "GL_REPEAT"},
    {GL_CLAMP_TO_EDGE, "GL_CLAMP_TO_EDGE"},
    {GL_TEXTURE_ENV, "GL_TEXTURE_ENV"},
    {GL_TEXTURE_ENV_MODE, "GL_TEXTURE_ENV_MODE"},
    {GL_ADD, "GL_ADD"},
    {GL_DECAL, "GL_DECAL"},
    {GL_MODULATE, "GL_MODULATE"},
    {GL_REPLACE, "GL_REPLACE"},
    {GL_TEXTURE_MAG_FILTER, "GL_TEXTURE_MAG_FILTER"},
    {GL_TEXTURE_MIN_FILTER, "GL_TEXTURE_MIN_FILTER"},
    {GL_TEXTURE_WRAP_S, "GL_TEXTURE_WRAP_S"},
    {GL_TEXTURE_WRAP_T, "GL_TEXTURE_WRAP_T"},
    {GL_UNPACK_ALIGNMENT, "GL_UNPACK_ALIGNMENT"},
    {GL_BYTE, "GL_BYTE"},
    {GL_UNSIGNED_BYTE, "GL_UNSIGNED_BYTE"},
    {GL_SHORT, "GL_SHORT"},
    {GL_UNSIGNED_SHORT, "GL_UNSIGNED_SHORT"},
    {GL_FLOAT, "GL_FLOAT"},
    {GL_FIXED, "GL_FIXED"},
    {GL_ALPHA, "GL_ALPHA"},
    {GL_RGB, "GL_RGB"},
    {GL_RGBA, "GL_RGBA"},
    {GL_LUMINANCE, "GL_LUMINANCE"},
    {GL_LUMINANCE_ALPHA, "GL_LUMINANCE_ALPHA"},
    {GL_UNSIGNED_SHORT_5_6_5, "GL_UNSIGNED_SHORT_5_6_5"},
    {GL_UNSIGNED_SHORT_5_5_5_1, "GL_UNSIGNED_SHORT_5_5_5_1"},
    {GL_UNSIGNED_SHORT_4_4_4_4, "GL_UNSIGNED_SHORT_4_4_4_4"},
    {GL_ATC_RGB_AMD, "GL_ATC_RGB_AMD"},
    {GL_ATC_RGBA_EXPLICIT_ALPHA_AMD, "GL_ATC_RGBA_EXPLICIT_ALPHA_AMD"},
    {GL_COMPRESSED_RGB_PVRTC_4BPPV1_IMG, "GL_COMPRESSED_RGB_PVRTC_4BPPV1_IMG"},
    {GL_COMPRESSED_RGB_PVRTC_2BPPV1_IMG, "GL_COMPRESSED_RGB_PVRTC_2BPPV1_IMG"},
    {GL_COMPRESSED_RGBA_PVRTC_4BPPV1_IMG, "GL_COMPRESSED_RGBA_PVRTC_4BPPV1_IMG"},
    {GL_COMPRESSED_RGBA_PVRTC_2BPPV1_IMG, "GL_COMPRESSED_RGBA_PVRTC_2BPPV1_IMG"},
};

constexpr EnumName s_drawModes[] = {
    {GL_POINTS, "GL_POINTS"},
    {GL_LINES, "GL_LINES"},
    {GL_LINE_LOOP, "GL_LINE_LOOP"},
    {GL_LINE_STRIP, "GL_LINE_STRIP"},
    {GL_TRIANGLES, "GL_TRIANGLES"},
    {GL_TRIANGLE_STRIP, "GL_TRIANGLE_STRIP"},
    {GL_TRIANGLE_FAN, "GL_TRIANGLE_FAN"},
};

constexpr EnumName s_blendFactors[] = {
    {GL_ZERO, "GL_ZERO"},           {GL_ONE, "GL_ONE"},
    {GL_SRC_COLOR, "GL_SRC_COLOR"}, {GL_ONE_MINUS_SRC_COLOR, "GL_ONE_MINUS_SRC_COLOR"},
    {GL_SRC_ALPHA, "GL_SRC_ALPHA"}, {GL_ONE_MINUS_SRC_ALPHA, "GL_ONE_MINUS_SRC_ALPHA"},
    {GL_DST_ALPHA, "GL_DST_ALPHA"}, {GL_ONE_MINUS_DST_ALPHA, "GL_ONE_MINUS_DST_ALPHA"},
    {GL_DST_COLOR, "GL_DST_COLOR"}, {GL_ONE_MINUS_DST_COLOR, "GL_ONE_MINUS_DST_COLOR"},
};

// Returns the first entry with the value. An unlisted value comes out in hexadecimal with at least
// four digits, so 5 gives 0x0005.
template <size_t N>
std::string lookup(const EnumName (&table)[N], unsigned value) {
    for (const EnumName& entry : table) {
        if (entry.value == value) return entry.name;
    }
    char text[16];
    std::snprintf(text, sizeof text, "0x%04X", value);
    return text;
}

// Negative zero prints as 0.
std::string number(double value) {
    if (value == 0.0) value = 0.0;
    char text[32];
    // Nine significant digits are enough to tell any two different floats apart: 0.1f prints as
    // 0.100000001.
    std::snprintf(text, sizeof text, "%.9g", value);
    return text;
}

// Values beyond the capacity of the call are dropped silently; the earlier ones stay.
void storeValue(Call& call, double value) {
    if (call.valueCount < Call::MAX_VALUES) call.values[call.valueCount++] = value;
}

// Matrices and vectors are copied by value, because the caller may reuse its buffer before the log
// is read. Other pointers keep just their address, in the call's single slot.
template <class T>
void storeArgument(Call& call, char kind, T argument) {
    // The test must be made at compile time, because a pointer has no conversion to double and the
    // other branch would not compile.
    if constexpr (std::is_pointer_v<T>) {
        if (kind == 'm' || kind == 'v') {
            const auto* floats = reinterpret_cast<const float*>(argument);
            const int n = kind == 'm' ? 16 : 4;
            // A null pointer is stored as zeros, which keeps the number of values in step with the
            // kinds that text reads back.
            for (int i = 0; i < n; ++i) storeValue(call, floats ? floats[i] : 0.0);
        } else {
            call.pointer = argument;
        }
    } else {
        storeValue(call, static_cast<double>(argument));
    }
}

// Records one call of a generic entry point.
struct Recording {
    Function function;

    template <class... A>
    void operator()(A... arguments) const {
        Call* call = Recorder::current()->begin(function);
        if (!call) return;
        // The fold below runs over the comma operator, which evaluates left to right, so each
        // argument meets the kind at its own position.
        const char* kinds = argumentKinds(function);
        int index = 0;
        (storeArgument(*call, kinds[index++], arguments), ...);
    }
};

// The parenthesised argument list of the table becomes the call itself: CullFace yields
// recordCullFace(GLenum mode), whose body is Recording{Function::CullFace} (mode).
#define M3G_GL_RECORD(name, params, args, kinds) \
    void GL_APIENTRY record##name params {       \
        Recording{Function::name} args;          \
    }
M3G_GL_FUNCTIONS(M3G_GL_RECORD)
#undef M3G_GL_RECORD

// Names come from the recorder's counter; the call logs the count and the names given.
void GL_APIENTRY recordGenTexturesNames(GLsizei count, GLuint* names) {
    Recorder* recorder = Recorder::current();
    Call* call = recorder->begin(Function::GenTextures);
    if (call) storeValue(*call, count);
    // Names are handed out even when no log is kept, since the caller goes on to use them. A null
    // array receives nothing, and the call then holds just the count.
    for (GLsizei i = 0; i < count && names; ++i) {
        names[i] = recorder->takeTextureName();
        if (call) storeValue(*call, names[i]);
    }
}

// The call logs the count and the names deleted.
void GL_APIENTRY recordDeleteTexturesNames(GLsizei count, const GLuint* names) {
    Call* call = Recorder::current()->begin(Function::DeleteTextures);
    if (!call) return;
    storeValue(*call, count);
    for (GLsizei i = 0; i < count && names; ++i) storeValue(*call, names[i]);
}

const GLubyte* GL_APIENTRY recordGetString(GLenum name) {
    // Every other query gets an empty string, not null, so a caller can still read the result as
    // text.
    if (name != GL_EXTENSIONS) return reinterpret_cast<const GLubyte*>("");
    return reinterpret_cast<const GLubyte*>(Recorder::current()->extensions());
}

void (*recordGetProcAddress(const char* name))() {
// The macro parameter is called entry, not name as elsewhere, because the preprocessor would
// otherwise replace the name passed to strcmp as well. A lookup of glWeightPointerOES returns
// recordWeightPointerOES; a name outside the palette list gives null, as for an absent extension.
#define M3G_GL_PROC(entry, params, args, kinds) \
    if (std::strcmp(name, "gl" #entry) == 0) return reinterpret_cast<void (*)()>(&record##entry);
    M3G_GL_PALETTE_FUNCTIONS(M3G_GL_PROC)
#undef M3G_GL_PROC
    return nullptr;
}

Table recordingTable() {
    Table table{};
#define M3G_GL_RECORDING_ENTRY(name, params, args, kinds) table.name = &record##name;
    // Fills every listed entry, palette included. The assignments that follow must come after it,
    // because they replace the generic GenTextures and DeleteTextures recorders with ones that log
    // the names.
    M3G_GL_FUNCTIONS(M3G_GL_RECORDING_ENTRY)
#undef M3G_GL_RECORDING_ENTRY
    table.GenTextures = &recordGenTexturesNames;
    table.DeleteTextures = &recordDeleteTexturesNames;
    table.GetString = &recordGetString;
    table.GetProcAddress = &recordGetProcAddress;
    return table;
}

}  // namespace

std::string enumName(unsigned value) {
    return lookup(s_enums, value);
}

// Rebuilds the call by walking the kinds while next walks the stored values. A scalar consumes one
// value, a matrix 16, a vector 4 and a pointer none. This must match what storeArgument stores, or
// every later argument prints the wrong value.
std::string Call::text() const {
    std::string result = functionName(function);
    result += '(';
    // These two hold a variable number of values, which their fixed kinds cannot describe.
    // Deleting names 7 and 8 prints DeleteTextures(2, 7, 8).
    if (function == Function::GenTextures || function == Function::DeleteTextures) {
        // The count, then the names.
        for (int i = 0; i < valueCount; ++i) result += (i > 0 ? ", " : "") + number(values[i]);
        return result + ')';
    }
    const char* kinds = argumentKinds(function);
    int next = 0;
    for (int k = 0; kinds[k] != '\0'; ++k) {
        if (k > 0) result += ", ";
        const char kind = kinds[k];
        if (kind == 'p') {
            // The address is left out, so the text does not change from run to run.
            result += "ptr";
            continue;
        }
        if (kind == 'm' || kind == 'v') {
            const int n = kind == 'm' ? 16 : 4;
            result += '[';
            for (int i = 0; i < n; ++i) result += (i > 0 ? " " : "") + number(value(next++));
            result += ']';
            continue;
        }
        const double v = value(next++);
        // Goes through long long because converting a negative double straight to unsigned is
        // undefined; this way -1 becomes 0xFFFFFFFF.
        const auto u = static_cast<unsigned>(static_cast<long long>(v));
        switch (kind) {
            case 'e':
                result += enumName(u);
                break;
            case 'k':
                result += lookup(s_blendFactors, u);
                break;
            case 'd':
                result += lookup(s_drawModes, u);
                break;
            case 'b':
                result += v != 0.0 ? "GL_TRUE" : "GL_FALSE";
                break;
            // Joins the names of the set bits, with a separator only after an earlier name: 0x4100
            // gives GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT. Bits without a name here are not
            // printed.
            case 'x': {
                std::string mask;
                if (u & GL_COLOR_BUFFER_BIT) mask += "GL_COLOR_BUFFER_BIT";
                if (u & GL_DEPTH_BUFFER_BIT)
                    mask += std::string(mask.empty() ? "" : " | ") + "GL_DEPTH_BUFFER_BIT";
                if (u & GL_STENCIL_BUFFER_BIT)
                    mask += std::string(mask.empty() ? "" : " | ") + "GL_STENCIL_BUFFER_BIT";
                result += mask.empty() ? "0" : mask;
                break;
            }
            default:
                result += number(v);
                break;
        }
    }
    return result + ')';
}

// Recorders must not overlap: the destructor sets the current one to null, not back to an earlier
// recorder.
Recorder::Recorder(bool keepLog) : m_keepLog(keepLog) {
    m_previous = install(recordingTable());
    s_current = this;
}

Recorder::~Recorder() {
    install(m_previous);
    s_current = nullptr;
}

Recorder* Recorder::current() {
    return s_current;
}

// Empties the log and the counters; the texture names continue from where they were.
void Recorder::clear() {
    m_calls.clear();
    for (long long& count : m_counts) count = 0;
    m_total = 0;
}

// Counts the call whether or not a log is kept. Without a log, each call reuses one scratch entry.
// The returned pointer holds only until the next begin, which may overwrite that entry or move the
// log as it grows.
Call* Recorder::begin(Function function) {
    ++m_counts[static_cast<size_t>(function)];
    ++m_total;
    Call* call = &m_scratch;
    if (m_keepLog) {
        m_calls.emplace_back();
        call = &m_calls.back();
    }
    call->function = function;
    // The scratch entry still holds the previous call, so the count and pointer are reset; old
    // values past the count are ignored.
    call->valueCount = 0;
    call->pointer = nullptr;
    return call;
}

std::vector<std::string> Recorder::texts() const {
    return textsFrom(0);
}

// A caller can note the log's size, make some calls and pass that size to get just the later ones.
// A start at or past the end gives an empty list.
std::vector<std::string> Recorder::textsFrom(size_t first) const {
    std::vector<std::string> result;
    for (size_t i = first; i < m_calls.size(); ++i) result.push_back(m_calls[i].text());
    return result;
}

}  // namespace m3g::gl
