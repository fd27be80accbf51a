#pragma once

namespace nio {

// A byte order is known by the identity of its one instance. All three store and load values in
// the processor's own order: nothing reads or writes through an order, and only the native order's
// identity matters (a float view exists only over a native-order buffer).
class ByteOrder {
public:
    virtual void write(short value, short* at) const { *at = value; }
    virtual void write(int value, int* at) const { *at = value; }
    virtual void write(float value, float* at) const { *at = value; }
    virtual short read(const short* at) const { return *at; }
    virtual int read(const int* at) const { return *at; }
    virtual float read(const float* at) const { return *at; }
    virtual ~ByteOrder() = default;

// The C library defines LITTLE_ENDIAN and BIG_ENDIAN as macros: name the constants with the
// macros set aside (code that uses these two names must do the same, or use the instances).
#pragma push_macro("LITTLE_ENDIAN")
#pragma push_macro("BIG_ENDIAN")
#undef LITTLE_ENDIAN
#undef BIG_ENDIAN
    static const ByteOrder* const LITTLE_ENDIAN;
    static const ByteOrder* const BIG_ENDIAN;
#pragma pop_macro("BIG_ENDIAN")
#pragma pop_macro("LITTLE_ENDIAN")
    static const ByteOrder* const NATIVE;
};

class LittleEndianByteOrder : public ByteOrder {};
class BigEndianByteOrder : public ByteOrder {};
class NativeByteOrder : public ByteOrder {};

extern const LittleEndianByteOrder s_LittleEndianByteOrder;
extern const BigEndianByteOrder s_BigEndianByteOrder;
extern const NativeByteOrder s_NativeByteOrder;

}  // namespace nio
