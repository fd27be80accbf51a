/*
 * Wraps one owned SDKString in a reference-counted object, so that several handles can share the
 * same characters. Methods that yield text have SDKString build a new string and wrap it in new
 * data, whose count stays 0 until a handle takes it. Null data arguments are turned into a shared
 * empty string before the call is passed on, except as placeholder pieces, where null must stay
 * null. In-place edits change the owned string itself, so every holder of the data sees them.
 */
#include "sdk/SDKStringData.h"

#include <cstring>
#include <memory>
#include <string>

#include "runtime/lang/String.h"
#include "sdk/SDKStringIM.h"

midp::String* SDKStringDataClass::getName() {
    return new midp::String("com.zq.sdk.SDKStringData");
}

midp::Object* SDKStringDataClass::newInstance() {
    return nullptr;
}

namespace {

// Built once on first use and kept from then on, so a null argument can be read as text of length
// 0 without an allocation per call.
const SDKString& emptyString() {
    static const SDKString empty;
    return empty;
}

const SDKString* stringOf(const SDKStringData* data) {
    return data ? data->m_string : &emptyString();
}

}  // namespace

// A null s is replaced here because the other methods use m_string without testing it.
SDKStringData::SDKStringData(SDKString* s) : m_string(s ? s : new SDKString()) {}

SDKStringData::SDKStringData(const char* s) : m_string(new SDKString(s)) {}

SDKStringData::SDKStringData(const char* s, int start, int count) {
    // Only bytes before the C string's NUL are read: a start past it gives the empty string.
    std::string bytes;
    if (s && start >= 0 && count > 0) {
        // Counts up to the NUL within the first start bytes, so s + start is formed only when it
        // lies inside the string. With "HELLO" and count 10, start 2 gives "LLO", start 5 gives
        // empty text, and start 6 finds only 5 bytes and skips the copy.
        size_t before = strnlen(s, static_cast<size_t>(start));
        if (before == static_cast<size_t>(start))
            bytes.assign(s + start, strnlen(s + start, static_cast<size_t>(count)));
    }
    m_string = new SDKString(bytes.c_str());
}

SDKStringData::SDKStringData(int capacity, int encoding) : m_string(new SDKString(capacity, encoding)) {}

SDKStringData::~SDKStringData() {
    delete m_string;
}

midp::Class* SDKStringData::getClass() {
    return new SDKStringDataClass();
}

int SDKStringData::compareTo(const SDKStringData* other) const {
    return m_string->compareTo(stringOf(other));
}

int SDKStringData::indexOf(const SDKStringData* other, int from) const {
    return m_string->indexOf(stringOf(other), from);
}

void SDKStringData::append(const SDKStringData* other) {
    m_string->append(stringOf(other));
}

void SDKStringData::appendReplaceFirst(const SDKStringData* text, const SDKStringData* piece) {
    // A single piece means only placeholder 0 can be filled; a null piece leaves it as its two
    // characters.
    SDKString* pieces[1] = {piece ? piece->m_string : nullptr};
    m_string->appendReplaced(stringOf(text), pieces, 1);
}

SDKStringData* SDKStringData::trim() {
    m_string->trim();
    return this;
}

midp::String* SDKStringData::toString() const {
    // SDKString hands over an array made with new[], so the array form of unique_ptr is needed to
    // free it with delete[].
    std::unique_ptr<char[]> text(m_string->toString());
    return new midp::String(text.get());
}

SDKStringData* SDKStringData::toSDKString() const {
    // Taking the full range yields an immutable string even when this one is a mutable buffer.
    return new SDKStringData(m_string->substring(0, m_string->length()));
}

SDKStringData* SDKStringData::substring(int start, int end) const {
    return new SDKStringData(m_string->substring(start, end));
}

SDKStringData* SDKStringData::concat(const char* s) const {
    return new SDKStringData(m_string->concat(s));
}

SDKStringData* SDKStringData::concat(const SDKStringData* s) const {
    return new SDKStringData(m_string->concat(stringOf(s)));
}

SDKStringData* SDKStringData::concat(int value) const {
    return new SDKStringData(m_string->concat(static_cast<long>(value)));
}

SDKStringData* SDKStringData::replace(midp::array<SDKStringIM>& pieces) const {
    // Holds borrowed pointers only, in piece order, so index k matches placeholder k. The strings
    // stay owned by their data.
    std::unique_ptr<SDKString*[]> strings(new SDKString*[pieces.length > 0 ? pieces.length : 1]);
    for (int k = 0; k < pieces.length; ++k)
        strings[k] = pieces[k].m_stringData ? pieces[k].m_stringData->m_string : nullptr;
    return new SDKStringData(m_string->replace(strings.get(), pieces.length));
}

SDKStringData* SDKStringData::replaceFirst(const SDKStringData* s) const {
    // Null is passed on as null, unlike in concat, because a missing piece and an empty piece mean
    // different things to a placeholder.
    return new SDKStringData(m_string->replaceFirst(s ? s->m_string : nullptr));
}

SDKStringData* SDKStringData::replaceFirst(const char* s) const {
    return new SDKStringData(m_string->replaceFirst(s));
}

SDKStringData* SDKStringData::replaceFirst(int value) const {
    return new SDKStringData(m_string->replaceFirst(value));
}
