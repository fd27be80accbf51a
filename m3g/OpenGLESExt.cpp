/*
 * Finds out which optional OpenGL ES features the driver offers and fetches their entry points.
 * Init reads the extension string, fills entries by the ranges in s_extensions, installs the four
 * matrix palette functions in gl::g_table and records flags for two compressed texture formats.
 * Callers share the record returned by instance, and ensureInitialized runs Init if it has not run
 * yet. A GL context has to be current by then, since the extension string comes from the driver.
 */
#include "m3g/OpenGLESExt.h"

#include <cstdio>
#include <cstring>

#include "m3g/GL.h"

namespace m3g {

namespace {

struct Extension {
    const char* name;
    int firstEntry;
    int entryCount;
};

// Positions matter: entries uses the same indices, s_extensions cuts this list into ranges, and
// Init takes 0 to 3 as the matrix palette functions.
constexpr const char* s_entryNames[OpenGLESExt::ENTRY_COUNT] = {
    // GL_OES_matrix_palette
    "glCurrentPaletteMatrixOES",
    "glLoadPaletteFromModelViewMatrixOES",
    "glMatrixIndexPointerOES",
    "glWeightPointerOES",
    // GL_IMG_user_clip_plane
    "glClipPlanefIMG",
    "glClipPlanexIMG",
    // GL_IMG_vertex_program
    "glVertexAttribPointerARB",
    "glEnableVertexAttribArrayARB",
    "glDisableVertexAttribArrayARB",
    "glProgramStringARB",
    "glBindProgramARB",
    "glDeleteProgramsARB",
    "glGenProgramsARB",
    "glIsProgramARB",
    "glGetProgramivARB",
    "glVertexAttrib4fvARB",
    "glProgramEnvParameter4fARB",
    "glProgramEnvParameter4fvARB",
    "glProgramLocalParameter4fARB",
    "glProgramLocalParameter4fvARB",
    "glProgramLocalParameter4xIMG",
    "glProgramLocalParameter4xvIMG",
    "glProgramEnvParameter4xIMG",
    "glProgramEnvParameter4xvIMG",
    // GL_OES_draw_texture
    "glDrawTexiOES",
    "glDrawTexivOES",
    "glDrawTexsOES",
    "glDrawTexsvOES",
    "glDrawTexxOES",
    "glDrawTexxvOES",
    "glDrawTexfOES",
    "glDrawTexfvOES",
    // GL_IMG_texture_stream
    "glGetTexStreamDeviceAttribivIMG",
    "glTexBindStreamIMG",
    "glGetTexStreamDeviceNameIMG",
    // GL_EXT_multi_draw_arrays
    "glMultiDrawElementsEXT",
};

// Each range starts where the one before it ends: 6 + 18 = 24 for GL_OES_draw_texture. A name
// inserted above shifts every later firstEntry.
constexpr Extension s_extensions[] = {
    {"GL_OES_matrix_palette", 0, 4}, {"GL_IMG_user_clip_plane", 4, 2}, {"GL_IMG_vertex_program", 6, 18},
    {"GL_OES_draw_texture", 24, 8},  {"GL_IMG_texture_stream", 32, 3}, {"GL_EXT_multi_draw_arrays", 35, 1},
};

constexpr const char* kMatrixPalette = "GL_OES_matrix_palette";
constexpr const char* kATC = "GL_AMD_compressed_ATC_texture";
constexpr const char* kPVRTC = "GL_IMG_texture_compression_pvrtc";

const char* extensionString() {
    const GLubyte* text = gl::GetString(GL_EXTENSIONS);
    return text ? reinterpret_cast<const char*>(text) : "";
}

}  // namespace

OpenGLESExt& OpenGLESExt::instance() {
    static OpenGLESExt record;
    return record;
}

void OpenGLESExt::Init() {
    initialized = true;
    const char* extensions = extensionString();
    for (const Extension& extension : s_extensions) {
        // The name occurring anywhere in the string counts, as a prefix of a longer name would.
        const bool offered = std::strstr(extensions, extension.name) != nullptr;
        for (int i = 0; i < extension.entryCount; ++i) {
            const int index = extension.firstEntry + i;
            // Some drivers return an address even for a function they do not support, so the
            // extension is checked before the lookup.
            entries[index] = offered ? gl::g_table.GetProcAddress(s_entryNames[index]) : nullptr;
        }
    }
    // Stricter than the lookup: the name has to be a whole word and all four addresses present, so
    // Init never installs a partial set.
    matrixPalette =
        IsGLExtensionSupported(kMatrixPalette) && entries[0] && entries[1] && entries[2] && entries[3];
    gl::g_table.CurrentPaletteMatrixOES =
        matrixPalette ? reinterpret_cast<void(GL_APIENTRY*)(GLuint)>(entries[0]) : nullptr;
    gl::g_table.LoadPaletteFromModelViewMatrixOES =
        matrixPalette ? reinterpret_cast<void(GL_APIENTRY*)()>(entries[1]) : nullptr;
    gl::g_table.MatrixIndexPointerOES =
        matrixPalette ? reinterpret_cast<void(GL_APIENTRY*)(GLint, GLenum, GLsizei, const void*)>(entries[2])
                      : nullptr;
    gl::g_table.WeightPointerOES =
        matrixPalette ? reinterpret_cast<void(GL_APIENTRY*)(GLint, GLenum, GLsizei, const void*)>(entries[3])
                      : nullptr;
    atcTextures = IsGLExtensionSupported(kATC);
    pvrtcTextures = IsGLExtensionSupported(kPVRTC);

    if (!matrixPalette)
        std::printf("%s is not offered: skinned meshes are skinned in software\n", kMatrixPalette);
    if (!atcTextures) std::printf("%s is not offered: ATC images are drawn without texture\n", kATC);
    if (!pvrtcTextures) std::printf("%s is not offered: PVRTC images are drawn without texture\n", kPVRTC);
    std::fflush(stdout);
}

void OpenGLESExt::ensureInitialized() {
    if (!initialized) Init();
}

bool OpenGLESExt::IsGLExtensionSupported(const char* name) {
    // A space would let a name match across two neighbouring extensions, and an empty name would
    // match at any position.
    if (!name || name[0] == '\0' || std::strchr(name, ' ')) return false;
    const char* extensions = extensionString();
    const size_t length = std::strlen(name);
    for (const char* at = std::strstr(extensions, name); at; at = std::strstr(at + 1, name)) {
        const bool starts = at == extensions || at[-1] == ' ';
        // Both ends are tested so that GL_OES_draw is not found inside GL_OES_draw_texture; the
        // search then goes on one character later. Reading at[length] reaches the terminating zero
        // at most.
        const bool ends = at[length] == ' ' || at[length] == '\0';
        if (starts && ends) return true;
    }
    return false;
}

// Gives null both for a name outside the list and for a listed function whose extension Init did
// not find.
OpenGLESExt::Proc OpenGLESExt::entry(const char* name) const {
    for (int i = 0; i < ENTRY_COUNT; ++i) {
        if (name && std::strcmp(name, s_entryNames[i]) == 0) return entries[i];
    }
    return nullptr;
}

const char* OpenGLESExt::entryName(int index) {
    return index >= 0 && index < ENTRY_COUNT ? s_entryNames[index] : nullptr;
}

}  // namespace m3g
