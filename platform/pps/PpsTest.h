#pragma once

#include <string>

// Test controls of the PPS layer.
namespace platform::pps::test {

// The next call of `call` ("open", "read", "write", "close" or "ionotify") fails with `error`.
void failNext(const std::string& call, int error = 5 /* EIO */);
// Closes every open descriptor, clears pending failures and the root set with setRoot.
void reset();
// Descriptors currently open.
int openCount();

}  // namespace platform::pps::test
