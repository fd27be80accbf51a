#pragma once

#include "runtime/lang/ReferenceCounted.h"

namespace midp {

class Class;
class InputStream;
class String;

// Root of the runtime-style classes: class identity, identity equality and an address hash.
// Interfaces such as Runnable inherit it virtually, so every object has exactly one count.
class Object : public ReferenceCounted {
public:
    // A new descriptor of the object's class (count 0, owned by the caller), or null for the
    // classes that have none.
    virtual Class* getClass() = 0;
    // Identity: true only for this very object.
    virtual bool equals(const Object* other) const { return other == this; }
    // The object's own address (its low 32 bits).
    virtual int hashCode() const;
};

// Class descriptor. Descriptors carry no state: any two of one class are interchangeable.
class Class : public Object {
public:
    // A descriptor is its own class.
    Class* getClass() override { return this; }
    // A new string (count 0) holding the class's name.
    virtual String* getName() = 0;
    // A new instance made with the default constructor (count 0), or null.
    virtual Object* newInstance() = 0;

    // Opens a file by name for reading: the resource folder first, the data folder second. A new
    // stream (count 0, owned by the caller) or null when neither folder has the name. The name is
    // held for the call, so a name that nobody else holds is deleted.
    static InputStream* getResourceAsStream(String* name);
};

// Declares a descriptor class NAME##Class : Class with the usual two operations; the
// definitions stand in the owning class's source file.
#define MIDP_DECLARE_CLASS_DESCRIPTOR(NAME)     \
    class NAME##Class : public ::midp::Class {  \
    public:                                     \
        ::midp::String* getName() override;     \
        ::midp::Object* newInstance() override; \
    }

}  // namespace midp
