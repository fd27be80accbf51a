/*
 * Loads the start of a resource into memory, all or nothing: the bytes go to a temporary array,
 * and the caller's array changes only when the whole read succeeds.
 */
#include "sdk/ResourcePrefix.h"

#include "runtime/io/DataInputStream.h"
#include "runtime/lang/String.h"

ResourcePrefix readResourcePrefix(const char* name, long count, midp::array<signed char>& into,
                                  std::string* why) {
    midp::InputStream* stream = midp::Class::getResourceAsStream(new midp::String(name));
    if (!stream) return ResourcePrefix::MISSING;
    midp::DataInputStream in(stream);
    ResourcePrefix result = ResourcePrefix::READ;
    // The file's size bounds what is allocated before any byte is read.
    if (!in.failure().empty()) {
        result = ResourcePrefix::UNREADABLE;
    } else if (count < 0 || count > stream->size) {
        // Asking for more than the stream's size is refused here, so a huge count allocates
        // nothing.
        result = ResourcePrefix::SHORT;
    } else {
        midp::array<signed char> bytes(static_cast<int>(count));
        in.readFully(bytes);
        if (!in.failure().empty()) {
            result = ResourcePrefix::UNREADABLE;
        } else if (in.eof) {
            result = ResourcePrefix::SHORT;
        } else {
            // Shares the block instead of copying the bytes, and so keeps it alive past the local
            // handle.
            into = bytes;
        }
    }
    if (result == ResourcePrefix::UNREADABLE && why) *why = in.failure();
    in.close();
    return result;
}
