#pragma once

#include "runtime/util/array.h"

namespace midp {

MIDP_DECLARE_CLASS_DESCRIPTOR(String);

// A run of 8-bit characters with a trailing NUL. Assignment and += change a string in place;
// every other operation leaves its operands alone. Each string owns its storage alone: copies
// copy the bytes. An empty string usually has no storage at all.
class String : public Object {
public:
    // The characters followed by one NUL byte; no storage (length 0) for most empty strings.
    array<unsigned char> chars;

    String() = default;
    String(const char* text);
    // count bytes of text from offset; empty when text is null, count <= 0, offset < 0 or the
    // range passes the end of the C string.
    String(const char* text, int offset, int count);
    String(const String& other);
    explicit String(const String* other);
    // The bytes up to the first NUL or the end of the array.
    explicit String(const array<char>& bytes);
    // count bytes from offset; the caller keeps the range within the array.
    String(const array<unsigned char>& bytes, int offset, int count);
    String(const array<signed char>& bytes, int offset, int count);

    // Numbers give their decimal text, never a character.
    explicit String(int value);
    explicit String(long value);
    explicit String(short value);
    explicit String(signed char value);
    explicit String(unsigned int value);
    explicit String(unsigned long value);
    explicit String(unsigned short value);
    explicit String(unsigned char value);
    // Fixed notation with six decimals ("1.500000"), always with a point whatever the locale.
    explicit String(float value);
    explicit String(bool value);

    ~String() override = default;

    static String* valueOf(bool value);
    static String* valueOf(const char* text);
    static String* valueOf(char c);  // the NUL character gives an empty string

    String& operator=(const String& other);
    String& operator+=(const String& other);
    String& operator+=(const char* text);
    String& operator+=(char c);
    String& operator+=(int value);
    String& operator+=(unsigned int value);

    Class* getClass() override;
    int hashCode() const override;

    int length() const { return chars.length < 2 ? 0 : chars.length - 1; }
    signed char charAt(int index) const { return static_cast<signed char>(chars[index]); }
    // The characters as a C string ("" for an empty string).
    const char* c_str() const;

    using Object::equals;
    bool equals(const char* text) const;
    bool equals(const String* other) const;
    bool equals(const String& other) const { return equals(&other); }

    // Searches compare bytes as unsigned values 0..255; a negative ch never matches.
    int indexOf(int ch, int fromIndex) const;
    int lastIndexOf(int ch) const;
    bool startsWith(const String& prefix) const;
    // False for an empty string, even with an empty suffix.
    bool endsWith(const String& suffix) const;

    // New strings, count 0, owned by the caller.
    String* substring(int begin, int end) const;
    String* substring(int begin) const;
    String* trim() const;
    String* toLowerCase() const;

    // One element per stored byte, zero-extended, the trailing NUL included.
    array<short> toCharArray() const;

private:
    // Sizes are counted in size_t: a text too long for the runtime's 32-bit sizes leaves the
    // string empty (assign) or unchanged (append), with one printed line.
    void assignBytes(const void* bytes, size_t count);
    void appendBytes(const void* bytes, size_t count);
    const unsigned char* bytes() const { return chars.elements(); }
};

String operator+(const String& a, const String& b);
String operator+(const String& a, char c);
String operator+(const String& a, int value);
String operator+(const String& a, unsigned int value);

}  // namespace midp
