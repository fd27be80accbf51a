/*
 * Walks the chunks of a RIFF/WAVE file and turns its format into a sample format code. The file
 * position is the shared state: the calls go header, format, data, each continuing where the last
 * one stopped. The walk only moves forward, so a "data" chunk placed before "fmt " is passed over
 * and not found afterwards.
 */
#include "media/WaveFile.h"

#include <sys/stat.h>

#include <climits>
#include <cstring>

namespace midp {

namespace {

// Put together byte by byte, low byte first as RIFF stores it, so host byte order and alignment do
// not matter.
uint16_t u16(const unsigned char* p) {
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

uint32_t u32(const unsigned char* p) {
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
           (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

long fileSize(std::FILE* file) {
    struct stat info;
    if (fstat(fileno(file), &info) != 0) return 0;
    // Clamped because long may be 32 bits wide, while positions from ftell are long too.
    return info.st_size > LONG_MAX ? LONG_MAX : static_cast<long>(info.st_size);
}

// Moves forward by `count` bytes; false when that passes the end of the file.
bool skip(std::FILE* file, uint64_t count) {
    long position = std::ftell(file);
    if (position < 0) return false;
    long size = fileSize(file);
    // fseek would accept a position past the end of the file, so the bound is checked here first.
    if (count > static_cast<uint64_t>(size - position)) return false;
    return std::fseek(file, static_cast<long>(count), SEEK_CUR) == 0;
}

// Skips the rest of a chunk and, after an odd-sized chunk, the zero pad byte that writers add
// (chunk ids never start with zero, so a file without the pad reads on unharmed).
bool skipRest(std::FILE* file, uint64_t count, uint32_t chunkSize) {
    if (!skip(file, count)) return false;
    if (chunkSize % 2 != 0) {
        int next = std::fgetc(file);
        // A nonzero byte is already the first letter of the next chunk id, so it goes back for the
        // next header read.
        if (next != 0 && next != EOF) std::ungetc(next, file);
    }
    return true;
}

}  // namespace

namespace riff {

int checkHeader(std::FILE* file) {
    unsigned char header[12];
    if (std::fread(header, 1, sizeof header, file) < sizeof header) return 0;
    if (std::memcmp(header, "RIFF", 4) != 0 || std::memcmp(header + 8, "WAVE", 4) != 0) return -1;
    return 0;
}

bool findChunk(std::FILE* file, const char tag[4], uint32_t* size) {
    unsigned char header[8];
    while (std::fread(header, 1, sizeof header, file) == sizeof header) {
        uint32_t chunkSize = u32(header + 4);
        if (std::memcmp(header, tag, 4) == 0) {
            *size = chunkSize;
            return true;
        }
        if (!skipRest(file, chunkSize, chunkSize)) return false;
    }
    return false;
}

bool readFormat(std::FILE* file, WaveFormat* format) {
    uint32_t size = 0;
    if (!findChunk(file, "fmt ", &size) || size < 16) return false;
    unsigned char bytes[16];
    if (std::fread(bytes, 1, sizeof bytes, file) != sizeof bytes) return false;
    format->formatTag = u16(bytes);
    format->channels = u16(bytes + 2);
    format->sampleRate = u32(bytes + 4);
    format->byteRate = u32(bytes + 8);
    format->blockAlign = u16(bytes + 12);
    format->bitsPerSample = u16(bytes + 14);
    // An 18-byte format chunk, for example, leaves 2 bytes to skip here; without this the next
    // header would be read from inside the chunk.
    if (!skipRest(file, size - 16, size)) return false;
    return format->channels > 0 && format->sampleRate > 0;
}

bool findData(std::FILE* file, int32_t* size) {
    uint32_t stated = 0;
    if (!findChunk(file, "data", &stated)) return false;
    long position = std::ftell(file);
    if (position < 0) return false;
    uint64_t present = static_cast<uint64_t>(fileSize(file) - position);
    // A stated size of 1000 with 600 bytes left in the file gives 600.
    uint64_t bytes = stated < present ? stated : present;
    *size = static_cast<int32_t>(bytes > INT32_MAX ? INT32_MAX : bytes);
    return true;
}

}  // namespace riff

// The tag is tested before the bits because A-law and mu-law samples are 8 bits wide too and would
// otherwise come out as 0, unsigned PCM.
int sampleFormatFor(const WaveFormat& format) {
    if (format.formatTag == 6) return 14;
    if (format.formatTag == 7) return 15;
    switch (format.bitsPerSample) {
        case 8:
            return 0;
        case 24:
            return 8;
        case 32:
            return 12;
        default:
            return 4;
    }
}

}  // namespace midp
