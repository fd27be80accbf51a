/*
 * Describes vertex arrays to OpenGL ES as size, type, stride and pointer for a given role. An
 * array whose layout GL accepts is pointed at directly; otherwise a packed copy is built, kept in
 * the array's glCopy and reused while role, version and vertex count still match. glVertexArrayFor
 * makes that choice, and prepareGLVertexBuffer runs it over a whole buffer ahead of use. Writing
 * to an array's bytes without moving its version leaves an existing copy out of date.
 */
#include "m3g/VertexArrayGL.h"

#include <GLES/gl.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "m3g/VertexBuffer.h"

namespace m3g {

// A converted copy of an array, packed: which role and which version of the array it was made
// from, and its GL layout.
struct VertexArrayGLCopy {
    // Part of the match, because the same values convert differently by role: colours are
    // normalised, texture coordinates are not.
    VertexRole role = VertexRole::Position;
    unsigned int version = 0;
    int vertexCount = 0;
    int size = 0;
    unsigned int type = 0;
    int stride = 0;
    // Pointers handed out by glVertexArrayFor lead into this storage, so a rebuild can invalidate
    // them.
    std::vector<unsigned char> bytes;
};

namespace {

// Normals need exactly three components because glNormalPointer takes no size argument.
bool componentCountFits(VertexRole role, int components) {
    switch (role) {
        case VertexRole::Normal:
            return components == 3;
        case VertexRole::Color:
            return components == 3 || components == 4;
        case VertexRole::Position:
        case VertexRole::TexCoord:
            return components >= 2 && components <= 4;
    }
    return false;
}

// The GL type of an array that GL takes as declared, or 0 when it needs a copy.
unsigned int directType(VertexRole role, int type, int components) {
    if (role == VertexRole::Color) {
        // OpenGL ES 1 takes colours with four components, so three-channel colours need a copy
        // with alpha added.
        if (components != 4) return 0;
        switch (type) {
            case VertexArray::BYTE:
                return GL_UNSIGNED_BYTE;
            case VertexArray::FIXED:
                return GL_FIXED;
            case VertexArray::FLOAT:
                return GL_FLOAT;
            default:
                return 0;
        }
    }
    switch (type) {
        case VertexArray::BYTE:
            return GL_BYTE;
        case VertexArray::SHORT:
            return GL_SHORT;
        case VertexArray::FIXED:
            return GL_FIXED;
        case VertexArray::FLOAT:
            return GL_FLOAT;
        default:
            return 0;
    }
}

// One stored component as a float: colour channels normalised to 0..1 (SHORT read as unsigned),
// other roles by value.
float componentValue(const unsigned char* at, int type, VertexRole role) {
    const bool colour = role == VertexRole::Color;
    return componentToFloat(at, type, colour, colour);
}

// The component type is not compared, since changing it through setFormat or convert moves
// version.
bool copyMatches(const VertexArrayGLCopy* copy, const VertexArray* array, VertexRole role) {
    return copy && copy->role == role && copy->version == array->version &&
           copy->vertexCount == array->getAccessibleVertexCount();
}

// Rebuilds the copy in the layout of the role, reusing its storage.
void rebuildCopy(const VertexArray* array, VertexRole role) {
    // glCopy is mutable, so a const array can gain its copy while drawing. There is one per array:
    // using an array in two roles that both need conversion rebuilds it at each switch.
    if (!array->glCopy) array->glCopy = new VertexArrayGLCopy();
    VertexArrayGLCopy& copy = *array->glCopy;
    const int n = array->getAccessibleVertexCount();
    const int components = array->componentCount;
    const int type = array->componentType;
    const int bytesPerComponent = VertexArray::bytesPerComponent(type);
    const unsigned char* record = array->getData();

    copy.role = role;
    copy.version = array->version;
    copy.vertexCount = n;
    // Byte colours arrive here with three components, because those with four are taken directly.
    if (role == VertexRole::Color && type == VertexArray::BYTE) {
        // Three channels, alpha 255.
        copy.size = 4;
        copy.type = GL_UNSIGNED_BYTE;
        copy.stride = 4;
        copy.bytes.resize(static_cast<size_t>(n) * 4);
        unsigned char* out = copy.bytes.data();
        for (int v = 0; v < n; ++v, record += array->stride, out += 4) {
            std::memcpy(out, record, 3);
            out[3] = 255;
        }
        return;
    }
    const int outComponents = role == VertexRole::Color ? 4 : components;
    copy.size = outComponents;
    copy.type = GL_FLOAT;
    copy.stride = outComponents * static_cast<int>(sizeof(float));
    copy.bytes.resize(static_cast<size_t>(n) * copy.stride);
    auto* out = reinterpret_cast<float*>(copy.bytes.data());
    for (int v = 0; v < n; ++v, record += array->stride) {
        for (int c = 0; c < components; ++c)
            *out++ = componentValue(record + c * bytesPerComponent, type, role);
        // Fills in an opaque alpha for three-channel colours; in other roles the counts are equal
        // and nothing is added. SHORT channels 65535, 0, 65535 become 1.0, 0.0, 1.0, 1.0.
        for (int c = components; c < outComponents; ++c) *out++ = 1.0f;
    }
}

}  // namespace

// The output is reset first, so a false return leaves no pointer from an earlier call. On success
// the pointer leads into the array's storage or its copy and holds until either is replaced.
bool glVertexArrayFor(const VertexArray* array, VertexRole role, GLVertexArray& out) {
    out = GLVertexArray();
    if (!array || !array->getData()) return false;
    const int n = array->getAccessibleVertexCount();
    const int components = array->componentCount;
    if (n <= 0 || !componentCountFits(role, components) ||
        VertexArray::bytesPerComponent(array->componentType) == 0)
        return false;
    if (const unsigned int type = directType(role, array->componentType, components)) {
        out.size = components;
        out.type = type;
        out.stride = array->stride;
        out.pointer = array->getData();
        out.vertexCount = n;
        return true;
    }
    if (!copyMatches(array->glCopy, array, role)) rebuildCopy(array, role);
    const VertexArrayGLCopy& copy = *array->glCopy;
    out.size = copy.size;
    out.type = copy.type;
    out.stride = copy.stride;
    out.pointer = copy.bytes.data();
    out.vertexCount = copy.vertexCount;
    out.converted = true;
    return true;
}

// Looks at the copy alone, so an array that has none, as when GL takes it directly, also tests
// true.
bool glVertexArrayStale(const VertexArray* array, VertexRole role) {
    return array && !copyMatches(array->glCopy, array, role);
}

// The layouts are discarded; the call is made for its side effect of building the copies that are
// needed. The typed null pointers select the float overloads of the getters.
void prepareGLVertexBuffer(const VertexBuffer* buffer) {
    if (!buffer) return;
    GLVertexArray unused;
    glVertexArrayFor(buffer->getPositions(static_cast<float*>(nullptr)), VertexRole::Position, unused);
    glVertexArrayFor(buffer->colors, VertexRole::Color, unused);
    glVertexArrayFor(buffer->normals, VertexRole::Normal, unused);
    for (int unit = 0; unit < VertexBuffer::TEXTURE_UNITS; ++unit)
        glVertexArrayFor(buffer->getTexCoords(unit, static_cast<float*>(nullptr)), VertexRole::TexCoord,
                         unused);
}

// VertexArray holds just a pointer to the struct defined here, so its destructor calls this to
// delete the copy. Null is allowed.
void destroyGLCopy(VertexArrayGLCopy* copy) {
    delete copy;
}

}  // namespace m3g
