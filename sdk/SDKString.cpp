/*
 * Implements strings of one-byte characters, in ASCII or a code page, and of two-byte big-endian
 * UTF characters. Text sits either in a block the string holds through m_storage or in memory
 * borrowed from a caller; m_data points at it, and m_offset and m_length count characters, not
 * bytes. Single reads go through charCodeAt, and copies between strings of differing encodings
 * through copyCharArray, which widens one-byte text with the shared map s_charMapISO. Operations
 * that build a new string set its encoding first, then allocate, then copy. Appending works in
 * place and cuts what does not fit.
 */
#include "sdk/SDKString.h"

#include <algorithm>
#include <cstring>

#include "runtime/lang/System.h"
#include "sdk/SDKTextUtils.h"

namespace {

constexpr int BACKSLASH = 92;
constexpr int FIRST_PLACEHOLDER = 48;  // '0': piece 0
constexpr int LAST_PLACEHOLDER = 90;   // 'Z': piece 42

int clampLength(long n) {
    return static_cast<int>(std::clamp<long>(n, 0, SDKString::MAX_LENGTH));
}

// The piece a placeholder character names, or null when there is none.
SDKString* pieceFor(unsigned short c, SDKString* const* pieces, int count) {
    // Callers check isPlaceholder first, which keeps the index from going negative. '2' gives 50 -
    // 48 = 2.
    int index = c - FIRST_PLACEHOLDER;
    return index < count ? pieces[index] : nullptr;
}

bool isPlaceholder(unsigned short c) {
    return c >= FIRST_PLACEHOLDER && c <= LAST_PLACEHOLDER;
}

}  // namespace

SDKString::SDKString() = default;

SDKString::SDKString(const char* s) : m_encoding(TEXT_ENCODING_ASCII) {
    int n = s ? clampLength(static_cast<long>(std::strlen(s))) : 0;
    ownStorage(n);
    if (n > 0) std::memcpy(m_data, s, static_cast<size_t>(n));
    m_length = static_cast<uint16_t>(n);
}

SDKString::SDKString(int capacity, int encoding)
    : m_encoding(static_cast<int8_t>(encoding)), m_mutable(true) {
    int n = clampLength(capacity);
    ownStorage(n);
    m_capacity = static_cast<uint16_t>(n);
}

SDKString::SDKString(int value) : m_encoding(TEXT_ENCODING_ASCII) {
    // The magnitude as unsigned, so that the most negative value has one too.
    unsigned magnitude = value < 0 ? 0u - static_cast<unsigned>(value) : static_cast<unsigned>(value);
    // Starts at 1 so that zero still gets a digit. For -305: three digits, n = 4, written from
    // index 3 down to 1 behind the sign.
    int digits = 1;
    for (unsigned rest = magnitude; rest >= 10; rest /= 10) ++digits;
    int n = digits + (value < 0 ? 1 : 0);
    ownStorage(n);
    if (value < 0) m_data[0] = '-';
    for (int i = n - 1; i >= n - digits; --i) {
        m_data[i] = static_cast<signed char>('0' + magnitude % 10);
        magnitude /= 10;
    }
    m_length = static_cast<uint16_t>(n);
}

void SDKString::ownStorage(int n) {
    // Assigning drops the previous block. For n = 0 the array is empty and m_data becomes null.
    m_storage = n > 0 ? midp::array<signed char>(n * width()) : midp::array<signed char>();
    m_data = m_storage.elements();
    m_offset = 0;
}

int SDKString::reachable() const {
    if (!m_data) return 0;
    // Borrowed memory has no known size, so the stated length is the limit.
    if (m_storage.length == 0) return m_length;
    return std::max(0, m_storage.length / width() - m_offset);
}

// Can fall below m_capacity: trim moves m_offset forward, which gives up slots at the front.
int SDKString::room() const {
    return std::min<int>(m_capacity, reachable());
}

unsigned short SDKString::charCodeAt(long i) const {
    if (i < 0 || i >= reachable()) return 0;
    long at = m_offset + i;
    if (m_encoding != TEXT_ENCODING_UTF) return static_cast<unsigned char>(m_data[at]);
    return static_cast<unsigned short>(static_cast<unsigned char>(m_data[2 * at]) << 8 |
                                       static_cast<unsigned char>(m_data[2 * at + 1]));
}

