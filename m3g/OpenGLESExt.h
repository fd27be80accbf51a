#pragma once

namespace m3g {

// The OpenGL ES extensions the engine knows of: their entry points, fetched by name for each
// extension the driver offers, and whether the compressed texture formats of the images can be
// uploaded. One record for the process; it describes the context that was current at Init.
class OpenGLESExt {
public:
    using Proc = void (*)();

    static constexpr int ENTRY_COUNT = 36;

    // The record of the process.
    static OpenGLESExt& instance();

    // Reads the extension string and fetches the entry points of every extension it names
    // (GL_OES_matrix_palette, GL_IMG_user_clip_plane, GL_IMG_vertex_program, GL_OES_draw_texture,
    // GL_IMG_texture_stream, GL_EXT_multi_draw_arrays); the palette entry points go into the GL
    // table. Prints one line for each of matrix palettes, ATC and PVRTC textures that the
    // driver does not offer.
    void Init();
    // Init, the first time only.
    void ensureInitialized();

    // True when name is a whole blank-separated token of the extension string; never for an empty
    // name or one that contains a blank.
    static bool IsGLExtensionSupported(const char* name);

    // An entry point by its GL name, null when its extension was not offered (or the name is not
    // one of the record's).
    Proc entry(const char* name) const;
    // The names of the record's entry points, in order.
    static const char* entryName(int index);

    bool hasMatrixPalette() const { return matrixPalette; }
    bool hasATCTextures() const { return atcTextures; }
    bool hasPVRTCTextures() const { return pvrtcTextures; }

private:
    Proc entries[ENTRY_COUNT] = {};
    bool initialized = false;
    bool matrixPalette = false;
    bool atcTextures = false;
    bool pvrtcTextures = false;
};

}  // namespace m3g
