/*
 * Turns the player's settings into a fixed-length byte record and back. Encoding and decoding walk
 * the same fields in the same order, so a change to one needs the same change in the other and in
 * the record's length. Decoding writes straight into the object, whose earlier values stand in for
 * whatever cannot be read.
 */
#include "engine/career/SettingsRecord.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>

#include "engine/career/SavedRecords.h"
#include "sdk/ByteReader.h"

midp::array<signed char> SettingsRecord::encode() const {
    // 4 bytes for the format, 8 for the volumes, 4 for the flags and 1 for the count make 17.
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

bool SettingsRecord::decode(const midp::array<signed char>& bytes, int* repairs, std::string* error) {
    auto refuse = [&](const std::string& why) {
        if (error) *error = "record 1 refused: " + why;
        return false;
    };
    auto wrongLength = [&] {
        return refuse("the record has " + std::to_string(bytes.length) + " bytes, not " +
                      std::to_string(BYTES));
    };
    ByteReader in(bytes.elements(), bytes.length);
    const int format = in.s32();
    if (in.failed()) return wrongLength();
    // Only a lower bound: a newer format is read with this same layout.
    if (format < OLDEST_FORMAT)
        return refuse("format " + std::to_string(format) + " is older than " + std::to_string(OLDEST_FORMAT));
    const struct {
        float* volume;
        const char* name;
    } volumes[] = {{&soundVolume, "sound"}, {&musicVolume, "music"}};
    for (const auto& v : volumes) {
        const float read = std::bit_cast<float>(static_cast<int32_t>(in.s32()));
        if (in.failed()) return wrongLength();
        // A volume that is no number keeps the one in force, one outside 0 to 1 is clamped into
        // it; the rest of the record is read.
        if (!std::isfinite(read)) {
            std::printf(
                "gamesett: the %s volume is not a number, kept at %.2f; the rest of the settings are kept\n",
                v.name, static_cast<double>(*v.volume));
            // A count above zero makes loadRMSAppSettings ask for the mended record to be saved
            // again.
            if (repairs) ++*repairs;
            continue;
        }
        *v.volume = std::clamp(read, 0.0f, 1.0f);
        // A stored 1.5 has become 1.0 and counts as a repair; 0.7 passes unchanged.
        if (*v.volume != read) {
            std::printf(
                "gamesett: the %s volume %g is outside 0 to 1, now %.2f; the rest of the settings are kept\n",
                v.name, static_cast<double>(read), static_cast<double>(*v.volume));
            if (repairs) ++*repairs;
        }
    }
    for (bool* flag : {&vibration, &carMarkers, &unitsMiles, &noticeShown}) {
        const int read = in.u8();
        if (in.failed()) return wrongLength();
        *flag = read != 0;
    }
    // A count of 200, written as one byte, comes back as -56.
    const int count = in.s8();
    if (in.failed()) return wrongLength();
    callToActionCount = count;
    // An 18-byte record fails here with one byte left, after its fields have been taken over.
    return in.remaining() == 0 || wrongLength();
}
