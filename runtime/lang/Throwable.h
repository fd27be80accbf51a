#pragma once

#include "runtime/lang/Object.h"

namespace midp {

MIDP_DECLARE_CLASS_DESCRIPTOR(Throwable);

// The root of the error classes: a reference-counted object carrying a message string. Nothing in
// the runtime throws; failures are returned. The classes exist for code written against the
// standard API's names.
class Throwable : public Object {
public:
    // The message "Throwable".
    Throwable();
    // A new string made from the text (null or empty gives an empty string).
    explicit Throwable(const char* message);
    // The given string, with a reference taken; null gives no message.
    explicit Throwable(String* message);
    // Shares the other's message.
    Throwable(const Throwable& other);
    Throwable& operator=(const Throwable& other);
    ~Throwable() override;

    // Every throwable answers with the Throwable descriptor.
    Class* getClass() override;

    // The message, no reference taken; may be null.
    String* getMessage() const { return m_message; }
    virtual String* toString() const { return m_message; }
    // The message and a newline on standard output (just the newline without a message).
    void printStackTrace() const;

private:
    String* m_message = nullptr;
};

}  // namespace midp
