#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// Sample formats of the PCM channels: their sizes, and their conversion to what OpenAL plays.
namespace platform::audio {

// Bytes per sample of a SND_PCM_SFMT_* format; 0 for a format the device does not offer.
int sampleBytes(int format);

// True for the formats OpenAL plays as they are (unsigned 8-bit and signed 16-bit).
bool playsNatively(int format);

// Signed 16-bit samples from `count` samples of `format` (24- and 32-bit keep their top 16 bits;
// A-law and mu-law are expanded).
void toS16(int format, const uint8_t* bytes, size_t count, std::vector<int16_t>* out);

int16_t alawToS16(uint8_t code);
int16_t mulawToS16(uint8_t code);

}  // namespace platform::audio
