#pragma once

#include <string>
#include <vector>

#include "TextTestSupport.h"

namespace sdktest {

// Writes text headers and chunk files in the tables' format, for the tests that need other
// shapes than the hand-assembled fixture.
struct TableLanguage {
    std::string name;  // up to 5 letters
    int encoding = 1;
    std::vector<std::u16string> header;  // H header strings
};

struct TableChunk {
    int flags = 0;  // 0x40 language-independent
    int group = 1;
    std::vector<std::vector<Bytes>> strings;  // per language (one entry for an independent chunk)
};

struct TableSpec {
    int layout = 1;
    int mask = 0;
    int groups = 2;
    std::vector<TableLanguage> languages;
    std::vector<TableChunk> chunks;  // chunk 1 first
};

inline const std::vector<Bytes>& stringsOf(const TableChunk& chunk, size_t language) {
    return chunk.strings[chunk.flags & 0x40 ? 0 : language];
}

inline size_t chunkSize(const std::vector<Bytes>& strings) {
    size_t n = 0;
    for (const Bytes& s : strings) n += s.size();
    return n;
}

// A chunk as stored in a file: count + 1 offsets, then the string bytes.
inline Bytes chunkBytes(const std::vector<Bytes>& strings) {
    Bytes out;
    int offset = 0;
    put16(out, 0);
    for (const Bytes& s : strings) put16(out, offset += static_cast<int>(s.size()));
    for (const Bytes& s : strings) out.insert(out.end(), s.begin(), s.end());
    return out;
}

inline Bytes headerBytes(const TableSpec& spec) {
    Bytes out = {0, static_cast<uint8_t>(spec.layout), static_cast<uint8_t>(spec.mask >> 16),
                 static_cast<uint8_t>(spec.mask >> 8), static_cast<uint8_t>(spec.mask)};
    const size_t H = spec.languages[0].header.size();
    put16(out, static_cast<int>(H));
    out.push_back(static_cast<uint8_t>(spec.languages.size()));
    out.push_back(static_cast<uint8_t>(spec.groups - 1));
    out.push_back(static_cast<uint8_t>(spec.chunks.size()));
    Bytes text;
    for (const TableLanguage& l : spec.languages) {
        std::string name = l.name;
        name.resize(5, ' ');
        out.insert(out.end(), name.begin(), name.end());
        out.push_back(static_cast<uint8_t>(l.encoding));
        out.push_back(0);
        if (H == 0) continue;
        put16(out, static_cast<int>(text.size()));
        for (const std::u16string& s : l.header) {
            Bytes b = utf16(s);
            text.insert(text.end(), b.begin(), b.end());
            put16(out, static_cast<int>(text.size()));
        }
    }
    out.insert(out.end(), text.begin(), text.end());
    for (const TableChunk& c : spec.chunks) {
        out.push_back(static_cast<uint8_t>(c.flags | c.group));
        put16(out, static_cast<int>(c.strings[0].size()));
        for (size_t l = 0; l < spec.languages.size(); ++l)
            put16(out, static_cast<int>(chunkSize(stringsOf(c, l))));
    }
    return out;
}

// Writes the header's chunk files in layout 1: one per language and chunk ("t_<name><n>"), the
// language-independent ones in the first language's only.
inline void writeChunkFiles(const ResourceFolder& folder, const TableSpec& spec) {
    for (size_t l = 0; l < spec.languages.size(); ++l)
        for (size_t c = 0; c < spec.chunks.size(); ++c)
            if (l == 0 || !(spec.chunks[c].flags & 0x40))
                folder.write("t_" + spec.languages[l].name + std::to_string(c + 1),
                             chunkBytes(stringsOf(spec.chunks[c], l)));
}

inline Bytes ascii(const std::string& s) {
    return Bytes(s.begin(), s.end());
}

}  // namespace sdktest
