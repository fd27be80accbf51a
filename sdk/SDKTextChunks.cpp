// Loading and freeing the chunks of strings from the chunk files.
#include <algorithm>
#include <cstdio>
#include <string>

#include "runtime/lang/System.h"
#include "sdk/ByteReader.h"
#include "sdk/ResourcePrefix.h"
#include "sdk/SDKTextUtils.h"

namespace {

// The language's name: its five bytes up to the first space (or NUL).
std::string languageName(const SDKStringLanguage& language) {
    std::string name;
    // The name may fill the array without a NUL, so the array length bounds the loop. The bytes
    // "EN   " give "EN".
    for (int i = 0; i < language.m_name.length; ++i) {
        char c = static_cast<char>(language.m_name[i]);
        if (c == ' ' || c == 0) break;
        name += c;
    }
    return name;
}

void refuse(const std::string& file, const char* why) {
    std::string line = "Text chunk file \"" + file + "\" " + why + "; the strings stay as they were.";
    midp::System::println(line.c_str());
}

}  // namespace

// Reads and checks everything in scratch memory first and touches the group's storage only at the
// end, so a refused file leaves the loaded strings usable.
void SDKTextUtils::loadStringsChunk(int chunk) {
    if (chunk < 1 || !chunkExists(chunk)) return;
    if (isLoadedStringsChunk(chunk) && !s_forceChunkLoad) return;
    // Configuration 0 keeps all chunks of a language in one file; 1 gives each chunk a file of its
    // own.
    if (s_chunkConfig != 0 && s_chunkConfig != 1) return;

    const SDKStringActualChunk& record = s_actualChunkArray[chunk];
    const bool independent = record.m_flags & CHUNK_LANGUAGE_INDEPENDENT;
    // A language-independent chunk is read from the file of language 0, whichever language is
    // current.
    const int fileLanguage = independent ? 0 : s_langIndex;
    const SDKStringLanguage& language = s_languageArray[fileLanguage];
    const std::string name = languageName(language);
    std::snprintf(s_currentLanguageName, sizeof s_currentLanguageName, "%s", name.c_str());
    std::string file = "t_" + name;
    // For language "EN" and chunk 3 the name is "t_EN3", against plain "t_EN" with one file per
    // language.
    if (s_chunkConfig == 1) file += std::to_string(chunk);

    // With one file per language, the earlier chunks come first; a file of another language
    // than the first leaves out the language-independent ones.
    long skip = 0;
    for (int c = 1; s_chunkConfig == 0 && c < chunk; ++c) {
        const SDKStringActualChunk& earlier = s_actualChunkArray[c];
        if (fileLanguage != 0 && (earlier.m_flags & CHUNK_LANGUAGE_INDEPENDENT)) continue;
        // A chunk is a table of two-byte offsets, one more than its strings, followed by its text.
        // Ten strings with 200 bytes of text take 11 x 2 + 200 = 222 bytes.
        skip += (earlier.m_stringCount + 1) * 2L + language.m_chunkSizes[c];
    }
    const int offsetCount = record.m_stringCount + 1;
    const int size = language.m_chunkSizes[chunk];

    midp::array<signed char> scratch;
    std::string why;
    // Asks only for the bytes up to the end of this chunk; later chunks in the same file are not
    // needed.
    switch (readResourcePrefix(file.c_str(), skip + offsetCount * 2L + size, scratch, &why)) {
        case ResourcePrefix::MISSING:
            return refuse(file, "is missing");
        case ResourcePrefix::SHORT:
            return refuse(file, "is shorter than the text header says");
        case ResourcePrefix::UNREADABLE:
            return refuse(file, why.c_str());
        case ResourcePrefix::READ:
            break;
    }
    ByteReader in(scratch.elements(), scratch.length);
    // Moves the reader past the earlier chunks to this chunk's offset table.
    in.bytes(skip);
    midp::array<unsigned short> offsets(offsetCount);
    for (int k = 0; k < offsetCount; ++k) {
        offsets[k] = static_cast<unsigned short>(in.u16());
        // Equal neighbours are allowed and stand for an empty string. Offsets 0, 5, 3 are refused,
        // as is one beyond size, because nothing checks them again before they are stored.
        if ((k > 0 && offsets[k] < offsets[k - 1]) || offsets[k] > size)
            return refuse(file, "has string offsets that fall or pass its strings");
    }
    const signed char* text = in.bytes(size);

    SDKStringGroup& group = s_groupArray[record.m_storageGroup];
    SDKStringStorageChunk& storage = s_storageChunkArray[record.m_storageGroup];
    // Buffers are allocated at the group's maximum sizes, so its other chunks can later be loaded
    // into the same storage.
    if (storage.m_offsets.length == 0)
        storage.m_offsets = midp::array<unsigned short>(group.m_maxOffsetCount);
    if (storage.m_bytes.length == 0) storage.m_bytes = midp::array<signed char>(group.m_maxDataSize);
    // Entries beyond this chunk's offsetCount keep what an earlier chunk left there, so readers
    // must stay within the string count.
    std::copy(offsets.elements(), offsets.elements() + offsetCount, storage.m_offsets.elements());
    std::copy(text, text + size, storage.m_bytes.elements());
    group.m_loadedChunk = chunk;
}

void SDKTextUtils::freeStringsChunk(int chunk) {
    if (chunk < 1 || !chunkExists(chunk)) return;
    // Storage belongs to the group, so this drops the group's buffers, not something kept per
    // chunk.
    SDKStringStorageChunk& storage = s_storageChunkArray[s_actualChunkArray[chunk].m_storageGroup];
    storage.m_bytes.discard();
    storage.m_offsets.discard();
}
