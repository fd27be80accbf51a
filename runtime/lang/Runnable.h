#pragma once

#include "runtime/lang/Object.h"

namespace midp {

// Something that can be run: a thread's target, or a thread itself. Object is a virtual base so
// that a class that is also another kind of Object keeps a single reference count.
class Runnable : public virtual Object {
public:
    ~Runnable() override = default;
    // Does nothing unless replaced.
    virtual void run() {}
};

}  // namespace midp
