// The text tables' state, fetching strings and switching the language.
#include "sdk/SDKTextUtils.h"

midp::array<SDKStringLanguage> SDKTextUtils::s_languageArray;
midp::array<SDKStringGroup> SDKTextUtils::s_groupArray;
midp::array<SDKStringActualChunk> SDKTextUtils::s_actualChunkArray;
midp::array<SDKStringStorageChunk> SDKTextUtils::s_storageChunkArray;
int SDKTextUtils::s_numLangs = 0;
int SDKTextUtils::s_numStorageChunks = 0;
int SDKTextUtils::s_numActualChunks = 0;
int SDKTextUtils::s_chunkConfig = 0;
int32_t SDKTextUtils::s_textEncodings = 0;
int SDKTextUtils::s_langIndex = 0;
// Points into s_languageArray and stays null until a header has been accepted.
SDKStringLanguage* SDKTextUtils::s_currentLanguage = nullptr;
char SDKTextUtils::s_currentLanguageName[6] = {};
unsigned short SDKTextUtils::s_charMapISO[CHARMAP_SIZE] = {};
// Raised only while setCurrentLanguage reloads chunks that are already held.
bool SDKTextUtils::s_forceChunkLoad = false;
bool SDKTextUtils::s_hdrLoaded = false;

int SDKTextUtils::headerStringCount() {
    return s_numActualChunks > 0 ? s_actualChunkArray[0].m_stringCount : 0;
}

bool SDKTextUtils::chunkExists(int chunk) {
    return chunk >= 0 && chunk < s_numActualChunks;
}

// A group's storage holds one chunk at a time, so having offsets is not enough. If chunks 3 and 4
// share a group and 4 was loaded last, 3 counts as not loaded.
bool SDKTextUtils::isLoadedStringsChunk(int chunk) {
    if (!chunkExists(chunk)) return false;
    int group = s_actualChunkArray[chunk].m_storageGroup;
    return s_storageChunkArray[group].m_offsets.length > 0 && s_groupArray[group].m_loadedChunk == chunk;
}

// Strings are numbered straight through all chunks, beginning with the header strings. With chunk
// counts 10, 20 and 5, n = 12 passes chunk 0 and becomes string 2 of chunk 1.
SDKString* SDKTextUtils::getString(long n, SDKString* into) {
    if (!into) into = new SDKString();
    int encoding = s_currentLanguage ? s_currentLanguage->m_encoding : SDKString::TEXT_ENCODING_UTF;
    long first = 0;  // the first string of chunk c
    int c = 0;
    while (c < s_numActualChunks && n >= first + s_actualChunkArray[c].m_stringCount)
        first += s_actualChunkArray[c++].m_stringCount;
    // A negative n stops the walk at chunk 0 at once, so it needs its own test; a number past the
    // end leaves c at the chunk count.
    if (n < 0 || c == s_numActualChunks || !isLoadedStringsChunk(c)) {
        into->setCharData(nullptr, 0, 0, static_cast<signed char>(encoding));
        return into;
    }
    const SDKStringActualChunk& chunk = s_actualChunkArray[c];
    // Chunks with either flag hold two-byte text whatever the language's encoding.
    if (chunk.m_flags & (CHUNK_LANGUAGE_INDEPENDENT | CHUNK_TWO_BYTE))
        encoding = SDKString::TEXT_ENCODING_UTF;
    SDKStringStorageChunk& storage = s_storageChunkArray[chunk.m_storageGroup];
    int k = static_cast<int>(n - first);
    int start = storage.m_offsets[k];
    // The string ends where the next one starts; the extra last offset makes this hold for the
    // final string.
    into->setCharData(storage.m_bytes, start, storage.m_offsets[k + 1] - start,
                      static_cast<signed char>(encoding));
    return into;
}

SDKString* SDKTextUtils::getHeaderString(long language, long n, SDKString* into) {
    const int H = headerStringCount();
    // This returns before a string is created, so a null into comes back as null.
    if (n < 0 || n >= H || language < 0 || language >= s_numLangs) return into;
    if (!into) into = new SDKString();
    SDKStringStorageChunk& storage = s_storageChunkArray[0];
    // Each language has its own run of H + 1 offsets: with H = 4, string 3 of language 2 starts at
    // entry 2 * 5 + 3 = 13.
    long index = language * (H + 1) + n;
    int start = storage.m_offsets[index];
    into->setCharData(storage.m_bytes, start, storage.m_offsets[index + 1] - start,
                      SDKString::TEXT_ENCODING_UTF);
    return into;
}

int SDKTextUtils::setCurrentLanguage(int index) {
    // The length test also guards the next line, since s_currentLanguage is null while no header
    // is loaded.
    if (s_languageArray.length == 0 || index < 0 || index >= s_numLangs) return 1;
    int previousEncoding = s_currentLanguage->m_encoding;
    bool same = index == s_langIndex;
    s_langIndex = index;
    s_currentLanguage = &s_languageArray[index];
    // Choosing the current language again succeeds without reloading anything.
    if (same) return 0;

    // The chunks to reload are already held, so the load has to be forced. Chunk 0 is left out
    // because it holds the header strings of every language, and language-independent chunks do
    // not change.
    s_forceChunkLoad = true;
    for (int c = 1; c < s_numActualChunks; ++c)
        if (isLoadedStringsChunk(c) && !(s_actualChunkArray[c].m_flags & CHUNK_LANGUAGE_INDEPENDENT))
            loadStringsChunk(c);
    s_forceChunkLoad = false;

    // A switch to a two-byte or plain one-byte language keeps the map it finds.
    int encoding = s_currentLanguage->m_encoding;
    // Two languages with the same code page share one map, so it is read again only when the
    // encoding differs.
    if (encoding != previousEncoding && encoding > 1) loadCharMap(static_cast<signed char>(encoding));
    return 0;
}
