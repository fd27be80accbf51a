#include "runtime/io/FileOutputStream.h"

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
        array<unsigned char> grown(buffer.length * 2);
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
