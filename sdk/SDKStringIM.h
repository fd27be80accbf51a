#pragma once

#include "runtime/lang/Object.h"
#include "runtime/util/array.h"
#include "sdk/SDKStringData.h"

namespace midp {
class String;
}

MIDP_DECLARE_CLASS_DESCRIPTOR(SDKStringIM);

// The game's text value: a counted handle passed by value. Copies and assignment share one
// SDKStringData, so in-place edits (through the data, and trim) show in every copy; substring,
// concat, replace, replaceFirst and toSDKString return handles over new data. A handle without
// data reads as the empty string.
class SDKStringIM : public midp::Object {
public:
    SDKStringData* m_stringData = nullptr;  // one reference held; null for an empty handle

    SDKStringIM() = default;
    // A mutable empty string: the engine's reusable buffers.
    SDKStringIM(int capacity, int encoding);
    explicit SDKStringIM(SDKStringData* data);
    // New data that takes ownership of s.
    explicit SDKStringIM(SDKString* s);
    explicit SDKStringIM(const char* s);
    explicit SDKStringIM(midp::String& s);
    SDKStringIM(const char* s, int start, int count);
    SDKStringIM(const SDKStringIM& other);
    SDKStringIM& operator=(const SDKStringIM& other);
    ~SDKStringIM() override;

    midp::Class* getClass() override;

    // Releases the data and holds new data owning s.
    void setZQString(SDKString* s);

    SDKStringIM substring(int start, int end) const;
    SDKStringIM toSDKString() const;
    SDKStringIM concat(const char* s) const;
    SDKStringIM concat(SDKStringData* s) const;
    SDKStringIM concat(int value) const;
    SDKStringIM replace(midp::array<SDKStringIM>& pieces) const;
    SDKStringIM replaceFirst(const SDKStringIM& s) const;
    SDKStringIM replaceFirst(const char* s) const;
    SDKStringIM replaceFirst(int value) const;
    SDKStringIM& trim();

private:
    // The data, or a shared empty data for a handle without one.
    const SDKStringData* read() const;
};
