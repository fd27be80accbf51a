/*
 * Keeps the positions of native memory blocks and offers a float view over a byte buffer's
 * storage. A DirectByteBuffer owns the bytes; asFloatBuffer() gives a view that writes into them
 * and holds a reference, so the storage outlives each view.
 */
#include "runtime/nio/Buffer.h"

#include <cstdio>
#include <cstring>
#include <new>

namespace nio {

const LittleEndianByteOrder s_LittleEndianByteOrder;
const BigEndianByteOrder s_BigEndianByteOrder;
const NativeByteOrder s_NativeByteOrder;

#pragma push_macro("LITTLE_ENDIAN")
#pragma push_macro("BIG_ENDIAN")
#undef LITTLE_ENDIAN
#undef BIG_ENDIAN
const ByteOrder* const ByteOrder::LITTLE_ENDIAN = &s_LittleEndianByteOrder;
const ByteOrder* const ByteOrder::BIG_ENDIAN = &s_BigEndianByteOrder;
#pragma pop_macro("BIG_ENDIAN")
#pragma pop_macro("LITTLE_ENDIAN")
const ByteOrder* const ByteOrder::NATIVE = &s_NativeByteOrder;

Buffer* Buffer::limit(int newLimit) {
    limit_ = newLimit;
    return this;
}

Buffer* Buffer::position(int newPosition) {
    position_ = newPosition;
    return this;
}

Buffer* Buffer::mark() {
    mark_ = position_;
    return this;
}

// Needs an earlier mark(): without one, mark_ is -1 and becomes the position.
Buffer* Buffer::reset() {
    position_ = mark_;
    return this;
}

Buffer* Buffer::clearMark() {
    mark_ = -1;
    return this;
}

Buffer* Buffer::rewind() {
    position_ = 0;
    return clearMark();
}

// The limit is taken before rewind() zeroes the position: after 12 puts from 0, limit is 12 and
// position 0.
Buffer* Buffer::flip() {
    limit_ = position_;
    return rewind();
}

Buffer* Buffer::clear() {
    limit_ = capacity;
    return rewind();
}

DirectByteBuffer* ByteBuffer::allocateDirect(int capacity) {
    return new DirectByteBuffer(capacity);
}

DirectByteBuffer::DirectByteBuffer(int capacity)
    : ByteBuffer(capacity),
      storage(new (std::nothrow) unsigned char[capacity > 0 ? static_cast<size_t>(capacity) : 0]) {
    if (storage) return;
    // A size the allocator refuses gives a buffer of no bytes, not a crash.
    std::printf("DirectByteBuffer: %d bytes cannot be allocated, buffer left empty\n", capacity);
    // An array of no bytes keeps storage non-null.
    storage = new unsigned char[0];
    this->capacity = 0;
    limit_ = 0;
}

DirectByteBuffer::~DirectByteBuffer() {
    delete[] storage;
}

// Orders compare by address, and a new buffer is big-endian, so the native instance must be stored
// in order first.
FloatBuffer* DirectByteBuffer::asFloatBuffer() {
    if (order != &s_NativeByteOrder) return nullptr;
    return new NativeDirectFloatBuffer(this);
}

// Limit 64 and position 8 give (64 - 8) >> 2 = 14 floats starting at byte 8. Moving the byte
// buffer's position later does not move the view.
NativeDirectFloatBuffer::NativeDirectFloatBuffer(DirectByteBuffer* buffer)
    : FloatBuffer((buffer->limit_ - buffer->position_) >> 2),
      bytes(buffer),
      floats(reinterpret_cast<float*>(buffer->storage + (buffer->position_ & ~3))) {
    midp::INCREF(bytes);
}

NativeDirectFloatBuffer::~NativeDirectFloatBuffer() {
    midp::DECREF(bytes);
}

FloatBuffer* NativeDirectFloatBuffer::put(float value) {
    floats[position_++] = value;
    return this;
}

FloatBuffer* NativeDirectFloatBuffer::put(int index, float value) {
    floats[index] = value;
    return this;
}

// Offset and count are in floats. A count of 0 skips the copy, so source may then be null.
FloatBuffer* NativeDirectFloatBuffer::put(const float* source, int offset, int count) {
    if (count > 0)
        std::memcpy(floats + position_, source + offset, sizeof(float) * static_cast<size_t>(count));
    position_ += count;
    return this;
}

float* NativeDirectFloatBuffer::lockBuffer() {
    ++lockCount;
    return floats;
}

void NativeDirectFloatBuffer::unlock() {
    --lockCount;
}

}  // namespace nio
