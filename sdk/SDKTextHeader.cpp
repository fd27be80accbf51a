// The text header: languages, header strings and the chunks with their storage groups.
#include <algorithm>
#include <cstdio>

#include "runtime/lang/System.h"
#include "sdk/ByteReader.h"
#include "sdk/SDKTextUtils.h"

namespace {

constexpr int NAME_LENGTH = 5;
constexpr int MAX_ENCODING = 23;  // the encodings mask has 24 bits

// The header's tables, built aside and put in place only once the whole header checked out.
struct ParsedHeader {
    int chunkConfig = 0;
    int32_t encodings = 0;
    int headerStrings = 0;
    int languageCount = 0;
    int groupCount = 0;
    int chunkCount = 0;
    midp::array<SDKStringLanguage> languages;
    midp::array<SDKStringGroup> groups;
    midp::array<SDKStringActualChunk> chunks;
    midp::array<SDKStringStorageChunk> storage;
};

// Parses the header; null when it is sound, else what is wrong with it.
const char* parse(ByteReader& in, ParsedHeader& h) {
    // The first byte is read and dropped, which keeps the fields after it in step.
    in.u8();
    h.chunkConfig = in.u8();
    // The mask is stored high byte first: bytes 1, 2, 3 give 0x010203.
    int mask = in.u8() << 16;
    mask |= in.u8() << 8;
    mask |= in.u8();
    h.encodings = mask;
    h.headerStrings = in.s16();
    h.languageCount = in.u8();
    // The stored counts leave out group 0 and chunk 0, which belong to the header strings. A
    // stored 3 therefore means four groups, numbered 0 to 3.
    h.groupCount = in.u8() + 1;
    h.chunkCount = in.u8() + 1;
    if (in.failed()) return "it ends early";
    if (h.languageCount == 0) return "it has no language";
    if (h.headerStrings < 0) return "its header string count is negative";

    const int H = h.headerStrings;
    // The language blocks must all be there before anything is sized after them.
    const long languageBlock = NAME_LENGTH + 2 + (H > 0 ? 2L * (H + 1) : 0);
    // With two header strings a language takes 5 + 2 + 2 * 3 = 13 bytes, so three languages need
    // at least 39 bytes still unread.
    if (in.remaining() < h.languageCount * languageBlock) return "it ends early";
    h.languages = midp::array<SDKStringLanguage>(h.languageCount);
    h.groups = midp::array<SDKStringGroup>(h.groupCount);
    h.chunks = midp::array<SDKStringActualChunk>(h.chunkCount);
    h.storage = midp::array<SDKStringStorageChunk>(h.groupCount);
    // Chunk 0 has no record in the file, so it is filled in by hand. Its storage group and that
    // group's loaded chunk both stay at their default 0, which makes isLoadedStringsChunk(0) true
    // as soon as offsets exist.
    h.chunks[0].m_stringCount = H;
    h.chunks[0].m_flags = SDKTextUtils::CHUNK_TWO_BYTE;
    SDKStringStorageChunk& headerStorage = h.storage[0];
    // Without header strings the offsets stay empty, and chunk 0 then counts as not loaded.
    if (H > 0) headerStorage.m_offsets = midp::array<unsigned short>((H + 1) * h.languageCount);

    for (int l = 0; l < h.languageCount; ++l) {
        SDKStringLanguage& language = h.languages[l];
        language.m_chunkSizes = midp::array<unsigned short>(h.chunkCount);
        language.m_name = midp::array<signed char>(NAME_LENGTH);
        const signed char* name = in.bytes(NAME_LENGTH);
        language.m_encoding = in.s8();
        language.m_flag = static_cast<uint8_t>(in.u8());
        // This check has to come before the copy below, as name may not be used when the bytes ran
        // out.
        if (in.failed()) return "it ends early";
        std::copy(name, name + NAME_LENGTH, language.m_name.elements());
        if (language.m_encoding < 0 || language.m_encoding > MAX_ENCODING)
            return "a language has an unknown encoding";
        // Offsets may repeat, which gives an empty string, but may not fall within a language, or
        // a length computed from two neighbours would be negative. The comparison starts afresh
        // for each language.
        int previous = 0;
        for (int k = 0; H > 0 && k <= H; ++k) {
            int offset = in.u16();
            if (offset < previous) return "its header string offsets fall";
            headerStorage.m_offsets[l * (H + 1) + k] = static_cast<unsigned short>(offset);
            previous = offset;
        }
        if (in.failed()) return "it ends early";
    }

    if (H > 0) {
        // All languages share one block of string bytes, and the very last offset of the last
        // language is taken as its size. With H = 2 and three languages that is entry 8 of 9.
        const int size = headerStorage.m_offsets[h.languageCount * (H + 1) - 1];
        // The order was checked only inside each language, so an earlier language could still
        // point beyond that size.
        for (int i = 0; i < headerStorage.m_offsets.length; ++i)
            if (headerStorage.m_offsets[i] > size) return "a header string lies past the string bytes";
        const signed char* text = in.bytes(size);
        if (!text) return "it ends early";
        headerStorage.m_bytes = midp::array<signed char>(size);
        std::copy(text, text + size, headerStorage.m_bytes.elements());
    }

    // Chunk 0 was set up above, so the records in the file begin with chunk 1.
    for (int c = 1; c < h.chunkCount; ++c) {
        SDKStringActualChunk& chunk = h.chunks[c];
        int flagsAndGroup = in.u8();
        // The top two bits are the flags and the low six the group: 0x85 splits into
        // CHUNK_TWO_BYTE and group 5.
        chunk.m_flags = static_cast<uint8_t>(flagsAndGroup & 0xC0);
        chunk.m_storageGroup = static_cast<int8_t>(flagsAndGroup & 0x3F);
        chunk.m_stringCount = in.s16();
        if (in.failed()) return "it ends early";
        // Group 0 is refused too, because a chunk stored there would overwrite the header strings.
        if (chunk.m_storageGroup < 1 || chunk.m_storageGroup >= h.groupCount)
            return "a chunk names a storage group that does not exist";
        if (chunk.m_stringCount < 0) return "a chunk's string count is negative";
        SDKStringGroup& group = h.groups[chunk.m_storageGroup];
        // The extra entry is the end offset of the last string. A count is at most 32767, so the
        // sum fits in 16 bits.
        group.m_maxOffsetCount =
            static_cast<uint16_t>(std::max<int>(group.m_maxOffsetCount, chunk.m_stringCount + 1));
        for (int l = 0; l < h.languageCount; ++l) {
            int size = in.u16();
            h.languages[l].m_chunkSizes[c] = static_cast<unsigned short>(size);
            // The maximum runs over every language as well as every chunk of the group, so it
            // covers the largest chunk after a language switch too.
            group.m_maxDataSize = static_cast<uint16_t>(std::max<int>(group.m_maxDataSize, size));
        }
        if (in.failed()) return "it ends early";
    }
    return nullptr;
}

}  // namespace

