#pragma once

#include <cstdint>

#include "m3g/Object3D.h"

namespace m3g {

struct VertexArrayGLCopy;

// The interleaved storage that a committed vertex buffer packs its arrays into. The buffer and
// every view into the block hold a reference, so a view shared beyond its buffer (a duplicate of a
// committed buffer shares its views) keeps the block alive. The bytes start zeroed.
class CommittedVertexBlock : public midp::ReferenceCounted {
public:
    explicit CommittedVertexBlock(int byteCount);
    ~CommittedVertexBlock() override;
    CommittedVertexBlock(const CommittedVertexBlock&) = delete;
    CommittedVertexBlock& operator=(const CommittedVertexBlock&) = delete;

    unsigned char* bytes() const { return storage; }
    int size() const { return byteCount; }

private:
    unsigned char* storage;
    int byteCount;
};

// One per-vertex attribute (positions, normals, colours or texture coordinates): componentCount
// components per vertex, all of one component type. Component c of vertex v lies at
// data + offset + v * stride + c * bytes per component, in native byte order. The array owns its
// storage (packed, offset 0), or is a view into a committed vertex block (external), which it
// never frees or reallocates.
//
// The copies are bounded by the storage: vertices outside 0..vertexCount - 1 (for a view, those
// whose record lies outside the block), and elements beyond a midp::array's length, are not
// touched. The raw get and set forms copy only when their element width is the array's bytes per
// component (signed char: BYTE; short: SHORT and HALF; int: FIXED, or FLOAT as bit patterns;
// float: FLOAT).
class VertexArray : public Object3D {
public:
    static constexpr int BYTE = 1;
    static constexpr int SHORT = 2;
    static constexpr int FIXED = 3;
    static constexpr int FLOAT = 4;
    static constexpr int HALF = 5;

    // Read directly by the renderer.
    int vertexCount = 0;
    int componentCount = 0;
    int componentType = 0;
    unsigned char* data = nullptr;
    // 1 for a view into a committed vertex block.
    unsigned char external = 0;
    int offset = 0;
    int stride = 0;
    int strideComponents = 0;
    // Moves on with every change made through setFormat, set and convert: the renderer rebuilds
    // its converted copy of the array (for layouts that OpenGL ES cannot take) when it differs.
    unsigned int version = 0;
    // The renderer's converted copy, owned by the array; null until a draw needs one.
    mutable VertexArrayGLCopy* glCopy = nullptr;

    // Counts and type 0, no storage.
    VertexArray() = default;
    // setFormat with the vertex count, component count and component type.
    VertexArray(int vertices, int components, int type);
    // A view over a committed vertex block, at offset with stride bytes between vertices; only
    // createSharedVertexArray makes views. Holds a reference to the block.
    VertexArray(int vertices, int components, int type, CommittedVertexBlock* block, int offset, int stride);
    ~VertexArray() override;

    // Views and own arrays alike: 20.
    static bool isClassID(int id) { return id == ClassID::VERTEX_ARRAY; }
    int getM3GUniqueClassID() const override { return ClassID::VERTEX_ARRAY; }

    // 1, 2, 4, 4, 2 for the types BYTE to HALF; 0 for any other value.
    static int bytesPerComponent(int type);
    // New storage of vertices x components components of the type, or null for a type outside
    // 1 to 5 or a size that is negative or does not fit an int. Contents zeroed unless the caller
    // writes them all next.
    static void* allocate(int vertices, int components, int type, bool zeroed = true);
    static void deallocate(void* storage, int type);

    // Stores the three values; own storage is reallocated (zeroed) with a packed stride, a view
    // keeps its block, offset and stride.
    void setFormat(int vertices, int components, int type);
    // setFormat followed by set(0, vertices, values) from packed little-endian values (a scene
    // file's, vertices x components values): copied in one block into own storage that is not
    // zeroed first. Null values: setFormat alone.
    void setFormat(int vertices, int components, int type, const signed char* littleEndianValues);

