/*
 * Checks direct byte buffers and the float views made over their storage. A view works on the same
 * memory and holds a reference on the byte buffer, so it may be the last owner. The tests move
 * position, limit and mark through the view and read the floats between lockBuffer and unlock. A
 * view is given here only once the byte order is native.
 */
#include <gtest/gtest.h>

#include "runtime/nio/Buffer.h"

namespace {

struct Held {
    midp::Object* object;
    // A new object starts with a count of 0, so this takes the first reference, and the
    // destructor's DECREF deletes the object when nobody else holds it.
    explicit Held(midp::Object* o) : object(o) { midp::INCREF(o); }
    ~Held() { midp::DECREF(object); }
};

TEST(NioBuffer, DirectBufferAndItsFloatView) {
    nio::DirectByteBuffer* bytes = nio::ByteBuffer::allocateDirect(16);
    Held holdBytes(bytes);
    EXPECT_EQ(bytes->capacity, 16);
    EXPECT_EQ(bytes->limit(), 16);
    EXPECT_EQ(bytes->position(), 0);
    EXPECT_EQ(bytes->mark_, -1);
    EXPECT_EQ(bytes->order, &nio::s_BigEndianByteOrder);
    EXPECT_EQ(bytes->getClass(), nullptr);
    EXPECT_EQ(bytes->asFloatBuffer(), nullptr) << "no view unless the order is native";

    bytes->order = &nio::s_NativeByteOrder;
    nio::FloatBuffer* view = bytes->asFloatBuffer();
    ASSERT_NE(view, nullptr);
    Held holdView(view);
    EXPECT_EQ(view->capacity, 4);
    EXPECT_EQ(view->limit(), 0);
    EXPECT_EQ(view->order(), nio::ByteOrder::NATIVE);
    EXPECT_EQ(bytes->getRefCount(), 2) << "the view holds the byte buffer";

    view->put(1.0f)->put(2.0f);
    EXPECT_EQ(view->position(), 2);
    view->put(0, 5.0f);
    EXPECT_EQ(view->position(), 2);
    float more[] = {9.0f, 7.0f, 8.0f};
    // Offset 1 and count 2 copy 7 and 8 into floats 2 and 3, filling the view.
    view->put(more, 1, 2);
    EXPECT_EQ(view->position(), 4);

    float* floats = view->lockBuffer();
    EXPECT_EQ(floats, reinterpret_cast<float*>(bytes->storage));
    EXPECT_EQ(floats[0], 5.0f);
    EXPECT_EQ(floats[1], 2.0f);
    EXPECT_EQ(floats[2], 7.0f);
    EXPECT_EQ(floats[3], 8.0f);
    view->unlock();

    view->flip();
    EXPECT_EQ(view->limit(), 4);
    EXPECT_EQ(view->position(), 0);
    view->position(1)->mark();
    view->position(3);
    view->reset();
    EXPECT_EQ(view->position(), 1);
    view->limit(2);
    view->rewind();
    EXPECT_EQ(view->limit(), 2) << "rewind keeps the limit";
    EXPECT_EQ(view->mark_, -1);
    view->clear();
    EXPECT_EQ(view->limit(), 4) << "clear restores the capacity";
}

TEST(NioBuffer, ViewStartsAtTheAlignedPosition) {
    nio::DirectByteBuffer* bytes = nio::ByteBuffer::allocateDirect(24);
    Held holdBytes(bytes);
    bytes->order = nio::ByteOrder::NATIVE;
    // 22 - 6 leaves 16 bytes, four floats; the view is expected to begin at byte 4, position 6
    // rounded down to a multiple of 4.
    bytes->position(6);
    bytes->limit(22);
    auto* view = static_cast<nio::NativeDirectFloatBuffer*>(bytes->asFloatBuffer());
    Held holdView(view);
    EXPECT_EQ(view->capacity, 4);
    EXPECT_EQ(reinterpret_cast<unsigned char*>(view->floats), bytes->storage + 4);
}

TEST(NioBuffer, DestroyingTheViewReleasesTheBytes) {
    nio::DirectByteBuffer* bytes = nio::ByteBuffer::allocateDirect(8);
    bytes->order = nio::ByteOrder::NATIVE;
    nio::FloatBuffer* view = bytes->asFloatBuffer();
    // No Held guards the bytes, so the view's reference is the sole one and the DECREF below
    // deletes both.
    midp::INCREF(view);
    EXPECT_EQ(bytes->getRefCount(), 1);
    EXPECT_TRUE(
        midp::DECREF(view));  // deletes the byte buffer too: AddressSanitizer reports a leak otherwise
}

TEST(NioBuffer, ArrayPut) {
    nio::DirectByteBuffer* bytes = nio::ByteBuffer::allocateDirect(12);
    bytes->order = nio::ByteOrder::NATIVE;
    nio::FloatBuffer* view = bytes->asFloatBuffer();
    Held hold(view);
    midp::array<float> values(3);
    values[0] = 1.5f;
    values[2] = -3.0f;
    view->put(values);
    EXPECT_EQ(view->position(), 3);
    EXPECT_EQ(view->lockBuffer()[2], -3.0f);
    view->unlock();
}

}  // namespace
