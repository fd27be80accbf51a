#pragma once

#include <cstdint>

#include "runtime/util/array.h"

// The text layer's string: characters held as bytes in one encoding, either in storage of its own
// or as a view over the bytes of a loaded string chunk.
//
// Encodings: 0 two bytes per character, high byte first; 1 one byte per character; 2 and above
// one byte per character of a code page. In every one-byte encoding the bytes 128-255 are read
// through the text layer's current character map (SDKTextUtils::s_charMapISO), the map current
// when the character is read.
//
// Every index is checked against the bytes the string can reach: reads outside them give 0,
// writes at or past the capacity are ignored, lengths and ranges are clamped.
class SDKString {
public:
    static constexpr int TEXT_ENCODING_UTF = 0;
    static constexpr int TEXT_ENCODING_ASCII = 1;
    static constexpr int MAX_LENGTH = 0xFFFF;

    // No bytes, length 0, encoding 0, immutable.
    SDKString();
    // A one-byte (encoding 1) immutable copy of the C string's bytes (at most 65,535).
    explicit SDKString(const char* s);
    // Mutable, empty, room for capacity characters of the encoding (zeroed).
    SDKString(int capacity, int encoding);
    // The value's decimal text, encoding 1, immutable.
    explicit SDKString(int value);
    ~SDKString() = default;

    SDKString(const SDKString&) = delete;
    SDKString& operator=(const SDKString&) = delete;

    int length() const { return m_length; }
    int capacity() const { return m_capacity; }
    int getEncoding() const { return m_encoding; }
    bool isMutable() const { return m_mutable; }

    // Raw code of character i: the byte, or high x 256 + low for encoding 0; 0 outside the string's bytes.
    unsigned short charCodeAt(long i) const;
    // charCodeAt, with one-byte codes above 127 taken through the current character map.
    unsigned short charAt(int i) const;
    // Raw codes position by position; the first difference, else the difference of the lengths.
    int compareTo(const SDKString* s) const;
    // First position from `from` at which s's raw codes match; -1 when none or s is empty.
    int indexOf(const SDKString* s, int from) const;
    // New NUL-terminated array (delete[] by the caller) of the low bytes of charAt.
    char* toString() const;

    // In place, on mutable strings only.
    void setLength(long n);
    void setCharAt(int i, unsigned short c);
    SDKString* append(const char* s);
    SDKString* append(const SDKString* s);
    SDKString* append(int value);
    // Appends text with its placeholders filled from count pieces, as replace makes it, within
    // the room left; nothing is allocated.
    SDKString* appendReplaced(const SDKString* text, SDKString* const* pieces, int count);
    // Drops leading and trailing spaces (code 32 only), also on immutable strings.
    SDKString* trim();

    // Makes the string an immutable view of length bytes at offset of the given bytes (for
    // encoding 0 the byte offset and length are halved into characters; the capacity keeps the
    // byte count). The view over an array shares its storage block, so the bytes live as long as
    // the view does; the raw form views bytes the caller keeps alive.
    void setCharData(midp::array<signed char>& bytes, long offset, long length, signed char encoding);
    void setCharData(signed char* bytes, long offset, long length, signed char encoding);
    // Own zeroed storage of n characters; offset 0, length and capacity n.
    void allocNewData(int n);

    // New immutable strings owned by the caller; this string is unchanged.
    SDKString* substring(int start, int end) const;
    SDKString* concat(const SDKString* s) const;
    SDKString* concat(const char* s) const;
    SDKString* concat(long value) const;
    // Fills the placeholders (a backslash followed by '0' to 'Z' for piece c - '0'; two
    // backslashes for one) from count pieces. A placeholder without a piece (index past the count
    // or a null piece) stays as its two characters.
    SDKString* replace(SDKString* const* pieces, int count) const;
    SDKString* replaceFirst(SDKString* s) const;
    SDKString* replaceFirst(const char* s) const;
    SDKString* replaceFirst(int value) const;

    // Copies count characters between encodings; offsets are in characters. Returns the number
    // copied: 0 (with a printed line) for two-byte or code-page text into another one-byte string.
    static int copyCharArray(const signed char* src, int srcOffset, int srcEncoding, signed char* dst,
                             int dstOffset, int dstEncoding, int count);

private:
    int width() const { return m_encoding == TEXT_ENCODING_UTF ? 2 : 1; }
    // Characters reachable from m_offset: the storage's, or the view's own length over raw bytes.
    int reachable() const;
    // Characters that may be written from m_offset: the capacity within the storage.
    int room() const;
    // Replaces the storage by n zeroed characters of the current encoding.
    void ownStorage(int n);
    // This text with its placeholders filled, written into target from character `at` in the
    // target's encoding, within its room; the characters written.
    int writeReplaced(SDKString* target, int at, SDKString* const* pieces, int count) const;

    midp::array<signed char> m_storage;
    signed char* m_data = nullptr;
    int32_t m_offset = 0;
    uint16_t m_length = 0;
    uint16_t m_capacity = 0;
    int8_t m_encoding = 0;
    bool m_mutable = false;
};
