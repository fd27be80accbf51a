#pragma once

#include "runtime/io/FileSystem.h"

// Test controls of the file layer.
namespace midp::test {

// The base folder from now on, in place of the working directory; null or empty goes back to the
// working directory, read again at the next use.
void setBaseFolder(const char* folder);
// Makes the file output layer fail at one step from now until cleared with NO_FAULT; WRITE_FAULT
// lets afterBytes more bytes through first.
void injectFault(FileSystem::Fault fault, long afterBytes = 0);

}  // namespace midp::test
