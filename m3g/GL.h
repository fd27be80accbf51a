#pragma once

#include <GLES/gl.h>
#include <GLES/glext.h>

// The OpenGL ES 1.1 entry points the 3D renderer and the texture upload call, reached through one
// table of function pointers. The table holds the driver's functions; a test or a benchmark may
// install a recorder in their place (m3g/GLRecorder.h) to see the order and number of the calls
// without a context. A call costs one load and one indirect call more than a direct one.
//
// Each entry: return type, name without the gl prefix, parameters, arguments, and the kinds of the
// arguments for the recorder's log: e enum, k blend factor, d draw mode, x clear mask, i int,
// u unsigned, f float, b boolean, p pointer, m 16 floats, v 4 floats.
#define M3G_GL_CORE_FUNCTIONS(X)                                                                             \
    X(ActiveTexture, (GLenum texture), (texture), "e")                                                       \
    X(AlphaFunc, (GLenum func, GLfloat ref), (func, ref), "ef")                                              \
    X(BindTexture, (GLenum target, GLuint texture), (target, texture), "eu")                                 \
    X(BlendFunc, (GLenum source, GLenum destination), (source, destination), "kk")                           \
    X(Clear, (GLbitfield mask), (mask), "x")                                                                 \
    X(ClearColorx, (GLfixed red, GLfixed green, GLfixed blue, GLfixed alpha), (red, green, blue, alpha),     \
      "iiii")                                                                                                \
    X(ClientActiveTexture, (GLenum texture), (texture), "e")                                                 \
    X(Color4f, (GLfloat red, GLfloat green, GLfloat blue, GLfloat alpha), (red, green, blue, alpha), "ffff") \
    X(ColorMask, (GLboolean red, GLboolean green, GLboolean blue, GLboolean alpha),                          \
      (red, green, blue, alpha), "bbbb")                                                                     \
    X(ColorPointer, (GLint size, GLenum type, GLsizei stride, const void* pointer),                          \
      (size, type, stride, pointer), "ieip")                                                                 \
    X(CompressedTexImage2D,                                                                                  \
      (GLenum target, GLint level, GLenum format, GLsizei width, GLsizei height, GLint border, GLsizei size, \
       const void* data),                                                                                    \
      (target, level, format, width, height, border, size, data), "eieiiiip")                                \
    X(CullFace, (GLenum mode), (mode), "e")                                                                  \
    X(DeleteTextures, (GLsizei count, const GLuint* names), (count, names), "ip")                            \
    X(DepthMask, (GLboolean flag), (flag), "b")                                                              \
    X(Disable, (GLenum capability), (capability), "e")                                                       \
    X(DisableClientState, (GLenum array), (array), "e")                                                      \
    X(DrawArrays, (GLenum mode, GLint first, GLsizei count), (mode, first, count), "dii")                    \
    X(DrawElements, (GLenum mode, GLsizei count, GLenum type, const void* indices),                          \
      (mode, count, type, indices), "diep")                                                                  \
    X(Enable, (GLenum capability), (capability), "e")                                                        \
    X(EnableClientState, (GLenum array), (array), "e")                                                       \
    X(Fogf, (GLenum name, GLfloat value), (name, value), "ef")                                               \
    X(Fogfv, (GLenum name, const GLfloat* values), (name, values), "ev")                                     \
    X(Fogx, (GLenum name, GLfixed value), (name, value), "ee")                                               \
    X(FrontFace, (GLenum mode), (mode), "e")                                                                 \
    X(GenTextures, (GLsizei count, GLuint * names), (count, names), "ip")                                    \
    X(LoadIdentity, (), (), "")                                                                              \
    X(LoadMatrixf, (const GLfloat* matrix), (matrix), "m")                                                   \
    X(MatrixMode, (GLenum mode), (mode), "e")                                                                \
    X(MultMatrixf, (const GLfloat* matrix), (matrix), "m")                                                   \
    X(NormalPointer, (GLenum type, GLsizei stride, const void* pointer), (type, stride, pointer), "eip")     \
    X(PixelStorei, (GLenum name, GLint value), (name, value), "ei")                                          \
    X(PolygonOffset, (GLfloat factor, GLfloat units), (factor, units), "ff")                                 \
    X(PopMatrix, (), (), "")                                                                                 \
    X(PushMatrix, (), (), "")                                                                                \
    X(Scalef, (GLfloat x, GLfloat y, GLfloat z), (x, y, z), "fff")                                           \
    X(ShadeModel, (GLenum mode), (mode), "e")                                                                \
    X(TexCoordPointer, (GLint size, GLenum type, GLsizei stride, const void* pointer),                       \
      (size, type, stride, pointer), "ieip")                                                                 \
    X(TexEnvx, (GLenum target, GLenum name, GLfixed value), (target, name, value), "eee")                    \
    X(TexImage2D,                                                                                            \
      (GLenum target, GLint level, GLint internalFormat, GLsizei width, GLsizei height, GLint border,        \
       GLenum format, GLenum type, const void* pixels),                                                      \
      (target, level, internalFormat, width, height, border, format, type, pixels), "eieiiieep")             \
    X(TexParameteri, (GLenum target, GLenum name, GLint value), (target, name, value), "eee")                \
    X(Translatef, (GLfloat x, GLfloat y, GLfloat z), (x, y, z), "fff")                                       \
    X(VertexPointer, (GLint size, GLenum type, GLsizei stride, const void* pointer),                         \
      (size, type, stride, pointer), "ieip")                                                                 \
    X(Viewport, (GLint x, GLint y, GLsizei width, GLsizei height), (x, y, width, height), "iiii")