    // componentCount x bytes per component.
    int getVertexDataSize() const;
    // data + offset: vertex 0.
    unsigned char* getData() const { return data ? data + offset : nullptr; }
    // The number of vertices whose components lie within the storage.
    int getAccessibleVertexCount() const { return accessibleVertices; }

    // Copy the components of vertices first .. first + count - 1, packed, without conversion.
    void get(int first, int count, signed char* out) const;
    void get(int first, int count, short* out) const;
    void get(int first, int count, int* out) const;
    // Converting by type: BYTE and SHORT as signed integers, FIXED / 65536, FLOAT copied, HALF
    // exactly.
    void get(int first, int count, float* out) const;
    void get(int first, int count, midp::array<signed char>& out) const;
    void get(int first, int count, midp::array<short>& out) const;
    void get(int first, int count, midp::array<int>& out) const;
    void get(int first, int count, midp::array<float>& out) const;

    // Copy count packed vertices into the array from vertex first, without conversion. On a view
    // they land in the committed block.
    void set(int first, int count, const signed char* values);
    void set(int first, int count, const short* values);
    void set(int first, int count, const int* values);
    void set(int first, int count, const float* values);
    void set(int first, int count, midp::array<signed char> values);
    void set(int first, int count, midp::array<short> values);
    void set(int first, int count, midp::array<int> values);
    void set(int first, int count, midp::array<float> values);

    // Changes the component type of own storage, keeping the values: to BYTE and SHORT truncated
    // toward zero and narrowed, to FIXED times 65536 (saturating), to HALF rounded to nearest, to
    // FLOAT unchanged. A view is left as it is: its block's layout is fixed.
    void convert(int type);

private:
    template <class Elem>
    void getRaw(int first, int count, Elem* out, int available) const;
    template <class Elem>
    void setRaw(int first, int count, const Elem* values, int available);
    void getFloats(int first, int count, float* out, int available) const;
    void reformat(int vertices, int components, int type, bool zeroed);
    // Vertices first .. first + n - 1 that may be copied, n limited by the storage and by an
    // element budget of the caller's buffer (-1 for none).
    int copyableCount(int first, int count, int available) const;
    void releaseStorage();
    void updateAccessible();

    CommittedVertexBlock* block = nullptr;
    int accessibleVertices = 0;
};

// 16-bit IEEE 754 half to float, exactly (subnormals, infinities and NaN included).
float halfToFloat(std::uint16_t half);
// Float to half, rounded to nearest even; overflow gives infinity.
std::uint16_t floatToHalf(float value);
// A 16.16 value as float.
float fixedToFloat(int value);
// One stored component of the given type as a float. BYTE and SHORT are read as unsigned when
// `asUnsigned` is set (colours, bone indices and weights) and then scaled to 0..1 by 255 or 65535
// when `normalise` is set; FIXED, FLOAT and HALF give their value. Unknown types give 0.
float componentToFloat(const unsigned char* at, int type, bool asUnsigned, bool normalise);

// The array holding one reference already.
VertexArray* m3gVertexArray_new(int vertices, int components, int type);
// Adds a reference; null is ignored.
void m3gVertexArray_INCREF(VertexArray* array);
// Releases the array the pointer points to and clears the pointer.
void m3gVertexArray_DECREF(VertexArray** array);

// A new FIXED array of the source's counts: component j of a vertex becomes bias[j] + scale x
// value in 16.16 (scale and biases from scaleBias[0] and [1..3], made 16.16; missing ones count
// as 1 for the scale and 0 for the biases). Integer sources multiply in integers, FIXED products
// are shifted back to 16.16, FLOAT and HALF sources compute in floats. Reads the source through
// its stride. Null for a null source.
VertexArray* bakeVAToFixed(const VertexArray* source, const midp::array<float>& scaleBias);

// Copies count records of size bytes between two strided layouts: one block when both are packed,
// else a copy of a fixed size per record for the usual attribute sizes.
void copyVertices(unsigned char* to, int toStride, const unsigned char* from, int fromStride, int count,
                  int size);

}  // namespace m3g
