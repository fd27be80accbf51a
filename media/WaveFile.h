#pragma once

#include <cstdint>
#include <cstdio>

namespace midp {

// The "fmt " chunk's PCM wave format.
struct WaveFormat {
    uint16_t formatTag = 0;  // 1 PCM, 6 A-law, 7 mu-law
    uint16_t channels = 0;
    uint32_t sampleRate = 0;
    uint32_t byteRate = 0;
    uint16_t blockAlign = 0;
    uint16_t bitsPerSample = 0;
};

// Reading of RIFF/WAVE files on an open stdio file. Chunk sizes are unsigned 32-bit and never
// trusted: walking stops at the end of the file, and a size past it is cut to the bytes present.
namespace riff {

// Reads the 12-byte header: 0 when it says "RIFF" ... "WAVE" or when fewer than 12 bytes could be
// read (an empty or short file fails later, at its format), -1 otherwise.
int checkHeader(std::FILE* file);

// Walks chunk headers from the current position to the chunk with this id. True with the file at
// the chunk's data and *size its stated size; false at the end of the file. A zero pad byte after
// an odd-sized chunk is stepped over.
bool findChunk(std::FILE* file, const char tag[4], uint32_t* size);

// Finds and reads the "fmt " chunk (at least 16 bytes) and skips the rest of it. False when there
// is none, it is short, or it names no channels or a zero sample rate.
bool readFormat(std::FILE* file, WaveFormat* format);

// Finds the "data" chunk: true with the file at the samples and *size the bytes of them present
// (the stated size cut to the end of the file and to INT32_MAX).
bool findData(std::FILE* file, int32_t* size);

}  // namespace riff

// The PCM channel's sample format code for a wave format: the tag first (6 A-law: 14, 7 mu-law: 15),
// then the bits (8: 0 unsigned 8-bit, 24: 8 signed 24-bit, 32: 12 signed 32-bit), else 4 (signed
// 16-bit little-endian).
int sampleFormatFor(const WaveFormat& format);

}  // namespace midp
