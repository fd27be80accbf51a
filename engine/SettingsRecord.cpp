/*
 * Turns the settings into a byte record and back, both ways in the same field order: format, two
 * volumes, four flags and a count byte. Decoding stores each value as soon as it is read, so a
 * false return can leave the members partly replaced.
 */
#include "engine/SettingsRecord.h"

#include <bit>
#include <cmath>
#include <cstdint>

#include "engine/SavedRecords.h"
#include "sdk/ByteReader.h"

midp::array<signed char> SettingsRecord::encode() const {
    midp::array<signed char> bytes(BYTES);
    SavedRecords::RecordWriter out(bytes);
    out.writeInt(FORMAT);
    out.writeFloat(soundVolume);
    out.writeFloat(musicVolume);
    out.writeBool(vibration);
    out.writeBool(carMarkers);
    out.writeBool(unitsMiles);
    out.writeBool(noticeShown);
    out.writeByte(callToActionCount);
    return bytes;
}

bool SettingsRecord::decode(const midp::array<signed char>& bytes) {
    ByteReader in(bytes.elements(), bytes.length);
    const int format = in.s32();
    if (in.failed() || format < OLDEST_FORMAT) return false;
    for (float* volume : {&soundVolume, &musicVolume}) {
        const float read = std::bit_cast<float>(static_cast<int32_t>(in.s32()));
        // The bits of a NaN or an infinity are refused before they reach the member.
        if (in.failed() || !std::isfinite(read)) return false;
        *volume = read;
    }
    for (bool* flag : {&vibration, &carMarkers, &unitsMiles, &noticeShown}) {
        const int read = in.u8();
        if (in.failed()) return false;
        *flag = read != 0;
    }
    const int count = in.s8();
    if (in.failed()) return false;
    callToActionCount = count;
    // Bytes left after the last field also give false.
    return in.remaining() == 0;
}
