#pragma once

#include "m3g/VertexArray.h"

namespace m3g {

class VertexBuffer;

// What an array stands for in a draw: GL takes different component counts and types for each.
enum class VertexRole : unsigned char { Position, Normal, Color, TexCoord };

// A client array in the form OpenGL ES 1.1 takes it: the arguments of its pointer call and the
// number of vertices that may be read from it.
struct GLVertexArray {
    int size = 0;
    unsigned int type = 0;
    int stride = 0;
    const void* pointer = nullptr;
    int vertexCount = 0;
    // The pointer is the renderer's converted copy, not the array's storage.
    bool converted = false;
};

// The GL form of an array in a role, false when GL cannot draw from it at all (no storage, or a
// component count the role does not take: positions and texture coordinates 2 to 4, normals 3,
// colours 3 or 4). Arrays GL takes as they are point at their own storage. The others point at a
// copy owned by the array and rebuilt when the array changes: HALF arrays of any role become
// FLOAT, 3-component byte colours become 4-component (alpha 255), and colours of other types that
// are not 4-component FIXED or FLOAT become 4-component FLOAT (SHORT channels read as unsigned
// 0..65535, a missing alpha as 1).
bool glVertexArrayFor(const VertexArray* array, VertexRole role, GLVertexArray& out);

// True when the array's converted copy no longer matches the array (it changed since the copy was
// made): the next glVertexArrayFor rebuilds it.
bool glVertexArrayStale(const VertexArray* array, VertexRole role);

// Makes the converted copies of the buffer's arrays, each in the role it is drawn in (positions,
// colours, normals, both texture units), so that the first frame that draws the buffer finds them
// made. For loading: a copy made here is the one glVertexArrayFor would make. Null does nothing.
void prepareGLVertexBuffer(const VertexBuffer* buffer);

// Frees a converted copy (the array's destructor).
void destroyGLCopy(VertexArrayGLCopy* copy);

}  // namespace m3g
