#pragma once

#include <cstdint>

#include "runtime/util/array.h"
#include "sdk/SDKString.h"

class SDKFont;

// One language of the text header.
struct SDKStringLanguage {
    int m_encoding = 0;                        // 0 two-byte, 1 one-byte, 2 and above a code page
    midp::array<signed char> m_name;           // 5 bytes, padded with spaces
    uint8_t m_flag = 0;                        // kept as read
    midp::array<unsigned short> m_chunkSizes;  // per chunk: its string bytes in this language
};

// One chunk of strings; chunk 0 holds the header strings.
struct SDKStringActualChunk {
    int m_stringCount = 0;
    uint8_t m_flags = 0;  // CHUNK_LANGUAGE_INDEPENDENT, CHUNK_TWO_BYTE
    int8_t m_storageGroup = 0;
};

// A storage group: chunks that are never needed together share one storage.
struct SDKStringGroup {
    uint16_t m_maxDataSize = 0;     // largest string bytes of its chunks in any language
    uint16_t m_maxOffsetCount = 0;  // largest string count + 1 of its chunks
    int m_loadedChunk = 0;          // the chunk its storage holds (chunk numbers reach 255)
};

// The storage of one group: the held chunk's string bytes and its string count + 1 offsets.
// Group 0 holds the header strings of every language, H + 1 offsets per language.
struct SDKStringStorageChunk {
    midp::array<signed char> m_bytes;
    midp::array<unsigned short> m_offsets;
};

// The language text tables: the text header, the chunk files "t_<name>[<chunk>]" and the code
// pages of "charmap", all held in static state and used from the main thread.
//
// Every file is checked before it changes anything: a damaged header, chunk file or charmap is
// refused with one printed line and the tables stay as they were.
class SDKTextUtils {
public:
    static constexpr uint8_t CHUNK_LANGUAGE_INDEPENDENT = 0x40;
    static constexpr uint8_t CHUNK_TWO_BYTE = 0x80;
    static constexpr int CHARMAP_SIZE = 128;

    // Parses a text header of length bytes. Returns the language count now in effect (that of
    // the earlier header, or 0, when this one is refused).
    static int loadTextHeader(const signed char* bytes, int length);
    static int loadTextHeader(midp::array<signed char>& bytes);
    // Loads a chunk of the current language unless it is held already.
    static void loadStringsChunk(int chunk);
    // Releases the storage of the chunk's group (chunk 1 and above). Views handed out keep the
    // bytes they show.
    static void freeStringsChunk(int chunk);
    static bool isLoadedStringsChunk(int chunk);
    // Makes a language current and reloads its loaded chunks in place; 1 when refused, else 0.
    static int setCurrentLanguage(int index);
    // Makes into (or, when null, a new string) a view over string n: an empty view when n is not
    // a string of the tables or its chunk is not loaded. Returns the string.
    static SDKString* getString(long n, SDKString* into);
    // The same for header string n of a language (two-byte); into is left untouched when n is
    // not below the header string count, or the language does not exist.
    static SDKString* getHeaderString(long language, long n, SDKString* into);
    // Reads the code page table of an encoding from "charmap" into s_charMapISO.
    static void loadCharMap(signed char encoding);
    // 128 plus the index of code in the current map; 256 when the map does not hold it.
    static int utf2iso(unsigned short code);
    // Search by halves over a table sorted in ascending order; absent when not found.
    static int getCodePos(const unsigned short* table, unsigned short code, int low, int high, int absent);

    // Fonts (SDKTextFonts.cpp). The current font is one for the whole program.
    static SDKFont* loadFont(void* image, const signed char* bytes, long length);  // owned by the caller
    // Makes the font current (null allowed); under a code-page language other than the one the
    // font's byte table was built for, rebuilds its upper half from the current map.
    static void setFont(SDKFont* font);
    // Glyph offset of a character of a string in that encoding; NO_GLYPH without a current font,
    // and for bytes 128-255 of a one-byte string whose encoding is not the current language's.
    static unsigned short getCharOffset(unsigned short code, int encoding);
    // On the current font (nothing without one).
    static void setFontImage(void* image);
    static void setFontChunk(const signed char* bytes, long length);
    static void setTransform(long t);
    // On a current font with glyph data only: the value's low 8 bits, sign-extended.
    static void setCharSpacing(long value);
    static void setSpaceSpacing(long value);
    static void setLeadingSpacing(long value);
    // The current font's values; 0 without one.
    static int getCharSpacing();
    static int getSpaceSpacing();
    static int getLeadingSpacing();
    static int getBaselinePosition();
    static int getLineSize();

    // Measuring, drawing (SDKTextDraw.cpp) and wrapping (SDKTextWrap.cpp) in the current font.
    // Ranges are cut to the string's characters.
    //
    // Draws the rectangle (srcX, srcY, w, h) of the glyph image with its top-left corner at (x, y).
    using RenderFunc = void (*)(void* image, short x, short y, short w, short h, short srcX, short srcY);
    static constexpr unsigned short SOFT_HYPHEN = 173;  // a break opportunity, drawn only at a range's end
    static constexpr int ANCHOR_LEFT = 1;
    static constexpr int ANCHOR_HCENTER = 2;
    static constexpr int ANCHOR_RIGHT = 4;
    static constexpr int ANCHOR_TOP = 8;
    static constexpr int ANCHOR_VCENTER = 0x10;
    static constexpr int ANCHOR_BOTTOM = 0x20;
    static constexpr int ANCHOR_BASELINE = 0x40;

    // Width in pixels of the range: the sum of its characters' advances; 0 without a current font.
    static int getSubStringSize(const SDKString* s, int start, int count);
    // Draws the range part by part through render; nothing without a current font with glyph data.
    static void drawSubString(const SDKString* s, int start, int count, int x, int y, int anchor,
                              RenderFunc render);
    // Draws lines firstLine to firstLine + lineCount - 1 (from 1) of wrap data holding wrapLength
    // entries; the range is cut to the lines the data holds.
    static void drawWrappedString(const SDKString* s, const unsigned short* wrap, int wrapLength,
                                  int firstLine, int lineCount, int x, int y, int anchor, RenderFunc render);
    // Breaks the range into lines no wider than width, and at every breakChar. The wrap data
    // (line count n, the n line starts, the range's end, breakChar) goes into out when its
    // capacity holds the n + 3 entries, and out is returned; otherwise a new array (delete[] by
    // the caller) is returned and out is left untouched.
    static unsigned short* wrapSubString(const SDKString* s, int start, int count, unsigned short* out,
                                         int capacity, int width, unsigned short breakChar);

    static SDKFont* s_currentFont;
    static midp::array<unsigned short> s_wrapOffsets;  // the wrapping work buffer; grows by 50 entries

    static midp::array<SDKStringLanguage> s_languageArray;
    static midp::array<SDKStringGroup> s_groupArray;
    static midp::array<SDKStringActualChunk> s_actualChunkArray;
    static midp::array<SDKStringStorageChunk> s_storageChunkArray;
    static int s_numLangs;
    static int s_numStorageChunks;
    static int s_numActualChunks;
    static int s_chunkConfig;  // 0 one file per language, 1 one file per language and chunk
    static int32_t s_textEncodings;
    static int s_langIndex;
    static SDKStringLanguage* s_currentLanguage;
    static char s_currentLanguageName[6];
    static unsigned short s_charMapISO[CHARMAP_SIZE];
    static bool s_forceChunkLoad;
    static bool s_hdrLoaded;

private:
    static int headerStringCount();
    static bool chunkExists(int chunk);
};
