#pragma once

#include <cstddef>
#include <string>

// Reading a text file line by line in bounded memory.
//
// The files the game reads as lines (the accelerometer's samples, input scripts, the service
// settings) are outside input: one of them may hold gigabytes without a line end. A line longer than
// the reader's bound is not gathered: the bytes past the bound are dropped as they are read, and
// the line comes back marked as too long, so the caller skips it as one it cannot take.
namespace platform::storage {

class LineReader {
public:
    // Reads from the descriptor (not taken over: the caller closes it) lines of at most maxLine
    // bytes, their end ("\n") not counted.
    LineReader(int fd, size_t maxLine);

    // The next line without its "\n" (a last line without one counts), or false at the end of the
    // file or on a read error (error() then says which). `tooLong` is set when the line was longer
    // than the bound: `line` then holds its first maxLine bytes.
    bool next(std::string& line, bool& tooLong);
    // The system's errno of a read that failed, 0 when none did.
    int error() const { return m_error; }
    // The most bytes the reader ever held at once (its chunk and the line it gathered): what a
    // file of any length costs.
    size_t largestHeld() const { return m_largestHeld; }

private:
    bool fill();

    int m_fd;
    size_t m_maxLine;
    char m_chunk[4096];
    size_t m_at = 0;
    size_t m_end = 0;
    bool m_ended = false;
    int m_error = 0;
    size_t m_largestHeld = 0;
};

}  // namespace platform::storage
