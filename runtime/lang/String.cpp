/*
 * Keeps a string as one byte array with a closing NUL, or as an array of length 0 when there is no
 * text. Constructors store their text through assignBytes and the += operators through
 * appendBytes; both fill a fresh array before it replaces chars. Integers first become text in a
 * Decimal. Methods that return a String pointer make a new object and leave this one unchanged.
 */
#include "runtime/lang/String.h"

#include <charconv>
#include <climits>
#include <cstring>

namespace midp {

// The instance expression runs at each newInstance call, so every call gives a separate empty
// string.
MIDP_DEFINE_CLASS_DESCRIPTOR(String, "java.lang.String", new String())

namespace {

// Decimal text of a value into the end of buf; returns the first character. Works on the
// magnitude as unsigned, so the most negative value of each width prints in full.
char* formatDecimal(char* end, unsigned long long magnitude, bool negative) {
    // Digits come out lowest first, so they are written backwards from end: 305 stores 5, 0, 3 and
    // the result points at the 3.
    char* p = end;
    // The body runs once even for 0, which would otherwise print as no text.
    do {
        *--p = static_cast<char>('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0);
    if (negative) *--p = '-';
    return p;
}

// Holds a number's text without a NUL, so readers need size() along with first. The 24 bytes cover
// the longest values, 20 characters for 18446744073709551615 or -9223372036854775808. first points
// into the object's own buffer, so a copied Decimal would point into the buffer of its source.
struct Decimal {
    char buffer[24];
    char* first;
    int size() const { return static_cast<int>(buffer + sizeof buffer - first); }

    explicit Decimal(long long value) {
        // Subtracting from 0 in unsigned arithmetic avoids negating the signed value, which would
        // overflow for the lowest long long.
        unsigned long long magnitude = value < 0 ? 0ULL - static_cast<unsigned long long>(value)
                                                 : static_cast<unsigned long long>(value);
        first = formatDecimal(buffer + sizeof buffer, magnitude, value < 0);
    }
    explicit Decimal(unsigned long long value) {
        first = formatDecimal(buffer + sizeof buffer, value, false);
    }
};

bool isBlank(unsigned char c) {
    // Control characters count as blank too; the unsigned parameter keeps bytes from 0x80 up from
    // looking negative and being trimmed.
    return c <= 0x20;
}

}  // namespace

namespace {

// Storage for count characters and their NUL, sized in size_t: an empty array (with the array's
// printed line) when that size cannot be made.
array<unsigned char> storageFor(size_t count) {
    // A count of INT_MAX or more asks for INT_MAX + 1 elements, one more than an int length can
    // describe, so count + 1 never wraps around.
    constexpr size_t limit = static_cast<size_t>(INT_MAX);
    return array<unsigned char>(static_cast<long long>(count < limit ? count + 1 : limit + 1));
}

}  // namespace

// Replaces the whole text. A size that cannot be stored leaves the string empty, whereas
// appendBytes then keeps the old text.
void String::assignBytes(const void* source, size_t count) {
    if (count == 0) {
        chars = array<unsigned char>();
        return;
    }
    array<unsigned char> storage = storageFor(count);
    if (storage.length == 0) {
        chars = array<unsigned char>();
        return;
    }
    std::memcpy(storage.elements(), source, count);
    storage[static_cast<int>(count)] = 0;
    chars = std::move(storage);
}

void String::appendBytes(const void* source, size_t count) {
    size_t oldLength = static_cast<size_t>(length());
    if (count == 0 && chars.length > 0) return;
    size_t newLength = oldLength + count;
    if (newLength == 0) return;
    // Old text and addition go into one array of the joined size: "ab" plus "cde" takes 6 bytes,
    // with the addition at 2 and the NUL at 5.
    array<unsigned char> storage = storageFor(newLength);
    if (storage.length == 0) return;  // too long: the string stays as it was
    if (oldLength > 0) std::memcpy(storage.elements(), bytes(), oldLength);
    if (count > 0) std::memcpy(storage.elements() + oldLength, source, count);
    storage[static_cast<int>(newLength)] = 0;
    chars = std::move(storage);
}

String::String(const char* text) {
    if (text) assignBytes(text, std::strlen(text));
}

// A range that runs past the end of text gives an empty string, not a shortened one: offset 3 and
// count 4 on "hello" yields nothing, while the unsigned and signed char array constructors would
// keep 2 characters.
String::String(const char* text, int offset, int count) {
    if (!text || count <= 0 || offset < 0) return;
    size_t available = std::strlen(text);
    if (static_cast<size_t>(offset) + static_cast<size_t>(count) > available) return;
    assignBytes(text + offset, static_cast<size_t>(count));
}

String::String(const String& other) : Object(other) {
    assignBytes(other.bytes(), static_cast<size_t>(other.length()));
}

String::String(const String* other) {
    assignBytes(other->bytes(), static_cast<size_t>(other->length()));
}

String::String(const array<char>& source) {
    // Stops at the first NUL or at the array's end, so the array need not be terminated.
    int n = 0;
    while (n < source.length && source[n] != 0) ++n;
    assignBytes(source.elements(), static_cast<size_t>(n));
}

namespace {
// The part of [offset, offset + count) that lies inside an array of the given length.
int countWithin(int arrayLength, int offset, int count) {
    // Checking offset first keeps arrayLength - offset positive, and comparing count with that
    // difference avoids an overflow in offset + count.
    if (count <= 0 || offset < 0 || offset >= arrayLength) return 0;
    return count < arrayLength - offset ? count : arrayLength - offset;
}
}  // namespace

// When source is a string's chars, its last element is the NUL, which callers such as substring
// and trim must keep out of the range.
String::String(const array<unsigned char>& source, int offset, int count) {
    count = countWithin(source.length, offset, count);
    if (count > 0) assignBytes(source.elements() + offset, static_cast<size_t>(count));
}

String::String(const array<signed char>& source, int offset, int count) {
    count = countWithin(source.length, offset, count);
    if (count > 0) assignBytes(source.elements() + offset, static_cast<size_t>(count));
}

String::String(int value) {
    Decimal d(static_cast<long long>(value));
    assignBytes(d.first, static_cast<size_t>(d.size()));
}
String::String(long value) {
    Decimal d(static_cast<long long>(value));
    assignBytes(d.first, static_cast<size_t>(d.size()));
}
String::String(short value) {
    Decimal d(static_cast<long long>(value));
    assignBytes(d.first, static_cast<size_t>(d.size()));
}
// The byte is printed as a number: 65 gives "65", not "A".
String::String(signed char value) {
    Decimal d(static_cast<long long>(value));
    assignBytes(d.first, static_cast<size_t>(d.size()));
}
String::String(unsigned int value) {
    Decimal d(static_cast<unsigned long long>(value));
    assignBytes(d.first, static_cast<size_t>(d.size()));
}
String::String(unsigned long value) {
    Decimal d(static_cast<unsigned long long>(value));
    assignBytes(d.first, static_cast<size_t>(d.size()));
}
String::String(unsigned short value) {
    Decimal d(static_cast<unsigned long long>(value));
    assignBytes(d.first, static_cast<size_t>(d.size()));
}
String::String(unsigned char value) {
    Decimal d(static_cast<unsigned long long>(value));
    assignBytes(d.first, static_cast<size_t>(d.size()));
}

// Six decimals are written, so 1.5 becomes "1.500000". The largest float has 39 digits before the
// point, 47 characters with sign, point and decimals, which fits the buffer.
String::String(float value) {
    // to_chars formats as printf's "%f" does in the C locale, whatever the process locale is.
    char buffer[64];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 6);
    if (result.ec == std::errc()) assignBytes(buffer, static_cast<size_t>(result.ptr - buffer));
}

String::String(bool value) : String(value ? "true" : "false") {}

String* String::valueOf(bool value) {
    return new String(value);
}

String* String::valueOf(const char* text) {
    return new String(text);
}

// A zero char gives an empty string instead of a one-byte text holding NUL.
String* String::valueOf(char c) {
    String* s = new String();
    if (c != 0) s->assignBytes(&c, 1);
    return s;
}

// Copies the array with its NUL and leaves the reference count alone.
String& String::operator=(const String& other) {
    if (&other == this) return *this;
    if (other.chars.length < 1) {
        chars = array<unsigned char>();
        return *this;
    }
    array<unsigned char> storage(other.chars.length);
    std::memcpy(storage.elements(), other.bytes(), static_cast<size_t>(other.chars.length));
    storage[other.chars.length - 1] = 0;
    chars = std::move(storage);
    return *this;
}

String& String::operator+=(const String& other) {
    // Appending a string to itself reads the old storage, which appendBytes keeps until the end.
    appendBytes(other.bytes(), static_cast<size_t>(other.length()));
    return *this;
}

// text must not be null here, unlike in the constructor, because its length is taken at once.
String& String::operator+=(const char* text) {
    appendBytes(text, std::strlen(text));
    return *this;
}

String& String::operator+=(char c) {
    appendBytes(&c, 1);
    return *this;
}

String& String::operator+=(int value) {
    Decimal d(static_cast<long long>(value));
    appendBytes(d.first, static_cast<size_t>(d.size()));
    return *this;
}

String& String::operator+=(unsigned int value) {
    Decimal d(static_cast<unsigned long long>(value));
    appendBytes(d.first, static_cast<size_t>(d.size()));
    return *this;
}

Class* String::getClass() {
    return new StringClass();
}

// "ab" gives 97 * 31 + 98 = 3105. Bytes from 0x80 up enter as negative numbers, 0xE9 as -23, and
// the unsigned sum may wrap without undefined behaviour.
int String::hashCode() const {
    unsigned int h = 0;
    int n = length();
    const unsigned char* p = bytes();
    for (int i = 0; i < n; ++i)
        h = h * 31u + static_cast<unsigned int>(static_cast<int>(static_cast<signed char>(p[i])));
    return static_cast<int>(h);
}

// The pointer leads into the string's own storage, so assigning or appending can leave it
// dangling.
const char* String::c_str() const {
    return chars.length > 0 ? reinterpret_cast<const char*>(bytes()) : "";
}

bool String::equals(const char* text) const {
    if (!text) return false;
    size_t n = std::strlen(text);
    if (n != static_cast<size_t>(length())) return false;
    return n == 0 || std::memcmp(bytes(), text, n) == 0;
}

bool String::equals(const String* other) const {
    if (!other) return false;
    if (other == this) return true;
    int n = length();
    if (n != other->length()) return false;
    return n == 0 || std::memcmp(bytes(), other->bytes(), static_cast<size_t>(n)) == 0;
}

// ch is compared with an unsigned byte, so 0xE9 is found as 233 and never as -23. A negative
// fromIndex starts at 0.
int String::indexOf(int ch, int fromIndex) const {
    int n = length();
    for (int i = fromIndex < 0 ? 0 : fromIndex; i < n; ++i)
        if (bytes()[i] == ch) return i;
    return -1;
}

int String::lastIndexOf(int ch) const {
    for (int i = length() - 1; i >= 0; --i)
        if (bytes()[i] == ch) return i;
    return -1;
}

bool String::startsWith(const String& prefix) const {
    int n = prefix.length();
    if (n > length()) return false;
    return n == 0 || std::memcmp(bytes(), prefix.bytes(), static_cast<size_t>(n)) == 0;
}

bool String::endsWith(const String& suffix) const {
    int n = length();
    int m = suffix.length();
    // An empty string fails even for an empty suffix, though startsWith accepts an empty prefix on
    // it.
    if (n == 0 || m > n) return false;
    return m == 0 || std::memcmp(bytes() + (n - m), suffix.bytes(), static_cast<size_t>(m)) == 0;
}

String* String::substring(int begin, int end) const {
    // Cutting end to the length also keeps the NUL out of the copy: 2 to 9 on "hello" gives "llo".
    // A negative begin, or one at or past end, gives an empty string through countWithin.
    if (end > length()) end = length();
    return new String(chars, begin, end - begin);
}

String* String::substring(int begin) const {
    return substring(begin, length());
}

String* String::trim() const {
    int first = 0;
    int last = length();
    while (first < last && isBlank(bytes()[first])) ++first;
    while (last > first && isBlank(bytes()[last - 1])) --last;
    // An all-blank text leaves first equal to last and so gives an empty string.
    return new String(chars, first, last - first);
}

String* String::toLowerCase() const {
    String* lower = new String(*this);
    int n = lower->length();
    for (int i = 0; i < n; ++i) {
        unsigned char& c = lower->chars[i];
        // Only ASCII letters change; bytes from 0x80 up stay as they are.
        if (c >= 'A' && c <= 'Z') c = static_cast<unsigned char>(c + 32);
    }
    return lower;
}

array<short> String::toCharArray() const {
    // The closing 0 is copied as the last element, so the result is one longer than the text; a
    // string without storage gives an empty array.
    array<short> result(chars.length);
    for (int i = 0; i < chars.length; ++i) result[i] = static_cast<short>(chars[i]);
    return result;
}

String operator+(const String& a, const String& b) {
    // Appending to a copy leaves both operands unchanged.
    String result(a);
    result += b;
    return result;
}

String operator+(const String& a, char c) {
    String result(a);
    result += c;
    return result;
}

String operator+(const String& a, int value) {
    String result(a);
    result += value;
    return result;
}

String operator+(const String& a, unsigned int value) {
    String result(a);
    result += value;
    return result;
}

}  // namespace midp
