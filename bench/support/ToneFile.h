/*
 * Builds a complete sound file in memory, samples first, because the headers in front of them hold
 * their byte count.
 */
#pragma once

#include <cmath>
#include <cstdint>
#include <string>

namespace benchsupport {

// A RIFF/WAVE file of a 22050 Hz mono 16-bit tone, `seconds` long.
inline std::string toneFile(double seconds) {
    // Lowest byte first: 22050 (0x5622) in four bytes becomes 22 56 00 00.
    auto le = [](uint32_t value, int size) {
        std::string out;
        for (int i = 0; i < size; ++i) out += static_cast<char>((value >> (8 * i)) & 0xff);
        return out;
    };
    std::string data;
    const int frames = static_cast<int>(seconds * 22050);
    for (int i = 0; i < frames; ++i) data += le(static_cast<uint16_t>(8000 * std::sin(i * 0.05)), 2);
    const std::string body = "WAVE" + std::string("fmt ") + le(16, 4) + le(1, 2) + le(1, 2) + le(22050, 4) +
                             le(44100, 4) + le(2, 2) + le(16, 2) + "data" +
                             le(static_cast<uint32_t>(data.size()), 4) + data;
    // This size leaves out the eight bytes before body: one second gives 44100 sample bytes and a
    // body of 44136.
    return "RIFF" + le(static_cast<uint32_t>(body.size()), 4) + body;
}

}  // namespace benchsupport
