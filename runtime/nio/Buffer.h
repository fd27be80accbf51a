#pragma once

#include "runtime/lang/Object.h"
#include "runtime/nio/ByteOrder.h"
#include "runtime/util/array.h"

namespace nio {

// Capacity, limit, position and mark of a block of native memory. Nothing is checked against the
// capacity: the user keeps positions and counts within it. Buffers have no class descriptor.
class Buffer : public midp::Object {
public:
    int capacity;
    int limit_ = 0;
    int position_ = 0;
    int mark_ = -1;

    explicit Buffer(int capacity) : capacity(capacity) {}

    midp::Class* getClass() override { return nullptr; }
    virtual bool isReadOnly() const = 0;

    int limit() const { return limit_; }
    int position() const { return position_; }
    Buffer* limit(int newLimit);
    Buffer* position(int newPosition);
    Buffer* mark();
    Buffer* reset();
    Buffer* clearMark();
    Buffer* rewind();
    Buffer* flip();
    Buffer* clear();
};

class FloatBuffer;

class ByteBuffer : public Buffer {
public:
    // The order in force; big-endian when built. Users store another instance's address here.
    const ByteOrder* order = &s_BigEndianByteOrder;

    explicit ByteBuffer(int capacity) : Buffer(capacity) { limit_ = capacity; }

    // A new direct buffer of that many bytes (count 0).
    static class DirectByteBuffer* allocateDirect(int capacity);
    // A new float view (count 0), or null where the buffer cannot give one.
    virtual FloatBuffer* asFloatBuffer() = 0;
};

// Owns `capacity` bytes of uninitialised native memory; when the allocator refuses them the
// buffer has a capacity of 0 (with one printed line).
class DirectByteBuffer : public ByteBuffer {
public:
    unsigned char* storage;

    explicit DirectByteBuffer(int capacity);
    ~DirectByteBuffer() override;
    DirectByteBuffer(const DirectByteBuffer&) = delete;
    DirectByteBuffer& operator=(const DirectByteBuffer&) = delete;

    bool isReadOnly() const override { return false; }
    // Null unless the order is the native one.
    FloatBuffer* asFloatBuffer() override;
};

class FloatBuffer : public Buffer {
public:
    using Buffer::Buffer;

    virtual const ByteOrder* order() const = 0;
    virtual FloatBuffer* put(float value) = 0;
    virtual FloatBuffer* put(int index, float value) = 0;
    virtual FloatBuffer* put(const float* source, int offset, int count) = 0;
    // The float storage for handing to the GL; the lock is only counted.
    virtual float* lockBuffer() = 0;
    virtual void unlock() = 0;

    FloatBuffer* put(const midp::array<float>& source, int offset, int count) {
        return put(source.elements(), offset, count);
    }
    FloatBuffer* put(const midp::array<float>& source) { return put(source.elements(), 0, source.length); }
};

// A float view over a direct byte buffer, from the byte position rounded down to 4 bytes.
class NativeDirectFloatBuffer : public FloatBuffer {
public:
    DirectByteBuffer* bytes;  // counted
    float* floats;
    int lockCount = 0;

    explicit NativeDirectFloatBuffer(DirectByteBuffer* buffer);
    ~NativeDirectFloatBuffer() override;
    NativeDirectFloatBuffer(const NativeDirectFloatBuffer&) = delete;
    NativeDirectFloatBuffer& operator=(const NativeDirectFloatBuffer&) = delete;

    bool isReadOnly() const override { return false; }
    const ByteOrder* order() const override { return &s_NativeByteOrder; }
    using FloatBuffer::put;
    FloatBuffer* put(float value) override;
    FloatBuffer* put(int index, float value) override;
    FloatBuffer* put(const float* source, int offset, int count) override;
    float* lockBuffer() override;
    void unlock() override;
};

}  // namespace nio
