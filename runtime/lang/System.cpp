/*
 * Array copies of every element type come down to one byte-wise memmove, with positions and counts
 * scaled from elements to bytes on the way. The print overloads likewise end in the C string one.
 * Nothing here checks a range against an array's length, and no state is kept between calls.
 */
#include "runtime/lang/System.h"

#include <sys/time.h>

#include <cstdio>
#include <cstring>

#include "runtime/lang/String.h"

namespace midp {

namespace {

void copyBytes(const void* src, long srcOffset, const void* dst, long dstOffset, long bytes) {
    // A negative count must stop here: cast to size_t it would become a huge length.
    if (bytes <= 0) return;
    std::memmove(static_cast<unsigned char*>(const_cast<void*>(dst)) + dstOffset,
                 static_cast<const unsigned char*>(src) + srcOffset, static_cast<size_t>(bytes));
}

template <class T>
void copyElements(const T* src, int srcPos, T* dst, int dstPos, int count) {
    // Widened before multiplying: with a 64-bit long, position 600,000,000 of an int array gives
    // byte offset 2,400,000,000, which a 32-bit int could not hold.
    copyBytes(src, long{srcPos} * long{sizeof(T)}, dst, long{dstPos} * long{sizeof(T)},
              long{count} * long{sizeof(T)});
}

}  // namespace

void System::arraycopy(const void* src, int srcPos, const void* dst, int dstPos, int count, int elementSize) {
    copyBytes(src, long{srcPos} * elementSize, dst, long{dstPos} * elementSize, long{count} * elementSize);
}

void System::arraycopy(const int* src, int srcPos, int* dst, int dstPos, int count) {
    copyElements(src, srcPos, dst, dstPos, count);
}

void System::arraycopy(const float* src, int srcPos, float* dst, int dstPos, int count) {
    copyElements(src, srcPos, dst, dstPos, count);
}

void System::arraycopy(const int* src, int srcPos, array<int>& dst, int dstPos, int count) {
    copyElements(src, srcPos, dst.elements(), dstPos, count);
}

void System::arraycopy(const array<int>& src, int srcPos, array<int>& dst, int dstPos, int count) {
    copyElements(src.elements(), srcPos, dst.elements(), dstPos, count);
}

void System::arraycopy(const array<short>& src, int srcPos, array<short>& dst, int dstPos, int count) {
    copyElements(src.elements(), srcPos, dst.elements(), dstPos, count);
}

long long System::currentTimeMillis() {
    timeval now{};
    gettimeofday(&now, nullptr);
    // Seconds and microseconds are joined as doubles and the fraction is cut off: 12 s and 345678
    // us give 12345.678, so 12345.
    return static_cast<long long>(static_cast<double>(now.tv_sec) * 1000.0 +
                                  static_cast<double>(now.tv_usec) / 1000.0);
}

long long System::nanoTime() {
    return 0;
}

String* System::getProperty(String* key) {
    if (!key) return nullptr;
    INCREF(key);
    // The locale is read from the system's own locale object, not from here.
    (void)key->equals("microedition.locale");
    // May delete the key, so a caller passing a new string must not use it afterwards.
    DECREF(key);
    return nullptr;
}

void System::println(const char* text) {
    std::printf("%s\n", text ? text : "");
}

void System::println(const String& text) {
    println(text.c_str());
}

void System::println(const String* text) {
    println(text ? text->c_str() : nullptr);
}

}  // namespace midp
