#pragma once

#include "runtime/lang/Object.h"
#include "runtime/util/array.h"
#include "sdk/SDKString.h"

namespace midp {
class String;
}
class SDKStringIM;

MIDP_DECLARE_CLASS_DESCRIPTOR(SDKStringData);

// The counted owner of one SDKString that handles share (count 0 when new).
class SDKStringData : public midp::Object {
public:
    SDKString* m_string = nullptr;  // owned; never null

    // Takes ownership of s (an empty string when null).
    explicit SDKStringData(SDKString* s);
    explicit SDKStringData(const char* s);
    // count bytes of s from start, ended early by a NUL: a one-byte immutable string.
    SDKStringData(const char* s, int start, int count);
    // A mutable empty string of the given capacity and encoding.
    SDKStringData(int capacity, int encoding);
    ~SDKStringData() override;

    SDKStringData(const SDKStringData&) = delete;
    SDKStringData& operator=(const SDKStringData&) = delete;

    midp::Class* getClass() override;

    int length() const { return m_string->length(); }
    int capacity() const { return m_string->capacity(); }
    int getEncoding() const { return m_string->getEncoding(); }
    bool isMutable() const { return m_string->isMutable(); }
    short charAt(int i) const { return static_cast<short>(m_string->charAt(i)); }
    // A null other reads as the empty string.
    int compareTo(const SDKStringData* other) const;
    int indexOf(const SDKStringData* other, int from) const;

    // In place, on mutable strings only.
    void setLength(int n) { m_string->setLength(n); }
    void setCharAt(int i, short c) { m_string->setCharAt(i, static_cast<unsigned short>(c)); }
    void append(const char* s) { m_string->append(s); }
    void append(const SDKStringData* other);
    void append(int value) { m_string->append(value); }
    // Appends text with every placeholder 0 filled by piece (replaceFirst in place, allocating
    // nothing); a null text appends nothing.
    void appendReplaceFirst(const SDKStringData* text, const SDKStringData* piece);
    SDKStringData* trim();
    // A new string of the characters' low bytes.
    midp::String* toString() const;

    // New data (count 0) over a new string; this data is unchanged.
    SDKStringData* toSDKString() const;
    SDKStringData* substring(int start, int end) const;
    SDKStringData* concat(const char* s) const;
    SDKStringData* concat(const SDKStringData* s) const;
    SDKStringData* concat(int value) const;
    // Element k fills placeholder k; an element without data leaves its placeholder as it is.
    SDKStringData* replace(midp::array<SDKStringIM>& pieces) const;
    SDKStringData* replaceFirst(const SDKStringData* s) const;
    SDKStringData* replaceFirst(const char* s) const;
    SDKStringData* replaceFirst(int value) const;
};
