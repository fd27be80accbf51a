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
// definitions stand in the owning class's source file (MIDP_DEFINE_CLASS_DESCRIPTOR).
#define MIDP_DECLARE_CLASS_DESCRIPTOR(NAME)     \
    class NAME##Class : public ::midp::Class {  \
    public:                                     \
        ::midp::String* getName() override;     \
        ::midp::Object* newInstance() override; \
    }

// The same for a descriptor kept in a static object, never counted nor deleted.
#define MIDP_DECLARE_STATIC_CLASS_DESCRIPTOR(NAME) \
    class NAME##Class : public ::midp::Class {     \
    public:                                        \
        ::midp::String* getName() override;        \
        ::midp::Object* newInstance() override;    \
        void _incRef() override {}                 \
        bool _decRef() override { return false; }  \
    }

// Defines the two operations of NAME##Class: getName returns a new string of CLASS_NAME and
// newInstance evaluates INSTANCE, a new object (count 0) or nullptr for the classes that cannot
// be made with a default constructor. Used in the namespace of the descriptor's declaration, in a
// source file that includes runtime/lang/String.h.
#define MIDP_DEFINE_CLASS_DESCRIPTOR(NAME, CLASS_NAME, INSTANCE) \
    ::midp::String* NAME##Class::getName() {                     \
        return new ::midp::String(CLASS_NAME);                   \
    }                                                            \
    ::midp::Object* NAME##Class::newInstance() {                 \
        return INSTANCE;                                         \
    }

}  // namespace midp
