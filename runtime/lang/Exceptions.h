#pragma once

#include "runtime/lang/Throwable.h"

namespace midp {

// An exception class: its default message is its own name; it adds nothing to Throwable.
#define MIDP_DECLARE_EXCEPTION(NAME, BASE)                    \
    class NAME : public BASE {                                \
    public:                                                   \
        NAME() : BASE(#NAME) {}                               \
        explicit NAME(const char* message) : BASE(message) {} \
        explicit NAME(String* message) : BASE(message) {}     \
    }

MIDP_DECLARE_EXCEPTION(Exception, Throwable);

// The hierarchy is flat: each derives from Exception directly.
MIDP_DECLARE_EXCEPTION(ArithmeticException, Exception);
MIDP_DECLARE_EXCEPTION(ArrayIndexOutOfBoundsException, Exception);
MIDP_DECLARE_EXCEPTION(EOFException, Exception);
MIDP_DECLARE_EXCEPTION(FileNotFoundException, Exception);
MIDP_DECLARE_EXCEPTION(IllegalAccessException, Exception);
MIDP_DECLARE_EXCEPTION(IllegalArgumentException, Exception);
MIDP_DECLARE_EXCEPTION(IllegalStateException, Exception);
MIDP_DECLARE_EXCEPTION(IndexOutOfBoundsException, Exception);
MIDP_DECLARE_EXCEPTION(InstantiationException, Exception);
MIDP_DECLARE_EXCEPTION(IOException, Exception);
MIDP_DECLARE_EXCEPTION(NoSuchElementException, Exception);
MIDP_DECLARE_EXCEPTION(NullPointerException, Exception);

#undef MIDP_DECLARE_EXCEPTION

}  // namespace midp