unsigned short SDKString::charAt(int i) const {
    unsigned short code = charCodeAt(i);
    if (code > 127 && m_encoding != TEXT_ENCODING_UTF) return SDKTextUtils::s_charMapISO[code - 128];
    return code;
}

// Orders by raw stored codes, without the character map. When one string begins the other, the
// length difference decides: "ab" against "abc" gives -1.
int SDKString::compareTo(const SDKString* s) const {
    int n = std::min(m_length, s->m_length);
    for (int i = 0; i < n; ++i) {
        int a = charCodeAt(i), b = s->charCodeAt(i);
        if (a != b) return a - b;
    }
    return m_length - s->m_length;
}

int SDKString::indexOf(const SDKString* s, int from) const {
    int n = s->m_length;
    if (n == 0) return -1;
    for (int p = std::max(from, 0); p <= m_length - n; ++p) {
        int k = 0;
        while (k < n && charCodeAt(p + k) == s->charCodeAt(k)) ++k;
        if (k == n) return p;
    }
    return -1;
}

// The caller owns the array and must free it with delete[]. Each character keeps only its low
// byte, so 0x20AC ends up as 0xAC.
char* SDKString::toString() const {
    char* text = new char[m_length + 1];
    for (int i = 0; i < m_length; ++i) text[i] = static_cast<char>(charAt(i) & 0xFF);
    text[m_length] = 0;
    return text;
}

void SDKString::setLength(long n) {
    if (!m_mutable) return;
    // Growing writes nothing: the characters it uncovers are whatever the storage already holds.
    m_length = static_cast<uint16_t>(std::clamp<long>(n, 0, room()));
}

void SDKString::setCharAt(int i, unsigned short c) {
    // Bounded by room(), not m_length, so a slot past the end may be written; the length does not
    // change.
    if (!m_mutable || i < 0 || i >= room()) return;
    int at = m_offset + i;
    if (m_encoding != TEXT_ENCODING_UTF) {
        m_data[at] = static_cast<signed char>(c & 0xFF);
        return;
    }
    unsigned short code = c < 128 ? c : SDKTextUtils::utf2iso(c);
    m_data[2 * at] = static_cast<signed char>(code >> 8);
    m_data[2 * at + 1] = static_cast<signed char>(code & 0xFF);
}

SDKString* SDKString::append(const char* s) {
    if (!m_mutable || !s) return this;
    long n = static_cast<long>(std::strlen(s));
    // Text past the room is dropped: with room 10 and length 8, "abcd" adds only "ab".
    long count = std::min<long>(n, std::max(0, room() - m_length));
    for (long k = 0; k < count; ++k) {
        int at = m_length;
        ++m_length;
        // The byte taken as signed and widened: 0xE9 arrives as 0xFFE9.
        setCharAt(at, static_cast<unsigned short>(static_cast<short>(static_cast<signed char>(s[k]))));
    }
    return this;
}

SDKString* SDKString::append(const SDKString* s) {
    if (!m_mutable || !s) return this;
    int count = std::min<int>(s->m_length, std::max(0, room() - m_length));
    if (count > 0 && s->reachable() >= count)
        m_length =
            static_cast<uint16_t>(m_length + copyCharArray(s->m_data, s->m_offset, s->m_encoding, m_data,
                                                           m_offset + m_length, m_encoding, count));
    return this;
}

SDKString* SDKString::append(int value) {
    SDKString digits(value);
    return append(&digits);
}

// Only code 32 counts as a space, and no bytes move: "  ab " advances m_offset by 2 and shrinks
// m_length from 5 to 2.
SDKString* SDKString::trim() {
    while (m_length != 0 && charCodeAt(0) == 32) {
        ++m_offset;
        --m_length;
    }
    while (m_length != 0 && charCodeAt(m_length - 1) == 32) --m_length;
    return this;
}

