/*
 * Implements the handle through which text is passed by value, holding one reference to shared
 * data or none. The other converting constructors delegate to the one that takes data, where the
 * reference is counted, and the destructor gives it up. Operations that make new text go through
 * read(), which stands in an empty data for a missing one, and wrap the result in a fresh handle.
 * Trimming instead edits the shared data.
 */
#include "sdk/SDKStringIM.h"

#include "runtime/lang/String.h"

midp::String* SDKStringIMClass::getName() {
    return new midp::String("com.zq.sdk.SDKString");
}

midp::Object* SDKStringIMClass::newInstance() {
    return nullptr;
}

SDKStringIM::SDKStringIM(int capacity, int encoding) : SDKStringIM(new SDKStringData(capacity, encoding)) {}

// New data arrives with count 0, and the reference taken here makes this handle its first holder.
SDKStringIM::SDKStringIM(SDKStringData* data) : m_stringData(data) {
    midp::INCREF(m_stringData);
}

SDKStringIM::SDKStringIM(SDKString* s) : SDKStringIM(new SDKStringData(s)) {}

SDKStringIM::SDKStringIM(const char* s) : SDKStringIM(new SDKStringData(s)) {}

SDKStringIM::SDKStringIM(midp::String& s) : SDKStringIM(new SDKStringData(s.c_str())) {}

SDKStringIM::SDKStringIM(const char* s, int start, int count)
    : SDKStringIM(new SDKStringData(s, start, count)) {}

SDKStringIM::SDKStringIM(const SDKStringIM& other) : midp::Object(other), m_stringData(other.m_stringData) {
    midp::INCREF(m_stringData);
}

SDKStringIM& SDKStringIM::operator=(const SDKStringIM& other) {
    midp::assignRef(m_stringData, other.m_stringData);
    return *this;
}

SDKStringIM::~SDKStringIM() {
    midp::releaseRef(m_stringData);
}

midp::Class* SDKStringIM::getClass() {
    return new SDKStringIMClass();
}

// Only this handle moves to the new data; copies made earlier keep the old text.
void SDKStringIM::setZQString(SDKString* s) {
    midp::assignRef(m_stringData, new SDKStringData(s));
}

const SDKStringData* SDKStringIM::read() const {
    // This object belongs to no handle and is never counted, so it is returned as const and must
    // not be stored in m_stringData.
    static const SDKStringData empty(new SDKString());
    return m_stringData ? m_stringData : &empty;
}

SDKStringIM SDKStringIM::substring(int start, int end) const {
    return SDKStringIM(read()->substring(start, end));
}

SDKStringIM SDKStringIM::toSDKString() const {
    return SDKStringIM(read()->toSDKString());
}

SDKStringIM SDKStringIM::concat(const char* s) const {
    return SDKStringIM(read()->concat(s));
}

SDKStringIM SDKStringIM::concat(SDKStringData* s) const {
    return SDKStringIM(read()->concat(s));
}

SDKStringIM SDKStringIM::concat(int value) const {
    return SDKStringIM(read()->concat(value));
}

SDKStringIM SDKStringIM::replace(midp::array<SDKStringIM>& pieces) const {
    return SDKStringIM(read()->replace(pieces));
}

SDKStringIM SDKStringIM::replaceFirst(const SDKStringIM& s) const {
    // Passes the raw pointer rather than read(), so a handle without data counts as a missing
    // piece, not as empty text.
    return SDKStringIM(read()->replaceFirst(s.m_stringData));
}

SDKStringIM SDKStringIM::replaceFirst(const char* s) const {
    return SDKStringIM(read()->replaceFirst(s));
}

SDKStringIM SDKStringIM::replaceFirst(int value) const {
    return SDKStringIM(read()->replaceFirst(value));
}

SDKStringIM& SDKStringIM::trim() {
    if (m_stringData) m_stringData->trim();
    return *this;
}