// The OES_matrix_palette entry points: null in the driver's table until the extension table finds
// them (only the skinned path with a palette calls them).
#define M3G_GL_PALETTE_FUNCTIONS(X)                                                          \
    X(CurrentPaletteMatrixOES, (GLuint index), (index), "u")                                 \
    X(LoadPaletteFromModelViewMatrixOES, (), (), "")                                         \
    X(MatrixIndexPointerOES, (GLint size, GLenum type, GLsizei stride, const void* pointer), \
      (size, type, stride, pointer), "ieip")                                                 \
    X(WeightPointerOES, (GLint size, GLenum type, GLsizei stride, const void* pointer),      \
      (size, type, stride, pointer), "ieip")

#define M3G_GL_FUNCTIONS(X) M3G_GL_CORE_FUNCTIONS(X) M3G_GL_PALETTE_FUNCTIONS(X)

namespace m3g::gl {

// One identifier per entry point, in table order.
enum class Function : unsigned char {
#define M3G_GL_ENUM(name, params, args, kinds) name,
    M3G_GL_FUNCTIONS(M3G_GL_ENUM)
#undef M3G_GL_ENUM
        Count
};

// The entry points, plus the queries whose results the renderer uses.
struct Table {
#define M3G_GL_MEMBER(name, params, args, kinds) void(GL_APIENTRY * name) params;
    M3G_GL_FUNCTIONS(M3G_GL_MEMBER)
#undef M3G_GL_MEMBER
    const GLubyte*(GL_APIENTRY* GetString)(GLenum name);
    // An extension entry point by name (eglGetProcAddress); null when there is none.
    void (*(*GetProcAddress)(const char* name))();
};

// The table in force. It starts as the driver's (the palette entries null until the extension
// table fills them in); install replaces it and returns the previous one.
extern Table g_table;
Table driverTable();
Table install(const Table& table);

// The name of an entry point without the gl prefix, and the kinds of its arguments.
const char* functionName(Function function);
const char* argumentKinds(Function function);

#define M3G_GL_WRAPPER(name, params, args, kinds) \
    inline void name params {                     \
        g_table.name args;                        \
    }
M3G_GL_FUNCTIONS(M3G_GL_WRAPPER)
#undef M3G_GL_WRAPPER

inline const GLubyte* GetString(GLenum name) {
    return g_table.GetString(name);
}

}  // namespace m3g::gl