void SDKString::setCharData(midp::array<signed char>& bytes, long offset, long length, signed char encoding) {
    midp::array<signed char> block = bytes;  // held across the release of the current storage
    long size = block.length;
    // Offset and length are bytes here; clamping keeps both within the block.
    offset = std::clamp<long>(offset, 0, size);
    length = std::clamp<long>(length, 0, size - offset);
    setCharData(block.elements(), offset, length, encoding);
    // Stored last, because the call above empties m_storage; from here the string itself keeps the
    // bytes alive.
    m_storage = block;
}

void SDKString::setCharData(signed char* bytes, long offset, long length, signed char encoding) {
    m_storage.discard();
    m_data = bytes;
    m_encoding = encoding;
    m_mutable = false;
    m_capacity = static_cast<uint16_t>(length);
    if (encoding == TEXT_ENCODING_UTF) {
        // Bytes become two-byte characters: offset 6 and length 10 give 3 and 5.
        m_offset = static_cast<int32_t>(offset >> 1);
        m_length = static_cast<uint16_t>(static_cast<uint16_t>(length) >> 1);
    } else {
        m_offset = static_cast<int32_t>(offset);
        m_length = static_cast<uint16_t>(length);
    }
}

// Needs m_encoding set beforehand, since it fixes the bytes per character. The full length counts
// at once, so the caller fills the characters afterwards.
void SDKString::allocNewData(int n) {
    n = clampLength(n);
    ownStorage(n);
    m_length = static_cast<uint16_t>(n);
    m_capacity = static_cast<uint16_t>(n);
}

SDKString* SDKString::substring(int start, int end) const {
    start = std::clamp(start, 0, static_cast<int>(m_length));
    // An end before the start collapses to an empty result, and on "hello" the range -1 to 99
    // gives the whole word.
    end = std::clamp(end, start, static_cast<int>(m_length));
    end = std::min(end, std::max(start, reachable()));
    auto* result = new SDKString();
    result->m_encoding = m_encoding;
    result->allocNewData(end - start);
    if (end > start)
        std::memcpy(result->m_data, m_data + static_cast<long>(m_offset + start) * width(),
                    static_cast<size_t>((end - start) * width()));
    return result;
}

SDKString* SDKString::concat(const SDKString* s) const {
    // ASCII fits into either width, so appending it never changes the encoding; two differing
    // encodings otherwise meet in UTF.
    bool keep = s->m_encoding == TEXT_ENCODING_ASCII || s->m_encoding == m_encoding;
    auto* result = new SDKString();
    result->m_encoding = keep ? m_encoding : static_cast<int8_t>(TEXT_ENCODING_UTF);
    result->allocNewData(m_length + s->m_length);
    int first = std::min({static_cast<int>(m_length), reachable(), static_cast<int>(result->m_capacity)});
    int copied = copyCharArray(m_data, m_offset, m_encoding, result->m_data, 0, result->m_encoding, first);
    // allocNewData may have capped the result, so the second part gets only the slots left over.
    int second = std::min({static_cast<int>(s->m_length), s->reachable(), result->m_capacity - copied});
    copyCharArray(s->m_data, s->m_offset, s->m_encoding, result->m_data, copied, result->m_encoding, second);
    return result;
}

SDKString* SDKString::concat(const char* s) const {
    SDKString other(s);
    return concat(&other);
}

SDKString* SDKString::concat(long value) const {
    SDKString other(static_cast<int>(value));
    return concat(&other);
}

// Works in two passes that must read the backslash pairs alike: this one sizes the result,
// writeReplaced fills it. In the text a\0b with piece xyz, the total is 4 + 3 - 2 = 5, giving
// axyzb. A placeholder without a piece stays as written.
SDKString* SDKString::replace(SDKString* const* pieces, int count) const {
    if (!pieces) count = 0;
    int length = std::min<int>(m_length, reachable());

    // Sizing: the result's length and encoding.
    long total = length;
    int8_t encoding = m_encoding;
    for (int i = 0; i + 1 < length; ++i) {
        if (charCodeAt(i) != BACKSLASH) continue;
        unsigned short next = charCodeAt(i + 1);
        if (next == BACKSLASH) {
            total -= 1;
        } else if (isPlaceholder(next)) {
            if (SDKString* piece = pieceFor(next, pieces, count)) {
                total += piece->m_length - 2;
                // One piece in another encoding turns the whole result into UTF, which
                // copyCharArray can fill from either width.
                if (piece->m_encoding != encoding) encoding = TEXT_ENCODING_UTF;
            }
        } else {
            continue;  // the backslash stays with its character; that character is looked at next
        }
        // Skips the second character, so that the second backslash of a pair cannot open another
        // one.
        ++i;
    }
    auto* result = new SDKString();
    result->m_encoding = encoding;
    result->allocNewData(static_cast<int>(total));
    writeReplaced(result, 0, pieces, count);
    return result;
}

