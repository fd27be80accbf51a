#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

namespace midp {

// The largest file the game reads of each kind, told by the file's name. The bounds are far above
// any file of the sample folder and of the formats' real use, and they let a file that cannot be
// one of its kind (a sparse file of gigabytes in place of a table) be refused at its open with its
// true size, before any of it is read.
struct ResourceKind {
    const char* words;  // "a table", "a scene file", ... for the line that refuses a file
    int64_t largest;    // bytes; 0: no bound (record stores)
};

ResourceKind resourceKind(const char* fileName);

// Opens a file of the game's folders for reading ("rb"): only a regular file (the open never
// waits), and only one no larger than the largest of its kind. Null when refused, with the words
// for the line that names the file in refusal ("is a named pipe, not a file", "is 4294967296
// bytes, more than the 16777216 bytes a table may be"). size gets the file's length.
std::FILE* openResourceFile(const char* path, std::string* refusal, int64_t* size = nullptr);

}  // namespace midp
