#include "sdk/ResourcePrefix.h"

#include "runtime/io/DataInputStream.h"
#include "runtime/lang/String.h"

ResourcePrefix readResourcePrefix(const char* name, long count, midp::array<signed char>& into) {
    midp::InputStream* stream = midp::Class::getResourceAsStream(new midp::String(name));
    if (!stream) return ResourcePrefix::MISSING;
    midp::DataInputStream in(stream);
    // The file's size bounds what is allocated before any byte is read.
    if (count < 0 || count > stream->size) {
        in.close();
        return ResourcePrefix::SHORT;
    }
    midp::array<signed char> bytes(static_cast<int>(count));
    in.readFully(bytes);
    in.close();
    if (in.eof) return ResourcePrefix::SHORT;
    into = bytes;
    return ResourcePrefix::READ;
}