int SDKString::writeReplaced(SDKString* target, int at, SDKString* const* pieces, int count) const {
    const int length = std::min<int>(m_length, reachable());
    const int room = target->room();
    // Copying: literal runs between the placeholders, each piece in its place.
    int written = at;
    auto copy = [&](const SDKString* from, int start, int n) {
        n = std::min({n, room - written, from->reachable() - start});
        if (n <= 0) return;
        written += copyCharArray(from->m_data, from->m_offset + start, from->m_encoding, target->m_data,
                                 target->m_offset + written, target->m_encoding, n);
    };
    // Start of the literal text not copied yet. For a\0b: the backslash at 1 copies a, the piece
    // follows, run becomes 3, and the last copy adds b.
    int run = 0;
    for (int i = 0; i + 1 < length; ++i) {
        if (charCodeAt(i) != BACKSLASH) continue;
        unsigned short next = charCodeAt(i + 1);
        SDKString* piece = isPlaceholder(next) ? pieceFor(next, pieces, count) : nullptr;
        if (next != BACKSLASH && !piece) continue;  // stays with its character
        copy(this, run, i - run);
        if (next == BACKSLASH) {
            run = i + 1;  // the second backslash is copied with the next run
        } else {
            copy(piece, 0, piece->m_length);
            run = i + 2;
        }
        ++i;
    }
    copy(this, run, length - run);
    return written - at;
}

SDKString* SDKString::appendReplaced(const SDKString* text, SDKString* const* pieces, int count) {
    if (!m_mutable || !text) return this;
    if (!pieces) count = 0;
    m_length = static_cast<uint16_t>(m_length + text->writeReplaced(this, m_length, pieces, count));
    return this;
}

SDKString* SDKString::replaceFirst(SDKString* s) const {
    // Fills every \0, not only the first; with a list of one, higher placeholders stay in the
    // text.
    return replace(&s, 1);
}

SDKString* SDKString::replaceFirst(const char* s) const {
    SDKString piece(s);
    return replaceFirst(&piece);
}

SDKString* SDKString::replaceFirst(int value) const {
    SDKString piece(value);
    return replaceFirst(&piece);
}

// Offsets and count are in characters, and nothing is checked against the buffers: callers bound
// the count first.
int SDKString::copyCharArray(const signed char* src, int srcOffset, int srcEncoding, signed char* dst,
                             int dstOffset, int dstEncoding, int count) {
    if (count <= 0) return 0;
    int w = srcEncoding == TEXT_ENCODING_UTF ? 2 : 1;
    if (srcEncoding == dstEncoding ||
        (srcEncoding == TEXT_ENCODING_ASCII && dstEncoding != TEXT_ENCODING_UTF)) {
        std::memmove(dst + static_cast<long>(dstOffset) * w, src + static_cast<long>(srcOffset) * w,
                     static_cast<size_t>(count) * w);
        return count;
    }
    if (srcEncoding != TEXT_ENCODING_ASCII && dstEncoding != TEXT_ENCODING_UTF) {
        midp::System::println("Cannot copy characters from a non ASCII string to a non UTF string.");
        return 0;
    }
    // Only one-byte text going to UTF remains. 0x41 becomes 00 41; bytes above 127 take their
    // character from the current map.
    for (int k = 0; k < count; ++k) {
        unsigned char b = static_cast<unsigned char>(src[srcOffset + k]);
        unsigned short code = b <= 127 ? b : SDKTextUtils::s_charMapISO[b - 128];
        dst[2 * (dstOffset + k)] = static_cast<signed char>(code >> 8);
        dst[2 * (dstOffset + k) + 1] = static_cast<signed char>(code & 0xFF);
    }
    return count;
}
