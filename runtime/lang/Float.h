#pragma once

namespace midp {

// Float helpers.
class Float {
public:
    // The float whose bit pattern is the argument's with its four bytes reversed.
    static float reverseBytes(float value);
};

}  // namespace midp
