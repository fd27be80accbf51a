/*
 * Wraps a long long as an Object; the value is set at construction and the class has no setter.
 */
#pragma once

#include "runtime/lang/Object.h"

namespace midp {

MIDP_DECLARE_CLASS_DESCRIPTOR(Long);

// A boxed 64-bit integer.
class Long : public Object {
public:
    explicit Long(long long value) : m_value(value) {}

    long long longValue() const { return m_value; }
    Class* getClass() override;

private:
    long long m_value;
};

}  // namespace midp
