#pragma once

#include "runtime/util/array.h"

namespace midp {

class String;

// The runtime's static system services: array copies, the clock, properties, printing.
class System {
public:
    // Copies count x elementSize bytes from element srcPos of src to element dstPos of dst.
    // The destination is written although declared const. Overlapping ranges within one buffer
    // copy correctly in both directions, as memmove does.
    static void arraycopy(const void* src, int srcPos, const void* dst, int dstPos, int count,
                          int elementSize);
    // Element copies; they too allow overlapping ranges of one array. The caller keeps both ranges
    // inside their arrays; a count of 0 or less copies nothing.
    static void arraycopy(const int* src, int srcPos, int* dst, int dstPos, int count);
    static void arraycopy(const float* src, int srcPos, float* dst, int dstPos, int count);
    static void arraycopy(const int* src, int srcPos, array<int>& dst, int dstPos, int count);
    static void arraycopy(const array<int>& src, int srcPos, array<int>& dst, int dstPos, int count);
    static void arraycopy(const array<short>& src, int srcPos, array<short>& dst, int dstPos, int count);

    // Wall-clock milliseconds since 1970.
    static long long currentTimeMillis();
    // Always 0.
    static long long nanoTime();
    // Always null. Holds a reference to the key for the call, so a key nobody holds is deleted.
    static String* getProperty(String* key);

    // The text and a newline on standard output; null prints just the newline.
    static void println(const char* text);
    static void println(const String& text);
    static void println(const String* text);
};

}  // namespace midp