int SDKTextUtils::loadTextHeader(midp::array<signed char>& bytes) {
    return loadTextHeader(bytes.elements(), bytes.length);
}

int SDKTextUtils::loadTextHeader(const signed char* bytes, int length) {
    // Null bytes become an empty input, which parse refuses as ending early.
    ByteReader in(bytes, bytes ? length : 0);
    ParsedHeader h;
    // parse writes only to h, so a refusal leaves the static tables untouched.
    if (const char* fault = parse(in, h)) {
        char line[160];
        std::snprintf(line, sizeof line, "Text header \"hdr\" refused: %s.", fault);
        midp::System::println(line);
        return s_numLangs;
    }

    s_chunkConfig = h.chunkConfig;
    s_textEncodings = h.encodings;
    s_numLangs = h.languageCount;
    s_numStorageChunks = h.groupCount;
    s_numActualChunks = h.chunkCount;
    // From here the old tables are replaced. The new storage holds no chunk above 0, so string
    // chunks loaded under an earlier header have to be loaded again.
    s_languageArray = h.languages;
    s_groupArray = h.groups;
    s_actualChunkArray = h.chunks;
    s_storageChunkArray = h.storage;
    // The chosen language survives a new header if its index still exists; index 4 with only three
    // languages falls back to 0.
    if (s_langIndex >= s_numLangs) s_langIndex = 0;
    // The pointer refers into s_languageArray, so it must be taken again after that array is
    // replaced.
    s_currentLanguage = &s_languageArray[s_langIndex];
    if (s_currentLanguage->m_encoding > 1)
        loadCharMap(static_cast<signed char>(s_currentLanguage->m_encoding));
    s_hdrLoaded = true;
    return s_numLangs;
}
