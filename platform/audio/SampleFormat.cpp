/*
 * Gives the byte width of each PCM sample format and converts blocks of samples to signed 16-bit.
 * sampleBytes states the widths that toS16 steps by, so a format added to one switch needs a
 * matching case in the other. toS16 hands the two G.711 formats to their expanders and assembles
 * the wider ones byte by byte, which makes the result independent of the host's byte order.
 */
#include "platform/audio/SampleFormat.h"

#include "platform/audio/Audio.h"

namespace platform::audio {

int sampleBytes(int format) {
    switch (format) {
        case SND_PCM_SFMT_U8:
        case SND_PCM_SFMT_A_LAW:
        case SND_PCM_SFMT_MU_LAW:
            return 1;
        case SND_PCM_SFMT_S16_LE:
            return 2;
        case SND_PCM_SFMT_S24_LE:
            return 3;
        case SND_PCM_SFMT_S32_LE:
            return 4;
        default:
            return 0;
    }
}

bool playsNatively(int format) {
    return format == SND_PCM_SFMT_U8 || format == SND_PCM_SFMT_S16_LE;
}

// G.711 A-law: the code's even bits are inverted; a 3-bit segment scales a 4-bit step.
int16_t alawToS16(uint8_t code) {
    const int a = code ^ 0x55;
    int magnitude = (a & 0x0F) << 4;
    const int segment = (a & 0x70) >> 4;
    if (segment == 0) {
        // Segment 0 has no implied leading bit; half a step of 8 puts the value in the middle of
        // its interval.
        magnitude += 8;
    } else {
        // 0x108 is the implied leading bit 0x100 plus the half step 8. Code 0xAA becomes 0xFF, so
        // (240 + 264) << 6 gives 32256.
        magnitude = (magnitude + 0x108) << (segment - 1);
    }
    return static_cast<int16_t>((a & 0x80) ? magnitude : -magnitude);
}

// G.711 mu-law: the code is inverted; a biased 4-bit step shifted by a 3-bit segment.
int16_t mulawToS16(uint8_t code) {
    const int u = static_cast<uint8_t>(~code);
    // The bias 0x84 is added before the shift and taken off again below: code 0x80 gives 252 << 7
    // = 32256, then 32124.
    const int magnitude = (((u & 0x0F) << 3) + 0x84) << ((u & 0x70) >> 4);
    return static_cast<int16_t>((u & 0x80) ? 0x84 - magnitude : magnitude - 0x84);
}

// The count is in samples, not bytes or frames, so the input must hold count * sampleBytes(format)
// bytes. A format outside the switch gives count zeros.
void toS16(int format, const uint8_t* bytes, size_t count, std::vector<int16_t>* out) {
    out->resize(count);
    int16_t* dst = out->data();
    for (size_t i = 0; i < count; ++i) {
        switch (format) {
            case SND_PCM_SFMT_U8:
                // Unsigned silence is 128: 128 becomes 0, 0 becomes -32768 and 255 becomes 32512.
                dst[i] = static_cast<int16_t>((bytes[i] - 128) * 256);
                break;
            case SND_PCM_SFMT_S16_LE:
                dst[i] = static_cast<int16_t>(bytes[2 * i] | (bytes[2 * i + 1] << 8));
                break;
            case SND_PCM_SFMT_S24_LE:
                dst[i] = static_cast<int16_t>(bytes[3 * i + 1] | (bytes[3 * i + 2] << 8));
                break;
            case SND_PCM_SFMT_S32_LE:
                dst[i] = static_cast<int16_t>(bytes[4 * i + 2] | (bytes[4 * i + 3] << 8));
                break;
            case SND_PCM_SFMT_A_LAW:
                dst[i] = alawToS16(bytes[i]);
                break;
            case SND_PCM_SFMT_MU_LAW:
                dst[i] = mulawToS16(bytes[i]);
                break;
            default:
                dst[i] = 0;
        }
    }
}

}  // namespace platform::audio
