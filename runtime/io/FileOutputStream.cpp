/*
 * Appends bytes one at a time to an array, where count separates the bytes written from the spare
 * room behind them. Closing only sets a flag, so what was collected stays in the buffer.
 */
#include "runtime/io/FileOutputStream.h"

#include <algorithm>
#include <climits>
#include <cstring>

#include "runtime/lang/String.h"

namespace midp {

MIDP_DEFINE_CLASS_DESCRIPTOR(FileOutputStream, "java.io.FileOutputStream", nullptr)

FileOutputStream::FileOutputStream(String* streamName) : buffer(1024) {
    assignRef(name, streamName);
}

FileOutputStream::~FileOutputStream() {
    releaseRef(name);
}

Class* FileOutputStream::getClass() {
    return new FileOutputStreamClass();
}

bool FileOutputStream::write(unsigned char b) {
    if (closed) return false;
    if (count == buffer.length) {
        // Doubles the buffer, but never past the largest array there can be.
        long long size = std::min(2LL * buffer.length, static_cast<long long>(INT_MAX));
        // At INT_MAX the size can no longer exceed count, so an empty array is requested and the
        // write is refused with the old bytes intact.
        array<unsigned char> grown(size > count ? size : 0);
        if (grown.length == 0) return false;
        std::memcpy(grown.elements(), buffer.elements(), static_cast<size_t>(count));
        buffer = std::move(grown);
    }
    buffer[count++] = b;
    return true;
}

bool FileOutputStream::close() {
    closed = true;
    return true;
}

}  // namespace midp
