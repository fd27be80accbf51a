#include "runtime/io/ResourceLimits.h"

#include <cstring>

#include "platform/storage/RegularFile.h"

namespace midp {

namespace {

constexpr int64_t MB = 1 << 20;

bool endsWith(const char* name, const char* suffix) {
    const size_t n = std::strlen(name);
    const size_t s = std::strlen(suffix);
    return n >= s && std::strcmp(name + n - s, suffix) == 0;
}

bool startsWith(const char* name, const char* prefix) {
    return std::strncmp(name, prefix, std::strlen(prefix)) == 0;
}

}  // namespace

// Sample folder's largest of each kind: a table or track file 25 KB, a scene file 1.5 MB (a
// 1024 x 384 texture), a font's metrics 4 KB, a picture 75 KB, a sound 160 KB, a text chunk 19 KB.
ResourceKind resourceKind(const char* fileName) {
    const char* name = fileName != nullptr ? fileName : "";
    if (const char* slash = std::strrchr(name, '/')) name = slash + 1;
    // A 2048 x 2048 texture of 32-bit pixels is 16 MB.
    if (endsWith(name, ".m3g")) return {"a scene file", 64 * MB};
    if (endsWith(name, ".bin")) return {"a table", 16 * MB};
    if (endsWith(name, ".rff")) return {"a font's metrics", 1 * MB};
    if (endsWith(name, ".png")) return {"a picture", 32 * MB};
    if (endsWith(name, ".wav")) return {"a sound", 64 * MB};
    if (std::strcmp(name, "hdr") == 0 || std::strcmp(name, "charmap") == 0 || startsWith(name, "t_"))
        return {"a text table", 4 * MB};
    // Record stores (and any other file) have no bound here: their reader bounds what it takes by
    // the bytes present and keeps a damaged store aside, which a store refused as missing would not.
    return {"a file", 0};
}

std::FILE* openResourceFile(const char* path, std::string* refusal, int64_t* size) {
    int64_t length = 0;
    std::FILE* file = platform::storage::openRegularStream(path, refusal, &length);
    const ResourceKind kind = resourceKind(path);
    if (file != nullptr && kind.largest > 0 && length > kind.largest) {
        std::fclose(file);
        file = nullptr;
        if (refusal != nullptr) *refusal = platform::storage::tooLarge(length, kind.largest, kind.words);
    }
    if (size != nullptr) *size = file != nullptr ? length : 0;
    return file;
}

}  // namespace midp
