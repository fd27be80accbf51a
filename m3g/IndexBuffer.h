#pragma once

#include "m3g/Object3D.h"

namespace m3g {

// Which vertices of a vertex buffer form the primitives of one submesh: triangles, lines or
// points, implicit (consecutive vertices from firstIndex) or explicit (16-bit indices), each
// optionally cut into strips. Stored values are not checked; indices and strip lengths keep their
// low 16 bits. The buffer records its largest index and the sum of its strip lengths when they
// are set, so that a draw can be checked against a vertex buffer without a walk.
class IndexBuffer : public Object3D {
public:
    static constexpr int TRIANGLES = 8;
    static constexpr int LINES = 9;

    // -1 (or any negative value): explicit indices; otherwise the first implicit index.
    int firstIndex = -1;
    // Primitives when there are no strips; -1 by default.
    int primitiveCount = -1;
    midp::array<unsigned short> indices;
    midp::array<unsigned short> stripLengths;
    // Set by commit, read by nothing.
    unsigned char committed = 0;
    int primitiveType = 0;
    // The largest explicit index, -1 without indices.
    int largestIndex = -1;
    // The sum of the strip lengths.
    long long stripLengthTotal = 0;

    IndexBuffer() = default;
    // Implicit primitives.
    IndexBuffer(int type, int primitives, int first);
    // Implicit strips.
    IndexBuffer(int type, const midp::array<int>& strips, int first);
    // Explicit primitives.
    IndexBuffer(int type, int primitives, const midp::array<int>& values);
    // Explicit strips: the indices, then the strip lengths.
    IndexBuffer(int type, const midp::array<int>& strips, const midp::array<int>& values);

    static bool isClassID(int id) {
        return id == ClassID::INDEX_BUFFER || id == ClassID::TRIANGLE_STRIP_ARRAY;
    }
    int getM3GUniqueClassID() const override { return ClassID::INDEX_BUFFER; }

    void setFirstIndex(int value) { firstIndex = value; }
    void setPrimitiveCount(int value) { primitiveCount = value; }
    void setPrimitiveType(int value) { primitiveType = value; }
    // Replace the array by the values truncated to 16 bits.
    void setIndices(const midp::array<int>& values);
    void setStripLengths(const midp::array<int>& values);
    // Writes the explicit indices, zero-extended, as far as the array reaches.
    void getIndices(midp::array<int>& out) const;

    bool isExplicit() const { return firstIndex < 0; }

    virtual void commit() { committed = 1; }
    // The buffer that a committed mesh draws: this buffer itself (no new reference).
    virtual IndexBuffer* commitDuplicate() const { return const_cast<IndexBuffer*>(this); }
};

// An index buffer of triangle strips (the scene files' and the game's). Committing a mesh turns it
// into a plain triangle list.
class TriangleStripArray : public IndexBuffer {
public:
    // An empty strip buffer: the loader fills first index or indices and strip lengths.
    TriangleStripArray() { primitiveType = TRIANGLES; }
    // Implicit strips from first.
    TriangleStripArray(int first, const midp::array<int>& strips) : IndexBuffer(TRIANGLES, strips, first) {}
    // Explicit strips.
    TriangleStripArray(const midp::array<int>& values, const midp::array<int>& strips)
        : IndexBuffer(TRIANGLES, strips, values) {}

    static bool isClassID(int id) { return id == ClassID::TRIANGLE_STRIP_ARRAY; }
    int getM3GUniqueClassID() const override { return ClassID::TRIANGLE_STRIP_ARRAY; }

    // A new triangle-list index buffer (count 0) with the strips' triangles, three explicit indices
    // each, strip after strip; triangle t of a strip keeps the strip's orientation: (v[t], v[t+1],
    // v[t+2]) for even t, (v[t], v[t+2], v[t+1]) for odd t. Explicit strips drop degenerate
    // triangles (two equal indices) and end where the indices end; implicit strips end where an
    // index would not fit 16 bits. The strip array is not changed.
    IndexBuffer* commitDuplicate() const override;
};

// Return their argument; check nothing.
inline int requireValidIndex(int value) {
    return value;
}
inline int requireValidPrimitiveCount(int value) {
    return value;
}
inline int requireValidType(int value) {
    return value;
}

}  // namespace m3g
