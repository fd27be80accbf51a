/*
 * A counted reference to the message string is all the state kept here: constructors and
 * assignment take it through assignRef, the destructor gives it back, and copies share one string.
 */
#include "runtime/lang/Throwable.h"

#include "runtime/lang/String.h"
#include "runtime/lang/System.h"

namespace midp {

MIDP_DEFINE_CLASS_DESCRIPTOR(Throwable, "java.lang.Throwable", new Throwable())

Throwable::Throwable() : Throwable("Throwable") {}

Throwable::Throwable(const char* message) {
    assignRef(m_message, new String(message));
}

Throwable::Throwable(String* message) {
    assignRef(m_message, message);
}

Throwable::Throwable(const Throwable& other) : Object(other) {
    assignRef(m_message, other.m_message);
}

Throwable& Throwable::operator=(const Throwable& other) {
    // Only the message is replaced; the Object base is not assigned.
    assignRef(m_message, other.m_message);
    return *this;
}

Throwable::~Throwable() {
    releaseRef(m_message);
}

Class* Throwable::getClass() {
    return new ThrowableClass();
}

void Throwable::printStackTrace() const {
    System::println(m_message);
}

}  // namespace midp
